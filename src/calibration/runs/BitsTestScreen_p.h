#pragma once
// The Bits++ test screen and its generators: a Campbell-Robson contrast-sensitivity chart, a
// windowed grating, a sawtooth ramp and a colour wheel drawn into the frame buffer in the video
// processor's encodings, the 256-entry colour tables that cycle through them, and the control lines
// that carry those tables and a frame counter on the top rows. The mode argument is a chromatic-mode
// code: 2 and 10 the mono encodings (16 bits as red high byte, green low byte), 3 and 11 the colour
// ones, 9 and 12 plain 8-bit grey; the image generators write nothing in any other mode.
// Everything draws with the program's two-dimensional coordinates (origin at the centre, y up, one
// unit a pixel) on the thread that owns the current OpenGL context.

#include <QSize>

namespace tp {

struct bitsTRIVAL;

// Pattern flags of DrawStimulus.
namespace BitsTestPattern {
constexpr unsigned short ContrastSensitivity = 1;
constexpr unsigned short ColourWheel = 2;
constexpr unsigned short Grating = 4;
constexpr unsigned short Ramp = 8;
}  // namespace BitsTestPattern

// Kinds of CreateLUT.
namespace BitsTestTable {
constexpr int Hues = 3;
constexpr int Identity = 4;
constexpr int Sine = 5;
constexpr int Black = 6;
}  // namespace BitsTestTable

// One frame of the test screen. Stage 0 clears, fills the table for the patterns and draws them with
// the text (when given) at the top left; stage 1 rotates the table one entry (colour cycling); stage
// 2 keeps it. Stages 0 to 2 then write the table line and the digital-output line; any other stage
// draws nothing. A frame rate of 0 counts as 60 Hz.
void DrawStimulus(long mode, unsigned short patternFlags, unsigned short mask, QSize size, bitsTRIVAL table[256],
                  int stage, const char* text, int frameRate);

// The chart over the rows below the top one; returns the last row (from the top) whose contrast is
// still below 1/128, or -1 when none is.
int GenerateCampbellRobsonCSFImage(unsigned short mask, QSize size, long mode);
// A grating of period 50 pixels inside the circle of the diameter, mean grey outside it. The two
// leading integers are not read.
void GenerateGrating(int, int, float diameter, QSize size, long mode);
// A sawtooth of 200 pixels from black to white along each row. The three leading arguments are not
// read.
void GenerateRamp(int, int, float, QSize size, long mode);
// 255 triangles around the centre, triangle k in the bytes (k, k, k), or (0, 0, k) in mode 7.
void DrawColorWheel(int centreX, int centreY, int diameter, int mode);
// A blue square of the side centred on the origin.
void drawSquare(int side);
// Fills the table by kind (BitsTestTable); any other kind leaves it as it is.
void CreateLUT(bitsTRIVAL table[256], int kind);

}  // namespace tp
