/*
 * Runs three blocking loops that show random dots, still textures or texture sequences and collect
 * at most one response. Each loop builds a SingleLoop, calls start, then repeats drawing,
 * showFrame and poll for its frames, and turns the outcome into a TimingResult with finish. A
 * response does not end the presentation; it is stored while the remaining frames are shown. The
 * overloads without a clock run the same loops on the current frame clock. The last two functions
 * read and reset the frame statistics kept in the shared presentation state.
 */
#include "presentation/loop/SingleFrameLoops.h"

#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "presentation/gl/PresentationState_p.h"
#include "presentation/loop/FrameLoop.h"
#include "presentation/loop/FrameLoopServices.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>

namespace tp {

namespace {

// Has static storage, so the pointer SingleLoop keeps to it stays valid for the whole loop.
const float kOpaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// What the three loops share: the mark, the swap with the onset, the poll and the result.
class SingleLoop {
public:
    // A frame duration of zero or less is replaced by 1/60 s, because the loops divide by it. The
    // response time starts as a code: -1 waits for a response, -2 means none was asked for and
    // keeps poll idle.
    SingleLoop(const TimingInfo& timing, const FixationInfo& fixation, const WaitGenericInputEvent& input,
               const float* background, FrameClock& clock, FrameLoopServices& services)
        : fd(timing.frameDuration > 0.0 ? timing.frameDuration : 1.0 / 60.0), fixation(fixation),
          input(input), background(background ? background : kOpaqueBlack), clock(clock), services(services),
          responseTime(input.RT ? -1.0 : -2.0)
    {
    }

    // Sets the origin for response times and for the elapsed time that the texture loops read, so
    // it must come before the first frame.
    void start() { startDate = MonotonicClock::now(); }
    void showFrame()
    {
        // The mark is drawn after the content and before the swap, so it lies on top of the
        // stimulus in the same frame.
        const FixationMark& mark = fixation.fixationMark;
        if (mark.fixmark != ' ' && mark.fixmarkcolor)
            services.drawFixationMark(fixation.fixationXPos, fixation.fixationYPos, mark);
        clock.swapBuffers();
        clock.waitForRefresh();
        // Onset is taken once, after the wait for the first refresh, so that it tells when the
        // first frame appeared and not when it was drawn.
        if (++frames == 1)
            onset = GetSecsSinceStartTime();
    }
    void poll(double fractionOfFrame)
    {
        // Any value other than -1 ends polling, so the first response is kept and later ones
        // cannot overwrite it.
        if (responseTime != -1.0)
            return;
        // Waits for just part of a frame, leaving the rest for drawing the next one: a fraction of
        // 0.5 at 1/60 s is about 8.3 ms.
        input.duration = fractionOfFrame * fd;
        responseTime = services.WaitEventDurationGetInputSince(input, startDate);
    }
    // Moves the response from the loop's start to the onset. With a start at 10.000 s, an onset at
    // 10.016 s and a response 0.516 s after the start, RT is 0.516 + 10.000 - 10.016 = 0.500 s.
    // Negative codes pass through unchanged.
    TimingResult finish(bool convertResponse = true)
    {
        TimingResult result;
        result.onset = onset;
        result.RT = convertResponse && responseTime >= 0.0
                        ? responseTime + GetSecsSinceStartTimeForDate(startDate) - onset
                        : responseTime;
        result.offset = GetSecsSinceStartTime();
        result.nbframes = frames;
        result.duration = 0.0;
        result.inputorigin = -1.0;
        return result;
    }

