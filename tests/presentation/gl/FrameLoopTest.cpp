/*
 * Runs whole presentations through present() with a simulated 60 Hz clock and scripted services,
 * then checks the timing result and the recorded draws, triggers, polls and log lines. Tests set
 * up events, input, timing or run first, since present() reads them. A presentation closes with a
 * clearing frame, which nbframes includes. RT doubles as a status: -1 means no response was
 * recorded, -2 that none was asked for or that Escape was used, and -3 a failure. The last two
 * tests use the real window clock instead.
 */
#include "support/presentation/FrameLoopFixture.h"

#include "presentation/clock/FrameClock.h"

namespace tp::test {
namespace {

TEST_F(FrameLoopTest, OneSecondAtSixtyHertzShowsSixtyFramesOnRefreshBoundaries)
{
    events = {makeEvent(0.0f, 1.0f)};
    const TimingResult result = present();
    EXPECT_EQ(result.error, 0);
    // One second at 60 Hz is frames 0 to 59, and the clearing frame makes 61. Its swap also ends
    // the last stimulus frame, which is why offset - onset is a full second.
    EXPECT_EQ(result.nbframes, 61);  // the clearing frame included
    EXPECT_EQ(result.nblateframes, 0);
    EXPECT_EQ(services.draws.size(), 60u);
    EXPECT_EQ(services.draws.back().frame, 59u);
    EXPECT_NEAR(result.offset - result.onset, 1.0, 1e-6);
    EXPECT_NEAR(result.duration, 1.0, 1e-6);
    EXPECT_EQ(result.RT, -2.0);  // no RT asked, nothing polled
    EXPECT_EQ(services.triggers.size(), 60u);
    // Statistics count intervals between swaps, one fewer than the 61 frames.
    EXPECT_EQ(FrameStatistics.count, 60);
    EXPECT_FALSE(run.aborted);
}

TEST_F(FrameLoopTest, OneLongFrameIsOneLateFrameAndTheMissedFramesWarning)
{
    events = {makeEvent(0.0f, 1.0f)};
    // Holds one swap back by one refresh. No frame is dropped, so the count stays at 61, but the
    // 60 intervals now span 61 refreshes.
    clock.delaySwap(30, 1);
    const TimingResult result = present();
    EXPECT_EQ(result.nblateframes, 1);
    EXPECT_EQ(result.nbframes, 61);
    // The late count is one of the intervals between those frames' time stamps.
    EXPECT_EQ(result.nbtimedframes, 60);
    EXPECT_NEAR(result.duration, 61.0 / 60.0, 1e-6);
    reportTimingResult(run, result, QStringLiteral("Flash"), run.shouldReportTimingWarning());
    EXPECT_EQ(run.warnings, QStringList{QStringLiteral("1/60 missed frames occurred while running event 'Flash'")});
}

TEST_F(FrameLoopTest, AKeyAtAKnownFrameGivesItsReactionTime)
{
    events = {makeEvent(0.0f, 1.0f)};
    input.inputHID = responseDevice();
    input.RT = true;
    input.collection = 1;
    input.terminate = 2;
    // Response frames are counted from 1: the 31st frame starts 30 refreshes after onset, so the
    // reaction time is 30/60 s plus the 4 ms delay within the frame.
    services.responseFrame = 31;
    services.responseDelay = 0.004;
    const TimingResult result = present();
    EXPECT_NEAR(result.RT, 30.0 / 60.0 + 0.004, 1e-6);
    EXPECT_EQ(result.nbframes, 32);  // ended by the response, then the clearing frame
    // The first poll gets a tenth of a refresh interval.
    EXPECT_NEAR(services.pollDurations.front(), 0.1 / 60.0, 1e-9);
}

TEST_F(FrameLoopTest, NoResponseWithTheFlagSetIsMinusOne)
{
    events = {makeEvent(0.0f, 0.25f)};
    input.inputHID = responseDevice();
    input.RT = true;
    input.collection = 1;
    // Asked for but never given is -1, unlike the -2 of a run that did not ask.
    EXPECT_EQ(present().RT, -1.0);
    // A quarter of a second is 15 frames with one poll in each; the clearing frame does not poll.
    EXPECT_EQ(services.polls, 15);
}

TEST_F(FrameLoopTest, EscapeHeldThenReleasedAbortsAtTheRelease)
{
    events = {makeEvent(0.0f, 1.0f)};
    // Holding the key is not enough to stop: an abort at frame 10 would give 11 frames, whereas 21
    // shows that the loop went on until the release at frame 20.
    services.escapeFrom = 10;
    services.escapeUntil = 20;
    run.wantsImages = true;
    const TimingResult result = present();
    EXPECT_EQ(result.RT, -2.0);
    EXPECT_TRUE(run.aborted);
    // The screen as it was when Escape was first held goes to the run's image list, read once into
    // storage made before the frames.
    ASSERT_EQ(run.images.size(), 1);
    EXPECT_EQ(run.images.front().size(), QSize(width, height));
    EXPECT_EQ(result.nbframes, 21);  // frame 20 sees the release, then the clearing frame
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ESC detected, waiting for release...")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ESC released!")));
}

