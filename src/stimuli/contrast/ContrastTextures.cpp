// A contrast stimulus's textures: its images coloured by the texture maker, one for the
// presentation or one per frame with frames of the same content sharing one, and the texture
// memory they are booked for with the stimulus window.

#include "stimuli/contrast/contrastStimulus_p.h"

#include <epoxy/gl.h>

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "presentation/textures/TextureMaking.h"
#include "presentation/window/GLWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {
namespace {

// Colours closer than this in every component make the same texture.
constexpr float kSameColour = 1e-5f;

// Compares the three components one by one.
bool sameColour(const float* a, const float* b)
{
    // The test is written as a negated "less than" so that a NaN component counts as different and
    // its texture is never shared.
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(a[k] - b[k]) < kSameColour))
            return false;
    return true;
}

// Frame f's colour of a three-per-frame array, or the fixed colour.
const float* frameColour(const std::vector<float>& perFrame, unsigned f, const float* fixed)
{
    // The last of the three components must exist, not just the first: frame 2 reads elements 6 to
    // 8 and needs at least 9 values. A shorter or empty array gives the fixed colour.
    return 3 * std::size_t(f) + 2 < perFrame.size() ? perFrame.data() + 3 * std::size_t(f) : fixed;
}

bool isLightDark(long mode)
{
    // These are the two modes in which the second colour matters, both when a texture is made and
    // when frames are compared for sharing.
    return mode == LightDarkLuminanceType || mode == LightDarkContrastType;
}

void logNewTextures(unsigned made, unsigned frames)
{
    appLog(QString::asprintf("\tNb Generated New Textures: %d/%d", int(made), int(frames)));
}

}  // namespace

unsigned contrastStimulus::makeTexture(const float* frameImage, unsigned width, unsigned height,
                                       const float* first, const float* second, const float* background,
                                       bool negative) const
{
    // The colours a lighting mode takes: none for custom RGB (the image holds them), the dark one
    // only in the light/dark modes. A negative texture takes them negated, which reverses the
    // contrast about the background.
    const float* c1 = LightingMode == CustomType ? nullptr : first;
    // A null colour tells the maker that the mode has none. The null is kept through the negation
    // below rather than turned into a black colour.
    const float* c2 = isLightDark(LightingMode) ? second : nullptr;
    float negated[2][3];
    if (negative) {
        for (int k = 0; k < 3; ++k) {
            negated[0][k] = c1 ? -c1[k] : 0.0f;
            negated[1][k] = c2 ? -c2[k] : 0.0f;
        }
        // The pointers now lead to the local array, which is good only until this function
        // returns; the caller's colours are left unchanged.
        c1 = c1 ? negated[0] : nullptr;
        c2 = c2 ? negated[1] : nullptr;
    }
    // Blending by the source's alpha takes the mask as opacity; otherwise the mask only cuts out.
    const int alphaMode = controlsettings.SrcMode == GL_SRC_ALPHA ? 3 : 0;
    // Alpha is a percentage, so 50 is passed on as 0.5.
    return MakeCCSTextureWithFullProperties(frameImage, width, height, LightingMode, c1, c2, background, alphaMode,
                                            controlsettings.TextMode, Alpha / 100.0f);
}

// Returns 0 when there is nothing to report, otherwise an event error code. A mode other than the
// two handled here makes no texture and returns 0 as well.
long contrastStimulus::CreateTexture(long mode, const float* colour1, const float* colour2, const float* background,
                                     bool negative)
{
    switch (mode) {
    case SingleTexture:
        return createSingleTexture(colour1, colour2, background, negative);
    case PerFrameTextures:
        return createPerFrameTextures(colour1, colour2, background, negative);
    default:
        return 0;
    }
}

long contrastStimulus::createSingleTexture(const float* colour1, const float* colour2, const float* background,
                                           bool negative)
{
    // The single texture can only come from the static image. After a per-frame sequence that
    // image has been reset, so this mode then ends here.
    if (!image)
        return StimulusFloatMissing;
    textureName = makeTexture(image.get(), wpix, hpix, colour1, colour2, background, false);
    // The outcome of the first texture is kept aside, because the negative one is still made after
    // a failure and must not hide it.
    const long result = textureName != 0 ? long(NoEventError) : long(StimulusTextureMemory);
    if (!negative) {
        // Clearing the name keeps a negative texture's name from an earlier call from being taken
        // for one that belongs to this image.
        textureNameNeg = 0;
        return result;
    }
    textureNameNeg = makeTexture(image.get(), wpix, hpix, colour1, colour2, background, true);
    return textureNameNeg == 0 ? long(StimulusTextureMemory) : result;
}

