// A timeline and an association composition in whole runs on Xvfb, built by the event factory from
// an experiment tree with the runner's registered creators and presented by the trial loop through
// the real frame loop, paced by a fixed 60 Hz refresh. The timeline holds a red text and a green
// text shown 0.1 s after the red one ends; the association shows the green one of its two texts for
// the session variable "level" at 0.4. An OpenGL preview captures every frame (openglImages), read
// back pixel by pixel; a session of the same tree writes its data file, whose "Data" (the selection
// columns of the children shown) is read back. A full-screen run of timelines whose every frame
// comes a refresh late has its run log's frame figures read back.

#include <gtest/gtest.h>

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/X11Input.h"
#include "runner/experiment/Experiment.h"
#include "runner/startup/RunnerStartUp.h"
#include "support/CapturedTexts.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/SessionFixtures.h"
#include "support/runs/WholeRunFixture.h"
#include "support/runs/FullScreenSettings.h"
#include "support/runs/TrialStandIns.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include <string>

namespace tp {
namespace {

using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

constexpr int kTimelineUsageEscape = 41;
using test::kGreen;
using test::kRed;

// "Pair": "First" (red "AAAA") at the timeline's start, "Second" (green "BBBB") 0.1 s after First
// ends. "Pick": "Low" (red "CCCC") for 0.2 and "High" (green "DDDD") for 0.4, chosen by [level].
Node choiceTree(Dictionary settings)
{
    settings.setValue("Parameters", Array{Dictionary{{"varName", "level"}, {"valueName", "0.4"}}});
    Node experiment = test::experimentNode(settings);
    const Node pair = treeNode("Composed Stimuli", "Pair", {{"ComposeName", "Timeline"}, {"Duration", "1"}},
                               {test::textEvent("First", "AAAA", kRed, {{"Onset", "0"}, {"OnsetMode", "0"}}),
                                test::textEvent("Second", "BBBB", kGreen,
                                     {{"Onset", "0.1"}, {"OnsetMode", "1"}, {"SOAEvent", "First"}})});
    const Node pick = treeNode("Composed Stimuli", "Pick",
                               {{"ComposeName", "Association"},
                                {"NameLevel", "level"},
                                {"Associations", Array{"0.2", "0.4"}}},
                               {test::textEvent("Low", "CCCC", kRed), test::textEvent("High", "DDDD", kGreen)});
    for (const Node& node : {pair, pick})
        experiment->insertChild(node, experiment->numberOfChildren());
    return experiment;
}

class TimelineAndAssociationRun : public test::WholeRunFixture {
protected:

    // Escape tapped for the start message of a session, and again once the association's child has
    // had its 6 frames, for the end message: a tap during the presentations would stop the session.
    void tapEscapeAroundThePresentations()
    {
        keys->presses = {{kTimelineUsageEscape, 0.2, 0.3}};
        keys->restart();
        clock.setSwapObserver([this](int) {
            if (!log.contains("Computing Stimulus 'High'") || ++lastFrames != 6)
                return;
            const double now = GetSecsSince(keys->start);
            keys->presses.push_back({kTimelineUsageEscape, now + 0.3, now + 0.4});
        });
    }

