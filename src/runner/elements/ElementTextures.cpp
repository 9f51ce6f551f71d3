#include "runner/elements/ElementTextures_p.h"

#include "model/files/Log.h"
#include "presentation/textures/TextureMaking.h"
#include "runner/events/ContrastStimulus.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace tp {
namespace {

// What each lighting mode makes per frame: the contrast modes a signed pair (the positive and the
// contrast-reversed texture) and the two uniform textures; the luminance and custom modes one
// texture with the full properties. firstColour and secondColour say which colours take part.
struct LightingRule {
    long modtype;
    bool signedPair;
    bool firstColour;
    bool secondColour;
};

constexpr LightingRule kLightingRules[] = {
    {1, true, true, false},    // contrast
    {4, true, true, true},     // light/dark contrast
    {2, false, true, false},   // luminance
    {3, false, true, true},    // light/dark luminance
    {5, false, false, false},  // custom
};

const LightingRule* ruleFor(long modtype)
{
    for (const LightingRule& rule : kLightingRules)
        if (rule.modtype == modtype)
            return &rule;
    return nullptr;
}

constexpr int kPositive = 1;
constexpr int kNegative = -1;
constexpr int kPlainMode = 2;
constexpr int kFullMode = 3;

constexpr std::uint32_t kAlphaBlending = 0x302;

// What one frame's textures are made from: its image, size and colours. A time-varying child's
// frame replaces those of the child where it has its own; the size and colours then carry on to
// the next frames.
struct FrameLook {
    const float* image = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    float rgb2[3] = {0.0f, 0.0f, 0.0f};
};

// Reads frame f of a time-varying child into look; 1 when its image is an earlier frame's, else 0.
int readFrame(const TimeVaryingStimulus& stimulus, const TimeVaryingTexture& texture, unsigned f, FrameLook& look)
{
    int duplicate = 0;
    if (f < stimulus.images.size()) {
        look.image = stimulus.images[f].get();
        for (unsigned earlier = 0; earlier < f; ++earlier)
            if (stimulus.images[earlier] == stimulus.images[f]) {
                duplicate = 1;
                break;
            }
    }
    if (f < texture.w.size() && f < texture.h.size()) {
        look.width = unsigned(std::max(0, texture.w[f]));
        look.height = unsigned(std::max(0, texture.h[f]));
    }
    if (texture.rgb.size() >= 3 * (f + 1))
        std::copy_n(texture.rgb.data() + 3 * f, 3, look.rgb);
    if (texture.rgb2.size() >= 3 * (f + 1))
        std::copy_n(texture.rgb2.data() + 3 * f, 3, look.rgb2);
    return duplicate;
}

// Makes the textures of one set into its element definition, frame by frame, then the uniform
// textures of the contrast modes; every texture made is counted and added to made.
class SetTextureMaker {
public:
    SetTextureMaker(const ElementTextureRules& rules, const float* background, ElementDefinition& element,
                    std::vector<unsigned>& made, ElementTextureCount& count)
        : rules(rules),
          rule(ruleFor(element.modtype)),
          background(background),
          element(element),
          made(made),
          count(count),
          contrastFull(rule && rule->signedPair && rules.contrastFullAlways),
          makesFull(rules.fullProperties || contrastFull)
    {
    }

    // Room for the textures and sizes of frames frames, every name 0.
    void sizeArrays(unsigned frames)
    {
        element.nbTextures = frames;
        element.textureName1.assign(frames, 0);
        element.textureName2.assign(rule && rule->signedPair ? frames : 0, 0);
        element.textureName.assign(makesFull ? frames : 0, 0);
        element.textureWidth.assign(frames, 0);
        element.textureHeight.assign(frames, 0);
    }