    double fd;
    FixationInfo fixation;
    WaitGenericInputEvent input;
    const float* background;
    FrameClock& clock;
    FrameLoopServices& services;
    double responseTime;
    MonotonicTime startDate{};
    double onset = -1.0;
    int frames = 0;
};

// k is twice the squared sigma; zero stands for no envelope and gives full gain. With a sigma of
// 0.1, k is 0.02, and 0.1 s from the centre the gain is exp(-0.5), about 0.61.
float gaussianGain(float u, float k) { return k != 0.0f ? std::exp(-u * u / k) : 1.0f; }

template <typename Content>
using LoopOnClock = TimingResult (*)(TimingInfo, Content, FixationInfo, WaitGenericInputEvent, const float*,
                                     FrameClock&, FrameLoopServices&);

// A loop run on the window's clock with the engine's services; without a window nothing is shown.
template <typename Content>
TimingResult onCurrentClock(LoopOnClock<Content> loop, const TimingInfo& timing, const Content& content,
                            const FixationInfo& fixation, const WaitGenericInputEvent& input,
                            const float* background)
{
    // Without a clock the result carries -1, the same code as a presentation that got no response.
    if (FrameClock* clock = currentFrameClock())
        return loop(timing, content, fixation, input, background, *clock, standardFrameLoopServices());
    TimingResult result;
    result.RT = -1.0;
    return result;
}

}  // namespace

// Shows a fixed number of frames without looking at the elapsed time, so late frames lengthen the
// presentation.
TimingResult WaitRDKStimuliRT(TimingInfo timing, RDKDotSetInfo dots, FixationInfo fixation,
                              WaitGenericInputEvent input, const float* background, FrameClock& clock,
                              FrameLoopServices& services)
{
    SingleLoop loop(timing, fixation, input, background, clock, services);
    glDrawBuffer(GL_BACK);
    glClearColor(loop.background[0], loop.background[1], loop.background[2], loop.background[3]);
    // Rounds to the nearest frame: 0.5 s at 1/60 s gives 30. A duration under half a frame gives
    // 0, and then nothing is shown and the onset stays -1.
    const long n = std::lround(timing.tempDuration / loop.fd);
    glFlush();
    loop.start();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const auto update = elementSetUpdates().updateRDKDotSets;
    for (long f = 1; f <= n; ++f) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (std::uint32_t s = 0; s < dots.count && dots.sets; ++s)
            services.drawDotSetClampedPosNeg(dots.sets, s);
        loop.showFrame();
        // Moving the dots after the frame is shown lets the first frame use the positions passed
        // in. With no registered update the dots stand still.
        if (update && dots.sets && dots.count != 0)
            update(dots.sets, dots.count, float(loop.fd), std::uint32_t(f));
        loop.poll(0.25);
    }
    return loop.finish();
}

// Ends on elapsed time or on the frame count, whichever is reached first, so late frames reduce
// the number of frames shown. The test follows the drawing, so at least one frame appears.
TimingResult WaitTextureStimuliRT(TimingInfo timing, TextureStimulusInfo textures, FixationInfo fixation,
                                  WaitGenericInputEvent input, const float* background, FrameClock& clock,
                                  FrameLoopServices& services)
{
    SingleLoop loop(timing, fixation, input, background, clock, services);
    const double stimulusDuration = timing.tempDuration;
    loop.start();
    const float k = timing.tempSigma != 0.0 ? float(2.0 * timing.tempSigma * timing.tempSigma) : 0.0f;
    const long n = std::lround(stimulusDuration / loop.fd);
    glFlush();
    float t = 0.0f;
    float g = 1.0f;
    for (;;) {
        // The envelope peaks halfway through the duration. It uses the time read after the
        // previous frame, which is 0 for the first.
        if (timing.tempSigma != 0.0)
            g = gaussianGain(float(t - stimulusDuration / 2.0), k);
        for (std::uint32_t i = 0; i < textures.count && textures.stimuli; ++i) {
            const TextureStimulus& r = textures.stimuli[i];
            DrawStimulus(int(r.width), r.textureName, loop.background, g, r.xpos, r.ypos, 0.0f, 1.0f,
                         GL_FUNC_ADD, GL_ONE, GL_ZERO, 1.0f, GL_REPLACE);
        }
        loop.showFrame();
        t = float(GetSecsSince(loop.startDate));
        // The half-frame margin absorbs timing jitter: for 0.1 s at 1/60 s the limit is about
        // 0.092 s, so a fifth frame at 0.083 s goes on and a sixth at 0.100 s is the last. Decided
        // before the poll, so waiting for input does not count and the last frame is still polled.
        const bool last = t > stimulusDuration - loop.fd / 2.0 || loop.frames >= n;
        loop.poll(0.5);
        if (last)
            break;
    }
    return loop.finish();
}

