#pragma once
// A frame loop under test: a scripted run, caller and engine services paced by a 60 Hz fixed-rate
// clock, on the drawing fixture's context, and events one to a stretch of frames.

#include "support/presentation/FrameLoopFakes.h"
#include "support/presentation/GLDrawingFixture.h"

#include "model/files/Log.h"
#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/TimingResults.h"
#include "presentation/payloads/EventPayloads.h"
#include "support/presentation/PresentationStateFields.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tp::test {

inline GenericEvent makeEvent(float onset, float duration, double fd = 1.0 / 60.0)
{
    GenericEvent event;
    event.eventype = EventType::Text;
    event.timing = PayloadTiming::Fixed;
    event.enabled = true;
    event.onset = onset;
    event.duration = duration;
    event.firstframe = std::uint32_t(std::lround(onset / fd));
    event.nbframes = std::uint32_t(std::lround(duration / fd));
    event.lastframe = event.firstframe + event.nbframes - 1;
    return event;
}

class FrameLoopTest : public GLDrawingTest {
protected:
    void SetUp() override
    {
        GLDrawingTest::SetUp();
        GetSecsSinceStartTime();
        initComputerTimer(FrameStatistics, 0.0);
        timing.frameDuration = 1.0 / 60.0;
        timing.relativeIOTiming = 0.1f;
        timing.precisionFrameDuration = 1.5f;
        run.keyboard = keyboard();
    }
    void TearDown() override
    {
        RenderingMode = 0;
        GLDrawingTest::TearDown();
    }

    // Never dereferenced by the loop: it only hands devices to the services.
    InputOutput* keyboard() { return reinterpret_cast<InputOutput*>(&keyboardToken); }
    InputOutput* responseDevice() { return reinterpret_cast<InputOutput*>(&responseToken); }

    TimingResult present(FakeCaller& caller)
    {
        GenericEventInfo info;
        info.genericEvents = events.data();
        info.nbGenericEvents = std::uint32_t(events.size());
        services.events = events.data();
        return WaitGenericEventRT(timing, info, fixation, input, background.data(), caller, clock, services);
    }
    TimingResult present()
    {
        FakeCaller caller(&run);
        return present(caller);
    }

    LogCapture log;
    FixedRateFrameClock clock{60.0};
    std::vector<GenericEvent> events;
    ScriptedServices services{clock, nullptr};
    FakeRun run;
    TimingInfo timing;
    FixationInfo fixation;
    WaitGenericInputEvent input;
    std::array<float, 4> background{0.5f, 0.5f, 0.5f, 1.0f};
    // Aligned as any object: the loop binds references to the devices it hands on.
    alignas(std::max_align_t) char keyboardToken = 0;
    alignas(std::max_align_t) char responseToken = 0;
};

}  // namespace tp::test
