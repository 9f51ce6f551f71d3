/*
 * Shows the events of one presentation frame by frame and returns its timing and reaction time.
 * WaitGenericEventRT builds a FrameLoop, whose run() goes through prepare, runFrames,
 * writeFrameLines, endPresentation and fillResult, in that order and sharing state through
 * members. A frame is drawn, swapped and stamped at its refresh; then triggers go out, the events
 * advance to the next frame, and responses and Escape are polled. Failure lines and mark variables
 * are held back until the frames are over, to keep the frames short. UpdateGenericEvent does the
 * per-type advance and relies on the dot-set functions given to registerElementSetUpdates.
 */
#include "presentation/loop/FrameLoop.h"

#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"
#include "model/numerics/VectorState.h"
#include "model/parameters/Errors.h"
#include "model/services/EventContext.h"
#include "model/services/RunServices.h"
#include "model/timing/TerminationRequest.h"
#include "model/timing/Timing.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/clock/HostClock.h"
#include "presentation/drawing/EventDrawing.h"
#include "presentation/gl/FrameReports_p.h"
#include "presentation/gl/PresentationState_p.h"
#include "presentation/input/MultipleResponses_p.h"
#include "presentation/loop/FrameLoopServices.h"
#include "presentation/loop/PresentationRun.h"
#include "presentation/loop/TemporalEnvelope_p.h"
#include "presentation/loop/TimingResults.h"
#include "presentation/payloads/EventPayloads.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace tp {

namespace {

// Reads the centred size of the given colour buffer into the image (of that size), top row first.
void readFrame(QImage& image, unsigned int buffer);
// Appends the centred size of the given colour buffer as an image.
void captureFrame(QList<QImage>* images, QSize size, unsigned int buffer);

// Scales the 31-bit result of random() to the range 0 to 1; 2^30, for example, becomes 0.5.
constexpr float kRandomScale = 0x1p-31f;

// Channels (red, green, blue) each eye lets through in the anaglyph modes 9 to 16.
struct AnaglyphMasks {
    std::array<bool, 3> left;
    std::array<bool, 3> right;
};
constexpr std::array<AnaglyphMasks, 8> kAnaglyphMasks{{
    {{true, false, false}, {false, true, false}},  // 9
    {{false, true, false}, {true, false, false}},  // 10
    {{true, false, false}, {false, false, true}},  // 11
    {{false, false, true}, {true, false, false}},  // 12
    {{true, false, false}, {false, true, true}},   // 13
    {{false, true, true}, {true, false, false}},   // 14
    {{false, true, false}, {true, false, true}},   // 15
    {{true, false, true}, {false, true, false}},   // 16
}};

// The values double as the bits of an event's stereo field, where 3 means both eyes.
constexpr int kLeftEye = 1;
constexpr int kRightEye = 2;

void allowAllChannels() { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }

// A failure during the frames, logged once they are over.
struct FrameFailure {
    // Printed with the code and then the index, so it needs two integer places in that order. Only
    // the pointer is kept, so the text must outlive the frames, as a literal does.
    const char* format = nullptr;
    int code = 0;
    int index = 0;
};

// One object serves one presentation: run() uses up its counters and flags, and they are not reset
// for a second call. The events are not copied, so changes to them reach the caller's array.
class FrameLoop {
public:
    FrameLoop(const TimingInfo& timing, const GenericEventInfo& info, const FixationInfo& fixation,
              const WaitGenericInputEvent& input, const float* background, EventContext& caller,
              FrameClock& clock, FrameLoopServices& services)
        : timing(timing), events(info.genericEvents), count(events ? info.nbGenericEvents : 0),
          fixation(fixation), input(input), caller(caller), clock(clock), services(services),
          fd(timing.frameDuration > 0.0 ? timing.frameDuration : 1.0 / 60.0)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Without a background the screen is opaque black.
        const float* colour = background ? background : black;
        std::copy(colour, colour + 4, backgroundColour.begin());
    }

    TimingResult run(RunServices& experiment);

private:
    void prepare();
    void logEventsAndMeasure();
    void setUpFixation();
    void announceMark(bool duringFrames);
    bool drawFrame(unsigned n, double t0, MonotonicTime& date);
    int drawEvent(GenericEvent& event, unsigned frame, float gain, int pass, bool clearing);
    void stepFixationCountdown();
    void pollResponses();
    void followMouse();
    bool escapeHeldNow();
    bool sendTriggers(unsigned n, MonotonicTime date);
    bool updateEvents();
    bool escapeReleasedNow();
    void runFrames();
    void recordInterval(double t);
    void captureWhileEscapeHeld();
    void writeFrameLines();
    void endPresentation();
    void clearAfterPresentation(double& stimulusEnd);
    TimingResult fillResult();
    // The time from the first frame to the clearing frame, had every frame come on its refresh: the
    // presentation's set duration when it ran its frames out.
    double dueDuration() const { return frames > 1 ? double(frames - 1) * fd : 0.0; }
    void fail(int rawCode, const char* format, int index);
    const FixationMark& currentMark() const
    {
        return markIndex == 0 ? fixation.fixationMark : fixation.secondFixationMark;
    }
    char currentMarkChar() const { return currentMark().fixmark; }

