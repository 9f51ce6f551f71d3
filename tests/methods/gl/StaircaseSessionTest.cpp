// A staircase session on Xvfb, as the designer starts one: an experiment tree with a windowed display,
// the X server's keyboard and a "Session" in a temporary folder, holding a staircase over a
// forced-choice procedure that presents a text target. The runner's creators and the methods' are
// registered as at start-up; the procedure is a child of procedure type answering as a subject who
// sees the target above 9.5. The targets are shown through the real frame loop, paced by a fixed
// 60 Hz refresh; the subject presses Escape through XTest to start and to leave the end message. The
// staircase's trials and threshold are read back from the session data file and the events report.

#include <gtest/gtest.h>

#include "methods/methods/MethodStartUp.h"
#include "model/values/PropertyListIO.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameClock.h"
#include "runner/core/Experiment.h"
#include "runner/startup/RunnerStartUp.h"
#include "support/ExperimentSettings.h"
#include "support/ObserverProcedure.h"
#include "support/SessionFixtures.h"
#include "support/SessionSubject.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include "support/XTestKeys.h"

#include <atomic>
#include <thread>

namespace tp {
namespace {

using namespace std::chrono_literals;
using test::treeNode;

TEST(StaircaseSession, AStaircaseRunsFromTheStartKeyToItsThresholdInTheSessionFiles)
{
    if (!x11input::available())
        GTEST_SKIP() << "no X server";
    ASSERT_GE(RegisterHID(), 2);
    const QString keyboard = test::coreKeyboardName();
    ASSERT_FALSE(keyboard.isEmpty());
    {
        test::ScopedEventCreators restoreCreators;
        registerRunnerEvents();
        registerMethodEvents();
        eventCreators().add("Procedure", "nAFC", test::observerProcedureCreator("[Contrast]", [](float level) {
                                return level > 9.5f ? ProcedureResponse::Hit : ProcedureResponse::Miss;
                            }));

        test::SessionApplication app;
        app.suspending = false;
        app.mainDisplay = Dictionary{{"Width", 640}, {"Height", 480}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        test::FakeCalibrationSource calibrations;
        test::quietColourCalibration(calibrations);
        test::RecordingResultsView view;
        test::CountingSessionSource sessions;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());

        Dictionary settings = test::experimentSettings();
        settings.setValue("Devices", Array{test::deviceEntry("Keyboard", keyboard, true)});
        settings.setValue("Session", test::sessionIn(folder.path()));
        settings.setValue("ExpID", "Stairs");
        settings.setValue("ExpTitle", "A staircase");
        const auto node = test::experimentNode(settings);
        const auto procedure =
            treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}}, {test::textNode("Target", "X")});
        const Dictionary staircase{{"MethodName", "Staircase"},
                                   {"NameLevel", "Contrast"},
                                   {"StepSize", "Absolute"},
                                   {"IncRate", "1"},
                                   {"DecRateBeforeFirstReversal", "1"},
                                   {"DecRateAfterFirstReversal", "1"},
                                   {"NbGood", "2"},
                                   {"NbWrong", "1"},
                                   {"InitValue", "10"},
                                   {"RangeValue", "0"},
                                   {"FirstReversal", "1"},
                                   {"LastReversal", "2"}};
        node->insertChild(treeNode("Method", "Stairs", staircase, {procedure}), 0);

        Experiment run;
        run.attachCalibrationController(&calibrations);
        run.attachResultsTableView(&view);
        run.attachSessionInformatioController(&sessions);
        FixedRateFrameClock clock(60.0);
        run.setWindowFrameClock(&clock);
        QTextDocument document;
        LogCapture log;

        // The subject: Escape once the start message is up, and again after the sixth target.
        std::atomic<bool> ended{false};
        std::thread subject([&] {
            if (test::waitFor([&] { return log.contains("Initialization took"); }, 30s))
                test::pressKeyLater(XK_Escape, 50ms, 300ms);
            if (test::waitFor([&] { return test::reportedPresentations(log, "Target") == 6 || ended.load(); }, 60s)
                && !ended)
                test::pressKeyLater(XK_Escape, 200ms, 100ms);
        });
        const int status = run.processExperiment(node, false, &document, std::nullopt, 0);
        ended = true;
        subject.join();

        EXPECT_EQ(status, 0) << document.toPlainText().toStdString();

        // The data file: one record of the staircase's trials with its threshold, and the
        // procedure's answers.
        const std::optional<Value> data = plist::readFile(folder.filePath("Ann_3.dtspx"));
        ASSERT_TRUE(data.has_value());
        const Array results = data->toDictionary().arrayValue("Data");
        ASSERT_EQ(results.count(), 2);
        const Dictionary method = results.at(0).toDictionary();
        EXPECT_EQ(method.value("MethodName"), Value("Stairs"));
        const Dictionary threshold = method.dictionaryValue("Threshold");
        EXPECT_EQ(threshold.value("Data"), Value(Array{10, 10, 9, 10, 10, 9}));
        EXPECT_EQ(threshold.value("Mean"), Value(9.0));
        EXPECT_EQ(threshold.value("Std"), Value(0.0));
        EXPECT_EQ(threshold.value("Variable Name"), Value("Contrast"));
        EXPECT_EQ(method.dictionaryValue("Number of Reversals").value("Data"), Value(Array{0, 0, 1, 1, 1, 2}));
        const Dictionary answers = results.at(1).toDictionary();
        EXPECT_EQ(answers.value("MethodName"), Value("Choice"));
        EXPECT_EQ(answers.dictionaryValue("Measurements").dictionaryValue("Response").value("Data"),
                  Value(Array{"Hit", "Hit", "Miss", "Hit", "Hit", "Miss"}));

        // The events report holds the staircase's six trials, the last with its threshold.
        QFile report(folder.filePath("Ann_3.rtspx"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString records = QString::fromUtf8(report.readAll());
        EXPECT_EQ(records.count(QLatin1String("Name = Stairs;")), 6);
        EXPECT_EQ(records.count(QLatin1String("Mean = ")), 1);
        EXPECT_EQ(records.count(QLatin1String("Name = Target;")), 6);
    }
    UnregisterHID();
}

}  // namespace
}  // namespace tp