// Fills one texture name per frame, and a negative one if asked. Frames may differ by image, by
// colour or by both; with a single static image the colours alone tell them apart. The first
// failure ends the loop and hands the frames made so far to FreeTimeVaryingTextures.
long contrastStimulus::createPerFrameTextures(const float* colour1, const float* colour2, const float* background,
                                              bool negative)
{
    const unsigned n = tvt.nbframes;
    const bool perFrameImages = !tvs.images.empty();
    // Without frames, or with neither a sequence nor a static image, there is nothing to colour;
    // the texture arrays are left as they were.
    if (n == 0 || (!perFrameImages && !image)) {
        logNewTextures(0, n);
        return StimulusFloatMissing;
    }
    // The arrays are only ever lengthened here, so that indexes up to n - 1 are valid; longer ones
    // keep their size.
    if (tvt.textures.size() < n)
        tvt.textures.resize(n, 0u);
    if (tvt.negtextures.size() < n)
        tvt.negtextures.resize(n, 0u);
    // Filled width and height arrays mean that the size varies, and then each frame's own size is
    // used in place of wpix and hpix.
    const bool sized = !tvt.w.empty() && !tvt.h.empty();
    const bool perFrameColours = !tvt.rgb.empty() || !tvt.rgb2.empty();
    const bool lightDark = isLightDark(LightingMode);
    const auto imageOf = [&](unsigned f) {
        // Without a sequence, each frame uses the one static image, so the pointer comparison
        // below finds the images equal and leaves the decision to the colours.
        return perFrameImages && f < tvs.images.size() ? tvs.images[f].get() : image.get();
    };
    // The nearest earlier frame that has the same image and, with per-frame colours, the same
    // colours within 1e-5.
    const auto sameAsEarlier = [&](unsigned f, const float* first, const float* second) -> long {
        // Decrementing inside the test lets the unsigned index run down to 0 without wrapping:
        // frame 3 tries 2, 1 and 0, and frame 0 tries none.
        for (unsigned j = f; j-- > 0;) {
            // Images are compared by address, not by content. This works because makeFrameImages
            // stores the same image for frames with equal keys.
            if (imageOf(j) != imageOf(f))
                continue;
            // The second colour is compared only in the light/dark modes, since makeTexture
            // ignores it in the others and a difference there would not show.
            if (perFrameColours
                && (!sameColour(frameColour(tvt.rgb, j, colour1), first)
                    || (lightDark && !sameColour(frameColour(tvt.rgb2, j, colour2), second))))
                continue;
            return long(j);
        }
        return -1;
    };

    unsigned made = 0;
    long error = 0;
    unsigned f = 0;
    for (; f < n; ++f) {
        const float* frameImage = imageOf(f);
        const float* first = frameColour(tvt.rgb, f, colour1);
        const float* second = frameColour(tvt.rgb2, f, colour2);
        if (perFrameColours && !frameImage) {
            error = StimulusFloatMissing;
            break;
        }
        if (const long earlier = sameAsEarlier(f, first, second); earlier >= 0) {
            // Both names are copied, so several frames can hold the same texture name. Code that
            // deletes or replaces a frame's texture has to allow for the other frames that refer
            // to it.
            tvt.textures[f] = tvt.textures[std::size_t(earlier)];
            tvt.negtextures[f] = tvt.negtextures[std::size_t(earlier)];
            continue;
        }
        const unsigned width = sized ? unsigned(tvt.w[f]) : wpix;
        const unsigned height = sized ? unsigned(tvt.h[f]) : hpix;
        // The positive texture is made first and its name stored at once, so the cleanup below can
        // reach it if the negative one then fails.
        tvt.textures[f] = makeTexture(frameImage, width, height, first, second, background, false);
        if (tvt.textures[f] == 0) {
            error = StimulusTextureMemory;
            break;
        }
        // Positive and negative textures are counted separately, so the logged number can exceed
        // the number of frames: 10 distinct frames with negatives give 20.
        ++made;
        if (!negative)
            continue;
        tvt.negtextures[f] = makeTexture(frameImage, width, height, first, second, background, true);
        if (tvt.negtextures[f] == 0) {
            error = StimulusTextureMemory;
            break;
        }
        ++made;
    }
    if (error != 0) {
        appLog(QString::asprintf("error '%d' in texture creation!!!", int(error)));
        // The failing frame is included with f + 1, because its positive texture may already exist
        // when the negative one could not be made.
        FreeTimeVaryingTextures(f + 1, &tvt);
    }
    logNewTextures(made, n);
    return error;
}

