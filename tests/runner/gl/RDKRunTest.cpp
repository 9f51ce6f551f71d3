// A random-dot kinematogram in a whole run on Xvfb, built by the event factory from an experiment
// tree and presented by the trial loop through the real frame loop, paced by a fixed 60 Hz refresh:
// 200 dots of a stand-in shape child (a small white square) in a disk with a hole, all moving right
// (coherence 100). An OpenGL preview captures every frame; the lit spots of each frame are counted
// against the dots the payload shows, checked inside the aperture, and matched from one frame to
// the next by the dots' step.

#include <gtest/gtest.h>

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameClock.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/core/Experiment.h"
#include "runner/elements/RDKInterval.h"
#include "runner/startup/RunnerStartUp.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/SessionFixtures.h"
#include "support/runs/StandInShape.h"
#include "support/runs/TrialStandIns.h"

#include <QImage>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tp {
namespace {

using test::deviceEntry;
using test::StandInShape;
using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

constexpr int kPreviewSize = 128;
constexpr int kFixationReach = 6;  // pixels from the centre

// The kinematogram of the run, which keeps the payload of its last presentation in view.
class WatchedRDK final : public RDKInterval {
public:
    using RDKInterval::RDKInterval;
    GenericEvent ComputeStimulus(stimulusTrial* trial) override
    {
        GenericEvent record = RDKInterval::ComputeStimulus(trial);
        payload = payloadOf<RDKDotSetInfo>(record);
        return record;
    }
    static inline const RDKDotSetInfo* payload = nullptr;
};

std::unique_ptr<RunEvent> watchedRDK(EventCreation& c)
{
    return createInterval<WatchedRDK>(c.properties, c.kind, c.name, std::move(*c.children), c.experiment, c.node);
}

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
    const int n = frame.width();
    std::vector<char> on(std::size_t(n * n), 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const QColor c = frame.pixelColor(x, y);
            // The fixation cross at the centre lies in the aperture's hole: left out.
            const bool fixation = std::abs(x - n / 2) <= kFixationReach && std::abs(y - n / 2) <= kFixationReach;
            if (!fixation && c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                on[std::size_t(y * n + x)] = 1;
                s.lit.push_back(QPoint(x - n / 2, n / 2 - y));
            }
        }
    std::vector<QPoint> stack;
    for (int i = 0; i < n * n; ++i) {
        if (on[std::size_t(i)] != 1)
            continue;
        ++s.count;
        stack = {QPoint(i % n, i / n)};
        on[std::size_t(i)] = 2;
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint q = p + d;
                if (q.x() < 0 || q.y() < 0 || q.x() >= n || q.y() >= n || on[std::size_t(q.y() * n + q.x())] != 1)
                    continue;
                on[std::size_t(q.y() * n + q.x())] = 2;
                stack.push_back(q);
            }
        }
    }
    return s;
}

class RDKRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        app.mainDisplay = Dictionary{{"Width", 640}, {"Height", 480}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        // The preview keeps the display's pixel size (degrees convert as on the display itself).
        app.propertiesSheet = QRect(0, 0, kPreviewSize, kPreviewSize);
        test::quietColourCalibration(calibrations);
        settings = test::experimentSettings();
        table.add(HIDUsage::Keyboard, "Keyboard", "Keys");
        settings.setValue("Devices", Array{deviceEntry("Keyboard", "Keys (Test)")});
        registerRunnerEvents();
        eventCreators().add("Multi-Elements", "RDK", &watchedRDK);
        eventCreators().add("Visual Stimulus", "StandInShape",
                            [](EventCreation& c) { return std::make_unique<StandInShape>(c.name); });
        run.attachCalibrationController(&calibrations);
        run.setWindowFrameClock(&clock);
        // What each frame shows: the payload's dots that are not hidden, counted as the frame is
        // swapped (the dots move after their frame is drawn).
        clock.setSwapObserver([this](int) {
            const RDKDotSetInfo* p = WatchedRDK::payload;
            if (!p || !p->sets)
                return;
            const RDKDotsSet& set = p->sets[0];
            int shown = 0;
            for (std::uint32_t i = 0; i < set.dotCount(); ++i)
                shown += set.dotsList[i].hidden ? 0 : 1;
            visibleDots.push_back(shown);
            halfZone = set.motion.halfZone;
            halfHole = set.motion.halfHole;
            step = set.dotsList.empty() ? 0.0f : set.dotsList.front().step;
        });
    }
    void TearDown() override
    {
        clock.setSwapObserver(nullptr);
        WatchedRDK::payload = nullptr;
    }

    test::ScopedEventCreators restoreCreators;
    test::ScriptedDeviceTable table;
    test::SessionApplication app;
    test::FakeCalibrationSource calibrations;
    FixedRateFrameClock clock{60.0};
    Dictionary settings;
    QTextDocument document;
    LogCapture log;
    Experiment run;
    std::vector<int> visibleDots;
    int halfZone = 0;
    int halfHole = 0;
    float step = 0.0f;
};

TEST_F(RDKRun, FramesShowTheVisibleDotsInsideTheApertureMovingByTheirStep)
{
    const int status = run.processExperiment(dotsTree(settings), false, &document,
                                             Dictionary{{"Size", kPreviewSize}, {"ScalingFactor", 1.0}}, 0);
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