    TimingInfo timing;
    GenericEvent* events;
    std::uint32_t count;
    FixationInfo fixation;
    WaitGenericInputEvent input;
    EventContext& caller;
    FrameClock& clock;
    FrameLoopServices& services;
    double fd;

    RunServices* experiment = nullptr;
    PresentationRun* presentation = nullptr;
    MultipleResponseCollector* collector = nullptr;
    bool preview = false;
    QList<QImage>* images = nullptr;
    int previewSize = 0;
    // The screen as it was when Escape was first held: storage made before the frames, read once.
    QImage escapeCapture;
    // Keeps the capture to a single read, however many frames Escape is held for.
    bool escapeCaptured = false;
    std::optional<FrameReports> reports;

    std::array<float, 4> backgroundColour{};
    std::array<float, 4> clearColour{};
    const float* fullScreenColour = nullptr;

    EnvelopeFit envelope;
    // Frames added to each event's first and last frame; kept so that endPresentation can take off
    // exactly what was added.
    long appliedShift = 0;
    unsigned frameCount = 0;  // N
    // Frames stamped so far, counting a frame whose drawing failed and, at the end, the clearing
    // frame. Right after the increment in runFrames it is also the number of the next frame.
    unsigned frames = 0;
    float gain = 1.0f;
    // True when a response may end the presentation early, which holds for terminate codes 1 and
    // 2.
    bool responseEnds = false;

    int markIndex = 0;
    unsigned fixationFrames = 0;
    unsigned countdown = 0;
    bool showMark = false;
    bool postMark = false;
    // False while an event on the current frame asks for no fixation mark. The clearing frame
    // reads the value that the last drawn frame left.
    bool standardFixation = true;
    QString firstMarkText, secondMarkText;
    QString announcedMark;       // value of "[FIXMARK]" as the loop left it
    bool markChanged = false;
    bool markAnnouncedInFrames = false;

    // Seconds counted from inputDate once it is 0 or more; a negative value means that no response
    // has been taken.
    double responseTime = -1.0;
    const char* lastInput = kNoInputName;
    std::vector<ResponseChange> history;
    int namingCalls = 0;  // the device was asked to name its input; one log line each after the frames

    // Set together with escapeSeen and never cleared, so a presentation in which Escape was
    // pressed is reported as escaped even if its frames ran out before the release.
    bool escapeDown = false;
    bool escapeSeen = false;
    bool escapeReleased = false;
    bool done = false;
    bool failed = false;
    std::vector<FrameFailure> failures;

    // The zero point of reaction times during the frames, set at the end of prepare.
    MonotonicTime inputDate{};
    double previousStamp = 0.0;
    bool hasPreviousStamp = false;
    // Negative until something has been shown; clearAfterPresentation tests for that.
    double onset = -1.0;
    double offset = -1.0;
    double duration = 0.0;
    int error = 0;

    ComputeTimer rendering, update, frameDuration;
};

TimingResult FrameLoop::run(RunServices& runServices)
{
    const MonotonicTime callDate = MonotonicClock::now();
    appLog(QStringLiteral(" "));
    appLog(QStringLiteral("START PRESENTATION LOOP"));
    appLog(QStringLiteral(" "));
    experiment = &runServices;
    presentation = experiment->presentationRun();
    // Room made before the frames, so that fail() never allocates during them.
    failures.reserve(8);
    // The order matters: prepare fixes the frame count and the timer origin that runFrames uses,
    // and the report lines must be written before reports is reset.
    prepare();
    reports.emplace();
    runFrames();
    writeFrameLines();
    reports.reset();
    endPresentation();
    const TimingResult result = fillResult();
    appLog(QStringLiteral(" "));
    appLog(QStringLiteral("END PRESENTATION LOOP"));
    appLog(QStringLiteral(" "));
    // Measured against the time its frames were due, not the time they took: frames shown late
    // lengthen the presentation, and that overrun is part of what the loop cost.
    const float loopSeconds = float(GetSecsSince(callDate));
    // With 61 frames at 1/60 s, the clearing frame included, 60 intervals or 1 s were due; a loop
    // that took 1.2 s then reports an overhead of 0.2 s.
    appLog(QString::asprintf("Display Loop Duration (s): %f\tOverhead (s): %f", loopSeconds,
                             loopSeconds - dueDuration()));
    return result;
}