TEST_F(FrameLoopTest, EscapeStillHeldAtTheEndEndsNormallyWithoutAborting)
{
    events = {makeEvent(0.0f, 0.5f)};
    // No release is scripted, so the abort is never completed: all 30 frames run, the clearing
    // frame follows and the run is not marked as aborted.
    services.escapeFrom = 20;
    const TimingResult result = present();
    EXPECT_EQ(result.RT, -2.0);
    EXPECT_FALSE(run.aborted);
    EXPECT_EQ(result.nbframes, 31);
}

// The envelope lengthens the presentation to 96 frames plus the clearing one, which fits 1.0 s and
// six sigmas of 0.1 s. The 60 event frames sit in the middle: (96 - 60) / 2 = 18 is the first and
// 18 + 59 = 77 the last.
TEST_F(FrameLoopTest, EnvelopeCentresEventsForTheCallOnly)
{
    events = {makeEvent(0.0f, 1.0f)};
    timing.tempModType = 3;
    timing.tempDuration = 1.0;
    timing.tempSigma = 0.1;
    const TimingResult result = present();
    EXPECT_EQ(result.nbframes, 97);
    ASSERT_EQ(services.draws.size(), 60u);
    EXPECT_EQ(services.draws.front().frame, 18u);
    EXPECT_EQ(services.draws.back().frame, 77u);
    EXPECT_EQ(services.draws.front().gain, 1.0f);
    // The shift by 18 frames must not stay in the caller's events, or a second call would shift
    // them again.
    EXPECT_EQ(events[0].firstframe, 0u);
    EXPECT_EQ(events[0].lastframe, 59u);
}

TEST_F(FrameLoopTest, NothingToShowStillTimesTheClearingFrame)
{
    // No events are set up, so the clearing frame is the only one; onset and offset are both its
    // time stamp.
    const TimingResult result = present();
    EXPECT_EQ(result.nbframes, 1);
    EXPECT_GE(result.onset, 0.0);
    EXPECT_EQ(result.onset, result.offset);
    EXPECT_EQ(result.nblateframes, 0);
}

// The error is 0x900 plus the code of the step that failed, so a draw returning 3 gives 0x903. One
// frame and the clearing frame are still counted.
TEST_F(FrameLoopTest, FailuresEndThePresentationWithTheirError)
{
    struct Case {
        const char* name;
        int drawFailure;
        std::map<int, int> triggerCodes;
        bool missingUpdatePayload;
        int error;
        int frames;
    };
    const Case cases[] = {
        {"draw", 3, {}, false, 0x903, 2},
        {"first trigger of two", 0, {{0, 4}}, false, 0x904, 2},
        {"update", 0, {}, true, 0x901, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the clock and the recorded calls are reset; otherwise
        // the trigger count below would include earlier cases.
        clock = FixedRateFrameClock(60.0);
        services.draws.clear();
        services.triggers.clear();
        services.drawFailure = c.drawFailure;
        services.triggerCodes = c.triggerCodes;
        events = {makeEvent(0.0f, 1.0f), makeEvent(0.0f, 1.0f)};
        if (c.missingUpdatePayload)
            events[1].eventype = EventType::RandomDotSet;
        const TimingResult result = present();
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.RT, -3.0);
        EXPECT_EQ(result.nbframes, c.frames);
        if (!c.triggerCodes.empty()) {
            // A failing first trigger does not hold back the second event's trigger in the same
            // frame.
            EXPECT_EQ(services.triggers.size(), 2u);
        }
    }
}

