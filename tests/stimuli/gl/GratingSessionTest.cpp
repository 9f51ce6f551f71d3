// A whole session of gratings on Xvfb, as the designer starts one: an experiment tree with a windowed
// display and the X server's keyboard, holding a static Gabor patch on its own and a drifting grating
// presented by a forced-choice procedure in two trials of a staircase (the method and procedure are
// stand-ins until their subsystem lands). The gratings are built by the event factory with the
// creators the application registers at start-up and run by the session runner through the real
// frame loop, paced by a fixed 60 Hz refresh. A column of pixels beside the centre is read back at
// every frame and compared with what the texture maker's contrast rule makes of each grating's
// element image; the events report and the session data file are read back.

#include <epoxy/gl.h>

#include <gtest/gtest.h>

#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/values/PropertyListIO.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"
#include "presentation/input/X11Input.h"
#include "presentation/loop/FrameClock.h"
#include "presentation/window/GLWindow.h"
#include "runner/core/Experiment.h"
#include "runner/startup/RunnerStartUp.h"
#include "stimuli/contrast/gratingStimulus.h"
#include "stimuli/runtime/StimulusStartUp.h"
#include "support/ExperimentSettings.h"
#include "support/GratingStimuli.h"
#include "support/SessionFixtures.h"
#include "support/TrialStandIns.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include "support/XTestKeys.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace tp {
namespace {

using namespace std::chrono_literals;
using Node = std::shared_ptr<SimpleTreeNode>;
using Column = std::vector<int>;

constexpr int kColumnOffset = 8;  // pixels right of the centre, clear of the fixation mark
constexpr int kColumnHalf = 40;   // rows each side of the centre

// The Gabor patch: a 2 cycles per degree carrier at 30 degrees under a Gaussian of 0.5 degree.
const test::PropertyChanges kGabor{{"Duration", "0.25"},      {"CarrierSF", "2"},
                                   {"CarrierOrientation", "30"}, {"CarrierPhase", "90"},
                                   {"EnvelopType", "Gaussian"}, {"EnvelopRadius", "0"},
                                   {"EnvelopSigma", "0.5"}};
// The drifting grating: 1 cycle per degree, 45 degrees of phase per frame, hard-edged at 1 degree.
const test::PropertyChanges kDrift{{"Duration", "0.25"}, {"CarrierPhase", "[TIME]*2700"}};

// The window's size in pixels when the frames were read.
struct Viewport {
    int width = 0;
    int height = 0;
};

// Where a window pixel's centre falls on a texture of the side drawn centred on the window, in texel
// units from the texture's edge. The projection spans the integer halves of the viewport, so in a
// window of odd size it is squeezed by one pixel and a pixel falls between texel centres.
double texelPlace(int pixel, int viewport, int side)
{
    const int half = viewport / 2;
    return -half + (pixel + 0.5) * (2.0 * half) / viewport + side / 2.0;
}

// What the frame buffer shows along the column of pixels for a grating of the properties with its
// carrier at the phase: the texture maker's contrast rule b (1 + c m) on the mid-grey background for
// its colour of 50 % contrast in white, each texel in 8 bits, blended linearly between texel centres.
std::vector<double> expectedColumn(const Dictionary& properties, float phase, Viewport viewport,
                                   const PsychDisplay* display)
{
    const auto degrees = [&](const char* key) { return properties.floatValue(key); };
    const float frequency = 1.0f / DegToPix(1.0f / degrees("CarrierSF"), display);
    const float radius = DegToPix(degrees("EnvelopRadius"), display);
    const float sigma = DegToPix(degrees("EnvelopSigma"), display);
    const bool hardEdge = properties.stringValue("EnvelopType") == "Hard Edge";
    constexpr int side = 128;
    const ElementBuffer element =
        CreateGratingStimulus(GratingCode::Grating, side, side, 1, 50.0f, 0.0f, frequency, phase,
                              degrees("CarrierOrientation"), radius, sigma, 0.0f, 1.0f, 0, hardEdge ? 1 : 0, 1, 0, 0, 0);
    const auto texel = [&](int column, int row) {
        return double(std::lround(255.0 * 0.5 * (1.0 + 0.5 * double(element.at(0, column, row)))));
    };
    // Linear blend of the two texels around a place along one axis.
    const auto blend = [](double place, const auto& value) {
        const double from = std::floor(place - 0.5);
        const double weight = place - 0.5 - from;
        return (1.0 - weight) * value(int(from)) + weight * value(int(from) + 1);
    };
    const double u = texelPlace(viewport.width / 2 + kColumnOffset, viewport.width, side);
    std::vector<double> column;
    for (int row = viewport.height / 2 - kColumnHalf; row < viewport.height / 2 + kColumnHalf; ++row) {
        const double v = texelPlace(row, viewport.height, side);
        column.push_back(blend(v, [&](int r) { return blend(u, [&](int c) { return texel(c, r); }); }));
    }
    return column;
}

bool matches(const Column& captured, const std::vector<double>& expected)
{
    if (captured.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < captured.size(); ++i)
        if (std::fabs(captured[i] - expected[i]) > 1.0)
            return false;
    return true;
}

// The presentations of an event reported so far on the application log.
int reportedPresentations(const LogCapture& log, const QString& eventName)
{
    const QString name = QStringLiteral("Name = %1;").arg(eventName);
    int count = 0;
    for (const QString& line : log.lines())
        count += line.startsWith("Report: ") && line.contains(name) ? 1 : 0;
    return count;
}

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

Node gratingNode(const QString& name, const Dictionary& properties)
{
    return test::treeNode("Visual Stimulus", name, properties);
}

TEST(GratingSession, AStaticAndADriftingGratingRunToTheirFilesAndShowTheTextureMakersValues)
{
    if (!x11input::available())
        GTEST_SKIP() << "no X server";
    ASSERT_GE(RegisterHID(), 2);
    const QString keyboard = coreKeyboardName();
    ASSERT_FALSE(keyboard.isEmpty());
    const Dictionary gabor = test::gratingProperties(kGabor);
    const Dictionary drift = test::gratingProperties(kDrift);
    std::vector<Column> frames;
    Viewport viewport;
    CurrentPsychDisplay::Record runDisplay;  // the degrees of the run's display
    {
        test::ScopedEventCreators restoreCreators;
        registerRunnerEvents();
        registerStimulusEvents();
        eventCreators().add("Procedure", "nAFC",
                            test::standInCreator<test::StandInProcedure>(EventType::NAFC, nullptr));
        eventCreators().add("Method", "Staircase",
                            test::standInCreator<test::StandInMethod>(EventType::Staircase, nullptr, 1, 2));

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
        settings.setValue("ExpID", "GRATINGS");
        settings.setValue("ExpTitle", "A Gabor and a drift");
        const Node node = test::experimentNode(settings);
        const Node procedure = test::treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}},
                                              {gratingNode("Drift", drift)});
        node->insertChild(gratingNode("Still", gabor), 0);
        node->insertChild(test::treeNode("Method", "Stairs", {{"MethodName", "Staircase"}, {"NameLevel", "Contrast"}},
                                         {procedure}),
                          1);

        Experiment run;
        run.attachCalibrationController(&calibrations);
        run.attachResultsTableView(&view);
        run.attachSessionInformatioController(&sessions);
        FixedRateFrameClock clock(60.0);
        run.setWindowFrameClock(&clock);
        // Every frame's column of pixels, read before the refresh wait.
        clock.setSwapObserver([&](int) {
            const GLWindow* window = run.getGLWindow();
            if (!window)
                return;
            const QSize size = window->size() * window->devicePixelRatio();
            viewport = {size.width(), size.height()};
            runDisplay = thePsychDisplay.load();
            std::vector<unsigned char> rgba(std::size_t(2 * kColumnHalf) * 4u);
            glReadPixels(size.width() / 2 + kColumnOffset, size.height() / 2 - kColumnHalf, 1, 2 * kColumnHalf, GL_RGBA,
                         GL_UNSIGNED_BYTE, rgba.data());
            Column column;
            for (std::size_t i = 0; i < rgba.size(); i += 4)
                column.push_back(rgba[i]);
            frames.push_back(std::move(column));
        });
        QTextDocument document;
        LogCapture log;

        std::atomic<bool> ended{false};
        std::thread subject([&] {
            if (waitFor([&] { return log.contains("Initialization took"); }, 30s))
                test::pressKeyLater(XK_Escape, 50ms, 300ms);
            if (waitFor([&] { return reportedPresentations(log, "Drift") == 2 || ended.load(); }, 60s) && !ended)
                test::pressKeyLater(XK_Escape, 200ms, 100ms);
        });
        const int status = run.processExperiment(node, false, &document, std::nullopt, 0);
        ended = true;
        subject.join();
        clock.setSwapObserver(nullptr);

        EXPECT_EQ(status, 0) << document.toPlainText().toStdString();
        EXPECT_TRUE(document.toPlainText().endsWith("Experiment ended with 0 Warnings, 0 Errors\n"));
        for (const TreeNode::Ptr& built : {node->childAtIndex(0), procedure->childAtIndex(0)})
            EXPECT_EQ(simpleNodeData(built)->isValid(), 4);

        QFile report(folder.filePath("Ann_3.rtspx"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString records = QString::fromUtf8(report.readAll());
        const qsizetype still = records.indexOf("Name = Still;");
        EXPECT_GE(still, 0);
        const qsizetype firstDrift = records.indexOf("Name = Drift;", still);
        EXPECT_GT(firstDrift, still);
        EXPECT_GT(records.indexOf("Name = Drift;", firstDrift + 1), firstDrift);
        int gratings = 0;
        for (const Value& value : view.reported) {
            const Dictionary entry = value.toDictionary();
            if (entry.stringValue("Kind") != "Visual Stimulus")
                continue;
            ++gratings;
            EXPECT_NEAR(entry.doubleValue("Duration"), 0.25, 1e-6) << entry.stringValue("Name").toStdString();
        }
        EXPECT_EQ(gratings, 3);

        const std::optional<Value> data = plist::readFile(folder.filePath("Ann_3.dtspx"));
        ASSERT_TRUE(data.has_value());
        const Dictionary session = data->toDictionary();
        EXPECT_EQ(session.value("Experiment"), arrayFromItems({node}).first());
        const Array results = session.arrayValue("Data");
        ASSERT_EQ(results.count(), 2);
        EXPECT_EQ(results.at(1).toDictionary().dictionaryValue("Measurements").dictionaryValue("Trial Index").value("Data"),
                  Value(Array{1, 2}));
        EXPECT_EQ(sessions.cleans, 0);
    }
    UnregisterHID();

    ASSERT_TRUE(runDisplay);
    const std::vector<double> gaborColumn = expectedColumn(gabor, 90.0f, viewport, runDisplay.get());
    std::size_t gaborFrames = 0;
    for (const Column& frame : frames)
        gaborFrames += matches(frame, gaborColumn) ? 1 : 0;
    EXPECT_EQ(gaborFrames, 15u) << "a quarter of a second of the Gabor patch";

    // The drift, in each of its trials: each frame's column is the next frame's phase, 45 degrees on.
    const std::vector<double> firstPhase = expectedColumn(drift, 0.0f, viewport, runDisplay.get());
    std::size_t start = 0;
    for (int presentation = 0; presentation < 2; ++presentation) {
        while (start < frames.size() && !matches(frames[start], firstPhase))
            ++start;
        ASSERT_LT(start + 14, frames.size()) << "presentation " << presentation;
        for (std::size_t f = 0; f < 15; ++f)
            EXPECT_TRUE(matches(frames[start + f], expectedColumn(drift, 45.0f * float(f), viewport, runDisplay.get())))
                << "presentation " << presentation << " frame " << f;
        start += 15;
    }
}

}  // namespace
}  // namespace tp
