// A sampled-shape stimulus set in a whole run on Xvfb, built by the event factory from an experiment
// tree and presented by the trial loop through the real frame loop, paced by a fixed 60 Hz refresh:
// 36 copies of a stand-in shape child (a small white square) on a polar circle of radius 1.2 degrees
// at the angles 10 {i}. An OpenGL preview captures every frame; the lit pixels are read back and
// must lie on that circle, one spot at each element's place. With a synchronous on-off lifetime of
// 3 frames the frame loop renews the elements between frames: the circle blinks 3 frames off, 3 on.
// With an overlap that hides two elements of every three, only the shown third is drawn.

#include <gtest/gtest.h>

#include "model/numerics/PsychDisplay.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/elements/SSSInterval.h"
#include "support/runs/TrialStandIns.h"
#include "support/runs/WholeRunFixture.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tp {
namespace {

using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

constexpr float kFixationReach = 9.0f;  // pixels from the centre

Node circleTree(const Dictionary& settings, const char* lifetime = "infinity", const char* mode = "On-Off Async",
                const char* overlap = "0")
{
    Node experiment = test::experimentNode(settings);
    const Dictionary coordinates{
        {"PositionCoordinates", "Polar"}, {"PositionXR", "1.2"}, {"PositionYTheta", "10*{i}"}, {"Overlap", overlap}};
    const Dictionary row{{"StimulusName", "Dot"},          {"NbElements", "36"},         {"SpatialJitter", "0"},
                         {"OrientationJitter", "0"},       {"Lifetime", lifetime},       {"LifetimeMode", mode},
                         {"DynamicMode", "Async Dyn"},     {"CoherentRotation", "{k}"}, {"Distribution", "Analytical"},
                         {"DistributionCoordinates", coordinates}};
    const Node circle = treeNode("Multi-Elements", "Circle",
                                 {{"MEName", "SSS"}, {"Duration", "0.25"}, {"ElementList", Array{row}}},
                                 {treeNode("Visual Stimulus", "Dot", {{"VisualName", "StandInShape"}, {"Duration", "0.25"}})});
    experiment->insertChild(circle, 0);
    return experiment;
}

class SSSRun : public test::WatchedElementRun<SSSInterval, MEFDotSetInfo> {
protected:
    SSSRun() : WatchedElementRun("SSS") {}

    // The places the first shown frame draws, and those of the hidden elements, read as it is
    // swapped.
    void observe(const MEFDotSetInfo& p) override
    {
        if (!places.empty() || !hiddenPlaces.empty())
            return;
        const MEFDotsSet& set = p.sets[0];
        for (std::uint32_t i = 0; i < set.dotCount(); ++i)
            (set.dotsList[i].visible ? places : hiddenPlaces)
                .emplace_back(set.x + set.dotsList[i].x, set.y + set.dotsList[i].y);
    }

    std::vector<QPointF> places;
    std::vector<QPointF> hiddenPlaces;
};

bool litNear(const std::vector<QPoint>& lit, const QPointF& place)
{
    return std::any_of(lit.begin(), lit.end(), [&place](const QPoint& p) {
        return std::fabs(p.x() - place.x()) <= 2.5 && std::fabs(p.y() - place.y()) <= 2.5;
    });
}

// The pixels of a frame lit white away from the fixation mark, relative to the centre.
std::vector<QPoint> litPixels(const QImage& frame)
{
    return test::pickedPixels(frame, [](const QColor& c, QPoint at) {
        return test::isWhite(c) && std::hypot(float(at.x()), float(at.y())) > kFixationReach;
    });
}

// The lit pixels of each captured frame that shows any.
std::vector<std::vector<QPoint>> shapeFrames(const QList<QImage>& captured)
{
    std::vector<std::vector<QPoint>> frames;
    for (const QImage& frame : captured)
        if (std::vector<QPoint> lit = litPixels(frame); !lit.empty())
            frames.push_back(std::move(lit));
    return frames;
}

TEST_F(SSSRun, ThirtySixElementsAreDrawnOnTheirCircle)
{
    const int status = preview(circleTree(settings));
    ASSERT_EQ(status, 0) << document.toPlainText().toStdString();
    ASSERT_TRUE(log.contains("SSS Elements Shown: 36/36")) << log.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(places.size(), 36u);
    const float radius = std::hypot(float(places[0].x()), float(places[0].y()));
    ASSERT_GT(radius, 25.0f);
    ASSERT_LT(radius, kPreviewSize / 2 - 4.0f);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const double angle = std::atan2(places[i].y(), places[i].x()) * 180.0 / 3.14159265358979;
        EXPECT_NEAR(std::remainder(angle - 10.0 * double(i), 360.0), 0.0, 0.1) << i;
        EXPECT_NEAR(std::hypot(places[i].x(), places[i].y()), radius, 0.05) << i;
    }

