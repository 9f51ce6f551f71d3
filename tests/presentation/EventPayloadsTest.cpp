#include "presentation/payloads/EventPayloads.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// A trial keeps copies of the events' payloads and frees them on its own: a copy must not share
// the item, disk or frame arrays it would free.
TEST(EventPayloads, CopiesOwnTheirArrays)
{
    EventItemList<TextureStimulus> images;
    images.items.resize(2);
    images.items[0].x = {1.0f, 2.0f};
    EventItemList<TextureStimulus> imagesCopy = images;
    imagesCopy.items[0].x[0] = 9.0f;
    imagesCopy.items.pop_back();
    EXPECT_EQ(images.count(), 2u);
    EXPECT_FLOAT_EQ(images.items[0].x[0], 1.0f);

    IshiharaPlateInfo plate;
    plate.disks = {Disk{1.0f, 2.0f, 3.0f, 1, 0.5f}};
    IshiharaPlateInfo plateCopy = plate;
    plateCopy.disks[0].radius = 7.0f;
    EXPECT_FLOAT_EQ(plate.disks[0].radius, 3.0f);
    EXPECT_EQ(plate.nbDisks(), 1u);

    DynamicSequenceInfo dynamic;
    dynamic.events.resize(2);
    dynamic.sequence = {1, -2, 0};
    dynamic.triggerFlags = {1, 0, 0};
    DynamicSequenceInfo dynamicCopy = dynamic;
    dynamicCopy.sequence[1] = 2;
    EXPECT_EQ(dynamic.sequence[1], -2);
    EXPECT_EQ(dynamic.count(), 2u);
    EXPECT_EQ(dynamic.nbSequence(), 3u);
}

TEST(EventPayloads, FixedValuesStandInForMissingFrameArrays)
{
    const TextItemInfo text;
    EXPECT_EQ(text.nbframes, 0u);
    EXPECT_TRUE(text.x.empty());
    EXPECT_FALSE(text.clearColor.has_value());
    EXPECT_FLOAT_EQ(text.scale, 1.0f);

    const MEFDotSetInfo field;
    EXPECT_TRUE(field.gridScale.empty());
    EXPECT_EQ(field.sets, nullptr);
}

}  // namespace
}  // namespace tp