// The failure lies one level down, in a sub-event of a composition. Its code has to pass up
// unchanged, so the error equals that of a failing top-level event, and the log names the
// sub-event by its index.
TEST_F(FrameLoopTest, ANestedUpdateFailureStopsThePresentation)
{
    DynamicSequenceInfo composition;
    composition.events.push_back(makeEvent(0.0f, 1.0f));
    composition.events.back().eventype = EventType::RandomDotSet;  // no payload
    events = {makeEvent(0.0f, 1.0f)};
    events[0].eventype = EventType::DynamicComposition;
    events[0].descriptor = makePayload(std::move(composition));
    const TimingResult result = present();
    EXPECT_EQ(result.error, 0x901);
    EXPECT_EQ(result.nbframes, 2);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Error 1 in UpdateGenericEvent for recursive event #0")));
}

TEST_F(FrameLoopTest, MissingResponseDeviceIsNeverUsed)
{
    events = {makeEvent(0.0f, 0.1f)};
    run.keyboard = nullptr;
    input.collection = 1;
    input.RT = true;
    // Shorter than one refresh, yet the six event frames and the clearing frame all run: without a
    // device the limit does not cut the presentation short.
    input.timelimited = 0.01;
    const TimingResult result = present();
    EXPECT_EQ(result.RT, -1.0);
    EXPECT_EQ(result.inputorigin, -1.0);
    EXPECT_EQ(result.nbframes, 7);
}

TEST_F(FrameLoopTest, SideBySideStereoDrawsEachEyeShifted)
{
    RenderingMode = kRenderingModeSideBySide;
    events = {makeEvent(0.0f, 1.0f / 60.0f), makeEvent(0.0f, 1.0f / 60.0f)};
    // The value 3 sets the bits of both eyes, 1 and 2, so this event is drawn twice, a quarter of
    // the width to either side. The other event has no eye bits and is drawn once, unshifted, with
    // eye 0.
    events[0].stereo = 3;
    present();
    ASSERT_EQ(services.draws.size(), 3u);
    const float quarter = float(width / 4);
    EXPECT_EQ(services.draws[0].eye, 1);
    EXPECT_EQ(services.draws[0].shift, -quarter);
    EXPECT_EQ(services.draws[1].eye, 2);
    EXPECT_EQ(services.draws[1].shift, quarter);
    EXPECT_EQ(services.draws[2].eye, 0);
    EXPECT_EQ(services.draws[2].shift, 0.0f);
}

TEST_F(FrameLoopTest, AnaglyphEyesDrawThroughTheirChannels)
{
    using Mask = std::array<bool, 3>;
    struct Case {
        long mode;
        Mask left, right;
    };
    // Masks are red, green, blue. The modes come in pairs that swap the eyes: 9 is red left and
    // green right, 10 the reverse.
    const Case cases[] = {
        {9, {1, 0, 0}, {0, 1, 0}},  {10, {0, 1, 0}, {1, 0, 0}}, {11, {1, 0, 0}, {0, 0, 1}},
        {12, {0, 0, 1}, {1, 0, 0}}, {13, {1, 0, 0}, {0, 1, 1}}, {14, {0, 1, 1}, {1, 0, 0}},
        {15, {0, 1, 0}, {1, 0, 1}}, {16, {1, 0, 1}, {0, 1, 0}},
    };
    std::vector<Mask> masks;
    // The mask has to be read during the draw, because it changes between the eyes. GL returns
    // four flags; alpha is left out.
    services.onDraw = [&masks](unsigned) {
        GLboolean m[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, m);
        masks.push_back({m[0] != 0, m[1] != 0, m[2] != 0});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RenderingMode = c.mode;
        masks.clear();
        events = {makeEvent(0.0f, 1.0f / 60.0f), makeEvent(0.0f, 1.0f / 60.0f)};
        events[0].stereo = 3;
        present();
        ASSERT_EQ(masks.size(), 3u);
        EXPECT_EQ(masks[0], c.left);
        EXPECT_EQ(masks[1], c.right);
        // The full mask must be back after the right eye, or this event would lose colour
        // channels.
        EXPECT_EQ(masks[2], (Mask{true, true, true}));  // an event without eye bits
    }
}

