// What the contrast kinds share when they make their images for a presentation: the intensities
// that tell frames apart, the texture places of a static image in per-frame colours, and the
// per-frame image sequence in which frames of equal values share one image and the texture memory
// is counted as the images are made.

#include "stimuli/contrast/contrastStimulus_p.h"

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>

namespace tp {
namespace {

using FrameValues = std::vector<float>;

// The latest earlier frame whose values equal the key, or -1; frames that differ in the size alone
// are warned about on the way.
long latestEqualFrame(const std::vector<FrameValues>& keys, unsigned frame, const FrameValues& key,
                      const char* sizeOnlyWarning)
{
    // The search runs from the nearest earlier frame backwards and does nothing for frame 0.
    for (unsigned j = frame; j-- > 0;) {
        const FrameValues& earlier = keys[j];
        // The comparison is exact, without a tolerance, and a key holding a NaN never matches.
        if (earlier == key)
            return long(j);
        // Keys {5, 0.5, 128, 128} and {5, 0.5, 64, 64} agree in all but the last two places and
        // cause a warning. A null text turns the test off, and the search goes on after each
        // warning.
        if (sizeOnlyWarning && key.size() >= 2 && earlier.size() == key.size()
            && std::equal(key.begin(), key.end() - 2, earlier.begin()))
            appLog(QString::fromLatin1(sizeOnlyWarning));
    }
    return -1;
}

}  // namespace

std::array<float, 2> contrastStimulus::contrastPair() const
{
    // The second number is used only in the light/dark modes. Other modes have no intensity to
    // tell frames apart by and give two zeros.
    switch (LightingMode) {
    case ContrastType: return {Contrast, 0.0f};
    case LuminanceType: return {Luminance, 0.0f};
    case LightDarkLuminanceType: return {Luminance, Luminance2};
    case LightDarkContrastType: return {Contrast, Contrast2};
    default: return {0.0f, 0.0f};
    }
}

std::optional<contrastStimulus::TrialStart> contrastStimulus::startRecomputation(stimulusTrial* trial)
{
    // The parameters are updated before the early return, so a stimulus computed once for the run
    // still gets its values for the presentation. The empty result tells the callers to return
    // precomputedImage().
    UpdateParameters(trial);
    // Computed once for the run: only the values of the presentation are evaluated.
    if (precomptime != 0.0)
        return std::nullopt;
    // A null trial is allowed and gives an empty pedestal name.
    return TrialStart{trial ? trial->getPedestalName() : QString(), framesOfDuration()};
}

unsigned contrastStimulus::powerOfTwoSide(double size)
{
    // No image can hold more anyway.
    constexpr double kLargestSide = double(1u << 30);
    // Doubles until the size is reached: 100 gives 128, 128 stays 128, and a size of 1 or less
    // gives 1. The upper limit also keeps the shift from running past the top bit and looping on
    // 0.
    unsigned side = 1;
    while (double(side) < size && double(side) < kLargestSide)
        side <<= 1;
    return side;
}

void contrastStimulus::imageOutOfMemory()
{
    setFatalError(StimulusOutOfMemory);
    logRunError(QStringLiteral("Error in stimulus generation while processing event '%1': not enough memory!")
                    .arg(getEventName()));
}

void contrastStimulus::fitTexturePlaces(unsigned frames)
{
    // A count of 0 means that the stimulus has no per-frame places, and an equal count needs no
    // change; in both cases the stored texture names stay.
    if (tvt.nbframes == 0 || tvt.nbframes == frames)
        return;
    // Arrays in use are refilled with zeros, which forgets their names, while empty ones stay
    // empty. This changes the bookkeeping alone and deletes no texture.
    if (!tvt.textures.empty())
        tvt.textures.assign(frames, 0u);
    if (!tvt.negtextures.empty())
        tvt.negtextures.assign(frames, 0u);
    tvt.nbframes = frames;
}

// Makes the image sequence by calling key, then side, then make for each frame, with the last two
// skipped when an earlier frame has an equal key. Returns false if an image could not be made.
bool contrastStimulus::makeFrameImages(unsigned frames, const FrameImageSteps& steps)
{
    // Both calls need the old frame count, so they come before nbframes is changed below.
    FreeTimeVaryingStimuli(tvt.nbframes, &tvs);
    if (FreeTimeVaryingTextures(tvt.nbframes, &tvt)) {
        const std::uint64_t booked = bookedTextureMemory();
        // This event's share is given back only when textures were actually freed, and at most
        // down to 0.
        setBookedTextureMemory(booked - std::min<std::uint64_t>(booked, std::uint64_t(lastMemoryUsed)));
    }
    if (frames != tvt.nbframes) {
        tvs.images.assign(frames, nullptr);
        tvt.textures.assign(frames, 0u);
        tvt.negtextures.assign(frames, 0u);
        // Width and height are resized only if already filled, because being non-empty is what
        // marks a varying size; filling them here would turn a fixed size into a varying one.
        if (!tvt.w.empty())
            tvt.w.assign(frames, 0);
        if (!tvt.h.empty())
            tvt.h.assign(frames, 0);
        tvt.nbframes = frames;
    }
    const bool sized = !tvt.w.empty() && !tvt.h.empty();
    // Read after the earlier booking was taken off, so this sequence's own old share is not
    // counted twice.
    const std::uint64_t used = bookedTextureMemory();
    const std::uint64_t available = availableTextureMemory();
    lastMemoryUsed = 0;
    std::uint64_t needed = 0;

    bool complete = true;
    std::vector<FrameKey> keys(frames);
    std::vector<int> sides(frames, 0);
    for (unsigned f = 0; f < frames; ++f) {
        FrameKey key = steps.key(f);
        const long match = latestEqualFrame(keys, f, key, steps.sizeOnlyWarning);
        int side = 0;
        if (match >= 0 && tvs.images[std::size_t(match)]) {
            // The same image is stored again rather than remade, and it adds nothing to the memory
            // needed.
            tvs.images[f] = tvs.images[std::size_t(match)];
            side = sides[std::size_t(match)];
        } else {
            side = steps.side(key);
            // With a fixed size the side goes into wpix and hpix, which the texture step reads;
            // with a varying one it goes into tvt.w and tvt.h.
            if (!sized)
                wpix = hpix = unsigned(side);
            FrameImage made = steps.make(f, key, side);
            if (!made) {
                complete = false;
                break;
            }
            // Four bytes per pixel: a side of 256 adds 262144 bytes, and ten frames with three
            // distinct keys add three times that.
            needed += std::uint64_t(side) * std::uint64_t(side) * 4u;
            if (used + needed > available) {
                if (steps.logFrameMemory)
                    appLog(QString::asprintf(
                        "Memory error for frame #%d (memory=%llu / lastMemoryUsed=%llu / maxmemory=%llu)", int(f),
                        static_cast<unsigned long long>(used), static_cast<unsigned long long>(needed),
                        static_cast<unsigned long long>(available)));
                textureMemoryError(used + needed);
                break;
            }
            tvs.images[f] = std::move(made);
        }
        if (sized)
            tvt.w[f] = tvt.h[f] = side;
        // The key is stored only after the frame has its image, so later frames match finished
        // frames alone.
        keys[f] = std::move(key);
        sides[f] = side;
    }
    lastMemoryUsed = std::int64_t(needed);
    setBookedTextureMemory(used + needed);
    appLog(QString::asprintf("\t\tEstimation of Used Texture Memory: %llu/%llu MB",
                             static_cast<unsigned long long>(bookedTextureMemory() >> 20),
                             static_cast<unsigned long long>(available >> 20)));
    // The sequence takes the place of the single image, so any static image left from before is
    // let go.
    image.reset();
    return complete;
}

}  // namespace tp
