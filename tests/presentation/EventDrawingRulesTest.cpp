/*
 * Checks, with plain numbers and no window, the rules that settle what an event shows in a frame:
 * which image item or payload sample, in which eye, at what place, and which error a drawing code
 * turns into. The longer tests walk a table whose rows hold the inputs beside the expected answer,
 * and print inputs on failure so that the broken row can be found from the log. The rules get what
 * they need as arguments, so rows do not depend on one another.
 */
#include "presentation/drawing/EventDrawing.h"
#include "presentation/drawing/EventDrawingRules_p.h"
#include "presentation/drawing/ShaderDrawing.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(EventDrawingRules, TimeVaryingImageSharesItsFramesInEqualStretches)
{
    const struct {
        std::uint32_t n, first, last, count, item;
    } cases[] = {
        {0, 0, 29, 3, 0},   {9, 0, 29, 3, 0},  {10, 0, 29, 3, 1}, {19, 0, 29, 3, 1},
        {20, 0, 29, 3, 2},  {29, 0, 29, 3, 2},
        {15, 5, 34, 3, 1},                      // stretches start at the event's first frame
        {30, 0, 31, 3, 2},  {31, 0, 31, 3, 2},  // frames not a multiple of the items: the last item
        {40, 0, 29, 3, 2},                      // drawn on past the last frame while waiting
        {1, 0, 1, 3, 1},    {0, 0, 1, 3, 0},    // fewer frames than items: one item per frame
        {0, 0, 29, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageItemIndex(c.n, c.first, c.last, c.count), c.item)
            << "frame " << c.n << " of " << c.first << ".." << c.last << " over " << c.count;
}

// The sample is the frame counted from the event's onset, modulo the array length: (15 - 10) % 4 =
// 1.
TEST(EventDrawingRules, ItemArraysCycleOverTheirFrames)
{
    EXPECT_EQ(cyclicFrameIndex(15, 10, 4), 1u);  // sixth frame of the event, four samples
    EXPECT_EQ(cyclicFrameIndex(10, 10, 4), 0u);
    EXPECT_EQ(cyclicFrameIndex(13, 10, 4), 3u);
}

// With seqValue 0 the index is n - first and has to stay below nbframes. With a sequence value of
// either sign it is seqIndex modulo nbframes, 7 % 5 = 2, even at a frame far past the payload. A
// payload without frames has no index in either case, and the row for frame 9 guards the unsigned
// n - first, which would wrap before the onset.
TEST(EventDrawingRules, PayloadFrameIndexOfAnEventAndOfASubEvent)
{
    const struct {
        std::uint32_t n, first, nbframes;
        int seqValue, seqIndex;
        bool found;
        std::uint32_t index;
    } cases[] = {
        {10, 10, 5, 0, 0, true, 0},  {14, 10, 5, 0, 0, true, 4},  {15, 10, 5, 0, 0, false, 0},
        {9, 10, 5, 0, 0, false, 0},  {12, 10, 0, 0, 0, false, 0},
        {50, 10, 5, 1, 7, true, 2},  {50, 10, 5, -2, 3, true, 3},  {50, 10, 0, 1, 7, false, 0},
    };
    for (const auto& c : cases) {
        // Set again for each row, so an index left by the row before cannot pass for this one's.
        std::uint32_t index = 99;
        EXPECT_EQ(payloadFrameIndex(c.n, c.first, c.nbframes, c.seqValue, c.seqIndex, index), c.found)
            << c.n << " " << c.seqValue;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.n << " " << c.seqValue;
        }
    }
}

TEST(EventDrawingRules, DisparityMovesEachEyeApart)
{
    EXPECT_FLOAT_EQ(disparityShift(100.0f, 4.0f, Eye::Left), 96.0f);
    EXPECT_FLOAT_EQ(disparityShift(100.0f, 4.0f, Eye::Right), 104.0f);
    for (long eye : {Eye::None, Eye::BackLeft, Eye::BackRight})
        EXPECT_FLOAT_EQ(disparityShift(100.0f, 4.0f, eye), 100.0f) << eye;
}