void FrameLoop::prepare()
{
    if (presentation) {
        presentation->setHasAborted(false);
        input.escapeHID = presentation->GetKeyboardHID();
    }
    input.trialalarmperiod = double(experiment->getFloatVariable(QStringLiteral("[TAPERIOD]")));
    preview = experiment->isPreviewMode();
    if (preview && presentation) {
        images = presentation->openglImages();
        previewSize = presentation->getPreviewSize();
    } else if (presentation && presentation->openglImages()) {
        // Taken at the full viewport size, and only if there is a list to receive the image; a
        // null image later means that no capture is wanted.
        const int* viewport = presentationState.display.GL_VIEWPORT_params;
        escapeCapture = QImage(viewport[2], viewport[3], QImage::Format_RGB32);
    }
    // Has to come before the history is reserved below, because it works out frameCount.
    logEventsAndMeasure();

    if (input.multiple != 0) {
        collector = caller.multipleResponseCollector();
        if (collector) {
            history.reserve(std::size_t(frameCount) + 256);
            // The history opens with "no input" at time 0, so the first press is recorded as a
            // change.
            history.push_back({0.0f, lastInput});
        } else {
            // Falls back to single-response collection: pollResponses then stops asking after the
            // first response.
            input.multiple = 0;
            appLog(QStringLiteral("Warning: calling event does not support setMultiplecollection: method, "
                                  "multiple inputs will not be collected!"));
        }
    }
    setUpFixation();
    // Both starting values are negative, so either way pollResponses still looks for a response.
    responseTime = input.RT ? -1.0 : -2.0;
    appLog(QString::asprintf("\tGLWindow terminate = %d responsecollection = %d responseTimeLimited = %f",
                             input.terminate, input.collection, input.timelimited));
    // The time that the response wait may spend within each frame, as a share of the frame: 0.5 at
    // 1/60 s polls for about 8.3 ms.
    input.duration = double(timing.relativeIOTiming) * fd;
    responseEnds = input.terminate == 1 || input.terminate == 2;
    appLog(QString::asprintf("\tNb Generic Events: %d Whole duration: %f Nb Frames = %d", int(count),
                             envelope.envelope.wholeDuration, int(frameCount)));

    initComputerTimer(rendering, 0.25 * fd);
    initComputerTimer(update, 0.25 * fd);
    // Intervals above this threshold are the ones that fillResult reports as late frames.
    initComputerTimer(frameDuration, lateFrameThreshold(timing.precisionFrameDuration, fd));
    services.InitGenericEvent(events, count);
    glDrawBuffer(GL_BACK);
    clearColour = backgroundColour;
    // Converts the background for the framebuffer once; the result serves glClear here and is
    // handed to each event drawn.
    services.convertPixels(backgroundColour.data(), clearColour.data());
    services.drawDefaultFFL(1);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // Waits until the clear has been carried out, so that the work of preparing does not run on
    // into the time measured from the timer origin.
    glFinish();

    const double origin = services.InitInputTimer(input);
    // The device gives its origin in seconds since the start time, which is turned back into a
    // clock instant here. Without a start time, the present moment takes its place.
    inputDate = GetStartTime().value_or(MonotonicClock::now()) + secondsToDuration(origin);
}

void FrameLoop::logEventsAndMeasure()
{
    double whole = 0.0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const GenericEvent& event = events[i];
        appLog(QString::asprintf("\tEvent #%d Onset: %f Duration: %f", int(i), double(event.onset),
                                 double(event.duration)));
        // The end of the latest event, not the sum of durations: events at 0 to 0.5 s and 0.3 to 1
        // s give 1 s.
        whole = std::max(whole, double(event.onset) + double(event.duration));
    }
    envelope = fitTemporalEnvelope(timing.tempModType, timing.tempDuration, timing.tempSigma, fd, whole);
    // The events are centred in the envelope for this call only; the end puts them back.
    if (envelope.shiftFrames != 0) {
        appliedShift = envelope.shiftFrames;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Unsigned addition wraps, so a negative shift works too: adding the converted value
            // of -2 takes 2 off.
            events[i].firstframe += std::uint32_t(appliedShift);
            events[i].lastframe += std::uint32_t(appliedShift);
        }
    }
    // Rounded to the nearest frame, so 0.5 s at 1/60 s gives 30. A length that rounds to 0 skips
    // the frames, and only the clearing frame is shown.
    frameCount = unsigned(std::max(0L, std::lround(envelope.envelope.wholeDuration / fd)));
}

void FrameLoop::setUpFixation()
{
    const char c0 = fixation.fixationMark.fixmark;
    const char c1 = fixation.secondFixationMark.fixmark;
    fixationFrames = unsigned(std::max(0L, std::lround(double(fixation.fixationDuration) / fd)));
    countdown = fixationFrames;
    // One visible character among the two is enough, since the mark may change to the other;
    // without a colour nothing is drawn.
    showMark = (c0 != ' ' || c1 != ' ') && fixation.fixationMark.fixmarkcolor != nullptr;
    firstMarkText = QString(QChar(c0));
    secondMarkText = QString(QChar(c1));
    announcedMark = experiment->getStringVariable(QStringLiteral("[FIXMARK]"));
    // When the mark lasts longer than the presentation, the countdown cannot bring a change during
    // the frames, so the choice is drawn once beforehand.
    if (showMark && double(fixation.fixationDuration) > envelope.envelope.wholeDuration) {
        const float u = float(random()) * kRandomScale;
        // A probability of 0 never picks the second mark, because u is at least 0.
        if (fixation.fixationProbability > u)
            markIndex = 1;
        announceMark(false);
    }
    postMark = fixation.postFixationMark.fixmark != ' ' && fixation.postFixationMark.fixmarkcolor != nullptr;
}

