#pragma once
// The drawing primitives: each puts one kind of thing into the back buffer of the stimulus window
// with legacy OpenGL, in the centred pixel coordinates of init2DOpenGL (origin at the viewport
// centre, y up, angles in degrees counter-clockwise). Colours are floats 0..1, RGBA unless RGB is
// said. Each primitive sets the state it needs and puts back what it changed:
// - matrices are saved and restored (DrawRegularPolygon with keepMatrix draws in the caller's);
// - texturing is off afterwards; the texture environment is back to GL_REPLACE after the fixation
//   mark and after DrawRectMaskImage with a colour;
// - after a non-zero blend equation, after DrawRegularPolygon and after a texture fixation mark,
//   blending is off with GL_FUNC_ADD and (GL_ONE, GL_ZERO). DrawMultipleDisks leaves blending alone.
// A contrast c below 1 draws the footprint again, untextured, so that every pixel becomes
// background x (1 - c) + c x drawn. In lighting mode 1 a colour holds contrasts: each component is
// drawn as background x (colour + 1).
// None allocates; refusals log and draw nothing.

#include "model/parameters/PresentationRecords.h"
#include "presentation/payloads/Disk.h"

namespace tp {

// The whole back buffer in one colour; null clears to mid grey.
void DrawBlankStimulus(const float* colour);
// A calibration patch: the buffer cleared to the background, a square of 2 x (size / 2) pixels.
void DrawSquare(int size, const float* background, const float* colour);

// A unit quad whose texture coordinates equal its vertices, with the bound texture.
void drawImage();
// A quad with normalised texture coordinates. Zero ownBatch: the caller has opened GL_QUADS.
void Draw_TEXTURE_2D(float x0, float y0, float x1, float y1, signed char ownBatch);
// A quad with texel coordinates, for rectangle textures.
void Draw_TEXTURE_RECTANGLE_EXT(float tw, float th, float x0, float y0, float x1, float y1);

// One square 2-D texture of side 2 x (size / 2) centred on (x, y). Zero eq leaves blending alone.
void DrawStimulus(int size, unsigned int texture, const float* background, float contrast, float x, float y,
                  float orientation, float scaling, unsigned long eq, unsigned long src, unsigned long dst,
                  float alpha, long environmentMode);
// The tw x th texels of a rectangle texture filling a w x h rectangle centred on (x, y), tinted by
// the colour when one is given.
void DrawRectMaskImage(float tw, float th, float w, float h, unsigned int texture, const float* background,
                       float contrast, float x, float y, float orientation, float scaling, unsigned long eq,
                       unsigned long src, unsigned long dst, float alpha, long environmentMode,
                       const float* colour);
void DrawRectImage(float tw, float th, float w, float h, unsigned int texture, const float* background,
                   float contrast, float x, float y, float orientation, float scaling, unsigned long eq,
                   unsigned long src, unsigned long dst, float alpha, long environmentMode);

// Full white as red, green and blue: the colour of a shape given none.
inline constexpr float kWhiteRGB[3] = {1.0f, 1.0f, 1.0f};

// Shape modes of DrawRegularPolygon; any other value fills without smoothing.
namespace ShapeMode {
constexpr long SmoothFill = 1;
constexpr long Lines = 2;
constexpr long Points = 3;
constexpr long StippledLines = 4;
}  // namespace ShapeMode

// A regular polygon (RGB colour and background), its first vertex on the positive x axis through
// (x, y): oriented, stretched horizontally by aspect, scaled, then rotated, all about (x, y). Fewer
// than three sides draw nothing.
void DrawRegularPolygon(float x, float y, const float* background, float contrast, float orientation,
                        float aspect, float radius, int sides, const float* colour, long shapeMode,
                        float shapeModeSize, unsigned char stippleFactor, unsigned short stipplePattern,
                        long lightingMode, unsigned long src, unsigned long dst, float alpha, float rotation,
                        float scaling, signed char keepMatrix);

// The disks of a plate centred on (cx, cy); the unnamed arguments are not used.
void DrawMultipleDisks(const Disk* disks, unsigned int count, const float* background, float,
                       const float* targetColour, const float* groundColour, float, float, long lightingMode,
                       unsigned long, unsigned long, float alpha, float cx, float cy, float rotation,
                       float scaling);

// A fixation mark at (x, y), once per eye view of the rendering mode.
void DrawTextFixationMark(float x, float y, FixationMark mark);

// Placements of DrawInfoText; any other value centres the line on the origin.
namespace InfoTextPlacement {
constexpr long BottomCentre = 1;
constexpr long TopLeft = 2;
}  // namespace InfoTextPlacement

// One line of bitmap text (Helvetica 18).
void DrawInfoText(const char* text, const float* colour, long placement);

}  // namespace tp
