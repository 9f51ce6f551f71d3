// A whole session on Xvfb, as the designer starts one: an experiment tree with a windowed display, the
// X server's keyboard and a "Session" in a temporary folder, holding a text and a staircase of three
// trials over a forced-choice procedure that presents a text. The texts are shown through the real
// frame loop, paced by a fixed 60 Hz refresh; the subject presses Escape through XTest to start and
// to leave the end message. The call's status, the events report, the session data file, the header
// handed to the analysis side and the run log are read back.
//
// The text is a stand-in registered like the runner's own text event: it renders its line into a
// texture and presents it for a quarter of a second on the trial it is given.

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameClock.h"
#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "presentation/text/TextRenderedTexture.h"
#include "presentation/window/GLWindow.h"
#include "runner/core/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/ExperimentSettings.h"
#include "support/SessionFixtures.h"
#include "support/TrialStandIns.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include "support/XTestKeys.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace tp {
namespace {

using namespace std::chrono_literals;
using test::deviceEntry;
using test::experimentNode;
using test::experimentSettings;
using test::StandInMethod;
using test::StandInProcedure;
using test::standInCreator;
using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

constexpr float kTextDuration = 0.25f;
constexpr int kTextFrames = 15;  // at 60 Hz

std::atomic<int> textsShown{0};

// A line of text shown centred for a quarter of a second, with a report entry per presentation.
class TextLikeEvent final : public RunEvent {
public:
    explicit TextLikeEvent(EventCreation& creation)
        : RunEvent(EventType::Text, creation.kind, creation.name, creation.experiment, creation.node),
          line(creation.properties.stringValue("Text"))
    {
    }

    float getStimDuration() const override { return kTextDuration; }
    void setTimeVaryingParametersForKey(const Dictionary&, const QString&) override {}
    void NSLog() const override {}