// During the frames only the comparison is made; the variables are written once the frames are over.
void FrameLoop::announceMark(bool duringFrames)
{
    const char mark = currentMarkChar();
    // A variable that was never set is null and counts as different from the mark.
    const bool same = !announcedMark.isNull() && announcedMark.size() == 1 && announcedMark.at(0) == QChar(mark);
    if (!duringFrames) {
        const QString text = QString(QChar(mark));
        // The first mark ever announced is no change, so [FIXCHANGED] starts at 0.
        if (announcedMark.isNull()) {
            experiment->setVariableWithStringValue(QStringLiteral("[FIXMARK]"), text);
            experiment->setVariableWithFloatValue(QStringLiteral("[FIXCHANGED]"), 0.0f);
        } else if (same) {
            experiment->setVariableWithFloatValue(QStringLiteral("[FIXCHANGED]"), 0.0f);
        } else {
            experiment->setVariableWithStringValue(QStringLiteral("[FIXMARK]"), text);
            experiment->setVariableWithFloatValue(QStringLiteral("[FIXCHANGED]"), 1.0f);
        }
        announcedMark = text;
        return;
    }
    // Overwritten at each draw, so endPresentation reports the outcome of the last one.
    markChanged = !same;
    markAnnouncedInFrames = true;
    // Assigns one of two texts made in setUpFixation; sharing a QString needs no allocation.
    announcedMark = markIndex == 0 ? firstMarkText : secondMarkText;
}


void FrameLoop::fail(int rawCode, const char* format, int index)
{
    error = GenericEventError(rawCode);
    failed = true;
    // Past the reserved room further failures are not listed, but error and failed still record
    // them.
    if (failures.size() < failures.capacity())
        failures.push_back({format, rawCode, index});
}

// One draw of an event per eye that the rendering mode shows it to.
int FrameLoop::drawEvent(GenericEvent& event, unsigned frame, float eventGain, int pass, bool clearing)
{
    const long mode = presentationState.display.RenderingMode;
    const float* clear = clearColour.data();
    if (mode == kRenderingModeBlueLine) {
        // In this mode the eyes take turns by pass, so the pass picks the eye; the clearing draw
        // addresses neither eye in particular.
        const long eye = clearing ? 0 : (pass == 0 ? kLeftEye : kRightEye);
        return services.DrawGenericEvent(event, frame, clear, fullScreenColour, eventGain, fd, 0.0f, eye);
    }
    const bool stereoMode = mode == kRenderingModeSideBySide || mode == kRenderingModeQuadBuffered
                            || isAnaglyphMode(mode);
    // An event marked for neither eye is drawn once, unshifted and for both, as is any event in a
    // mode without stereo.
    if (!stereoMode || (event.stereo & (kLeftEye | kRightEye)) == 0)
        return services.DrawGenericEvent(event, frame, clear, fullScreenColour, eventGain, fd, 0.0f, 0);
    // Half of one half of the viewport: at a width of 1920 the shift is 480, which moves the
    // centre of the left image to 480 and that of the right one to 1440.
    const float quarter = float(presentationState.display.GL_VIEWPORT_params[2] / 4);
    for (const int eye : {kLeftEye, kRightEye}) {
        if ((event.stereo & eye) == 0)
            continue;
        const bool left = eye == kLeftEye;
        float shift = 0.0f;
        long eyeCode = eye;
        if (mode == kRenderingModeSideBySide) {
            shift = left ? -quarter : quarter;
        } else if (mode == kRenderingModeQuadBuffered) {
            glDrawBuffer(left ? GL_BACK_LEFT : GL_BACK_RIGHT);
            // Quad-buffered drawing has eye codes of its own, 3 and 4, because the left and right
            // images go to separate back buffers.
            eyeCode = left ? 3 : 4;
        } else {
            // Mode 9 is entry 0. In mode 13, entry 4, the left eye's draw writes red and the right
            // eye's green and blue, so the second image does not erase the first.
            const auto& masks = kAnaglyphMasks[std::size_t(mode - 9)];
            const auto& m = left ? masks.left : masks.right;
            glColorMask(m[0], m[1], m[2], GL_TRUE);
        }
        const int code = services.DrawGenericEvent(event, frame, clear, fullScreenColour, eventGain, fd,
                                                   shift, eyeCode);
        // Restored before the code is tested, so that a failed draw does not leave channels masked
        // for what is drawn next.
        if (isAnaglyphMode(mode))
            allowAllChannels();
        if (code != 0)
            return code;
    }
    return 0;
}

void FrameLoop::stepFixationCountdown()
{
    if (fixationFrames == 0)
        return;
    if (countdown != 0) {
        --countdown;
        return;
    }
    // Restarting one below the full count makes later draws come every fixationFrames calls: with
    // 3 the count goes 2, 1, 0, and the third call draws again.
    countdown = fixationFrames - 1;
    const float u = float(random()) * kRandomScale;
    // The mark switches with the given probability and otherwise stays, so it may remain the same
    // over several periods.
    if (fixation.fixationProbability > u)
        markIndex = 1 - markIndex;
    announceMark(true);
}