    void makeFrame(unsigned f, const FrameLook& look)
    {
        const unsigned w = look.width;
        const unsigned h = look.height;
        element.textureWidth[f] = w;
        element.textureHeight[f] = h;
        element.width = rules.lastFrameSize ? w : std::max(element.width, w);
        element.height = rules.lastFrameSize ? h : std::max(element.height, h);
        if (!rule || !look.image)
            return;
        const float* colour1 = rule->firstColour ? look.rgb : nullptr;
        const float* colour2 = rule->secondColour ? look.rgb2 : nullptr;
        if (rule->signedPair) {
            element.textureName1[f] =
                keep(MakeCCSTextureWithMode(look.image, w, h, colour1, colour2, background, kPositive));
            element.textureName2[f] =
                keep(MakeCCSTextureWithMode(look.image, w, h, colour1, colour2, background, kNegative));
            for (int k = 0; k < 3; ++k) {
                largest[k] = std::max(largest[k], std::fabs(look.rgb[k]));
                largest2[k] = std::max(largest2[k], std::fabs(look.rgb2[k]));
            }
        } else {
            element.textureName1[f] = keep(MakeCCSTextureWithFullProperties(
                look.image, w, h, element.modtype, colour1, colour2, background, kPlainMode, rules.textureMode, 1.0f));
        }
        if (makesFull) {
            // A contrast child's full-property texture of a field blends in plain mode unless the
            // interval blends by alpha (a light/dark child) or always (a plain contrast child).
            const int mode = contrastFull && (element.modtype == 1 || !rules.fullProperties) ? kPlainMode : kFullMode;
            element.textureName[f] = keep(MakeCCSTextureWithFullProperties(
                look.image, w, h, element.modtype, colour1, colour2, background, mode, rules.textureMode, 1.0f));
        }
    }

    // The uniform textures of the largest excursion and of its opposite, for the contrast modes.
    void makeUniformTextures()
    {
        if (!rule || !rule->signedPair)
            return;
        const std::size_t pixels = std::size_t(element.width) * element.height;
        std::unique_ptr<float[]> plus(new (std::nothrow) float[pixels]);
        std::unique_ptr<float[]> minus(new (std::nothrow) float[pixels]);
        if (!plus || !minus) {
            appLog(QStringLiteral("Error in %1SetInit: cannot allocate image memory").arg(QLatin1String(rules.kind)));
            return;
        }
        std::fill_n(plus.get(), pixels, 1.0f);
        std::fill_n(minus.get(), pixels, -1.0f);
        element.textureNameMax = {keep(uniformTexture(plus.get()))};
        element.textureNameMin = {keep(uniformTexture(minus.get()))};
    }

private:
    unsigned keep(unsigned name)
    {
        if (name != 0)
            made.push_back(name);
        ++count.textures;
        return name;
    }

    unsigned uniformTexture(const float* image) const
    {
        if (!rule->secondColour)
            return MakeCCSTextureWithMode(image, element.width, element.height, largest, nullptr, background,
                                          kPlainMode);
        return MakeCCSTextureWithFullProperties(image, element.width, element.height, 4, largest, largest2, background,
                                                kPlainMode, rules.textureMode, 1.0f);
    }

    const ElementTextureRules& rules;
    const LightingRule* rule;
    const float* background;
    ElementDefinition& element;
    std::vector<unsigned>& made;
    ElementTextureCount& count;
    const bool contrastFull;
    const bool makesFull;
    float largest[3] = {0.0f, 0.0f, 0.0f};
    float largest2[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace

ElementTextureRules elementTextureRules(const char* kind, std::uint32_t srcMode, std::uint32_t textureMode)
{
    const bool dots = std::strcmp(kind, "RDK") == 0;
    return ElementTextureRules{.fullProperties = srcMode == kAlphaBlending,
                               .textureMode = textureMode,
                               .contrastFullAlways = !dots,
                               .lastFrameSize = !dots,
                               .kind = kind};
}

ElementTextureCount makeElementTextures(ContrastStimulus& child, stimulusTrial* trial, const float* background,
                                        const ElementTextureRules& rules, ElementDefinition& element,
                                        std::vector<unsigned>& made)
{
    ElementTextureCount count;
    const float* image = child.RecomputeTimeVarying(trial);
    const unsigned frames = child.getNbFrames();
    if (!image && frames == 0) {
        count.missingImage = true;
        return count;
    }
    FrameLook look;
    look.width = child.getTextureWidth();
    look.height = child.getTextureHeight();
    std::copy_n(child.getCCSrgb(), 3, look.rgb);
    std::copy_n(child.getCCSrgb2(), 3, look.rgb2);
    element.modtype = child.getLightingMode();
    SetTextureMaker maker(rules, background, element, made, count);
    const unsigned textures = image && frames == 0 ? 1 : frames;
    maker.sizeArrays(textures);
    const TimeVaryingTexture tvt = frames > 0 ? child.getTVT() : TimeVaryingTexture{};
    const TimeVaryingStimulus tvs = frames > 0 ? child.getTVS() : TimeVaryingStimulus{};
    for (unsigned f = 0; f < textures; ++f) {
        look.image = image;
        if (frames > 0)
            count.duplicates += readFrame(tvs, tvt, f, look);
        maker.makeFrame(f, look);
    }
    maker.makeUniformTextures();
    return count;
}

}  // namespace tp
