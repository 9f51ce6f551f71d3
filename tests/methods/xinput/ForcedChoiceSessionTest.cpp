// A two-interval forced choice in a session on Xvfb, as the designer starts one: an experiment tree
// with a windowed display, the X server's keyboard and a session folder, holding a method of one
// trial over the forced-choice procedure, which presents a text in each interval. The procedure is
// built by the creator the methods register at start-up; the method is a stand-in of one trial. The
// intervals are shown through the real frame loop, paced by a fixed 60 Hz refresh; the subject
// presses Escape through XTest to start and to leave the end message, and "k" (the second
// interval's key) while the second interval is on screen. The procedure's trial and the intervals'
// presentations are read back from the reports.

#include <gtest/gtest.h>

#include "methods/startup/MethodsStartUp.h"
#include "runner/startup/RunnerStartUp.h"

#include <QFile>

#include "support/methods/ForcedChoiceSettings.h"
#include "support/runs/KeyboardSession.h"
#include "support/runs/SessionSubject.h"

#include <atomic>
#include <cmath>

namespace tp {
namespace {

using namespace std::chrono_literals;
using test::textNode;
using test::treeNode;

constexpr double kForcedChoiceFrame = 1.0 / 60.0;

using ForcedChoiceSession = test::KeyboardSession;

TEST_F(ForcedChoiceSession, AKeyInTheSecondIntervalIsScoredByTheDrawnTarget)
{
    {
        test::ScopedEventCreators restoreCreators;
        startUpRunner();
        startUpMethods();
        eventCreators().add("Method", "Staircase",
                            test::standInCreator<test::StandInMethod>(EventType::Staircase, nullptr, 1, 1));

        test::SessionRun session;
        // The preferences give each response poll a quarter of a frame.
        session.app.relativeIOTiming = 0.25f;
        const auto node = session.experiment(keyboard, "Choice", "A forced choice");
        const auto procedure =
            treeNode("Procedure", "Choice", test::twoIntervalChoice(false), {textNode("Target", "X", "1.0")});
        node->insertChild(
            treeNode("Method", "Stairs", {{"MethodName", "Staircase"}, {"NameLevel", "Contrast"}}, {procedure}), 0);

        // "k", a quarter of a second into the second interval, held for 0.4 s: the run reads the
        // keyboard's state from the X server, and a server busy with other clients' frames can take
        // a short press and its release between two of the run's reads. Should the press be missed,
        // the procedure waits for an answer after the stimulus: a second press ends it, and the test
        // fails on the interval's answer rather than hanging.
        std::atomic<bool> ended{false};
        std::thread subject([&] {
            if (test::waitFor([&] { return test::singleRecordPresentations(session.log) >= 2 || ended.load(); }, 60s) && !ended)
                test::pressKeyLater(XK_k, 250ms, 400ms);
            if (!test::waitFor([&] { return test::reportedPresentations(session.log, "Target") == 2 || ended.load(); },
                               10s))
                test::pressKeyLater(XK_k, 0ms, 100ms);
        });
        const int status = session.present(node, "Target", 2);
        ended = true;
        subject.join();
        EXPECT_EQ(status, 0) << session.document.toPlainText().toStdString();

        const int target = session.run.getnFC().toInt();
        ASSERT_TRUE(target == 1 || target == 2) << target;
        const std::vector<Dictionary> choices = test::entriesOf(session.view.reported, "Choice");
        ASSERT_EQ(choices.size(), 1u);
        EXPECT_EQ(choices[0].value("Response"), Value(target == 2 ? "Hit" : "Miss"));
        EXPECT_EQ(choices[0].value("Input"), Value("k"));
        EXPECT_EQ(choices[0].value("Variables"), Value(Dictionary{{"[Level]", "1"}}));

        // Each interval closed the text's entry with its presentation: a second on the 60 Hz grid,
        // the answer timed inside the second one.
        const std::vector<Dictionary> intervals = test::entriesOf(session.view.reported, "Target");
        ASSERT_EQ(intervals.size(), 2u);
        for (const Dictionary& interval : intervals) {
            const double frames = interval.doubleValue("Duration") / kForcedChoiceFrame;
            EXPECT_NEAR(frames, std::round(frames), 1e-3);
            EXPECT_NEAR(interval.doubleValue("Duration"), 1.0, 2 * kForcedChoiceFrame);
        }
        EXPECT_LT(intervals[0].doubleValue("stimulusRT"), 0.0) << "nothing answered in the first interval";
        const double rt = intervals[1].doubleValue("stimulusRT");
        EXPECT_GT(rt, 0.1);
        EXPECT_LT(rt, intervals[1].doubleValue("Duration"));

        // The events report, written at the close, holds the procedure's trial.
        QFile report(session.file("Ann_3.rtspx"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString records = QString::fromUtf8(report.readAll());
        EXPECT_EQ(records.count(QLatin1String("Name = Choice;")), 1);
        EXPECT_TRUE(records.contains(target == 2 ? "Response = Hit;" : "Response = Miss;")) << records.toStdString();
    }
}

}  // namespace
}  // namespace tp