// Draws, swaps and waits for the refresh of frame n; false when an event failed to draw (the frame
// is then not shown and date is now).
bool FrameLoop::drawFrame(unsigned n, double t0, MonotonicTime& date)
{
    const DisplayState& display = presentationState.display;
    // Blue-line stereo shows one image after the other, so a frame takes two swaps there; date
    // ends up as the stamp of the second.
    const int passes = display.RenderingMode == kRenderingModeBlueLine ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (!isAnaglyphMode(display.RenderingMode))
            allowAllChannels();
        // Starts afresh in each pass, so an event that hides the mark does so only on frames that
        // it covers.
        standardFixation = true;
        for (std::uint32_t i = 0; i < count; ++i) {
            GenericEvent& event = events[i];
            // Both end frames are included. With terminate 1 the presentation may run past its
            // planned frames, and events with loopwhilewaiting stay on screen for that time.
            const bool covers = event.firstframe <= n
                                && (n <= event.lastframe || (input.terminate == 1 && event.loopwhilewaiting));
            if (!event.enabled || !covers)
                continue;
            const int code = drawEvent(event, n, gain, pass, false);
            if (code != 0) {
                fail(code, "Error %d in DrawGenericEvent for event #%d", int(i));
                date = MonotonicClock::now();
                return false;
            }
            if (event.removestandardfixation)
                standardFixation = false;
        }
        updateComputerTimer(rendering, t0);
        if (standardFixation && showMark) {
            services.drawFixationMark(fixation.fixationXPos, fixation.fixationYPos, currentMark());
            // Called only when the mark is drawn, so the countdown stands still while an event
            // hides it.
            stepFixationCountdown();
        }
        if (display.RenderingMode == kRenderingModeBlueLine) {
            if (pass == 1)
                services.drawBlueLine();
        } else {
            services.drawDefaultFFL(0);
        }
        // Read before the swap: the back buffer holds exactly the frame about to be shown, while
        // front-buffer reads are unreliable under compositors and software renderers.
        if (preview && images)
            captureFrame(images, QSize(previewSize, previewSize), GL_BACK);
        clock.swapBuffers();
        // The stamp of the refresh that showed the frame; onsets, triggers and intervals are
        // measured from it and not from the swap call.
        date = clock.waitForRefresh();
    }
    return true;
}

void FrameLoop::recordInterval(double t)
{
    if (hasPreviousStamp) {
        const double interval = t - previousStamp;
        // Kept in two places: statistics that outlast this presentation, and this presentation's
        // own timer for its late-frame count.
        updateComputerTimerWithInterval(presentationState.frameLoop.FrameStatistics, interval);
        updateComputerTimerWithInterval(frameDuration, interval);
    }
}

void FrameLoop::pollResponses()
{
    InputOutput* device = input.inputHID;
    // A single response ends the polling, while multiple collection goes on. Once Escape has been
    // seen, nothing more counts as a response.
    const bool polls = input.collection == 1 && !escapeSeen && (input.multiple != 0 || responseTime < 0.0);
    if (!polls) {
        // The response wait reads Escape itself, so on frames without that wait it has to be read
        // here for escapeHeldNow.
        if (device && services.SupportAbortionThroughEscape(*device))
            services.readEscapeKey(*device);
        if (input.escapeHID)
            services.readEscapeKey(*input.escapeHID);
        services.giveMoviesTime();
        return;
    }
    if (input.multiple == 0) {
        // Uses up the frame's share set in input.duration. Without a response the value stays
        // negative, and the next frame asks again.
        responseTime = services.WaitEventDurationGetInputSince(input, inputDate);
        return;
    }
    float r = float(services.WaitEventDurationGetInputSince(input, inputDate));
    const char* name = nullptr;
    // No input is a state too: it is entered with the present time, so that a release appears in
    // the history. An answer of kEscaped matches neither branch, leaves name null and adds
    // nothing.
    if (r == -1.0f) {
        name = kNoInputName;
        r = float(hostSecsSince(inputDate));
    } else if (r >= 0.0f && device) {
        name = services.whichInputPressed(*device, input);
        ++namingCalls;
    }
    // The history is sized for a change in every frame of the presentation; only frames past that
    // (a presentation that waits for the subject) may make it grow.
    if (name && std::strcmp(name, lastInput) != 0) {
        history.push_back({r, name});
        lastInput = name;
    }
}

void FrameLoop::followMouse()
{
    float x = -1.0f, y = -1.0f;
    if (!input.inputHID || !services.statusMousePosition(*input.inputHID, x, y))
        return;
    const QPointF origin = presentation ? presentation->windowOrigin() : QPointF();
    const int* viewport = presentationState.display.GL_VIEWPORT_params;
    // Moves the origin to the centre of the window: at a width of 1920 with the window at 0, an x
    // of 1000 becomes 40.
    presentationState.input.XMousePosition = float(x - float(viewport[2] / 2) - origin.x());
    presentationState.input.YMousePosition = float(y - float(viewport[3] / 2) - origin.y());
}

bool FrameLoop::escapeHeldNow()
{
    InputOutput* device = input.inputHID;
    // The response device has a say only if it supports ending by Escape; the separate Escape
    // keyboard is asked in any case.
    return (device && services.SupportAbortionThroughEscape(*device) && services.IsExperimentAborting(*device))
           || (input.escapeHID && services.IsExperimentAborting(*input.escapeHID));
}

// Step 6: false when a trigger failed (the others of the frame are still sent).
bool FrameLoop::sendTriggers(unsigned n, MonotonicTime date)
{
    bool sent = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!events[i].enabled)
            continue;
        const int code = services.TriggerGenericEvent(events[i], n, date);
        // The loop goes on after a failure, so one device that fails does not cost the other
        // events their triggers.
        if (code != 0) {
            fail(code, "Error %d in TriggerGenericEvent for event #%d: Trigger failed", int(i));
            sent = false;
        }
    }
    return sent;
}