// The stereo value works as a bit per side, 1 for left and 2 for right, and a back-buffer eye
// counts for its side. An item with 0 is expected without an eye but not in the left view.
TEST(EventDrawingRules, ItemEyeMask)
{
    const struct {
        std::int32_t stereo;
        long eye;
        bool drawn;
    } cases[] = {
        {0, Eye::None, true},      {0, Eye::Left, false},      {1, Eye::Left, true},
        {1, Eye::BackLeft, true},  {1, Eye::Right, false},     {2, Eye::Right, true},
        {2, Eye::BackRight, true}, {2, Eye::BackLeft, false},  {3, Eye::Left, true},
        {3, Eye::BackRight, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInEyeMask(c.stereo, c.eye), c.drawn) << c.stereo << " " << c.eye;
}

// Stereo 0 differs here from the item mask above: modes 1, 2 and 9 draw such a sub-event in an
// eye's view, while mode 4 does not. In mode 0 even a left-only sub-event is drawn for the right
// eye.
TEST(EventDrawingRules, SubEventEyeTablePerRenderingMode)
{
    using B = DrawBuffer;
    const struct {
        long mode;
        std::int32_t stereo;
        long eye;
        B buffer;
        bool drawn;
    } cases[] = {
        // side by side
        {1, 0, Eye::Right, B::Other, true},   {1, 1, Eye::Left, B::Other, true},
        {1, 1, Eye::Right, B::Other, false},  {1, 2, Eye::Right, B::Other, true},
        {1, 3, Eye::None, B::Other, false},
        // quad-buffered: by the selected back buffer
        {2, 0, Eye::BackLeft, B::Other, true}, {2, 1, Eye::BackLeft, B::BackLeft, true},
        {2, 1, Eye::BackRight, B::BackRight, false}, {2, 2, Eye::BackRight, B::BackRight, true},
        {2, 3, Eye::None, B::Other, false},
        // anaglyphs
        {9, 0, Eye::Left, B::Other, true},    {12, 1, Eye::Right, B::Other, false},
        {16, 2, Eye::Right, B::Other, true},  {16, 2, Eye::None, B::Other, true},
        // blue-line frame-sequential stereo: a sub-event without eyes is never drawn in a view
        {4, 0, Eye::Left, B::Other, false},   {4, 0, Eye::Right, B::Other, false},
        {4, 0, Eye::None, B::Other, true},    {4, 1, Eye::Left, B::Other, true},
        {4, 1, Eye::Right, B::Other, false},  {4, 2, Eye::None, B::Other, true},
        // flat
        {0, 1, Eye::Right, B::Other, true},   {0, 0, Eye::None, B::Other, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSubEventDrawn(c.mode, c.stereo, c.eye, c.buffer), c.drawn)
            << "mode " << c.mode << " stereo " << c.stereo << " eye " << c.eye;
}

// The answer is inverted compared with the eye rules above: true leaves the dot set out.
TEST(EventDrawingRules, DotSetStereoModes)
{
    EXPECT_FALSE(isDotSetSkippedForEye(1, Eye::Left));
    EXPECT_TRUE(isDotSetSkippedForEye(1, Eye::Right));
    EXPECT_TRUE(isDotSetSkippedForEye(1, Eye::BackRight));
    EXPECT_TRUE(isDotSetSkippedForEye(2, Eye::BackLeft));
    for (int mode : {0, 3})
        for (long eye : {Eye::None, Eye::Left, Eye::Right})
            EXPECT_FALSE(isDotSetSkippedForEye(mode, eye)) << mode << " " << eye;
}

// Sequence values count sub-events from 1 and the sign is dropped, so -2 is index 1. The blank
// value 0 gives -1, which must be ruled out before indexing.
TEST(EventDrawingRules, SequenceValuesNameSubEvents)
{
    EXPECT_EQ(subEventIndex(0), -1);
    EXPECT_EQ(subEventIndex(1), 0);
    EXPECT_EQ(subEventIndex(-2), 1);
    EXPECT_EQ(subEventIndex(3), 2);
}

// Size 0 covers the viewport and ignores the given centre; another size is the side of a square
// around it. Both are moved half a pixel in x only: 10 - 50 + 0.5 = -39.5, but 20 - 50 = -30. The
// odd viewport shows that halves are kept: -1025 / 2 + 0.5 = -512.
TEST(EventDrawingRules, ShaderQuadCoversTheViewportOrItsSquare)
{
    const ShaderQuad whole = shaderQuad(0, 10.0f, 20.0f, 1024, 768);
    EXPECT_FLOAT_EQ(whole.x0, -511.5f);
    EXPECT_FLOAT_EQ(whole.x1, 512.5f);
    EXPECT_FLOAT_EQ(whole.y0, -384.0f);
    EXPECT_FLOAT_EQ(whole.y1, 384.0f);
    const ShaderQuad square = shaderQuad(100, 10.0f, 20.0f, 1024, 768);
    EXPECT_FLOAT_EQ(square.x0, -39.5f);
    EXPECT_FLOAT_EQ(square.x1, 60.5f);
    EXPECT_FLOAT_EQ(square.y0, -30.0f);
    EXPECT_FLOAT_EQ(square.y1, 70.0f);
    const ShaderQuad odd = shaderQuad(0, 0.0f, 0.0f, 1025, 769);
    EXPECT_FLOAT_EQ(odd.x0, -512.0f);
    EXPECT_FLOAT_EQ(odd.y1, 384.5f);
}

// Codes 1 to 4 are added to 0x900, 0 stays no error, and a code outside that range, negative ones
// included, becomes 0x9FF.
TEST(EventDrawingRules, DrawingCodesMapToEventErrors)
{
    const struct {
        int code, error;
    } cases[] = {{0, 0}, {1, 0x901}, {2, 0x902}, {3, 0x903}, {4, 0x904}, {5, 0x9FF}, {-1, 0x9FF}};
    for (const auto& c : cases)
        EXPECT_EQ(GenericEventError(c.code), c.error) << c.code;
}

}  // namespace
}  // namespace tp
