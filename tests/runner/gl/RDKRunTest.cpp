// A random-dot kinematogram in a whole run on Xvfb, built by the event factory from an experiment
// tree and presented by the trial loop through the real frame loop, paced by a fixed 60 Hz refresh:
// 200 dots of a stand-in shape child (a small white square) in a disk with a hole, all moving right
// (coherence 100). An OpenGL preview captures every frame; the lit spots of each frame are counted
// against the dots the payload shows, checked inside the aperture, and matched from one frame to
// the next by the dots' step.

#include <gtest/gtest.h>

#include "presentation/payloads/EventPayloads.h"
#include "runner/elements/RDKInterval.h"
#include "support/runs/TrialStandIns.h"
#include "support/runs/WholeRunFixture.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tp {
namespace {

using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;
constexpr int kFixationReach = 6;  // pixels from the centre

Node dotsTree(const Dictionary& settings)
{
    Node experiment = test::experimentNode(settings);
    const Dictionary row{{"StimulusName", "Dot"},         {"Duration", "0.25"},       {"Lifetime", "infinity"},
                         {"LifetimeMode", "On-Off Async"}, {"DynamicMode", "Async Dyn"}, {"DotsNumber", "200"},
                         {"CoherenceLevel", "100"},        {"DotSpeed", "5"},          {"CoherentDirection", "0"},
                         {"MotionType", "Uniform"},        {"ZoneShape", "Disk"},      {"ZoneSize", "3"},
                         {"ZoneHoleSize", "0.6"},          {"PositionXR", "0"},        {"PositionYTheta", "0"},
                         {"PositionCoordinates", "Cartesian"}};
    const Node dots = treeNode("Multi-Elements", "Dots",
                               {{"MEName", "RDK"}, {"Duration", "0.25"}, {"ElementList", Array{row}}},
                               {treeNode("Visual Stimulus", "Dot", {{"VisualName", "StandInShape"}, {"Duration", "0.25"}})});
    experiment->insertChild(dots, 0);
    return experiment;
}

struct Spots {
    std::vector<QPoint> lit;  // pixels, relative to the centre
    int count = 0;            // 4-connected spots
};

Spots litSpots(const QImage& frame)
{
    Spots s;
    s.lit = test::pickedPixels(frame, [](const QColor& c, QPoint at) {
        // The fixation cross at the centre lies in the aperture's hole: left out.
        const bool fixation = std::abs(at.x()) <= kFixationReach && std::abs(at.y()) <= kFixationReach;
        return !fixation && test::isWhite(c);
    });
    s.count = test::connectedSpots(s.lit);
    return s;
}

class RDKRun : public test::WatchedElementRun<RDKInterval, RDKDotSetInfo> {
protected:
    RDKRun() : WatchedElementRun("RDK") {}

    // What each frame shows: the payload's dots that are not hidden, counted as the frame is
    // swapped (the dots move after their frame is drawn).
    void observe(const RDKDotSetInfo& p) override
    {
        const RDKDotsSet& set = p.sets[0];
        int shown = 0;
        for (std::uint32_t i = 0; i < set.dotCount(); ++i)
            shown += set.dotsList[i].hidden ? 0 : 1;
        visibleDots.push_back(shown);
        halfZone = set.motion.halfZone;
        halfHole = set.motion.halfHole;
        step = set.dotsList.empty() ? 0.0f : set.dotsList.front().step;
    }

    std::vector<int> visibleDots;
    int halfZone = 0;
    int halfHole = 0;
    float step = 0.0f;
};

TEST_F(RDKRun, FramesShowTheVisibleDotsInsideTheApertureMovingByTheirStep)
{
    const int status = preview(dotsTree(settings));
    ASSERT_EQ(status, 0) << document.toPlainText().toStdString();
    ASSERT_GT(halfZone, 20) << log.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_LT(halfZone, kPreviewSize / 2 - 4);
    ASSERT_GT(step, 2.0f);

    std::vector<Spots> dotFrames;
    for (const QImage& frame : *run.openglImages())
        if (Spots s = litSpots(frame); s.count > 0)
            dotFrames.push_back(std::move(s));
    ASSERT_GE(dotFrames.size(), 15u) << "0.25 s at 60 Hz";

    // Dots are placed over the disk's bounding square and hidden outside the disk and in the hole:
    // about 208 x 0.785 x 0.96 of the 208 dots (200 for the area outside the hole) are shown.
    ASSERT_FALSE(visibleDots.empty());
    const int fewest = *std::min_element(visibleDots.begin(), visibleDots.end());
    const int most = *std::max_element(visibleDots.begin(), visibleDots.end());
    EXPECT_GE(fewest, 130);
    EXPECT_LE(most, 190);
    for (const Spots& s : dotFrames) {
        // Spots of dots that overlap merge: never more spots than dots shown, and most apart.
        EXPECT_LE(s.count, most);
        EXPECT_GE(s.count, fewest * 2 / 3);
        for (const QPoint& p : s.lit) {
            const float r = std::hypot(float(p.x()), float(p.y()));
            EXPECT_LE(r, float(halfZone) + 3.0f) << p.x() << "," << p.y();
            EXPECT_GE(r, float(halfHole) - 3.0f) << p.x() << "," << p.y();
        }
    }

    // From one frame to the next the dots moved right by their step: the best horizontal shift
    // between the two frames is the step, and it matches nearly every lit pixel.
    const Spots& a = dotFrames[4];
    const Spots& b = dotFrames[5];
    int bestShift = -1;
    double bestShare = 0.0;
    for (int dx = -6; dx <= 6; ++dx) {
        int matched = 0;
        for (const QPoint& p : b.lit)
            matched += std::count(a.lit.begin(), a.lit.end(), p - QPoint(dx, 0)) > 0 ? 1 : 0;
        const double share = double(matched) / double(b.lit.size());
        if (share > bestShare) {
            bestShare = share;
            bestShift = dx;
        }
    }
    EXPECT_NEAR(bestShift, step, 1.0);
    EXPECT_GT(bestShare, 0.6);
}

}  // namespace
}  // namespace tp