// Step 7: every enabled event advanced to the next frame; false at the first failure.
bool FrameLoop::updateEvents()
{
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!events[i].enabled)
            continue;
        // frames has already been raised, so this prepares the frame that will be drawn next.
        const int code = UpdateGenericEvent(frames, events[i], fd);
        if (code != 0) {
            fail(code, "Error %d in UpdateGenericEvent for event #%d", int(i));
            return false;
        }
    }
    return true;
}

// Step 13: true when Escape, seen on an earlier frame, has been released.
bool FrameLoop::escapeReleasedNow()
{
    // A termination request of the run ends the presentation as a released Escape does.
    if (isTerminationRequested()) {
        escapeReleased = true;
        if (presentation)
            presentation->setHasAborted(true);
        return true;
    }
    const bool held = escapeHeldNow();
    if (!escapeSeen) {
        // The press alone does not end the presentation; it goes on until a later frame finds the
        // key up, so that the key is not still held when whatever follows begins to read it.
        escapeDown = escapeSeen = held;
        return false;
    }
    if (!held) {
        escapeReleased = true;
        if (presentation)
            presentation->setHasAborted(true);
        return true;
    }
    captureWhileEscapeHeld();
    return false;
}

// The screen is read once, into storage made before the frames, and kept after them.
void FrameLoop::captureWhileEscapeHeld()
{
    if (preview || escapeCaptured || escapeCapture.isNull())
        return;
    readFrame(escapeCapture, GL_FRONT);
    escapeCaptured = true;
}

// The lines of what happened during the frames, written once they are over.
void FrameLoop::writeFrameLines()
{
    // The stored format takes the code first and then the event index, as fail() recorded them.
    for (const FrameFailure& failure : failures)
        appLog(QString::asprintf(failure.format, failure.code, failure.index));
    reports->writeLines();
    for (int i = 0; i < namingCalls; ++i)
        appLog(QStringLiteral("whichInputPressed"));
    if (escapeSeen)
        appLog(QStringLiteral("ESC detected, waiting for release..."));
    if (escapeReleased)
        appLog(QStringLiteral("ESC released!"));
    if (escapeCaptured && presentation && presentation->openglImages())
        presentation->openglImages()->append(escapeCapture);
}

void FrameLoop::runFrames()
{
    while (frameCount != 0 && !done) {
        clearUpperVectorState();
        const unsigned n = frames;
        const double t0 = GetSecsSinceStartTime();
        services.InitGenericEventBackground(fullScreenColour, n, events, count,
                                            presentationState.display.GL_VIEWPORT_params);
        // The previous gain is passed along with the frame number, since the envelope function
        // takes it as an input.
        gain = temporalEnvelopeGain(envelope.envelope, n, fd, gain);
        MonotonicTime date{};
        const bool drawn = drawFrame(n, t0, date);

        const double t = GetSecsSinceStartTimeForDate(date);
        // The first frame only sets the onset; an interval needs the stamp of the frame before it.
        if (++frames == 1)
            onset = t;
        else
            recordInterval(t);
        if (!drawn) {
            reports->checkGLErrors();
            break;
        }
        // A preview sends no triggers. If one fails, the events are not advanced and the
        // presentation ends with this frame.
        const bool proceeds = (preview || sendTriggers(n, date)) && updateEvents();
        previousStamp = t;
        hasPreviousStamp = true;
        // Once per frame, after its last draw and once its triggers are out.
        reports->checkGLErrors();
        if (!proceeds)
            break;
        updateComputerTimer(update, t);

        // Marks the last frame but does not leave yet, so its responses and Escape are still
        // polled. With terminate 1 the frame count sets no limit: a response, Escape, a
        // termination request or a failure ends the loop.
        if (frames >= frameCount && input.terminate != 1)
            done = true;
        pollResponses();
        followMouse();
        if (responseEnds && responseTime >= 0.0)
            break;
        if (escapeReleasedNow())
            break;
    }
}

void FrameLoop::clearAfterPresentation(double& stimulusEnd)
{
    // The first pass shows the clearing frame, times it and waits for a late response. The second
    // draws the same cleared picture without its mark into the back buffer and does not swap it.
    glDrawBuffer(GL_BACK);
    for (int pass = 0; pass < 2; ++pass) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (std::uint32_t i = 0; i < count; ++i) {
            GenericEvent& event = events[i];
            if (!event.enabled || !event.fixation)
                continue;
            // Events that carry a fixation are drawn at their last frame and full gain, told that
            // they are being cleared.
            const int code = drawEvent(event, event.lastframe, 1.0f, 0, true);
            if (code != 0) {
                error = GenericEventError(code);
                failed = true;
                appLog(QString::asprintf("Post-Stimulus Clearing Error %d in DrawGenericEvent for event #%d",
                                         code, int(i)));
                // Leaves only the loop over the events; the clearing frame is still swapped and
                // timed, because offset and duration depend on it.
                break;
            }
        }
        if (pass == 0) {
            // With an interval to follow, the post-stimulus mark takes over if there is one;
            // without it the current mark stays visible.
            if (input.isi > 0.0) {
                if (postMark && standardFixation)
                    services.drawFixationMark(fixation.fixationXPos, fixation.fixationYPos,
                                              fixation.postFixationMark);
            } else if (standardFixation && showMark) {
                services.drawFixationMark(fixation.fixationXPos, fixation.fixationYPos, currentMark());
            }
        }
        services.drawDefaultFFL(0);
        if (pass != 0)
            continue;
        clock.swapBuffers();
        const MonotonicTime date = clock.waitForRefresh();
        glDrawBuffer(GL_BACK);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const double toff = GetSecsSinceStartTimeForDate(date);
        ++frames;
        // Measured on the same scale as the reaction times, for the analysis of multiple
        // responses.
        stimulusEnd = hostSecsSince(inputDate);
        // With waitRelease the last frame stood for as long as the subject held the input, and
        // that interval would wrongly count as a late frame.
        if (!input.waitRelease)
            recordInterval(toff);
        // With no frame shown the clearing frame is the first one on screen.
        if (onset < 0.0)
            onset = toff;
        offset = toff;
        duration = toff - onset;
        if (input.timelimited >= 0.0) {
            input.duration = input.timelimited;
            if (responseTime < 0.0) {
                // 3 is FirstResponse plus Duration: the wait ends at the response or when the time
                // limit has passed. Otherwise the whole limit is run out and the first response in
                // it is reported.
                responseTime = responseEnds ? services.WaitEventSince(input, inputDate, 3)
                                            : services.WaitEventDurationGetInputSince(input, inputDate);
            } else if (!responseEnds) {
                input.theDevice = 0;
                // The response is already known, so this call is made only to let the time limit
                // pass; its answer is dropped.
                services.WaitEventDurationGetInputSince(input, inputDate);
            }
        }
    }
}