// Both events end after frame 5, but the loop runs on until the response in the tenth frame. Only
// the event with loopwhilewaiting is still drawn, up to frame index 9.
TEST_F(FrameLoopTest, WaitingForTheSubjectKeepsLoopingEventsPastTheirFrames)
{
    events = {makeEvent(0.0f, 0.1f), makeEvent(0.0f, 0.1f)};
    events[0].loopwhilewaiting = true;
    input.inputHID = responseDevice();
    input.RT = true;
    input.collection = 1;
    input.terminate = 1;
    services.responseFrame = 10;
    const TimingResult result = present();
    EXPECT_EQ(result.nbframes, 11);
    EXPECT_NEAR(result.RT, 9.0 / 60.0, 1e-6);
    unsigned lastLooping = 0, lastOther = 0;
    // Draws are recorded in order, so the last assignment to each variable leaves the last frame
    // drawn.
    for (const DrawCall& draw : services.draws)
        (draw.event == 0 ? lastLooping : lastOther) = draw.frame;
    EXPECT_EQ(lastLooping, 9u);
    EXPECT_EQ(lastOther, 5u);
}

TEST_F(FrameLoopTest, BlueLineModeSwapsTwicePerFrameAndTimesTheSecond)
{
    RenderingMode = kRenderingModeBlueLine;
    events = {makeEvent(0.0f, 0.5f)};
    const TimingResult result = present();
    EXPECT_EQ(result.nbframes, 31);
    EXPECT_EQ(services.blueLines, 30);
    EXPECT_EQ(services.draws.size(), 60u);
    // Two swaps for each of the 30 frames and one for the clearing frame make 61. The event is
    // drawn for both swaps, but nbframes counts the pair as one frame.
    EXPECT_EQ(clock.swapCount(), 61);
}

TEST_F(FrameLoopTest, MultipleResponsesGoToTheHistoryAndNeverEndTheFrames)
{
    events = {makeEvent(0.0f, 0.5f)};
    input.inputHID = responseDevice();
    input.collection = 1;
    // In the single-response test above this setting ends the presentation at the key; with
    // multiple collection it does not, so all 30 frames run.
    input.terminate = 2;
    input.multiple = 1;
    input.RT = true;
    services.responseFrame = 10;
    CollectingCaller caller(&run);
    const TimingResult result = present(caller);
    EXPECT_EQ(result.nbframes, 31);
    // Collected responses go to the caller and not into RT, which stays at -1 although a key was
    // pressed.
    EXPECT_EQ(result.RT, -1.0);
    const Array history = caller.collected.arrayValue(QStringLiteral("History"));
    ASSERT_EQ(history.count(), 2);
    EXPECT_EQ(history.at(1).toDictionary().stringValue(QStringLiteral("Input")), QStringLiteral("Key A"));
    const Dictionary analysis = caller.collected.dictionaryValue(QStringLiteral("Analysis"));
    EXPECT_EQ(analysis.dictionaryValue(QStringLiteral("Key A")).intValue(QStringLiteral("NbPressed")), 1);
}

TEST_F(FrameLoopTest, WithoutACollectorMultipleIsSwitchedOff)
{
    events = {makeEvent(0.0f, 0.1f)};
    input.multiple = 1;
    // No collecting caller is passed, so the request for multiple responses is dropped with a
    // warning and the presentation goes on.
    present();
    EXPECT_TRUE(log.lines().contains(QStringLiteral(
        "Warning: calling event does not support setMultiplecollection: method, multiple inputs will not be collected!")));
}