    const std::vector<std::vector<QPoint>> frames = shapeFrames(*run.openglImages());
    for (const std::vector<QPoint>& lit : frames) {
        // Every lit pixel belongs to an element of the circle, and every element is lit.
        for (const QPoint& p : lit)
            EXPECT_NEAR(std::hypot(float(p.x()), float(p.y())), radius, 3.0f) << p.x() << "," << p.y();
        for (const QPointF& place : places)
            EXPECT_TRUE(litNear(lit, place)) << place.x() << "," << place.y();
    }
    EXPECT_GE(frames.size(), 15u) << "0.25 s at 60 Hz";
}

TEST_F(SSSRun, SynchronousOnOffElementsBlinkAsTheFrameLoopRenewsThem)
{
    const int status = preview(circleTree(settings, "0.05", "On-Off Sync"));
    ASSERT_EQ(status, 0) << document.toPlainText().toStdString();
    // Every captured frame: '.' nothing on the circle, '+' all 36 elements.
    std::string blinks;
    for (const QImage& frame : *run.openglImages()) {
        const std::vector<QPoint> lit = litPixels(frame);
        const auto count =
            std::count_if(places.begin(), places.end(), [&lit](const QPointF& place) { return litNear(lit, place); });
        EXPECT_TRUE(count == 0 || count == 36) << count;
        blinks += count == 36 ? '+' : '.';
    }
    ASSERT_EQ(places.size(), 36u);
    const std::size_t first = blinks.find('+');
    ASSERT_NE(first, std::string::npos) << blinks;
    ASSERT_GE(first, 3u) << "hidden for the first 3 frames: " << blinks;
    EXPECT_EQ(blinks.substr(first - 3, 12), "...+++...+++") << blinks;
}

TEST_F(SSSRun, ElementsHiddenByOverlapAreNotDrawn)
{
    // Neighbours lie 0.21 degree apart: an overlap of 0.28 degree hides every element closer than
    // 0.56 degree to a shown one, so every third is shown (the last two of the circle are close to
    // the first).
    const int status = preview(circleTree(settings, "infinity", "On-Off Async", "0.28"));
    ASSERT_EQ(status, 0) << document.toPlainText().toStdString();
    ASSERT_TRUE(log.contains("SSS Elements Shown: 12/36")) << log.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(places.size(), 12u);
    ASSERT_EQ(hiddenPlaces.size(), 24u);
    const std::vector<std::vector<QPoint>> frames = shapeFrames(*run.openglImages());
    for (const std::vector<QPoint>& lit : frames) {
        for (const QPointF& place : places)
            EXPECT_TRUE(litNear(lit, place)) << place.x() << "," << place.y();
        for (const QPointF& place : hiddenPlaces)
            EXPECT_FALSE(litNear(lit, place)) << place.x() << "," << place.y();
    }
    EXPECT_GE(frames.size(), 15u);
}

}  // namespace
}  // namespace tp
