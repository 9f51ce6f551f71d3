#pragma once
// A whole run of an experiment tree on Xvfb, as the designer starts one: the event factory with the
// runner's registered creators, the trial loop and the real frame loop paced by a fixed 60 Hz
// refresh, a 640 x 480 main display, a scripted keyboard "Keys (Test)" (keys), calibrations that
// leave nothing to warn about, a results view, session information and a folder for session files.
// Tests register their own creators in SetUp after this one's, and preview() a tree to read back
// its captured frames (run.openglImages()). Watched<> stands in for an interval of the run and keeps
// the payload of its last presentation in view; WatchedElementRun watches the element set of a run;
// pickedPixels() and connectedSpots() read a frame.

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/input/X11Input.h"
#include "presentation/payloads/EventPayloads.h"
#include "runner/experiment/Experiment.h"
#include "runner/intervals/IntervalEvent.h"
#include "runner/startup/EventCreators.h"
#include "runner/startup/RunnerStartUp.h"
#include "support/runs/ExperimentSettings.h"
#include "support/runs/SessionFixtures.h"
#include "support/runs/StandInShape.h"
#include "support/runs/TrialStandIns.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tp::test {

// An interval of a run, registered through create in place of the runner's own creator, that keeps
// the payload of its last presentation in view for what a swap observer reads of each frame.
template <class Interval, class Payload>
class Watched final : public Interval {
public:
    using Interval::Interval;
    GenericEvent ComputeStimulus(stimulusTrial* trial) override
    {
        GenericEvent record = Interval::ComputeStimulus(trial);
        payload = payloadOf<Payload>(record);
        return record;
    }
    static std::unique_ptr<RunEvent> create(EventCreation& c)
    {
        return createInterval<Watched>(c);
    }
    static inline const Payload* payload = nullptr;
};

inline bool isWhite(const QColor& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

// The pixels of a captured frame that pick(colour, place) chooses, each at its place relative to the
// frame's centre, y up, row by row from the top.
template <class Pick>
std::vector<QPoint> pickedPixels(const QImage& frame, Pick pick)
{
    std::vector<QPoint> picked;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QPoint place(x - frame.width() / 2, frame.height() / 2 - y);
            if (pick(frame.pixelColor(x, y), place))
                picked.push_back(place);
        }
    return picked;
}

// The 4-connected spots that pixels make.
inline int connectedSpots(const std::vector<QPoint>& pixels)
{
    std::set<std::pair<int, int>> left;
    for (const QPoint& p : pixels)
        left.emplace(p.x(), p.y());
    int spots = 0;
    std::vector<std::pair<int, int>> stack;
    while (!left.empty()) {
        ++spots;
        stack = {*left.begin()};
        left.erase(left.begin());
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                if (const auto next = left.find({x + dx, y + dy}); next != left.end()) {
                    stack.push_back(*next);
                    left.erase(next);
                }
        }
    }
    return spots;
}

class WholeRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x11input::available())
            GTEST_SKIP() << "no X server";
        ASSERT_TRUE(folder.isValid());
        keys = &table.add(HIDUsage::Keyboard, "Keyboard", "Keys");
        app.mainDisplay = Dictionary{{"Width", 640}, {"Height", 480}, {"BitsPerPixel", 32}, {"RefreshRate", 60}};
        quietColourCalibration(calibrations);
        settings = experimentSettings();
        settings.setValue("Devices", Array{deviceEntry("Keyboard", "Keys (Test)")});
        startUpRunner();
        run.attachCalibrationController(&calibrations);
        run.attachResultsTableView(&view);
        run.attachSessionInformatioController(&sessions);
        run.setWindowFrameClock(&clock);
    }
    void TearDown() override { clock.setSwapObserver(nullptr); }

    // An OpenGL preview of the tree at kPreviewSize pixels square, every frame captured: the run's
    // status.
    int preview(const std::shared_ptr<SimpleTreeNode>& tree)
    {
        return run.processExperiment(tree, false, &document,
                                     Dictionary{{"Size", kPreviewSize}, {"ScalingFactor", 1.0}}, 0);
    }
    // Escape tapped for the run's start and end messages only: the keyboard's script advances while
    // no frame has been swapped for a second (the run sits on a message), and stands still while
    // frames are shown, so a loaded machine that slows the trials never lets a tap reach a
    // presentation, where Escape aborts the run.
    void tapEscapeForMessages()
    {
        constexpr int kUsageEscape = 41;
        keys->presses.clear();
        for (int i = 0; i < 60; ++i)
            keys->presses.push_back({kUsageEscape, 0.2 + 0.3 * i, 0.3 + 0.3 * i});
        // Swaps are counted as the keyboard is polled (every frame polls it), against the real clock:
        // the frame clock's own stamps stay on its grid and fall behind a late run.
        keys->advancesWhen = [this, swaps = -1, lastSwap = MonotonicClock::now()]() mutable {
            const MonotonicTime now = MonotonicClock::now();
            if (clock.swapCount() != swaps) {
                swaps = clock.swapCount();
                lastSwap = now;
            }
            return std::chrono::duration<double>(now - lastSwap).count() > 1.0;
        };
        keys->restart();
    }

    // The preview keeps the display's pixel size: degrees convert as on the display itself.
    void previewAtDisplayScale() { app.propertiesSheet = QRect(0, 0, kPreviewSize, kPreviewSize); }

    static constexpr int kPreviewSize = 128;

    ScopedEventCreators restoreCreators;
    ScriptedDeviceTable table;
    ScriptedSource* keys = nullptr;
    SessionApplication app;
    FakeCalibrationSource calibrations;
    RecordingResultsView view;
    CountingSessionSource sessions;
    QTemporaryDir folder;
    FixedRateFrameClock clock{60.0};
    Dictionary settings;
    QTextDocument document;
    LogCapture log;
    Experiment run;
};

// A whole run of an element set, previewed at the display's pixel size: the "Multi-Elements" interval
// named kind is Watched and "StandInShape" visual stimuli are stand-in shapes. observe() reads the
// payload each frame shows as the frame is swapped.
template <class Interval, class Payload>
class WatchedElementRun : public WholeRunFixture {
protected:
    using Watching = Watched<Interval, Payload>;

    explicit WatchedElementRun(const char* kind) : kind(kind) {}
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        if (IsSkipped())
            return;
        previewAtDisplayScale();
        eventCreators().add("Multi-Elements", kind, &Watching::create);
        eventCreators().add("Visual Stimulus", "StandInShape",
                            [](EventCreation& c) { return std::make_unique<StandInShape>(c.name); });
        clock.setSwapObserver([this](int) {
            if (const Payload* p = Watching::payload; p && p->sets)
                observe(*p);
        });
    }
    void TearDown() override
    {
        WholeRunFixture::TearDown();
        Watching::payload = nullptr;
    }
    virtual void observe(const Payload& shown) = 0;

private:
    const char* kind;
};

}  // namespace tp::test