TEST_F(FrameLoopTest, APreviewSendsNoTriggersAndCapturesEverySwap)
{
    events = {makeEvent(0.0f, 0.1f)};
    run.preview = true;
    run.wantsImages = true;
    // Makes the simulated clock swap the real surface as well, so the captures see real buffers.
    clock.setBufferSwap([this] { context.swapBuffers(&surface); });
    // Each frame fills the centre with a different level of red.
    services.onDraw = [](unsigned frame) {
        // Levels rise by about 32 per frame, from 32 to 191, so a capture taken one frame early or
        // late would miss the tolerance of 1.
        glColor4f(float(frame + 1) * 0.125f, 0.0f, 0.0f, 1.0f);
        glRectf(-40.0f, -40.0f, 40.0f, 40.0f);
    };
    const TimingResult result = present();
    EXPECT_TRUE(services.triggers.empty());
    ASSERT_EQ(run.images.size(), 6);  // the clearing frame is not captured
    EXPECT_EQ(result.nbframes, 7);
    for (int frame = 0; frame < 6; ++frame) {
        const QImage& image = run.images[frame];
        // Preview images are 32 by 32. The drawn square is 80 wide, so even the corners of the
        // image must show the frame's red.
        ASSERT_EQ(image.size(), QSize(32, 32));
        for (const QPoint at : {QPoint(0, 0), QPoint(31, 31), QPoint(16, 5)})
            EXPECT_NEAR(qRed(image.pixel(at)), std::lround((frame + 1) * 0.125 * 255), 1) << frame;
        EXPECT_EQ(qGreen(image.pixel(0, 0)), 0);
    }
}

TEST_F(FrameLoopTest, FixationMarkSwitchesAtEveryChanceWithProbabilityOne)
{
    const float colour[4] = {1, 1, 1, 1};
    fixation.fixationMark.fixmark = '+';
    fixation.fixationMark.fixmarkcolor = colour;
    fixation.secondFixationMark.fixmark = 'x';
    fixation.fixationDuration = 0.1f;  // 6 frames
    // Certainty instead of chance makes the sequence of marks predictable.
    fixation.fixationProbability = 1.0f;
    events = {makeEvent(0.0f, 0.25f)};
    present();
    ASSERT_GE(services.marks.size(), 15u);
    const std::string shown(services.marks.begin(), services.marks.begin() + 15);
    // The switch at frame 6 shows from the next draw: frames 0 to 6 have the first mark, 7 to 12
    // the second, and 13 and 14 the first again.
    EXPECT_EQ(shown, "+++++++xxxxxx++");
    // Switched at frames 6 and 12: back to the first mark, a change from the one before.
    EXPECT_EQ(run.getStringVariable(QStringLiteral("[FIXMARK]")), QStringLiteral("+"));
    EXPECT_EQ(run.getFloatVariable(QStringLiteral("[FIXCHANGED]")), 1.0f);
}

}  // namespace
}  // namespace tp::test

namespace tp::test {
namespace {

// Without swap time stamps the clock waits for the swap by reading a pixel back: the frame drawn
// next starts from the buffer exactly as the last frame left it (a frame that is not fully cleared
// keeps what it holds), nothing is drawn into it.
TEST_F(GLDrawingTest, WindowClockWaitsForTheSwapWithoutTouchingTheNextFrame)
{
    GLFrameClock clock(&context, &surface);
    // A driver that stamps swaps makes the read-back wait unnecessary, so there would be nothing
    // to check.
    if (clock.usesSwapTimeStamps())
        GTEST_SKIP() << "the driver stamps swaps itself";
    // Anything the clock drew in the current colour would stand out as white against the black and
    // dark green frames.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Four bytes per pixel keep each row a multiple of four, so the default pack alignment adds no
    // padding.
    std::vector<unsigned char> before(std::size_t(width * height * 4));
    std::vector<unsigned char> after(before.size());
    for (int frame = 0; frame < 2; ++frame) {
        // Black, then a dark green: the contents differ between the rounds, so a buffer left over
        // from the first would be noticed in the second.
        glClearColor(0.0f, 0.25f * float(frame), 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, before.data());
        clock.swapBuffers();
        clock.waitForRefresh();
        glFinish();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, after.data());
        EXPECT_EQ(after, before) << frame;
    }
}

TEST_F(GLDrawingTest, WindowClockStampsEachSwapAfterItIsDone)
{
    GLFrameClock clock(&context, &surface);
    // Taken before the first swap, so the first stamp has a lower bound too. Each stamp must lie
    // between the previous one and the present, which needs both to come from the same clock.
    MonotonicTime previous = MonotonicClock::now();
    for (int i = 0; i < 3; ++i) {
        clock.swapBuffers();
        const MonotonicTime stamp = clock.waitForRefresh();
        EXPECT_GE(stamp, previous);
        EXPECT_LE(stamp, MonotonicClock::now());
        previous = stamp;
    }
}

}  // namespace
}  // namespace tp::test