    int lastFrames = 0;
};

TEST_F(TimelineAndAssociationRun, APreviewShowsTheTimelinesTextsApartAndTheAssociatedText)
{
    const int status = preview(choiceTree(settings));
    ASSERT_EQ(status, 0) << document.toPlainText().toStdString();
    std::string shown;
    for (const QImage& frame : *run.openglImages())
        shown += test::textColourIn(frame);
    // The timeline: 6 frames of red, the 6 frames of the interval, 6 of green; then the association's
    // green text.
    const std::size_t first = shown.find('r');
    ASSERT_NE(first, std::string::npos) << shown;
    EXPECT_EQ(shown.substr(first, 18), "rrrrrr......gggggg") << shown;
    std::string rest;
    for (char c : shown.substr(first + 18))
        if (c != '.')
            rest += c;
    EXPECT_EQ(rest, "gggggg") << shown;
}

TEST_F(TimelineAndAssociationRun, ASessionWritesTheSelectionsOfTheChildrenShown)
{
    settings.setValue("Session", test::sessionIn(folder.path()));
    tapEscapeAroundThePresentations();
    const int status = run.processExperiment(choiceTree(settings), false, &document, std::nullopt, 0);
    ASSERT_EQ(status, 0) << document.toPlainText().toStdString();

    const std::optional<Value> file = plist::readFile(folder.filePath("Ann_3.dtspx"));
    ASSERT_TRUE(file.has_value());
    const Array data = file->toDictionary().arrayValue("Data");
    // One column per child shown, by its name; the timeline's two children share one presentation,
    // each column holding "NA" where the other child's value is.
    const Array expected{
        Dictionary{{"StimulusName", "First"}, {"Selection", Dictionary{{"Data", Array{"AAAA", "NA"}}}}},
        Dictionary{{"StimulusName", "Second"}, {"Selection", Dictionary{{"Data", Array{"NA", "BBBB"}}}}},
        Dictionary{{"StimulusName", "High"}, {"Selection", Dictionary{{"Data", Array{"DDDD"}}}}},
    };
    EXPECT_EQ(data, expected) << describe(data).toStdString();
}

// Timelines of one name, each a red text then a green one 0.1 s after it ends: 0.3 s of frames.
Node loopsTree(const Dictionary& settings, int loops)
{
    Node experiment = test::experimentNode(settings);
    for (int i = 0; i < loops; ++i)
        experiment->insertChild(
            treeNode("Composed Stimuli", "Loop", {{"ComposeName", "Timeline"}, {"Duration", "1"}},
                     {test::textEvent("First", "AAAA", kRed, {{"Onset", "0"}, {"OnsetMode", "0"}}),
                      test::textEvent("Second", "BBBB", kGreen,
                                      {{"Onset", "0.1"}, {"OnsetMode", "1"}, {"SOAEvent", "First"}})}),
            experiment->numberOfChildren());
    return experiment;
}

double firstNumberAfter(const QString& line, const char* label)
{
    const QRegularExpression number(QRegularExpression::escape(QLatin1String(label)) + QStringLiteral(" ([-0-9.]+)"));
    const QRegularExpressionMatch match = number.match(line);
    return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
}

TEST_F(TimelineAndAssociationRun, EveryLateTimelineHasItsLineTheLinesAddUpAndTimesAreSetAgainstItsDuration)
{
    test::useCurrentModeFullScreen(settings, calibrations);
    ASSERT_EQ(settings.intValue("DisplayFrameRate"), 60) << "the refresh is paced at 60 Hz";
    // Every frame a refresh late: each timeline misses as many frames as the one before it, so
    // its line reads word for word like the previous one's.
    for (int swap = 0; swap < 4000; ++swap)
        clock.delaySwap(swap, 1);
    tapEscapeForMessages();
    constexpr int kLoops = 4;
    const int status = run.processExperiment(loopsTree(settings, kLoops), true, &document, std::nullopt, 0);
    const QString text = document.toPlainText();
    constexpr int kEndedWithWarnings = 0xFF01;
    ASSERT_EQ(status, kEndedWithWarnings) << text.toStdString();

    const QRegularExpression missed(QStringLiteral("(\\d+)/(\\d+) missed frames occurred while running event 'Loop'"));
    int lines = 0, late = 0, timed = 0;
    for (auto it = missed.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch line = it.next();
        ++lines;
        late += line.captured(1).toInt();
        timed += line.captured(2).toInt();
    }
    EXPECT_EQ(lines, kLoops) << text.toStdString();
    const QRegularExpressionMatch summary =
        QRegularExpression(QStringLiteral("Missed frames: [0-9.]+ % \\((\\d+)/(\\d+)\\)")).match(text);
    ASSERT_TRUE(summary.hasMatch()) << text.toStdString();
    EXPECT_EQ(summary.captured(1).toInt(), late);
    EXPECT_EQ(summary.captured(2).toInt(), timed);
    EXPECT_GT(late, 0);

    // Each presentation: its frames were due in the whole duration set, took twice that, and its
    // overhead counts the overrun.
    const double frame = clock.period();
    int presentations = 0;
    double whole = -1.0, due = -1.0, lasted = -1.0, overrun = -1.0;
    for (const QString& line : log.lines()) {
        if (line.contains(QStringLiteral("Whole duration:")))
            whole = firstNumberAfter(line, "Whole duration:");
        else if (line.contains(QStringLiteral("\tDuration:")))
            lasted = firstNumberAfter(line, "Duration:");
        else if (line.contains(QStringLiteral("Due duration:"))) {
            due = firstNumberAfter(line, "Due duration:");
            overrun = firstNumberAfter(line, "overrun:");
        } else if (line.contains(QStringLiteral("Overhead (s):"))) {
            SCOPED_TRACE(presentations);
            ++presentations;
            EXPECT_NEAR(whole, 0.3, frame / 2);
            EXPECT_NEAR(due, whole, frame / 2);
            EXPECT_NEAR(lasted, 2 * due, frame / 2);
            EXPECT_NEAR(overrun, lasted - due, 1e-5);
            EXPECT_GE(firstNumberAfter(line, "Overhead (s):"), overrun - 1e-5);
        }
    }
    EXPECT_EQ(presentations, kLoops);
}

}  // namespace
}  // namespace tp