    void Run(stimulusTrial* trial) override
    {
        Experiment* run = getExperiment();
        if (!trial || !run->getGLWindow() || !run->getGLWindow()->makeCurrent())
            return;
        int width = 0;
        int height = 0;
        const GLuint texture = TextRenderedTexture(line, "DejaVu Sans", 32, &width, &height, 0, 0, 0, nullptr);
        auto* items = new EventItemList<TextItemInfo>();
        TextItemInfo item;
        item.text = line;
        item.textureName = texture;
        item.width = std::uint32_t(width);
        item.height = std::uint32_t(height);
        items->items.push_back(item);
        GenericEvent record;
        record.eventype = EventType::Text;
        record.timing = PayloadTiming::Fixed;
        record.stereo = 3;
        record.enabled = true;
        record.descriptor = items;
        record.duration = kTextDuration;
        record.nbframes = kTextFrames;
        record.lastframe = kTextFrames - 1;

        WaitGenericInputEvent input;
        TimingInfo timing;
        FixationInfo fixation;
        setPresentationInfo(trial->getPresentationSettings(), input, timing, fixation, 0);
        float background[4];
        run->getBackColor(background);
        const double start = GetSecsSinceStartTime();
        const TimingResult result =
            WaitGenericEventRT(timing, GenericEventInfo{&record, 1}, fixation, input, background, *this);
        freeGenEvent(record);
        glDeleteTextures(1, &texture);
        const Dictionary entry{{"Name", getEventName()}, {"Kind", getEventKind()}, {"StartTime", start},
                               {"Text", line},           {"Frames", result.nbframes},
                               {"Duration", result.duration}};
        addReport(entry);
        LogReport(entry);
        ++textsShown;
    }

private:
    QString line;
};

// The X server's keyboard as the input-device table names it.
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

TEST(SessionEndToEnd, ATextAndAStaircaseRunFromTheStartKeyToTheirFiles)
{
    if (!x11input::available())
        GTEST_SKIP() << "no X server";
    ASSERT_GE(RegisterHID(), 2);
    const QString keyboard = coreKeyboardName();
    ASSERT_FALSE(keyboard.isEmpty());
    {
        test::ScopedEventCreators restoreCreators;
        eventCreators().add("Multimedia", "Text", [](EventCreation& creation) -> std::unique_ptr<RunEvent> {
            return std::make_unique<TextLikeEvent>(creation);
        });
        eventCreators().add("Procedure", "nAFC", standInCreator<StandInProcedure>(EventType::NAFC, nullptr));
        eventCreators().add("Method", "Staircase", standInCreator<StandInMethod>(EventType::Staircase, nullptr, 1, 3));

        test::SessionApplication app;
        app.suspending = false;
        app.mainDisplay = Dictionary{{"Width", 640}, {"Height", 480}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        test::FakeCalibrationSource calibrations;
        calibrations.matrix = std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
        calibrations.white = std::array<double, 3>{0.95, 1.0, 1.09};
        test::RecordingResultsView view;
        test::CountingSessionSource sessions;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());

        Dictionary settings = experimentSettings();
        settings.setValue("Devices", Array{deviceEntry("Keyboard", keyboard, true)});
        settings.setValue("Session", test::sessionIn(folder.path()));
        settings.setValue("ExpID", "E2E");
        settings.setValue("ExpTitle", "Texts and a staircase");
        const Node node = experimentNode(settings);
        const Node procedure = treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}},
                                        {treeNode("Multimedia", "Target", {{"MultimediaName", "Text"}, {"Text", "X"}})});
        const Node method =
            treeNode("Method", "Stairs", {{"MethodName", "Staircase"}, {"NameLevel", "Contrast"}}, {procedure});
        node->insertChild(treeNode("Multimedia", "Welcome", {{"MultimediaName", "Text"}, {"Text", "Hello"}}), 0);
        node->insertChild(method, 1);

        Experiment run;
        run.attachCalibrationController(&calibrations);
        run.attachResultsTableView(&view);
        run.attachSessionInformatioController(&sessions);
        // Xvfb has no vertical blank: the run's window presents through a fixed 60 Hz refresh.
        FixedRateFrameClock clock(60.0);
        run.setWindowFrameClock(&clock);
        QTextDocument document;
        LogCapture log;
        textsShown = 0;

        // The subject: Escape once the start message is up, and again after the last text.
        std::atomic<bool> ended{false};
        std::thread subject([&] {
            if (waitFor([&] { return log.contains("Initialization took"); }, 30s))
                test::pressKeyLater(XK_Escape, 50ms, 300ms);
            if (waitFor([&] { return textsShown.load() == 4 || ended.load(); }, 60s) && !ended)
                test::pressKeyLater(XK_Escape, 200ms, 100ms);
        });
        const int status = run.processExperiment(node, false, &document, std::nullopt, 0);
        ended = true;
        subject.join();

        EXPECT_EQ(status, 0) << document.toPlainText().toStdString();
        EXPECT_EQ(textsShown.load(), 4);
        EXPECT_TRUE(document.toPlainText().endsWith("Experiment ended with 0 Warnings, 0 Errors\n"));

        // The events report, written at the end, holds the entries in tree order: the text, the
        // method's trials, then the procedure's, then the target's presentations.
        QFile report(folder.filePath("Ann_3.rtspx"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString records = QString::fromUtf8(report.readAll());
        qsizetype at = 0;
        for (const char* name : {"Name = Welcome;", "Name = Stairs;", "Name = Stairs;", "Name = Stairs;",
                                 "Name = Choice;", "Name = Choice;", "Name = Choice;", "Name = Target;",
                                 "Name = Target;", "Name = Target;"}) {
            const qsizetype found = records.indexOf(QLatin1String(name), at);
            ASSERT_GE(found, at) << name;
            at = found + 1;
        }
        // Each text took its quarter of a second on the 60 Hz refresh, plus the clearing frame.
        EXPECT_EQ(records.count("Frames = 16;"), 4);

        const std::optional<Value> data = plist::readFile(folder.filePath("Ann_3.dtspx"));
        ASSERT_TRUE(data.has_value());
        const Dictionary session = data->toDictionary();
        EXPECT_EQ(session.value("Experiment"), arrayFromItems({node}).first());
        const Array results = session.arrayValue("Data");
        ASSERT_EQ(results.count(), 2);
        const Dictionary methodRecord = results.at(0).toDictionary();
        EXPECT_EQ(methodRecord.value("MethodName"), Value("Stairs"));
        EXPECT_EQ(methodRecord.value("Variables"), Value(Dictionary{{"[Level]", "1"}}));
        const Dictionary procedureRecord = results.at(1).toDictionary();
        EXPECT_EQ(procedureRecord.value("MethodName"), Value("Choice"));
        EXPECT_EQ(procedureRecord.dictionaryValue("Measurements").dictionaryValue("Trial Index").value("Data"),
                  Value(Array{1, 2, 3}));

        ASSERT_EQ(view.headers.size(), 1u);
        EXPECT_EQ(view.headers[0], (Dictionary{{"Subject", "Ann"},
                                               {"Group", "Controls"},
                                               {"Session", "3"},
                                               {"Date", test::sessionIn(folder.path()).value("Date")},
                                               {"ExpID", "E2E"},
                                               {"ExpTitle", "Texts and a staircase"}}));
        EXPECT_EQ(sessions.cleans, 0);
    }
    UnregisterHID();
}

}  // namespace
}  // namespace tp
