// The frame table of a dynamic composition: which child each frame of a presentation draws, in which
// polarity, and where a child's triggers go, for each mode.

#include "runner/intervals/DynamicFrameTable.h"

#include <gtest/gtest.h>

#include <string>

namespace tp {
namespace {

// The table's entries as runs "value x count", e.g. "1x6 2x6".
std::string runs(const std::vector<int>& sequence)
{
    std::string text;
    for (std::size_t i = 0; i < sequence.size();) {
        std::size_t j = i;
        while (j < sequence.size() && sequence[j] == sequence[i])
            ++j;
        text += (text.empty() ? "" : " ") + std::to_string(sequence[i]) + "x" + std::to_string(j - i);
        i = j;
    }
    return text;
}

std::string repeated(const std::string& cycle, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += (i == 0 ? "" : " ") + cycle;
    return text;
}

// The frames whose trigger flag is set.
std::vector<std::size_t> flagged(const DynamicSequenceInfo& table)
{
    std::vector<std::size_t> frames;
    for (std::size_t f = 0; f < table.triggerFlags.size(); ++f)
        if (table.triggerFlags[f])
            frames.push_back(f);
    return frames;
}

// Two children at 60 Hz sharing 5 Hz over one second (60 frames): what the modes make of their
// shares (each child's frames of one appearance).
TEST(DynamicFrameTable, TheModesOfTwoChildrenAtFiveHertz)
{
    struct Case {
        long mode;
        std::uint32_t share;  // frames per appearance of each child
        std::string table;
    };
    const Case cases[] = {
        {DynamicModes::Fused, 0, repeated("1x1 2x1", 30)},
        {DynamicModes::TemporalFrequency, 6, repeated("1x6 2x6", 5)},
        {DynamicModes::ContrastReversal, 3, repeated("1x3 2x3 -1x3 -2x3", 5)},
        {DynamicModes::OnOff, 3, repeated("1x3 2x3 0x6", 5)},
        {DynamicModes::Sequential, 30, "1x30 2x30"},
        {DynamicModes::None, 6, "0x60"},
        {9, 6, "0x60"},
    };
    for (const Case& c : cases) {
        DynamicSequenceInfo table;
        EXPECT_EQ(fillFrameTable(table, c.mode, {c.share, c.share}, {false, false}, 60), 60u) << c.mode;
        EXPECT_EQ(runs(table.sequence), c.table) << c.mode;
        EXPECT_EQ(table.triggerFlags.size(), 60u) << c.mode;
    }
}

TEST(DynamicFrameTable, SequentialModeLengthensAShortPresentationAndCentresInALongOne)
{
    DynamicSequenceInfo table;
    EXPECT_EQ(fillFrameTable(table, DynamicModes::Sequential, {30, 30}, {false, false}, 45), 60u);
    EXPECT_EQ(runs(table.sequence), "1x30 2x30");
    // An odd margin leaves the extra blank frame at the end.
    EXPECT_EQ(fillFrameTable(table, DynamicModes::Sequential, {3, 4}, {false, false}, 12), 12u);
    EXPECT_EQ(runs(table.sequence), "0x2 1x3 2x4 0x3");
}

TEST(DynamicFrameTable, AChildOfNoFramesIsPassedOver)
{
    DynamicSequenceInfo table;
    fillFrameTable(table, DynamicModes::TemporalFrequency, {2, 0, 3}, {false, false, false}, 12);
    EXPECT_EQ(runs(table.sequence), "1x2 3x3 1x2 3x3 1x2");
    fillFrameTable(table, DynamicModes::ContrastReversal, {0, 2}, {false, false}, 8);
    EXPECT_EQ(runs(table.sequence), "2x2 -2x2 2x2 -2x2");
    fillFrameTable(table, DynamicModes::Sequential, {0, 2, 0}, {false, false, false}, 4);
    EXPECT_EQ(runs(table.sequence), "0x1 2x2 0x1");
    // No child with frames: nothing to draw, and the stepping ends.
    for (long mode : {DynamicModes::TemporalFrequency, DynamicModes::ContrastReversal, DynamicModes::OnOff,
                      DynamicModes::Sequential}) {
        EXPECT_EQ(fillFrameTable(table, mode, {0, 0}, {true, true}, 10), 10u) << mode;
        EXPECT_EQ(runs(table.sequence), "0x10") << mode;
        EXPECT_TRUE(flagged(table).empty()) << mode;
    }
}

TEST(DynamicFrameTable, TriggersGoAtTheFirstFrameOfEachAppearanceOfATriggeringChild)
{
    struct Case {
        long mode;
        std::vector<std::size_t> frames;
    };
    // The second child of two (3 frames each) carries triggers; 24 frames.
    const Case cases[] = {
        {DynamicModes::TemporalFrequency, {3, 9, 15, 21}},
        {DynamicModes::ContrastReversal, {3, 9, 15, 21}},
        // A blank pass is no appearance.
        {DynamicModes::OnOff, {3, 15}},
        {DynamicModes::Sequential, {9}},
        {DynamicModes::Fused, {}},
    };
    for (const Case& c : cases) {
        DynamicSequenceInfo table;
        fillFrameTable(table, c.mode, {3, 3}, {false, true}, c.mode == DynamicModes::Sequential ? 18 : 24);
        EXPECT_EQ(flagged(table), c.frames) << c.mode;
    }
}

TEST(DynamicFrameTable, APresentationOfNoFramesHasAnEmptyTable)
{
    DynamicSequenceInfo table;
    EXPECT_EQ(fillFrameTable(table, DynamicModes::TemporalFrequency, {6, 6}, {false, false}, 0), 0u);
    EXPECT_TRUE(table.sequence.empty());
    EXPECT_TRUE(table.triggerFlags.empty());
}

}  // namespace
}  // namespace tp
