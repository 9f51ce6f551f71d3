/*
 * Checks how a colour between 0 and 1 is rounded to the steps of each chromatic mode and, for bit
 * stealing, how a level finer than one gun step is spread over the three guns. The mode is a
 * global variable that bitspp_convertPixels reads, so each case sets it through a scope object
 * that puts the old value back.
 */
#include "presentation/textures/HighPrecisionEncodings.h"

#include "support/presentation/PresentationStateFields.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

class ChromaticModeScope {
public:
    // The old mode is saved in the initialiser, before the body overwrites the global.
    explicit ChromaticModeScope(long mode) : previous(ChromaticMode) { ChromaticMode = mode; }
    ~ChromaticModeScope() { ChromaticMode = previous; }

private:
    long previous;
};

TEST(HighPrecisionEncodings, UniformColoursTakeTheModesEncoding)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const struct {
        long mode;
        float out[4];
    } cases[] = {
        {0, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f}},
        {2, {128 / 255.0f, 0.0f, 0.0f, 1.0f}},
        {10, {128 / 255.0f, 0.0f, 0.0f, 1.0f}},
        {3, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f}},
        {6, {512 / 1023.0f, 512 / 1023.0f, 512 / 1023.0f, 1.0f}},
        {8, {8192 / 16383.0f, 8192 / 16383.0f, 8192 / 16383.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        ChromaticModeScope scope(c.mode);
        // No expected component is negative, so one left unwritten fails.
        float out[4] = {-1, -1, -1, -1};
        bitspp_convertPixels(grey, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], c.out[i]) << "mode " << c.mode << " component " << i;
    }
}

TEST(HighPrecisionEncodings, BitStealingSpreadsTheRemainderOverTheGuns)
{
    // 10.8 bits: n = round(v x 1785), q = n / 7, remainder 3 adds one to red and blue.
    float out[3];
    const float v = (7 * 100 + 3) / 1785.0f;
    EXPECT_EQ(bitStealingColor(v, out, 4), 101);
    EXPECT_FLOAT_EQ(out[0], 101 / 255.0f);
    EXPECT_FLOAT_EQ(out[1], 100 / 255.0f);
    EXPECT_FLOAT_EQ(out[2], 101 / 255.0f);
    // 9.6 bits: remainder 2 adds one to green.
    EXPECT_EQ(bitStealingColor((3 * 50 + 2) / 765.0f, out, 5), 50);
    EXPECT_FLOAT_EQ(out[1], 51 / 255.0f);
}

}  // namespace
}  // namespace tp
