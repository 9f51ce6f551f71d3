// The frame loop's own work per frame (event selection, envelope, time stamps, statistics, trigger
// and update steps, response and Escape bookkeeping) with 1, 10 and 100 events, against the 4.17 ms
// of a 240 Hz frame. The refresh is virtual (no sleeping) and the engine services do nothing, so the
// figure is the loop's overhead alone, apart from the drawing of the events.
#include "support/presentation/FrameLoopFakes.h"
#include "GuiApplication.h"

#include "model/files/Log.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/gl/OffscreenGLContext.h"
#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/FrameLoopServices.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>
#include <vector>

namespace {

using namespace tp;

// Times complete runs of the frame loop with drawing, input and waiting taken out. Each iteration
// calls WaitGenericEventRT once on the same events; the loop takes its refresh times from
// VirtualRefresh and calls IdleServices wherever it would reach the engine. The clock, services,
// caller and log are built once and shared by the iterations, and the time of a run is divided by
// its frames at the end.
constexpr double kRefresh = 240.0;
constexpr int kLoopFrames = 240;

// Each wait returns at once with a time exactly 1/240 s, about 4.17 ms, after the previous one,
// however long the loop's work really took.
class VirtualRefresh final : public FrameClock {
public:
    void swapBuffers() override {}
    MonotonicTime waitForRefresh() override
    {
        next += secondsToDuration(1.0 / kRefresh);
        return next;
    }
    // Read from the real clock once, at construction. After that it only advances by refreshes, so
    // successive iterations continue the same virtual time line instead of starting again.
    MonotonicTime next = MonotonicClock::now();
};

class IdleServices final : public FrameLoopServices {
public:
    void InitGenericEvent(GenericEvent*, std::uint32_t) override {}
    void CloseGenericEvent(GenericEvent*, std::uint32_t) override {}
    void InitGenericEventBackground(const float*&, unsigned, GenericEvent*, std::uint32_t, const int*) override {}
    int DrawGenericEvent(GenericEvent&, unsigned, const float*, const float*, float, double, float, long) override
    {
        return 0;
    }
    int TriggerGenericEvent(GenericEvent&, unsigned, MonotonicTime) override { return 0; }
    void giveMoviesTime() override {}
    // Passes the four components through unchanged, so the loop still receives a valid background
    // colour.
    void convertPixels(const float colour[4], float out[4]) override { std::copy(colour, colour + 4, out); }
    void drawDefaultFFL(signed char) override {}
    void drawBlueLine() override {}
    void drawFixationMark(float, float, const FixationMark&) override {}
    void drawDotSetClampedPosNeg(const RDKDotsSet*, std::uint32_t) override {}
    // Takes its time from GetSecsSinceStartTime, not from the VirtualRefresh that supplies the
    // frame times.
    double InitInputTimer(const WaitGenericInputEvent&) override { return GetSecsSinceStartTime(); }
    double WaitEventDurationGetInputSince(const WaitGenericInputEvent&, MonotonicTime) override { return -1.0; }
    double WaitEventSince(const WaitGenericInputEvent&, MonotonicTime, long) override { return -1.0; }
    void WaitInputRelease(const WaitGenericInputEvent&) override {}
    void FlushInputEvents(const WaitGenericInputEvent&) override {}
    // Together with IsExperimentAborting returning false, this offers the loop an Escape key that
    // never aborts the run.
    bool SupportAbortionThroughEscape(InputOutput&) override { return true; }
    void readEscapeKey(InputOutput&) override {}
    bool IsExperimentAborting(InputOutput&) override { return false; }
    bool statusMousePosition(InputOutput&, float&, float&) override { return false; }
    const char* whichInputPressed(InputOutput&, const WaitGenericInputEvent&) override { return nullptr; }
};

void BM_FrameLoopPerFrame(benchmark::State& state)
{
    tp::bench::sharedGuiApplication();
    OffscreenGLContext context;
    if (!context.isCurrent()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<GenericEvent> events(std::size_t(state.range(0)));
    // All events are alike and last the whole run, so the argument is the number of events the
    // loop carries, not a total spread over time. The duration is 240 / 240 = 1 s, with frames 0
    // to 239.
    for (GenericEvent& event : events) {
        event.eventype = 1;
        event.enabled = true;
        event.duration = float(kLoopFrames / kRefresh);
        event.lastframe = kLoopFrames - 1;
        event.nbframes = kLoopFrames;
    }
    TimingInfo timing;
    timing.frameDuration = 1.0 / kRefresh;
    timing.relativeIOTiming = 0.2f;
    timing.precisionFrameDuration = 1.5f;
    WaitGenericInputEvent input;
    input.collection = 1;
    input.RT = true;
    // Only the address matters: it makes inputHID non-null without a real device. The IdleServices
    // overrides ignore the device they are handed; a service that used it would be reading an int
    // as an InputOutput.
    int deviceToken = 0;
    input.inputHID = reinterpret_cast<InputOutput*>(&deviceToken);
    const float background[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    test::FakeRun run;
    test::FakeCaller caller(&run);
    IdleServices services;
    VirtualRefresh clock;
    LogCapture log;
    for (auto _ : state) {
        const TimingResult result =
            WaitGenericEventRT(timing, GenericEventInfo{events.data(), std::uint32_t(events.size())}, FixationInfo{},
                               input, background, caller, clock, services);
        benchmark::DoNotOptimize(result);
        // Keeps captured messages from piling up over the iterations. It is inside the timed part,
        // so its small cost is included.
        log.clear();
    }
    // The rate counts 240 frames per iteration and the inversion turns frames per second into
    // seconds per frame: a run of 2.4 ms reads as 10 microseconds.
    state.counters["per_frame"] = benchmark::Counter(double(kLoopFrames), benchmark::Counter::kIsIterationInvariantRate
                                                                         | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoopPerFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
