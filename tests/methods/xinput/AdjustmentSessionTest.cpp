// A method-of-adjustment session on Xvfb, as the designer starts one: an experiment tree with a
// windowed display, the X server's keyboard and a session folder, holding an adjustment procedure
// built by the creator the methods register at start-up, which presents a text in each trial. The
// trials are shown through the real frame loop, paced by a fixed 60 Hz refresh; the subject presses
// Escape through XTest to start and to leave the end message, "j" (increase) while the first trial's
// text is on screen and "l" (stop) while the second one's is. The adjustment's entries are read back
// from the events report and its result from the session's data file.

#include <gtest/gtest.h>

#include "methods/startup/MethodsStartUp.h"
#include "runner/startup/RunnerStartUp.h"

#include "support/runs/KeyboardSession.h"
#include "support/runs/SessionSubject.h"

#include <atomic>
#include <cmath>

namespace tp {
namespace {

using namespace std::chrono_literals;
using test::textNode;
using test::treeNode;

constexpr double kFrame = 1.0 / 60.0;

using AdjustmentSession = test::KeyboardSession;

TEST_F(AdjustmentSession, TheSubjectRaisesTheLevelOnceAndStops)
{
    {
        test::ScopedEventCreators restoreCreators;
        startUpRunner();
        startUpMethods();

        test::SessionRun session;
        session.app.relativeIOTiming = 0.25f;
        const auto node = session.experiment(keyboard, "Match", "An adjustment");
        node->insertChild(treeNode("Procedure", "Match",
                                   {{"ProcedureName", "Adjust"},
                                    {"NameLevel", "Contrast"},
                                    {"AdjustMeanInit", "10"},
                                    {"AdjustRangeInit", "0"},
                                    {"AdjustStepSize", "0.5"},
                                    {"ISI", "0.1"},
                                    {"TempMod", "None"},
                                    {"ResponseDevice", "Keyboard"},
                                    {"ResponseInput", Array{"j", "k", "l"}},
                                    {"ResponsePostStimulus", "No"}},
                                   {textNode("Patch", "+", "1.0")}),
                          0);

        // Each key a quarter of a second into its trial's text, held for 0.4 s so that a busy X
        // server cannot take the press and its release between two of the run's reads of the
        // keyboard. Should a press be missed, the procedure waits for an answer after the text: a
        // second press ends it, and the test fails on the text's answer rather than hanging.
        std::atomic<bool> ended{false};
        std::thread subject([&] {
            const test::KeySymbol keys[] = {XK_j, XK_l};
            for (int trial = 1; trial <= 2 && !ended; ++trial) {
                if (!test::waitFor([&] { return test::singleRecordPresentations(session.log) >= trial || ended.load(); }, 60s)
                    || ended)
                    return;
                test::pressKeyLater(keys[trial - 1], 250ms, 400ms);
                if (!test::waitFor(
                        [&] { return test::reportedPresentations(session.log, "Patch") == trial || ended.load(); }, 10s))
                    test::pressKeyLater(keys[trial - 1], 0ms, 100ms);
            }
        });
        const int status = session.present(node, "Patch", 2);
        ended = true;
        subject.join();
        EXPECT_EQ(status, 0) << session.document.toPlainText().toStdString();

        // The procedure's two trials: the level shown, the key, and the result with the stop.
        const std::vector<Dictionary> trials = test::entriesOf(session.view.reported, "Match");
        ASSERT_EQ(trials.size(), 2u);
        const float shown[] = {10.0f, 10.5f};
        const char* keys[] = {"j", "l"};
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(trials[i].intValue("Instance Index"), 0) << i;
            const Dictionary info = trials[i].dictionaryValue("Trial Info");
            EXPECT_EQ(info.intValue("Index Trial"), int(i) + 1) << i;
            EXPECT_FLOAT_EQ(info.floatValue("Threshold"), shown[i]) << i;
            EXPECT_EQ(trials[i].value("Input"), Value(keys[i])) << i;
        }
        EXPECT_FALSE(trials[0].contains("Threshold"));
        EXPECT_FLOAT_EQ(trials[1].dictionaryValue("Threshold").floatValue("Mean"), 10.5f);

        // Each trial closed the text's entry with its presentation, the key timed inside it.
        const std::vector<Dictionary> patches = test::entriesOf(session.view.reported, "Patch");
        ASSERT_EQ(patches.size(), 2u);
        for (const Dictionary& patch : patches) {
            const double frames = patch.doubleValue("Duration") / kFrame;
            EXPECT_NEAR(frames, std::round(frames), 1e-3);
            EXPECT_GT(patch.doubleValue("stimulusRT"), 0.1);
            EXPECT_LT(patch.doubleValue("stimulusRT"), patch.doubleValue("Duration"));
        }

        // The events report and the data file, written at the close.
        const QString records = session.eventsReport();
        EXPECT_EQ(records.count(QLatin1String("Name = Match;")), 2) << records.toStdString();
        EXPECT_EQ(records.count(QLatin1String("Name = Patch;")), 2);
        EXPECT_GT(records.indexOf(QLatin1String("Input = l;")), records.indexOf(QLatin1String("Input = j;")));
        EXPECT_GE(records.indexOf(QLatin1String("Input = j;")), 0);
        const std::optional<Array> data = session.dataRecords();
        ASSERT_TRUE(data);
        bool found = false;
        for (const Value& value : *data) {
            const Dictionary record = value.toDictionary();
            if (record.value("MethodName") != Value("Match"))
                continue;
            found = true;
            const Dictionary threshold = record.dictionaryValue("Threshold");
            EXPECT_EQ(threshold.arrayValue("Data").count(), 2);
            EXPECT_FLOAT_EQ(threshold.arrayValue("Data").at(1).toFloat(), 10.5f);
            EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), 10.5f);
            EXPECT_EQ(threshold.value("Variable Name"), Value("Contrast"));
        }
        EXPECT_TRUE(found) << describe(*data).toStdString();
    }
}

}  // namespace
}  // namespace tp