void FrameLoop::endPresentation()
{
    // Done before the clearing frame, so the stimulus stays on screen until the input is let go.
    if (input.waitRelease) {
        services.WaitInputRelease(input);
        appLog(QStringLiteral("Wait Release"));
    }
    if (input.collection == 2)
        services.FlushInputEvents(input);
    double stimulusEnd = 0.0;
    clearAfterPresentation(stimulusEnd);
    // Must follow the clearing frame, which still draws events.
    services.CloseGenericEvent(events, count);
    if (appliedShift != 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // Also after the clearing frame, which draws at the shifted last frame. Taking the
            // shift off lets the same events be presented again without moving further each time.
            events[i].firstframe -= std::uint32_t(appliedShift);
            events[i].lastframe -= std::uint32_t(appliedShift);
        }
    }
    // Nothing is written if no draw took place during the frames; the variables then keep what
    // setUpFixation gave them.
    if (markAnnouncedInFrames) {
        experiment->setVariableWithStringValue(QStringLiteral("[FIXMARK]"), announcedMark);
        experiment->setVariableWithFloatValue(QStringLiteral("[FIXCHANGED]"), markChanged ? 1.0f : 0.0f);
    }
    appLog(QString::asprintf("\tDuration: %f secs with RT = %f", duration, responseTime));
    // frames includes the clearing frame, so the number of frames with a due duration is one less;
    // the test keeps 0 from wrapping.
    appLog(QString::asprintf("\tDue duration: %f secs (%u frames of %f secs), overrun: %f secs", dueDuration(),
                             frames > 0 ? frames - 1 : 0u, fd, duration - dueDuration()));
    logComputerTimer(rendering, QStringLiteral("Rendering"));
    logComputerTimer(update, QStringLiteral("Update"));
    logComputerTimer(frameDuration, QStringLiteral("Frame Duration"));

    if (collector) {
        appLog(QString::asprintf("inputevent.multiple: %d", input.multiple));
        const Array stored = multipleResponseHistory(history);
        QStringList entries;
        for (const ResponseChange& change : history)
            entries << QStringLiteral("{Time = %1; Input = %2;}").arg(change.time).arg(QLatin1String(change.input));
        appLog(QStringLiteral("multipleInputs: (%1)").arg(entries.join(QStringLiteral(", "))));
        collector->setMultiplecollection(
            Dictionary{{QStringLiteral("History"), Value(stored)},
                       {QStringLiteral("Analysis"),
                        Value(analyseMultipleResponses(history, input.multiple, float(stimulusEnd)))}});
    }
    if (presentation && input.inputHID)
        presentation->recordMousePosition(input.inputHID);
}

TimingResult FrameLoop::fillResult()
{
    if (escapeDown)
        responseTime = -2.0;
    // Comes second, so a failure outranks Escape when both happened.
    if (failed)
        responseTime = -3.0;
    TimingResult result;
    result.inputorigin = GetSecsSinceStartTimeForDate(inputDate);
    result.onset = onset;
    result.offset = offset;
    result.duration = duration;
    // Until here the reaction time counts from inputDate; this refers it to the onset of the first
    // frame.
    result.RT = responseTimeFromOnset(result.inputorigin, responseTime, onset);
    result.nbframes = int(frames);
    result.nblateframes = frameDuration.overThreshold;
    result.nbtimedframes = frameDuration.count;
    result.error = error;
    return result;
}

TimingResult failedPresentation(int error)
{
    // The result of a call that could not start: -3.0 is the reaction time that failures during
    // the frames give as well.
    TimingResult result;
    result.RT = -3.0;
    result.error = error;
    return result;
}

}  // namespace

