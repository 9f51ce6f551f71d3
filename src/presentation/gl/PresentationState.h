#pragma once
// The public side of the presentation engine's process-wide state: the codes its settings take
// (chromatic modes, rendering modes, graphics vendors), what other subsystems hand to it, and the
// two-dimensional drawing coordinates whose viewport it records: pixels with the origin at the
// centre of the viewport, y upwards. The state itself is a record private to the engine
// (PresentationState_p.h); other subsystems read it through accessors beside the code that keeps
// it: displayList() (DirectDisplay.h) and textureGammaValues() (HighPrecisionEncodings.h).

#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>

namespace tp {

class RDKDotsSet;
class MEFDotsSet;
struct DOTElement;
struct GridPosition;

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

// ---- what other subsystems hand to the state ----------------------------------------------------

// The per-frame motion of element sets, which their owners register with the frame loop at start-up
// (registerElementSetUpdates, loop/FrameLoop.h).
struct ElementSetUpdates {
    void (*updateRDKDotSets)(RDKDotsSet* sets, std::uint32_t count, float frameDuration,
                             std::uint32_t frame) = nullptr;
    // pool: one int per grid place, made with the grid, for the elements that move this frame.
    void (*updateMEFDotSets)(MEFDotsSet* sets, std::uint32_t count, float frameDuration,
                             DOTElement** elements, GridPosition* grid, int gridPositions, int* pool) = nullptr;
};

// Orthographic projection with the origin at the centre of the viewport, one unit per pixel;
// records GL_VIEWPORT_params and pushes one projection and one model-view matrix. A capability of
// 0 enables nothing.
void init2DOpenGL(unsigned int capability);
// Undoes init2DOpenGL.
void close2DOpenGL(unsigned int capability);

}  // namespace tp
