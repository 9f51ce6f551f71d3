// Composed intervals in whole runs on Xvfb, built by the event factory from an experiment tree with
// the runner's registered creators (contrast children are stand-ins registered for the test) and
// presented by the trial loop through the real frame loop, paced by a fixed 60 Hz refresh: a static
// composition of two overlapping children, a dynamic composition cycling through a red and a green
// text at 5 Hz, and a dynamic composition reversing a static child's contrast. An OpenGL preview
// captures every frame (openglImages), read back pixel by pixel; a session of the same tree writes
// its events report, read back. Escape is tapped on a scripted keyboard for the session's messages.

#include <gtest/gtest.h>

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/X11Input.h"
#include "runner/experiment/Experiment.h"
#include "runner/startup/RunnerStartUp.h"
#include "support/CapturedTexts.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/SessionFixtures.h"
#include "support/runs/StandInContrastStimulus.h"
#include "support/runs/TrialStandIns.h"
#include "support/runs/WholeRunFixture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cmath>
#include <vector>

namespace tp {
namespace {

using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

constexpr int kUsageEscape = 41;
constexpr int kPreviewSize = 128;
// Rows above the centre, clear of the fixation mark.
constexpr int kRow = 24;

// A stand-in contrast child: a "Width" x "Height" picture of "Level" everywhere, centred "X" pixels
// right of the centre, added to its composition.
std::unique_ptr<RunEvent> standInStimulus(EventCreation& c)
{
    const Dictionary& p = c.properties;
    return test::StandInContrastStimulus::create(
        p, c.run, c.name,
        test::StandInPicture::uniform(p.intValue("Width"), p.intValue("Height"), p.floatValue("Level")),
        QPointF(p.floatValue("X"), 0.0));
}

Node contrastChild(const QString& name, float level, int x, int width, int height)
{
    return treeNode("Visual Stimulus", name,
                    {{"VisualName", "StandIn"},
                     {"Duration", "0.1"},
                     {"Level", double(level)},
                     {"X", x},
                     {"Width", width},
                     {"Height", height}});
}

Node textChild(const QString& name, const char* colour)
{
    const Dictionary entry{{"textName", "XXXX"},
                           {"TextFont", "Helvetica 48"},
                           {"TextColor", colour},
                           {"PositionXR", "0"},
                           {"PositionYTheta", "0"}};
    return treeNode("Multimedia", name,
                    {{"MultimediaName", "Text"},
                     {"Duration", "0.4"},
                     {"DynDuration", "-1"},
                     {"TextList", Array{entry}}});
}

// The tree: "Sum" (two children of 0.2 and 0.3 overlapping over 16 pixels), "Cycle" (red and green
// texts in turn at 5 Hz), "Reversal" (a static child of 0.4, reversed on every other pass at 5 Hz).
Node composedTree(const Dictionary& settings)
{
    Node experiment = test::experimentNode(settings);
    const Node sum = treeNode("Composed Stimuli", "Sum", {{"ComposeName", "Static"}, {"Duration", "0.1"}},
                              {contrastChild("Left", 0.2f, -8, 32, 64), contrastChild("Right", 0.3f, 8, 32, 64)});
    const Node cycle = treeNode("Composed Stimuli", "Cycle",
                                {{"ComposeName", "Dynamic"},
                                 {"DynamicMode", "Temporal Frequency"},
                                 {"DynamicTF", "5"},
                                 {"Duration", "0.4"}},
                                {textChild("Red", "1.000000;0.000000;0.000000;1.000000"),
                                 textChild("Green", "0.000000;1.000000;0.000000;1.000000")});
    const Node patch = treeNode("Composed Stimuli", "Patch",
                                {{"ComposeName", "Static"}, {"Duration", "0.1"}, {"DynDuration", "-1"}},
                                {contrastChild("Square", 0.4f, 0, 64, 64)});
    const Node reversal = treeNode("Composed Stimuli", "Reversal",
                                   {{"ComposeName", "Dynamic"},
                                    {"DynamicMode", "Contrast Reversal"},
                                    {"DynamicTF", "5"},
                                    {"Duration", "0.4"}},
                                   {patch});
    for (const Node& node : {sum, cycle, reversal})
        experiment->insertChild(node, experiment->numberOfChildren());
    return experiment;
}

// The summed deviation of a pixel's guns from a reference pixel's, both x pixels right of the
// centre and kRow above it.
int deviation(const QImage& frame, int x, const QColor& reference)
{
    const QColor pixel = frame.pixelColor(kPreviewSize / 2 + x, kPreviewSize / 2 - kRow);
    return pixel.red() - reference.red() + pixel.green() - reference.green() + pixel.blue() - reference.blue();
}

class ComposedIntervalRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        eventCreators().add("Visual Stimulus", "StandIn", &standInStimulus);
    }