// ---- Texture memory ------------------------------------------------------------------------------

std::uint64_t contrastStimulus::bookedTextureMemory() const
{
    // Without a window nothing is booked and, in the next method, the limit is the largest 64-bit
    // number, so the memory checks pass.
    return theWindow ? theWindow->getUsedTextureMemory() : 0;
}

std::uint64_t contrastStimulus::availableTextureMemory() const
{
    return theWindow ? theWindow->getAvailableTextureMemory() : std::numeric_limits<std::uint64_t>::max();
}

void contrastStimulus::setBookedTextureMemory(std::uint64_t bytes)
{
    if (theWindow)
        theWindow->setUsedTextureMemory(bytes);
}

void contrastStimulus::textureMemoryError(std::uint64_t requiredBytes)
{
    setFatalError(StimulusTextureMemoryExceeded);
    // The shift divides by 1048576 and drops the remainder, so 5.5 MB is reported as 5.
    logRunError(QStringLiteral("Error in stimulus generation while processing event '%1': not enough texture memory "
                               "to store the stimuli sequence (%2 MB required)!")
                    .arg(getEventName())
                    .arg(requiredBytes >> 20));
}

// Estimates the memory for a static image's textures, books it with the window, and returns
// whether it fits. It relies on wpix, hpix and tvt.nbframes already being set for this trial.
// Image sequences do their own counting in makeFrameImages.
bool contrastStimulus::isThereEnoughMemoryForTextures()
{
    // With per-frame colours the image makes one texture per distinct colour (pair).
    const unsigned n = tvt.nbframes;
    const bool perFrameColours = !tvt.rgb.empty() || !tvt.rgb2.empty();
    const bool lightDark = isLightDark(LightingMode);
    unsigned count = 0;
    if (perFrameColours) {
        for (unsigned f = 0; f < n; ++f) {
            const float* first = frameColour(tvt.rgb, f, colour1.CCSrgb.data());
            const float* second = frameColour(tvt.rgb2, f, colour2.CCSrgb.data());
            bool seen = false;
            // A frame counts only if no earlier one has its colours, by the same tolerance that
            // createPerFrameTextures uses for sharing. Colours A, B, A, B count as 2, which for a
            // 256 by 256 image makes 2 * 65536 * 4 = 524288 bytes.
            for (unsigned j = 0; j < f && !seen; ++j)
                seen = sameColour(frameColour(tvt.rgb, j, colour1.CCSrgb.data()), first)
                       && (!lightDark || sameColour(frameColour(tvt.rgb2, j, colour2.CCSrgb.data()), second));
            count += seen ? 0 : 1;
        }
    }
    appLog(QString::asprintf("\t\tNumber of textures to be generated: %d", int(n == 0 ? 1 : count)));

    // Counted in 64 bits: a sequence of large textures passes 4 GB.
    const std::uint64_t bytes = std::uint64_t(wpix) * hpix * std::max(count, 1u) * 4u;
    // This event's earlier booking is replaced, not added to.
    const std::uint64_t booked = bookedTextureMemory();
    // With 100 MB booked, of which 30 MB are this event's, the others hold 70 MB, and a new need
    // of 20 MB gives a total of 90. The minimum stops the unsigned subtraction from wrapping when
    // less is booked than this event last recorded.
    const std::uint64_t others = booked - std::min<std::uint64_t>(booked, std::uint64_t(lastMemoryUsed));
    lastMemoryUsed = std::int64_t(bytes);
    const std::uint64_t total = others + bytes;
    // The total is booked before it is compared with the limit, so it stays booked even when it is
    // too large. lastMemoryUsed matches it, which lets the next call take it off again.
    setBookedTextureMemory(total);
    const std::uint64_t available = availableTextureMemory();
    appLog(QString::asprintf("\t\tEstimation of Used Texture Memory: %llu/%llu MB",
                             static_cast<unsigned long long>(bookedTextureMemory() >> 20),
                             static_cast<unsigned long long>(available >> 20)));
    // A total that exactly equals the available memory still passes.
    if (total <= available)
        return true;
    textureMemoryError(total);
    return false;
}

}  // namespace tp
