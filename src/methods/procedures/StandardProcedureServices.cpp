/*
 * Forwards what a procedure asks for during a trial to the code that does it: timing and input
 * waits go to free functions in tp, screen and device questions to the run's window, the escape
 * wait to the trial passed in, sounds to the run. The object holds nothing but a reference to the
 * run. The window is asked for again at each call, and where there is none a neutral value is
 * returned, so callers need no window check of their own.
 */
#include "methods/procedures/ProcedureEvent.h"
#include "methods/procedures/ProcedureServices.h"

#include "model/services/RunServices.h"
#include "model/timing/Timing.h"
#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/PresentationInfo.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

namespace tp {
namespace {

class StandardProcedureServices final : public ProcedureServices {
public:
    explicit StandardProcedureServices(RunServices& run) : run(run) {}

    TimingResult WaitGenericEventRT(const TimingInfo& timing, GenericEventInfo events, const FixationInfo& fixation,
                                    const WaitGenericInputEvent& input, const float* background,
                                    ProcedureEvent& caller) override
    {
        // The tp:: prefix is needed: inside the class the plain name finds this member and hides
        // the free function.
        return tp::WaitGenericEventRT(timing, events, fixation, input, background, caller);
    }

    double ClearStimuluswithBackColor(const float* rgba, long tag) override
    {
        GLWindow* window = run.getGLWindow();
        return window ? window->ClearStimuluswithBackColor(rgba, tag) : 0.0;
    }

    FixationInfo windowFixation() const override
    {
        // Without a window the caller gets the default-constructed value.
        FixationInfo fixation;
        if (const GLWindow* window = run.getGLWindow())
            windowFixationInfo(*window, fixation);
        return fixation;
    }

    TimingInfo windowTiming() const override
    {
        TimingInfo timing;
        if (const GLWindow* window = run.getGLWindow())
            windowTimingInfo(*window, timing);
        return timing;
    }

    int getIOIndexForDeviceType(const QString& deviceName) const override
    {
        const GLWindow* window = run.getGLWindow();
        // Without a window the answer is -1, which GetIOAtIndex turns into a null device.
        return window ? window->getIOIndexForDeviceType(deviceName) : -1;
    }

    InputOutput* GetIOAtIndex(int index) const override
    {
        const GLWindow* window = run.getGLWindow();
        // The sign is tested before the cast, since -1 as unsigned would become a huge index.
        return window && index >= 0 ? window->GetIOAtIndex(unsigned(index)) : nullptr;
    }

    void WaitSecs(double seconds) override { tp::WaitSecs(seconds); }

    double WaitEventDurationGetInputSince(const WaitGenericInputEvent& input, ReferenceDate since) override
    {
        return tp::WaitEventDurationGetInputSince(input, since);
    }

    void WaitInputRelease(const WaitGenericInputEvent& input) override { tp::WaitInputRelease(input); }

    double WaitResponseWithEscape(stimulusTrial& trial, InputOutput* escape, double since) override
    {
        return trial.WaitResponseWithEscape(escape, since);
    }

    void playSound(const QString& name) override { run.playSound(name); }

private:
    // Not owned: the run must outlive this object.
    RunServices& run;
};

}  // namespace

std::unique_ptr<ProcedureServices> makeStandardProcedureServices(RunServices& run)
{
    return std::make_unique<StandardProcedureServices>(run);
}

}  // namespace tp