    // Escape tapped for the start message of a session, and again once the last interval's 24th
    // frame has been shown (the second dynamic composition's loop), for the end message: a tap
    // during the presentations would stop the session.
    void tapEscapeAroundTheIntervals()
    {
        keys->presses = {{kUsageEscape, 0.2, 0.3}};
        keys->restart();
        clock.setSwapObserver([this](int) {
            int loops = 0;
            for (const QString& line : log.lines())
                loops += line.contains(QLatin1String("Running 1 events")) ? 1 : 0;
            if (loops == 2 && ++lastLoopFrames == 24) {
                const double now = GetSecsSince(keys->start);
                keys->presses.push_back({kUsageEscape, now + 0.3, now + 0.4});
            }
        });
    }
    int lastLoopFrames = 0;
};

TEST_F(ComposedIntervalRun, APreviewShowsTheSumTheCyclesAndTheReversedPasses)
{
    const int status = preview(composedTree(settings));
    ASSERT_EQ(status, 0) << document.toPlainText().toStdString();
    const QList<QImage>& frames = *run.openglImages();
    ASSERT_GE(frames.size(), 54) << "6 frames of the sum and 24 of each dynamic composition";

    // The sum: 6 frames in which each child's deviation from the picture's empty part adds up where
    // they overlap (left alone -16, right alone 16, both 0; nothing at -28).
    int sumFrames = 0;
    for (const QImage& frame : frames) {
        const QColor empty = frame.pixelColor(kPreviewSize / 2 - 28, kPreviewSize / 2 - kRow);
        const int left = deviation(frame, -16, empty);
        const int right = deviation(frame, 16, empty);
        const int both = deviation(frame, 0, empty);
        if (left <= 10 || right <= left)
            continue;
        ++sumFrames;
        EXPECT_NEAR(both, left + right, 6) << "left " << left << " right " << right;
        EXPECT_NEAR(double(right) / double(left), 1.5, 0.15);
    }
    EXPECT_EQ(sumFrames, 6);

    // The cycle: runs of 6 frames, red and green in turn, 24 frames in all.
    std::string texts;
    for (const QImage& frame : frames)
        if (const char shown = test::textColourIn(frame); shown != '.')
            texts += shown;
    EXPECT_EQ(texts, "rrrrrrggggggrrrrrrgggggg");

    // The reversal: the patch brighter than the background for 6 frames, then reversed for 6, twice.
    std::string passes;
    for (const QImage& frame : frames) {
        const QColor outside = frame.pixelColor(2, 2);
        const int patch = deviation(frame, 24, outside);
        if (test::textColourIn(frame) == '.' && deviation(frame, -16, outside) == patch && std::abs(patch) > 20)
            passes += patch > 0 ? '+' : '-';
    }
    EXPECT_EQ(passes, "++++++------++++++------");
}

TEST_F(ComposedIntervalRun, ASessionReportsEachPresentationInItsEventsReport)
{
    settings.setValue("Session", test::sessionIn(folder.path()));
    tapEscapeAroundTheIntervals();
    const Node tree = composedTree(settings);
    const int status = run.processExperiment(tree, false, &document, std::nullopt, 0);
    EXPECT_EQ(status, 0) << document.toPlainText().toStdString();
    for (int i = 0; i < tree->numberOfChildren(); ++i)
        EXPECT_EQ(simpleNodeData(tree->childAtIndex(i))->isValid(), 4) << i;

    QFile report(folder.filePath("Ann_3.rtspx"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    qsizetype at = 0;
    for (const char* name : {"Sum", "Cycle", "Reversal"}) {
        const qsizetype found = text.indexOf(QStringLiteral("Name = %1;").arg(QLatin1String(name)), at);
        ASSERT_GE(found, at) << name;
        at = found + 1;
    }
    // Every interval lasted what its frames do: 6, 24 and 24 frames.
    for (const auto& [name, seconds] : {std::pair{"Sum", 0.1}, std::pair{"Cycle", 0.4}, std::pair{"Reversal", 0.4}}) {
        bool seen = false;
        for (const Value& value : view.reported) {
            const Dictionary entry = value.toDictionary();
            if (entry.stringValue("Name") != QLatin1String(name))
                continue;
            seen = true;
            EXPECT_EQ(entry.stringValue("Kind"), "Composed Stimuli") << name;
            EXPECT_NEAR(entry.doubleValue("Duration"), seconds, 1e-6) << name;
        }
        EXPECT_TRUE(seen) << name;
    }
}

}  // namespace
}  // namespace tp
