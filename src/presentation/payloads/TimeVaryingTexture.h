#pragma once
// The per-frame records of a time-varying contrast stimulus or shape. The stimulus fills them before
// a presentation; the drawing reads the values of the frame it draws. An empty array gives way to
// the fixed value of the same name in capitals on every frame.
//
// TimeVaryingTexture is what the drawing needs of each frame; TimeVaryingStimulus what the stimulus
// classes need to generate each frame's image. The stimulus's generation record lives in its
// presentation record (tvs), so a copy of the presentation record carries its own: the copy a
// trial keeps for one alternative never changes with the stimulus's next presentation.

#include "presentation/payloads/EventPayloads.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tp {

class ShaderHandle;

// A float image of a stimulus frame (layout by the stimulus kind). Frames with identical content
// hold one image.
using FrameImage = std::shared_ptr<float[]>;

// Per-frame generation values of a stimulus.
struct TimeVaryingStimulus {
    // Grating carrier: orientation and phase in degrees, spatial frequency.
    std::vector<float> carrierorientation, carrierphase, carriersf;
    std::vector<float> envsigma;
    std::vector<FrameImage> images;  // entries repeat where frames share one image
    std::vector<float> envorientation;  // degrees
    std::vector<float> envratio;        // aspect ratio
    std::vector<float> envradius;       // pixels
    float ENVORIENTATION = 0.0f;
    float ASPRATIO = 1.0f;
    float RADIUS = 0.0f;
    // Checkerboard phases, shifts, counts, sizes and positions along its two axes.
    std::vector<float> rxphase, thetayphase, rxshift, thetayshift;
    std::vector<float> nbrowrings, nbcolumnwedges, ringrowsize, columnwedgesize, ringrowpos, columnwedgepos;
    // One per-frame array per shader parameter (empty: not set), beside the parameters' uniform
    // locations, which end with -1.
    std::vector<std::vector<float>> timevaryingparams;
    std::vector<long> timevaryingparamuniforms;
};

struct TimeVaryingTexture {
    std::uint32_t nbframes = 0;
    long stimulustype = 0;  // event type of the owner, written at each computation
    std::vector<float> x, y, d;  // pixels
    std::vector<float> cnt;      // intensity of the first colour, percent
    std::vector<float> rgb;      // three per frame
    std::vector<float> cnt2;     // intensity of the second (dark) colour, percent
    std::vector<float> rgb2;     // three per frame
    std::vector<int> w, h;       // texture size, pixels
    std::vector<std::uint32_t> textures, negtextures;
    std::vector<float> orientation, scaling, alpha;
    int W = 0;
    int H = 0;
    float X = 0.0f;
    float Y = 0.0f;
    float DISPARITY = 0.0f;
    std::uint32_t TEXTURE = 0;
    std::uint32_t NEGTEXTURE = 0;
    ShaderHandle* shader = nullptr;  // belongs to the stimulus
    std::optional<TimeVaryingStimulus> tvs;  // the generation values, when the stimulus has them
    int NBSIDES = 0;
    long SHAPEMODE = 0;
    float SHAPEMODESIZE = 1.0f;
    std::uint8_t STIPPLEDSCALE = 1;
    std::uint16_t STIPPLEDPATTERN = 0xFFFF;
    long MODTYPE = 0;  // lighting mode
    std::optional<RGBColor> RGB, RGB2;
    std::uint32_t TEXENV = 0x1E01;  // GL_REPLACE
    std::uint32_t BLDSRC = 1;       // GL_ONE
    std::uint32_t BLDDST = 0;       // GL_ZERO
    std::optional<GLColor> CLRCOLOR;  // full-screen colour at the event's first frame
    float ALPHA = 1.0f;
    float ORIENTATION = 0.0f;
    float SCALING = 1.0f;
    std::shared_ptr<const OwnedTextures> ownedTextures;  // set by ownTextures; shared by copies
};
template <>
struct PayloadKind<TimeVaryingTexture> : CopiedPayload {};

// The payload takes its textures (every frame's positive and negative textures and the fixed
// ones): they are deleted with the last copy of the payload. Called by the writer of a record whose
// status is 1.
void ownTextures(TimeVaryingTexture& stimulus);

// The copy of a record that a trial keeps for one presentation: every array the drawing reads,
// with generation values of its own limited to what the drawing reads (the envelope orientation,
// ratio and radius, and the shader parameters). The per-frame images and generator arrays stay with
// the stimulus.
TimeVaryingTexture duplicateRecord(const TimeVaryingTexture& record);

// The value of a per-frame array at sample i, or the fixed value when the array has no such sample.
template <typename T, typename F>
F sampleOr(const std::vector<T>& values, std::size_t i, F fixed)
{
    return i < values.size() ? static_cast<F>(values[i]) : fixed;
}

// The colour at sample i of a three-per-sample array, or the fixed colour; null when neither exists.
inline const float* colourSampleOr(const std::vector<float>& values, std::size_t i,
                                   const std::optional<RGBColor>& fixed)
{
    if (3 * i + 2 < values.size())
        return values.data() + 3 * i;
    return fixed ? fixed->data() : nullptr;
}

}  // namespace tp
