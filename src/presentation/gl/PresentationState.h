#pragma once
// The process-wide presentation state that every drawing function reads: set by the stimulus window
// when it opens and fixed for a run. Plain variables without a lock: they are written and read on
// the main thread, which owns the window's OpenGL context.
//
// Also the code tables of the chromatic and rendering modes, and the two-dimensional drawing
// coordinates: pixels with the origin at the centre of the viewport, y upwards.

#include <QStringView>

#include <array>
#include <cstddef>

namespace tp {

struct ComputeTimer;

// ---- chromatic modes -------------------------------------------------------------------------
// How a colour or grey level becomes frame-buffer values. Their names are in model/ValueStrings.

enum class FrameBufferEncoding {
    RGB8,               // 8 bits per gun
    Grey8,              // 8-bit grey
    MonoBitsPlusPlus,   // 16-bit grey split over red and green
    ColorBitsPlusPlus,  // 16 bits per gun over two horizontally adjacent pixels
    BitStealing,        // grey by bit stealing
    Dithering,          // ordered dithering
};

struct ChromaticModeInfo {
    long code;
    unsigned int textureFilter;  // GL enum: GL_LINEAR or GL_NEAREST
    FrameBufferEncoding encoding;
    int ditherSize;              // side of the dithering matrix, 0 when not dithered
};

inline constexpr unsigned int kGLNearest = 0x2600;
inline constexpr unsigned int kGLLinear = 0x2601;

// There is no code 9.
inline constexpr std::array<ChromaticModeInfo, 11> kChromaticModes{{
    {0, kGLLinear, FrameBufferEncoding::RGB8, 0},               // "RGB"
    {1, kGLLinear, FrameBufferEncoding::Grey8, 0},              // "Achromatic"
    {2, kGLNearest, FrameBufferEncoding::MonoBitsPlusPlus, 0},  // "Mono Bits++"
    {3, kGLNearest, FrameBufferEncoding::ColorBitsPlusPlus, 0}, // "Color Bits++"
    {4, kGLLinear, FrameBufferEncoding::BitStealing, 0},        // "Mono 10.8 bits Bit-Stealing"
    {5, kGLLinear, FrameBufferEncoding::BitStealing, 0},        // "Mono 9.6 bits Bit-Stealing"
    {6, kGLLinear, FrameBufferEncoding::Dithering, 2},          // "2x2 Dithering"
    {7, kGLLinear, FrameBufferEncoding::Dithering, 4},          // "4x4 Dithering"
    {8, kGLLinear, FrameBufferEncoding::Dithering, 8},          // "8x8 Dithering"
    {10, kGLNearest, FrameBufferEncoding::MonoBitsPlusPlus, 0}, // "Mono Bits#"
    {11, kGLNearest, FrameBufferEncoding::ColorBitsPlusPlus, 0} // "Color Bits#"
}};

// The table entry of a chromatic-mode code, or null for an unknown code.
const ChromaticModeInfo* chromaticModeInfo(long code);
// The texture filter of a mode: GL_NEAREST for the Bits++ and Bits# modes, else GL_LINEAR.
unsigned int textureMappingForChromaticMode(long code);

// ---- rendering modes -------------------------------------------------------------------------

struct RenderingModeName {
    const char* name;
    long code;
};

// The stored names of the rendering modes ("DisplayRendering"). Code 4, frame-sequential stereo
// marked by a blue line, has no name; codes 3 and 5 to 8 are not used.
inline constexpr std::array<RenderingModeName, 13> kRenderingModes{{
    {"2D", 0},
    {"Stereo", 1},
    {"Side by Side Stereo", 1},
    {"Frame Sequential Stereo", 2},
    {"Interleaved Stereo", 2},
    {"Red-Green Anaglyph", 9},
    {"Green-Red Anaglyph", 10},
    {"Red-Blue Anaglyph", 11},
    {"Blue-Red Anaglyph", 12},
    {"Red-Cyan Anaglyph", 13},
    {"Cyan-Red Anaglyph", 14},
    {"Green-Magenta Anaglyph", 15},
    {"Magenta-Green Anaglyph", 16},
}};

inline constexpr long kRenderingMode2D = 0;
inline constexpr long kRenderingModeSideBySide = 1;
inline constexpr long kRenderingModeQuadBuffered = 2;
inline constexpr long kRenderingModeBlueLine = 4;

// The code of a stored rendering-mode name (exact match); 0 for an unknown name.
long renderingModeForName(QStringView name);
// Codes 9 to 16: every anaglyph is treated alike.
constexpr bool isAnaglyphMode(long code) { return code >= 9 && code <= 16; }

// ---- graphics vendor -------------------------------------------------------------------------

// 1 when the OpenGL vendor string contains "NVIDIA", else 2 for "ATI", else 3 for "AMD", else 0
// (case-sensitive); null reads as empty.
int graphicsVendorForString(const char* vendor);

// ---- the state ---------------------------------------------------------------------------------

extern long ChromaticMode;
extern long RenderingMode;
extern unsigned int TextureMapping;   // GL enum, GL_LINEAR at start
extern unsigned int FSAAQualityHint;  // GL hint value, 0 = none
extern char vblsyncing;
extern char realtimepriority;
extern char keeptexturesresident;
extern float redCorrectedGammaValue;
extern float greenCorrectedGammaValue;
extern float blueCorrectedGammaValue;
extern float redCorrectedGainValue;
extern float greenCorrectedGainValue;
extern float blueCorrectedGainValue;
extern int GL_VIEWPORT_params[4];  // x, y, width, height
extern int GraphicsVendor;
extern ComputeTimer FrameStatistics;
extern float XMousePosition;
extern float YMousePosition;
extern float GL_SMOOTH_LINE_WIDTH_RANGE_sizes[2];
extern float GL_SMOOTH_LINE_WIDTH_GRANULARITY_step;
extern float GL_SMOOTH_POINT_SIZE_RANGE_sizes[2];
extern float GL_SMOOTH_POINT_SIZE_GRANULARITY_step;

// Orthographic projection with the origin at the centre of the viewport, one unit per pixel;
// records GL_VIEWPORT_params and pushes one projection and one model-view matrix. A capability of
// 0 enables nothing.
void init2DOpenGL(unsigned int capability);
// Undoes init2DOpenGL.
void close2DOpenGL(unsigned int capability);

}  // namespace tp
