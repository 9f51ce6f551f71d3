#include "runner/elements/ElementTextures.h"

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
                                        const ElementTextureRules& rules, ElementDefinition& e,
                                        std::vector<unsigned>& made)
{
    ElementTextureCount count;
    const float* image = child.RecomputeTimeVarying(trial);
    const unsigned frames = child.getNbFrames();
    if (!image && frames == 0) {
        count.missingImage = true;
        return count;
    }
    unsigned w = child.getTextureWidth();
    unsigned h = child.getTextureHeight();
    float rgb[3];
    float rgb2[3];
    std::copy_n(child.getCCSrgb(), 3, rgb);
    std::copy_n(child.getCCSrgb2(), 3, rgb2);
    e.modtype = child.getLightingMode();
    const LightingRule* rule = ruleFor(e.modtype);
    const unsigned n = image && frames == 0 ? 1 : frames;
    e.nbTextures = n;
    e.textureName1.assign(n, 0);
    e.textureName2.assign(rule && rule->signedPair ? n : 0, 0);
    const bool contrastFull = rule && rule->signedPair && rules.contrastFullAlways;
    const bool makesFull = rules.fullProperties || contrastFull;
    e.textureName.assign(makesFull ? n : 0, 0);
    e.textureWidth.assign(n, 0);
    e.textureHeight.assign(n, 0);
    const TimeVaryingTexture tvt = frames > 0 ? child.getTVT() : TimeVaryingTexture{};
    const TimeVaryingStimulus tvs = frames > 0 ? child.getTVS() : TimeVaryingStimulus{};

    float largest[3] = {0.0f, 0.0f, 0.0f};
    float largest2[3] = {0.0f, 0.0f, 0.0f};
    auto keep = [&made, &count](unsigned name) {
        if (name != 0)
            made.push_back(name);
        ++count.textures;
        return name;
    };
    for (unsigned f = 0; f < n; ++f) {
        const float* frameImage = image;
        if (frames > 0) {
            if (f < tvs.images.size()) {
                frameImage = tvs.images[f].get();
                for (unsigned earlier = 0; earlier < f; ++earlier)
                    if (tvs.images[earlier] == tvs.images[f]) {
                        ++count.duplicates;
                        break;
                    }
            }
            if (f < tvt.w.size() && f < tvt.h.size()) {
                w = unsigned(std::max(0, tvt.w[f]));
                h = unsigned(std::max(0, tvt.h[f]));
            }
            if (tvt.rgb.size() >= 3 * (f + 1))
                std::copy_n(tvt.rgb.data() + 3 * f, 3, rgb);
            if (tvt.rgb2.size() >= 3 * (f + 1))
                std::copy_n(tvt.rgb2.data() + 3 * f, 3, rgb2);
        }
        e.textureWidth[f] = w;
        e.textureHeight[f] = h;
        e.width = rules.lastFrameSize ? w : std::max(e.width, w);
        e.height = rules.lastFrameSize ? h : std::max(e.height, h);
        if (!rule || !frameImage)
            continue;
        const float* c1 = rule->firstColour ? rgb : nullptr;
        const float* c2 = rule->secondColour ? rgb2 : nullptr;
        if (rule->signedPair) {
            e.textureName1[f] = keep(MakeCCSTextureWithMode(frameImage, w, h, c1, c2, background, kPositive));
            e.textureName2[f] = keep(MakeCCSTextureWithMode(frameImage, w, h, c1, c2, background, kNegative));
            for (int k = 0; k < 3; ++k) {
                largest[k] = std::max(largest[k], std::fabs(rgb[k]));
                largest2[k] = std::max(largest2[k], std::fabs(rgb2[k]));
            }
        } else {
            e.textureName1[f] = keep(MakeCCSTextureWithFullProperties(frameImage, w, h, e.modtype, c1, c2, background,
                                                                      kPlainMode, rules.textureMode, 1.0f));
        }
        if (makesFull) {
            // A contrast child's full-property texture of a field blends in plain mode unless the
            // interval blends by alpha (a light/dark child) or always (a plain contrast child).
            const int mode = contrastFull && (e.modtype == 1 || !rules.fullProperties) ? kPlainMode : kFullMode;
            e.textureName[f] = keep(MakeCCSTextureWithFullProperties(frameImage, w, h, e.modtype, c1, c2, background,
                                                                     mode, rules.textureMode, 1.0f));
        }
    }
    if (!rule || !rule->signedPair)
        return count;

    // The uniform textures of the largest excursion and of its opposite.
    const std::size_t pixels = std::size_t(e.width) * e.height;
    std::unique_ptr<float[]> plus(new (std::nothrow) float[pixels]);
    std::unique_ptr<float[]> minus(new (std::nothrow) float[pixels]);
    if (!plus || !minus) {
        appLog(QStringLiteral("Error in %1SetInit: cannot allocate image memory").arg(QLatin1String(rules.kind)));
        return count;
    }
    std::fill_n(plus.get(), pixels, 1.0f);
    std::fill_n(minus.get(), pixels, -1.0f);
    if (!rule->secondColour) {
        e.textureNameMax = {keep(MakeCCSTextureWithMode(plus.get(), e.width, e.height, largest, nullptr, background,
                                                        kPlainMode))};
        e.textureNameMin = {keep(MakeCCSTextureWithMode(minus.get(), e.width, e.height, largest, nullptr, background,
                                                        kPlainMode))};
    } else {
        e.textureNameMax = {keep(MakeCCSTextureWithFullProperties(plus.get(), e.width, e.height, 4, largest, largest2,
                                                                  background, kPlainMode, rules.textureMode, 1.0f))};
        e.textureNameMin = {keep(MakeCCSTextureWithFullProperties(minus.get(), e.width, e.height, 4, largest, largest2,
                                                                  background, kPlainMode, rules.textureMode, 1.0f))};
    }
    return count;
}

}  // namespace tp