TimingResult WaitGenericEventRT(TimingInfo timing, GenericEventInfo events, FixationInfo fixation,
                                WaitGenericInputEvent input, const float* background, EventContext& caller,
                                FrameClock& clock, FrameLoopServices& services)
{
    // The run supplies the variables, the warnings and the preview state, so nothing can be shown
    // without it.
    RunServices* run = caller.runContext();
    if (!run)
        return failedPresentation(RunMissingInformation);
    // Per-pixel work of other threads leaves this thread's core alone while it presents.
    const PresentingThreadScope presenting;
    FrameLoop loop(timing, events, fixation, input, background, caller, clock, services);
    return loop.run(*run);
}

TimingResult WaitGenericEventRT(TimingInfo timing, GenericEventInfo events, FixationInfo fixation,
                                WaitGenericInputEvent input, const float* background, EventContext& caller)
{
    // This form uses the clock in force at the moment and the standard services; the one above
    // takes both from its caller.
    FrameClock* clock = currentFrameClock();
    if (!clock)
        return failedPresentation(RunMissingInformation);
    return WaitGenericEventRT(timing, events, fixation, input, background, caller, *clock,
                              standardFrameLoopServices());
}

void registerElementSetUpdates(const ElementSetUpdates& updates)
{
    // Replaces what was registered before. UpdateGenericEvent answers 1 for dot and element events
    // while the function it needs is missing.
    presentationState.frameLoop.registeredUpdates = updates;
}

const ElementSetUpdates& elementSetUpdates() { return presentationState.frameLoop.registeredUpdates; }

int UpdateGenericEvent(unsigned frame, const GenericEvent& event, double frameDuration)
{
    switch (event.eventype) {
    case EventType::RandomDotSet: {
        const ElementSetUpdates& registeredUpdates = presentationState.frameLoop.registeredUpdates;
        const auto* dots = payloadOf<RDKDotSetInfo>(event);
        if (!dots || dots->count == 0 || !dots->sets || !registeredUpdates.updateRDKDotSets)
            return 1;
        // Sets without frames of their own stay at their first.
        const std::uint32_t index = event.nbframes != 0 ? (frame - event.firstframe) % event.nbframes : 0;
        // The set index starts over after the event's own frames: at frame 14, with first frame 10
        // and 3 frames, it is 4 % 3 = 1.
        registeredUpdates.updateRDKDotSets(dots->sets, dots->count, float(frameDuration), index);
        return 0;
    }
    case EventType::MultiElementField:
    case EventType::SampledShapeField: {
        const ElementSetUpdates& registeredUpdates = presentationState.frameLoop.registeredUpdates;
        const auto* field = payloadOf<MEFDotSetInfo>(event);
        if (!field || field->count == 0 || !field->sets || !registeredUpdates.updateMEFDotSets)
            return 1;
        // An empty pool is passed as null.
        registeredUpdates.updateMEFDotSets(field->sets, field->count, float(frameDuration),
                                           field->dotElementsList, field->gridArrayPosition,
                                           field->nbGridPositions,
                                           field->reshufflePool.empty() ? nullptr : field->reshufflePool.data());
        return 0;
    }
    case EventType::Movie:
        if (event.timing != PayloadTiming::TimeVarying)
            return 0;
        // The movie's frames are taken when it is drawn; only its payload is needed here.
        return payloadOf<EventItemList<MediaItemInfo>>(event) ? 0 : 1;
    case EventType::DynamicComposition: {
        const auto* composition = payloadOf<DynamicSequenceInfo>(event);
        if (!composition)
            return 0;
        for (std::size_t i = 0; i < composition->events.size(); ++i) {
            // Sub-events get the frame number of the presentation, not one counted from the
            // composition's start; the first failure ends the walk.
            const int code = UpdateGenericEvent(frame, composition->events[i], frameDuration);
            if (code != 0) {
                appLog(QString::asprintf("Error %d in UpdateGenericEvent for recursive event #%d", code, int(i)));
                return code;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Reads the front buffer, which is what the screen shows between frames; the loop's preview reads
// the back buffer before its swap.
void addImageFrame(QList<QImage>* images, QSize size) { captureFrame(images, size, GL_FRONT); }

namespace {

void captureFrame(QList<QImage>* images, QSize size, unsigned int buffer)
{
    if (!images)
        return;
    QImage image(size, QImage::Format_RGB32);
    // An image that cannot be allocated is logged and left out, so the list may be shorter than
    // the number of calls.
    if (image.isNull()) {
        appLog(QStringLiteral("Error in addImageFrame: cannot allocate image memory"));
        return;
    }
    readFrame(image, buffer);
    images->append(image);
}

void readFrame(QImage& image, unsigned int buffer)
{
    const int w = image.width();
    const int h = image.height();
    // Pixel-store settings persist in the context, so other code may have changed them; these
    // match QImage's rows of 32-bit pixels without gaps.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadBuffer(buffer);
    // QImage's 32-bit pixels are 0xffRRGGBB words, which is what BGRA with the reversed 8-8-8-8
    // packing gives; rows come bottom first and are flipped.
    const int* viewport = presentationState.display.GL_VIEWPORT_params;
    // Takes the middle of the viewport: 512 pixels out of 1920 start at (1920 - 512) / 2 = 704.
    glReadPixels((viewport[2] - w) / 2, (viewport[3] - h) / 2, w, h, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, image.bits());
    // Leaves the back buffer as the read source, whichever buffer was read here.
    glReadBuffer(GL_BACK);
    image.mirror();
}

}  // namespace

}  // namespace tp
