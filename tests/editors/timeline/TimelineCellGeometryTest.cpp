// How a timeline row divides into its link offset, onset and duration, with its labels and tick marks.

#include "editors/timeline/TimelineCellGeometry_p.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// A part's width is its share of the whole duration times the row width: 0.2 s of 1.0 s in a
// 400-wide row gives 80, and what the three parts leave goes to the rest. A whole duration of 0
// gives the entire row to the rest instead of dividing by it.
TEST(TimelineCellGeometry, ARowDividesOnTheWholeDurationsScale)
{
    struct Case {
        double soa, onset, duration, whole;
        double soaWidth, onsetWidth, durationWidth, restWidth;
    };
    const Case cases[] = {
        {0.2, 0.3, 0.25, 1.0, 80, 120, 100, 100},
        {0.0, 0.01, 0.25, 1.0, 0, 4, 100, 296},
        {0.0, 0.5, 0.0, 1.0, 0, 200, 0, 200},
        {0.5, 0.5, 0.5, 1.0, 200, 200, 0, 0},
        {0.2, 0.3, 0.25, 0.0, 0, 0, 0, 400},
    };
    for (const Case& c : cases) {
        const TimelineRowParts parts = divideTimelineRow(QRectF(10, 5, 400, 16), c.whole, c.soa, c.onset, c.duration);
        EXPECT_FLOAT_EQ(float(parts.soaFrame.width()), float(c.soaWidth)) << c.onset;
        EXPECT_FLOAT_EQ(float(parts.onsetFrame.width()), float(c.onsetWidth)) << c.onset;
        EXPECT_FLOAT_EQ(float(parts.durationFrame.width()), float(c.durationWidth)) << c.onset;
        EXPECT_FLOAT_EQ(float(parts.offsetFrame.width()), float(c.restWidth)) << c.onset;
        EXPECT_FLOAT_EQ(float(parts.onsetFrame.left()), float(10 + c.soaWidth));
        // The cell frame begins with the onset, after the link offset.
        EXPECT_FLOAT_EQ(float(parts.cellFrame.left()), float(10 + c.soaWidth));
        EXPECT_EQ(parts.durationFrame.height(), 16.0);
    }
}

TEST(TimelineCellGeometry, LabelsShowMillisecondsOrTheTextAndOnlyWhereTheyFit)
{
    EXPECT_EQ(timelineLabel(0.3, QString()), "300 ms");
    EXPECT_EQ(timelineLabel(0.25, QString()), "250 ms");
    EXPECT_EQ(timelineLabel(0.5, "[Dur]"), "[Dur]");
    EXPECT_TRUE(timelineLabelFits(30.0, 120.0));
    EXPECT_FALSE(timelineLabelFits(30.0, 4.0));
    // A label exactly as wide as its frame does not fit; some room must remain.
    EXPECT_FALSE(timelineLabelFits(30.0, 30.0));
}

TEST(TimelineCellGeometry, TickMarksFallOnFrames)
{
    // 60 frames have 61 marks, since both ends count.
    EXPECT_EQ(timelineTickCount(1.0, 1.0 / 60.0), 61);
    // 0.1234 s is 7.4 frames, so the nearest mark is frame 7. Values outside the timeline go to
    // its nearer end.
    EXPECT_NEAR(closestTickMarkValue(0.1234, 1.0, 1.0 / 60.0), 7.0 / 60.0, 1e-12);
    EXPECT_DOUBLE_EQ(closestTickMarkValue(2.0, 1.0, 1.0 / 60.0), 1.0);
    EXPECT_DOUBLE_EQ(closestTickMarkValue(-1.0, 1.0, 1.0 / 60.0), 0.0);
}

}  // namespace
}  // namespace tp
