#pragma once
// The per-frame presentation records of a time-varying contrast stimulus or shape. The stimulus
// fills them before a presentation; the drawing reads the values of the frame it draws. An empty
// array gives way to the fixed value of the same name in capitals on every frame.

#include "presentation/payloads/EventPayloads.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tp {

class Shader;

// Per-frame generation values of a stimulus: envelope and shader parameters.
struct TimeVaryingStimulus {
    std::vector<float> envorientation;  // degrees
    std::vector<float> envratio;        // aspect ratio
    std::vector<float> envradius;       // pixels
    float ENVORIENTATION = 0.0f;
    float ASPRATIO = 1.0f;
    float RADIUS = 0.0f;
    // One per-frame array per shader parameter (empty: not set), beside the parameters' uniform
    // locations, which end with -1.
    std::vector<std::vector<float>> timevaryingparams;
    std::vector<long> timevaryingparamuniforms;
};

struct TimeVaryingTexture {
    std::uint32_t nbframes = 0;
    std::vector<int> x, y, d, w;  // pixels
    std::vector<std::uint32_t> textures, negtextures;
    std::vector<float> orientation, scaling, alpha;
    std::vector<float> rgb, rgb2;  // three per frame
    int W = 0;
    float X = 0.0f;
    float Y = 0.0f;
    float DISPARITY = 0.0f;
    std::uint32_t TEXTURE = 0;
    std::uint32_t NEGTEXTURE = 0;
    float ORIENTATION = 0.0f;
    float SCALING = 1.0f;
    float ALPHA = 1.0f;
    std::optional<RGBColor> RGB, RGB2;
    std::uint32_t TEXENV = 0x1E01;  // GL_REPLACE
    std::uint32_t BLDSRC = 1;       // GL_ONE
    std::uint32_t BLDDST = 0;       // GL_ZERO
    std::optional<GLColor> CLRCOLOR;  // full-screen colour at the event's first frame
    int NBSIDES = 0;
    long SHAPEMODE = 0;
    float SHAPEMODESIZE = 1.0f;
    std::uint8_t STIPPLEDSCALE = 1;
    std::uint16_t STIPPLEDPATTERN = 0xFFFF;
    long MODTYPE = 0;  // lighting mode
    Shader* shader = nullptr;  // belongs to the stimulus
    const TimeVaryingStimulus* tvs = nullptr;  // the stimulus's own
};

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