// The length comes from the sequences' frame count, not from tempDuration. This loop alone also
// stops early on Escape.
TimingResult WaitDynamicTextureRT(TimingInfo timing, SequenceInfo sequences, FixationInfo fixation,
                                  WaitGenericInputEvent input, const float* background, FrameClock& clock,
                                  FrameLoopServices& services)
{
    SingleLoop loop(timing, fixation, input, background, clock, services);
    const float k = timing.tempSigma != 0.0 ? float(2.0 * timing.tempSigma * timing.tempSigma) : 0.0f;
    const std::uint32_t frameCount = sequences.count && sequences.sequences ? sequences.sequences[0]->nbFrames : 0;
    // Sequences share one frame counter, so unequal lengths are refused before anything is drawn.
    for (std::uint32_t s = 1; s < sequences.count; ++s) {
        if (sequences.sequences[s]->nbFrames != frameCount) {
            appLog(QStringLiteral("Error in WaitDynamicTextureRT: sequences do not have the same frame number "
                                  "and cannot be displayed in sync!"));
            TimingResult result;
            result.RT = -1.0;
            return result;
        }
    }
    glFlush();
    loop.start();
    // Middle of the planned duration in seconds: 30 frames at 1/60 s give 0.25.
    const double centre = frameCount * loop.fd / 2.0;
    float g = 1.0f;
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        for (std::uint32_t s = 0; s < sequences.count; ++s) {
            const TextureSequence& sequence = *sequences.sequences[s];
            if (timing.tempSigma != 0.0) {
                const float u = float(GetSecsSince(loop.startDate)) - float(centre);
                // Both flicker values must be nonzero, which also prevents a division by zero
                // below. The sine is rectified, so gain peaks twice per period: with a period of
                // 20 frames the sine factor is 0 at frame 0, 1 at frame 5, 0 at frame 10 and 1
                // again at frame 15. Without a sigma this block is skipped and flicker has no
                // effect.
                if (sequence.flicker == 0.0f || sequence.flickerPeriod == 0)
                    g = gaussianGain(u, k);
                else
                    g = float(std::fabs(std::sin(2.0 * std::numbers::pi * f / sequence.flickerPeriod))
                              * std::exp(-double(u) * u / k));
            }
            // A frame beyond the index list, or an index outside the textures, draws a blank. The
            // frame is still shown and counted, which keeps the other sequences in step.
            const int i = f < sequence.frameIndex.size() ? sequence.frameIndex[f] : -1;
            if (i < 0 || std::size_t(i) >= sequence.textureNames.size()) {
                DrawBlankStimulus(loop.background);
                continue;
            }
            DrawStimulus(sequence.textureSizes[std::size_t(i)], sequence.textureNames[std::size_t(i)],
                         loop.background, g, sequence.x[std::size_t(i)], sequence.y[std::size_t(i)], 0.0f, 1.0f,
                         GL_FUNC_ADD, GL_ONE, GL_ZERO, 1.0f, GL_REPLACE);
        }
        loop.showFrame();
        // Once polling is over, or was never wanted, the Escape key has to be read separately, or
        // the abort test below would see an outdated state.
        if (loop.responseTime == -1.0)
            loop.poll(0.5);
        else if (input.inputHID)
            services.readEscapeKey(*input.inputHID);
        // An abort discards a response already stored and reports -2, while the onset and the
        // number of frames shown so far are kept.
        if (input.inputHID && services.IsExperimentAborting(*input.inputHID)) {
            loop.responseTime = -2.0;
            return loop.finish(false);
        }
    }
    return loop.finish();
}

TimingResult WaitRDKStimuliRT(TimingInfo timing, RDKDotSetInfo dots, FixationInfo fixation,
                              WaitGenericInputEvent input, const float* background)
{
    // The explicit template argument fixes the function pointer type, which selects the overload
    // taking a clock and services and not this one again.
    return onCurrentClock<RDKDotSetInfo>(WaitRDKStimuliRT, timing, dots, fixation, input, background);
}

TimingResult WaitTextureStimuliRT(TimingInfo timing, TextureStimulusInfo textures, FixationInfo fixation,
                                  WaitGenericInputEvent input, const float* background)
{
    return onCurrentClock<TextureStimulusInfo>(WaitTextureStimuliRT, timing, textures, fixation, input,
                                               background);
}

TimingResult WaitDynamicTextureRT(TimingInfo timing, SequenceInfo sequences, FixationInfo fixation,
                                  WaitGenericInputEvent input, const float* background)
{
    return onCurrentClock<SequenceInfo>(WaitDynamicTextureRT, timing, sequences, fixation, input, background);
}

// Each output pointer may be null, so a caller can ask for just the values it wants. Reading does
// not reset the statistics.
void skippedFramesReport(int* frames, int* lateFrames, float* minimum, float* maximum, float* mean,
                         float* standardDeviation)
{
    int count = 0, late = 0;
    float lo = 0.0f, hi = 0.0f, average = 0.0f, sd = 0.0f;
    infoComputerTimer(presentationState.frameLoop.FrameStatistics, count, late, lo, hi, average, sd);
    if (frames) *frames = count;
    if (lateFrames) *lateFrames = late;
    if (minimum) *minimum = lo;
    if (maximum) *maximum = hi;
    if (mean) *mean = average;
    if (standardDeviation) *standardDeviation = sd;
}

// Starts the shared statistics afresh; call it before the presentations that the next report
// should cover.
void clearSkippedFramesReport()
{
    initComputerTimer(presentationState.frameLoop.FrameStatistics, 0.0);
}

}  // namespace tp
