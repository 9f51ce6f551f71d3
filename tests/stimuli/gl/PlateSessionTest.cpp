// A whole session on Xvfb as the designer starts one, with the creators registered as at start-up:
// an experiment of two plates, one among the visual stimuli and one among the miscellaneous ones,
// each presented twice, paced by a fixed 60 Hz refresh; the subject presses Escape through XTest to
// start and to leave the end message. The events report written into the session folder and the
// entries handed to the analysis side hold the figure each presentation drew.

#include <gtest/gtest.h>

#include "model/files/Log.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameClock.h"
#include "runner/core/Experiment.h"
#include "runner/startup/RunnerStartUp.h"
#include "stimuli/startup/StimulusRegistration.h"
#include "support/ExperimentSettings.h"
#include "support/SessionFixtures.h"
#include "support/TrialStandIns.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>

#include "support/XTestKeys.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tp {
namespace {

using namespace std::chrono_literals;
using Node = std::shared_ptr<SimpleTreeNode>;

// Builds one plate for either category: subKindKey is the property that names the stimulus,
// VisualName or MiscName, and its value is the same for both. At 60 Hz the duration of 0.2 s is 12
// refreshes.
Node plateNode(const char* category, const char* subKindKey, const QString& name, const char* target)
{
    // Both luminances share one colour, so the two parts of the plate differ by their luminance
    // settings alone, 70 against 40.
    const Dictionary white{{"Name", "RGB"}, {"Val1", "1"}, {"Val2", "1"}, {"Val3", "1"}};
    return test::treeNode(category, name,
                          {{subKindKey, "Ishihara"},
                           {"Duration", "0.2"},
                           {"PositionXR", "0"},
                           {"PositionYTheta", "0"},
                           {"PositionCoordinates", "Cartesian"},
                           {"ContrastLuminanceType", "Light Luminance"},
                           {"LightLuminance", "70"},
                           {"DarkLuminance", "40"},
                           {"LightLuminanceColorSpace", white},
                           {"DarkLuminanceColorSpace", white},
                           {"GroundSize", "6"},
                           {"TargetSize", "4"},
                           {"GroundVar", "10"},
                           {"TargetVar", "10"},
                           {"Target", target},
                           {"Background", "Square"}});
}

// Gives the product name of the first valid device whose usage is Keyboard, or an empty string
// when there is none. The device table must have been filled by RegisterHID() before.
QString coreKeyboardName()
{
    for (int i = 0; i < inputDeviceTable().getInputDeviceCount(); ++i) {
        HIDDeviceRecord* device = nullptr;
        if (inputDeviceTable().getValidInputDeviceAtIndex(unsigned(i), device) && device
            && device->usage == HIDUsage::Keyboard)
            return device->productName();
    }
    return {};
}

// The presentations of an event reported so far on the application log.
int reportedPresentations(const LogCapture& log, const QString& eventName)
{
    // The closing semicolon is part of the search text, so that Letters does not also match a
    // longer name beginning with it.
    const QString name = QStringLiteral("Name = %1;").arg(eventName);
    int count = 0;
    for (const QString& line : log.lines())
        count += line.startsWith("Report: ") && line.contains(name) ? 1 : 0;
    return count;
}

// Polls every 5 ms and returns false once the limit has passed. The condition is tested before the
// clock, so one that already holds returns at once, and one that comes true during the last sleep
// still counts.
bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The session runs on the test's own thread while a second thread plays the subject, following the
// application log to know when to press Escape. The results are then checked twice, in the entries
// the view received and in the report on disk.
TEST(PlateSession, PlatesRunFromTheStartKeyToTheEventsReportWithTheirFigures)
{
    if (!x11input::available())
        GTEST_SKIP() << "no X server";
    // Fills the device table that coreKeyboardName() searches, so it comes first; UnregisterHID()
    // at the end is its counterpart.
    ASSERT_GE(RegisterHID(), 2);
    const QString keyboard = coreKeyboardName();
    ASSERT_FALSE(keyboard.isEmpty());
    {
        // The block ends the lives of the run, the application and the temporary folder before the
        // devices are unregistered. This guard is declared first and so destroyed last, when
        // nothing here needs the registered creators any longer.
        test::ScopedEventCreators restoreCreators;
        registerRunnerEvents();
        registerStimulusEvents();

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
        // The session is told to use the keyboard found above, under the name the device table
        // gives it.
        settings.setValue("Devices", Array{test::deviceEntry("Keyboard", keyboard, true)});
        settings.setValue("Session", test::sessionIn(folder.path()));
        settings.setValue("ExpID", "Plates");
        settings.setValue("ExpTitle", "Two plates");
        const Node node = test::experimentNode(settings);
        // Inserting at a growing index gives the order Digits, Letters, Digits, Letters. The
        // checks by i % 2 further down rely on it.
        int at = 0;
        for (int round = 0; round < 2; ++round) {
            node->insertChild(plateNode("Visual Stimulus", "VisualName", "Digits", "Single Digit"), at++);
            node->insertChild(plateNode("Misc Stimulus", "MiscName", "Letters", "Sloan"), at++);
        }

        // Declared after the calibration source, the view and the session source whose addresses
        // it receives, so that it is destroyed before them.
        Experiment run;
        run.attachCalibrationController(&calibrations);
        run.attachResultsTableView(&view);
        run.attachSessionInformatioController(&sessions);
        FixedRateFrameClock clock(60.0);
        run.setWindowFrameClock(&clock);
        QTextDocument document;
        LogCapture log;

        // Written by this thread and read by the subject's, hence atomic. It lets the second wait
        // stop early if the session ends before its last plate, so that join() is not held up for
        // the full 60 s.
        std::atomic<bool> ended{false};
        std::thread subject([&] {
            // The first key press waits for the log line that closes the initialization, as an
            // earlier one could come before the session listens for it.
            if (waitFor([&] { return log.contains("Initialization took"); }, 30s))
                test::pressKeyLater(XK_Escape, 50ms, 300ms);
            // Letters is the last of the four presentations, so its second report means that the
            // plates are over. No key is sent once the session has ended.
            if (waitFor([&] { return reportedPresentations(log, "Letters") == 2 || ended.load(); }, 60s) && !ended)
                test::pressKeyLater(XK_Escape, 200ms, 100ms);
        });
        // Does not return until the session is over, which is why the key presses have to come
        // from another thread.
        const int status = run.processExperiment(node, false, &document, std::nullopt, 0);
        // Set before join(), since the subject may still be waiting on it.
        ended = true;
        subject.join();

        EXPECT_EQ(status, 0) << document.toPlainText().toStdString();
        EXPECT_TRUE(document.toPlainText().endsWith("Experiment ended with 0 Warnings, 0 Errors\n"));

        // Each presentation reported the figure it drew: a digit, then a Sloan letter.
        ASSERT_EQ(view.reported.count(), 4);
        // Even entries come from the digit plate and odd ones from the letter plate; the anchors
        // demand exactly one character.
        const QRegularExpression figures[2] = {QRegularExpression("^[0-9]$"), QRegularExpression("^[CDHKNORSVZ]$")};
        QStringList drawn;
        for (int i = 0; i < view.reported.count(); ++i) {
            const Dictionary entry = view.reported.at(i).toDictionary();
            EXPECT_EQ(entry.stringValue("Kind"), i % 2 ? "Misc Stimulus" : "Visual Stimulus");
            const QString figure = entry.stringValue("Selection");
            EXPECT_TRUE(figures[i % 2].match(figure).hasMatch()) << figure.toStdString();
            drawn << figure;
        }

        QFile report(folder.filePath("Ann_3.rtspx"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString records = QString::fromUtf8(report.readAll());
        // Searches for the figures in the order in which they were drawn. Each search starts just
        // past the previous match, so a digit drawn twice needs two records. A figure that is not
        // found gives -1, which is below from and fails the check.
        qsizetype from = 0;
        for (const QString& figure : drawn) {
            const qsizetype found = records.indexOf(QStringLiteral("Selection = %1;").arg(figure), from);
            ASSERT_GE(found, from) << figure.toStdString();
            from = found + 1;
        }
    }
    UnregisterHID();
}

}  // namespace
}  // namespace tp
