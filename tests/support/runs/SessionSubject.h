#pragma once
// A whole session on Xvfb, as the designer starts one: the experiment's settings with a windowed
// display, the X server's keyboard and a "Session" in a temporary folder; the application, the
// calibrations, the results view and the session sheet as fakes; the run's window paced by a fixed
// 60 Hz refresh (Xvfb has no vertical blank); and a subject thread that presses Escape through XTest
// once the start message is up and again after a number of presentations of an event; the session's
// files read back. Also the text events such sessions present. Include it after the test framework
// and after every Qt header (see XTestKeys.h).

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/SessionFixtures.h"
#include "support/runs/TrialStandIns.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <thread>
#include <vector>

#include "support/XTestKeys.h"

namespace tp::test {

// One entry of a text list in white, centred.
inline Dictionary textEntry(const QString& text)
{
    return Dictionary{{"textName", text},
                      {"TextFont", "Helvetica 36"},
                      {"TextColor", "1.000000;1.000000;1.000000;1.000000"},
                      {"PositionXR", "0"},
                      {"PositionYTheta", "0"}};
}

// A text event shown for the duration, a quarter of a second unless given.
inline std::shared_ptr<SimpleTreeNode> textNode(const QString& name, const QString& text,
                                                const QString& duration = QStringLiteral("0.25"))
{
    return treeNode("Multimedia", name,
                    {{"MultimediaName", "Text"}, {"Duration", duration}, {"TextList", Array{textEntry(text)}}});
}

// The presentations of an event reported so far on the application log.
inline int reportedPresentations(const LogCapture& log, const QString& eventName)
{
    const QString name = QStringLiteral("Name = %1;").arg(eventName);
    int count = 0;
    for (const QString& line : log.lines())
        count += line.startsWith("Report: ") && line.contains(name) ? 1 : 0;
    return count;
}

// The presentations of one record each that procedures have started so far.
inline int singleRecordPresentations(const LogCapture& log)
{
    return int(log.lines().count(QStringLiteral("Running 1 events in stimulation loop")));
}

// The report entries of an event handed to the results view, in the order the run made them.
inline std::vector<Dictionary> entriesOf(const Array& reported, const QString& name)
{
    std::vector<Dictionary> entries;
    for (const Value& value : reported)
        if (value.toDictionary().stringValue("Name") == name)
            entries.push_back(value.toDictionary());
    return entries;
}

// The X server's keyboard as the input-device table names it; empty when there is none.
inline QString coreKeyboardName()
{
    for (int i = 0; i < inputDeviceTable().getInputDeviceCount(); ++i) {
        HIDDeviceRecord* device = nullptr;
        if (inputDeviceTable().getValidInputDeviceAtIndex(unsigned(i), device) && device
            && device->usage == HIDUsage::Keyboard)
            return device->productName();
    }
    return {};
}

// Polls the condition every 5 ms: false when the limit passed first.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class SessionRun {
public:
    // The subject "Ann" of group "Controls", session 3, in a new temporary folder, on a 640 x 480
    // main display.
    SessionRun()
    {
        app.suspending = false;
        app.mainDisplay = Dictionary{{"Width", 640}, {"Height", 480}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        quietColourCalibration(calibrations);
        run.attachCalibrationController(&calibrations);
        run.attachResultsTableView(&view);
        run.attachSessionInformatioController(&sessions);
        run.setWindowFrameClock(&clock);
    }

    // The experiment node of a windowed session answered on the keyboard, with its identifier and
    // title; the test adds its events.
    std::shared_ptr<SimpleTreeNode> experiment(const QString& keyboard, const QString& id, const QString& title)
    {
        Dictionary settings = experimentSettings();
        settings.setValue("Devices", Array{deviceEntry("Keyboard", keyboard, true)});
        settings.setValue("Session", sessionIn(folder.path()));
        settings.setValue("ExpID", id);
        settings.setValue("ExpTitle", title);
        return experimentNode(settings);
    }

    // Runs the session; the subject presses Escape to start and to leave the end message once the
    // event has been presented that many times. The run call's status.
    int present(const std::shared_ptr<SimpleTreeNode>& node, const QString& lastEvent, int presentations)
    {
        using namespace std::chrono_literals;
        std::atomic<bool> ended{false};
        std::thread subject([&] {
            if (waitFor([&] { return log.contains("Initialization took"); }, 30s))
                pressKeyLater(XK_Escape, 50ms, 300ms);
            if (waitFor([&] { return reportedPresentations(log, lastEvent) == presentations || ended.load(); }, 60s)
                && !ended)
                pressKeyLater(XK_Escape, 200ms, 100ms);
        });
        const int status = run.processExperiment(node, false, &document, std::nullopt, 0);
        ended = true;
        subject.join();
        return status;
    }

    // A file of the session folder.
    QString file(const QString& name) const { return folder.filePath(name); }

    // The session data file ({"Experiment", "Data"}); none when it cannot be read.
    std::optional<Dictionary> sessionData() const
    {
        const std::optional<Value> data = plist::readFile(file("Ann_3.dtspx"));
        return data ? std::optional<Dictionary>(data->toDictionary()) : std::nullopt;
    }

    // The result records ("Data") of the session data file; none when it cannot be read.
    std::optional<Array> dataRecords() const
    {
        const std::optional<Dictionary> data = sessionData();
        return data ? std::optional<Array>(data->arrayValue("Data")) : std::nullopt;
    }

    // The text of the events report; empty when it cannot be read.
    QString eventsReport() const
    {
        QFile report(file("Ann_3.rtspx"));
        return report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll()) : QString();
    }

    SessionApplication app;
    FakeCalibrationSource calibrations;
    RecordingResultsView view;
    CountingSessionSource sessions;
    QTemporaryDir folder;
    FixedRateFrameClock clock{60.0};
    QTextDocument document;
    LogCapture log;
    Experiment run;
};

// Expects the events report to hold entries of the names in that order.
inline void expectEntriesInOrder(const QString& records, std::initializer_list<const char*> names)
{
    qsizetype at = 0;
    for (const char* name : names) {
        const qsizetype found = records.indexOf(QStringLiteral("Name = %1;").arg(QLatin1String(name)), at);
        ASSERT_GE(found, at) << name;
        at = found + 1;
    }
}

// The entries of the kind handed to the analysis side, each expected to have lasted the seconds.
inline int entriesLasting(const Array& reported, const QString& kind, double seconds)
{
    int count = 0;
    for (const Value& value : reported) {
        const Dictionary entry = value.toDictionary();
        if (entry.stringValue("Kind") != kind)
            continue;
        ++count;
        EXPECT_NEAR(entry.doubleValue("Duration"), seconds, 1e-6) << entry.stringValue("Name").toStdString();
    }
    return count;
}

}  // namespace tp::test
