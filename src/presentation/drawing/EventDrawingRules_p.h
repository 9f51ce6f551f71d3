#pragma once
// The pure index and eye rules shared by the drawing of run-time events: which frame of a payload,
// which item of a sequence of images, which eye draws what. No OpenGL here, so they are tested as
// tables.

#include <cstdint>

namespace tp {

// Eyes of a drawing pass.
namespace Eye {
constexpr long None = 0;
constexpr long Left = 1;   // side-by-side, anaglyph and frame-sequential left view
constexpr long Right = 2;
constexpr long BackLeft = 3;  // quad-buffered back buffers
constexpr long BackRight = 4;
}  // namespace Eye

// Bits of an item's stereo mask.
constexpr std::int32_t kStereoLeft = 1;
constexpr std::int32_t kStereoRight = 2;

// The x shift of an item with a disparity: subtracted for the left eye, added for the right.
constexpr float disparityShift(float shift, float disparity, long eye)
{
    if (eye == Eye::Left)
        return shift - disparity;
    if (eye == Eye::Right)
        return shift + disparity;
    return shift;
}

// Whether a text or image item with this stereo mask is drawn for the eye.
constexpr bool isInEyeMask(std::int32_t stereo, long eye)
{
    return eye == Eye::None || ((stereo & kStereoLeft) && (eye == Eye::Left || eye == Eye::BackLeft))
        || ((stereo & kStereoRight) && (eye == Eye::Right || eye == Eye::BackRight));
}

// Which draw buffer a quad-buffered pass has selected.
enum class DrawBuffer { BackLeft, BackRight, Other };

// Whether a sub-event of a dynamic composition is drawn for this eye, by rendering mode.
constexpr bool isSubEventDrawn(long renderingMode, std::int32_t stereo, long eye, DrawBuffer buffer)
{
    const bool left = (stereo & kStereoLeft) != 0;
    const bool right = (stereo & kStereoRight) != 0;
    switch (renderingMode) {
    case 1:
        return stereo == 0 || (eye == Eye::Left ? left : eye == Eye::Right ? right : false);
    case 2:
        return stereo == 0
            || (buffer == DrawBuffer::BackLeft ? left : buffer == DrawBuffer::BackRight ? right : false);
    case 4:
        if (stereo == 0)
            return eye != Eye::Left && eye != Eye::Right;
        return eye == Eye::Left ? left : eye == Eye::Right ? right : true;
    default:
        if (renderingMode >= 9 && renderingMode <= 16 && stereo != 0)
            return eye == Eye::Left ? left : eye == Eye::Right ? right : true;
        return true;
    }
}

// Whether a random-dot set of this stereo mode sits out the eye's pass.
constexpr bool isDotSetSkippedForEye(int stereoMode, long eye)
{
    return ((eye == Eye::Left || eye == Eye::BackLeft) && stereoMode == 2)
        || ((eye == Eye::Right || eye == Eye::BackRight) && stereoMode == 1);
}

// The sample of a payload's per-frame arrays at frame n: the event's own frame (n - firstframe),
// or, for the sub-event of a dynamic composition (seqValue not 0), the composition's position
// modulo the payload's frame count. Answers false when there is no such sample: the event's frame
// is past the last one, or the payload has no frames.
constexpr bool payloadFrameIndex(std::uint32_t n, std::uint32_t firstframe, std::uint32_t nbframes,
                                 int seqValue, int seqIndex, std::uint32_t& index)
{
    if (nbframes == 0)
        return false;
    if (seqValue != 0) {
        index = static_cast<std::uint32_t>(seqIndex) % nbframes;
        return true;
    }
    if (n < firstframe || n - firstframe > nbframes - 1)
        return false;
    index = n - firstframe;
    return true;
}

// The position in a text or image item's own per-frame arrays: cycling over its frames.
constexpr std::uint32_t cyclicFrameIndex(std::uint32_t n, std::uint32_t firstframe, std::uint32_t nbframes)
{
    return (n - firstframe) % nbframes;
}

// The item that a time-varying image event shows at frame n: the frames from firstframe to
// lastframe are shared out in order among the items in equal stretches. Stays below the count when
// there are fewer frames than items or the frame is past the last stretch.
constexpr std::uint32_t imageItemIndex(std::uint32_t n, std::uint32_t firstframe, std::uint32_t lastframe,
                                       std::uint32_t count)
{
    if (count == 0)
        return 0;
    const std::uint32_t frames = lastframe >= firstframe ? lastframe - firstframe + 1 : 0;
    const std::uint32_t stretch = frames / count;
    const std::uint32_t j = (n - firstframe) / (stretch == 0 ? 1 : stretch);
    return j < count ? j : count - 1;
}

// The sub-event that a dynamic composition's sequence value names; -1 for 0 (nothing at this frame).
constexpr int subEventIndex(int sequenceValue)
{
    return sequenceValue == 0 ? -1 : (sequenceValue < 0 ? -sequenceValue : sequenceValue) - 1;
}

}  // namespace tp
