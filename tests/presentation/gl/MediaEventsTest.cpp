/*
 * Runs movie events through their whole life: prepared by InitGenericEvent, drawn frame by frame,
 * and released by CloseGenericEvent. The fixture writes a short movie whose frames have known
 * colours, so one pixel read from the screen tells which frame was shown. Decoding goes on beside
 * the drawing, so a test that needs a certain picture waits for the decoder before it draws. Movie
 * time advances in two ways: in step mode each draw sets it from the frame number, otherwise the
 * movie runs on its own clock.
 */
#include "support/presentation/GLDrawingFixture.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "presentation/drawing/EventDrawing.h"
#include "presentation/media/MediaEvents_p.h"
#include "presentation/media/Movie.h"
#include "presentation/media/MovieFrame_p.h"
#include "presentation/media/MovieVisualContext.h"
#include "presentation/payloads/EventPayloads.h"
#include "support/SteppedHostClock.h"
#include "support/TestEnvironment.h"
#include "support/runs/MediaFixtures.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <cmath>

using namespace tp;
using namespace tp::test;

namespace {

Rgb rgbOf(const QColor& colour)
{
    return {colour.red(), colour.green(), colour.blue()};
}

// A movie item of 64 x 48 pixels in a 400 x 300 window.
class MediaEventsTest : public GLDrawingTest {
protected:
    // The size is set in the constructor so that it already stands when the base class's SetUp
    // runs.
    MediaEventsTest()
    {
        width = 400;
        height = 300;
    }

    void SetUp() override
    {
        GLDrawingTest::SetUp();
        // Ten frames at ten per second. At 600 time units a second a frame lasts 60 units, so
        // frame k starts at 60 k, the last one at 540, and the movie ends at 600.
        ASSERT_TRUE(writeTestMovie(moviePath, 10, 10.0f));
        QString error;
        movie = Movie::open(moviePath, &error);
        ASSERT_TRUE(movie) << error.toStdString();
        visualContext = std::make_unique<MovieVisualContext>();
        item.media = movie.get();
        item.width = 64;
        item.height = 48;
        item.visualContext = visualContext.get();
        item.texEnv = GL_REPLACE;
        // The payload gets a copy of item. Later changes have to go through drawnItem(), as
        // changing item itself no longer has an effect.
        payload = makePayload(EventItemList<MediaItemInfo>{{item}});
        event.eventype = EventType::Movie;
        event.timing = PayloadTiming::TimeVarying;
        event.descriptor = payload;
        event.enabled = true;
    }

    void TearDown() override
    {
        // The items go first, with the frames they hold and their pointer to the visual context,
        // then the context itself, and the base class's GL state last.
        items().clear();
        visualContext.reset();
        GLDrawingTest::TearDown();
    }

    void clearScreen()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    std::vector<MediaItemInfo>& items()
    {
        // The cast is unchecked and relies on SetUp having made the payload with exactly this
        // record type.
        return static_cast<Payload<EventItemList<MediaItemInfo>>&>(*payload).record.items;
    }
    MediaItemInfo& drawnItem() { return items().front(); }

    // Lets the decoder catch up with the movie's time, as a real frame period would.
    void waitForDecoder() { ASSERT_TRUE(movie->videoDecoder()->waitForImage(movie->currentTime(), 5.0)); }

    // Draws frame n on a black screen and returns the code of DrawMovieEvent. Because of the
    // clearing, a pixel left black means that this call drew nothing there. fd is the duration of
    // a display frame in seconds.
    int draw(unsigned n, float gain = 1.0f, double fd = 1.0 / 60.0)
    {
        clearScreen();
        return DrawMovieEvent(event, n, clear, gain, fd, 0.0f, 0);
    }

    TemporaryHome home;
    // Initialised from home, so it must stay declared after it.
    QString moviePath = home.file(QStringLiteral("ten.mov"));
    std::unique_ptr<Movie> movie;
    std::unique_ptr<MovieVisualContext> visualContext;
    MediaItemInfo item;
    std::shared_ptr<EventPayload> payload;  // the movie list, also while the event is without it
    GenericEvent event;
    float clear[4] = {0.5f, 0.5f, 0.5f, 1.0f};
};

}  // namespace

TEST_F(MediaEventsTest, StepModeShowsTheFrameOfEachPresentationTime)
{
    drawnItem().stepMode = true;
    InitGenericEvent(&event, 1);
    EXPECT_EQ(drawnItem().timeStamp.videoTimeScale, 600);
    EXPECT_EQ(drawnItem().timeStamp.flags, 3u);
    EXPECT_EQ(movie->visualContext(), visualContext.get());
    std::int64_t previousTime = 0;
    for (unsigned n = 0; n < 60; ++n) {
        SCOPED_TRACE(n);
        waitForDecoder();
        ASSERT_EQ(draw(n), 0);
        EXPECT_EQ(movie->rate(), 0.0) << "a movie in step mode never plays by itself";
        // A draw shows the picture for the time that the draw before it had set, as that is the
        // one the decoder was given time for. The expected colour therefore comes from
        // previousTime.
        const int shown = static_cast<int>(previousTime / 60);
        EXPECT_EQ(pixel(20, -20), rgbOf(testMovieColour(shown)));
        // Frame n asks from 10 n units, which is rounded up to the start of a movie frame: n = 6
        // asks from 60 and gets 60, n = 7 asks from 70 and gets 120.
        const auto from = static_cast<std::int64_t>(600.0 / 60.0 * n + 0.5);
        const std::int64_t expected = (from + 59) / 60 * 60;
        // From n = 55 on the rounding gives 600, the end of the movie, so the time is held at 540.
        EXPECT_EQ(drawnItem().movieTime, std::min<std::int64_t>(expected, 540));
        previousTime = drawnItem().movieTime;
    }
}

TEST_F(MediaEventsTest, StepTimesFollowTheTimeScaleAndStayAtTheLastFrame)
{
    LogCapture log;  // frames drawn before the decoder has caught up log "no texture"
    drawnItem().stepMode = true;
    InitGenericEvent(&event, 1);
    draw(30);
    EXPECT_EQ(drawnItem().movieTime, 300) << "S = 600, fd = 1/60: frame 30 asks from 300";
    // 310 rounds up to 360, the start of the next movie frame.
    draw(31);
    EXPECT_EQ(drawnItem().movieTime, 360);
    draw(59);
    EXPECT_EQ(drawnItem().movieTime, 540);
    draw(90);
    EXPECT_EQ(drawnItem().movieTime, 540) << "past the last frame the movie stays on it, not back at its start";
    EXPECT_EQ(movie->currentTime(), 540);
}

TEST_F(MediaEventsTest, StepModeStartsAtTheTimeOfTheFirstFrameDrawn)
{
    LogCapture log;
    drawnItem().stepMode = true;
    // At 1/120 s a frame, frame 60 lies half a second in, which is 300 units. The step time
    // follows the frame number itself, not the number of frames since firstframe.
    event.firstframe = 60;
    InitGenericEvent(&event, 1);
    draw(60, 1.0f, 1.0 / 120.0);
    EXPECT_EQ(drawnItem().movieTime, 300);
    waitForDecoder();
    draw(61, 1.0f, 1.0 / 120.0);
    // The time set by frame 60 was 300, and 300 / 60 is picture 5.
    EXPECT_EQ(pixel(20, -20), rgbOf(testMovieColour(5)));
}

TEST_F(MediaEventsTest, PlayingStartsOnTheFirstFrameAndCloseRewindsAndReleases)
{
    SteppedHostClock host;  // the movie's play clock, which no load can hold back or hurry on
    event.firstframe = 2;
    InitGenericEvent(&event, 1);
    waitForDecoder();
    // Frames before firstframe show the opening picture but leave the movie stopped; the draw of
    // frame 2 sets it going.
    draw(0);
    draw(1);
    EXPECT_EQ(movie->rate(), 0.0);
    EXPECT_EQ(pixel(20, -20), rgbOf(testMovieColour(0)));
    draw(2);
    EXPECT_EQ(movie->rate(), 1.0);
    // A quarter of a second is 150 units, well past the first picture, which ends at 60.
    host.sleep(0.25);
    waitForDecoder();
    draw(3);
    const Rgb later = pixel(20, -20);
    EXPECT_NE(later, rgbOf(testMovieColour(0))) << "the movie plays on its own clock";
    draw(4);
    EXPECT_TRUE(drawnItem().currentFrame);

    // Closing stops the movie, takes it back to time 0, lets go of the current frame and detaches
    // the visual context, so the event can be set up again.
    CloseGenericEvent(&event, 1);
    EXPECT_EQ(movie->rate(), 0.0);
    EXPECT_EQ(movie->currentTime(), 0);
    EXPECT_FALSE(drawnItem().currentFrame);
    EXPECT_EQ(movie->visualContext(), nullptr);
}

TEST_F(MediaEventsTest, ALoopingMovieShowsItsFirstFramesAgainAfterItsEnd)
{
    SteppedHostClock host;  // the movie's play clock, which no load can hold back or hurry on
    movie->setLoop(MovieLoop::Forward);
    InitGenericEvent(&event, 1);
    // 500 lies in the picture from 480 to 540, number 8, and is close enough to the end for a
    // short sleep to pass it.
    movie->setTimeValue(500);
    waitForDecoder();
    draw(0);
    EXPECT_EQ(pixel(20, -20), rgbOf(testMovieColour(8)));
    // Past the end the clock folds back to the beginning: the next frame sends the decoder there.
    host.sleep(0.2);
    // 0.2 s is 120 units: 500 + 120 = 620 is past the end at 600 and comes round to about 20.
    ASSERT_LT(movie->currentTime(), 300) << "the clock has come round";
    // This draw only sends the decoder back; its picture can be seen after the wait, in the next
    // draw.
    draw(1);
    waitForDecoder();
    draw(2);
    // The number is taken from the frame that was really drawn, so the test needs only an early
    // picture and a screen that agrees with it.
    const int shown = static_cast<int>(drawnItem().currentFrame->movieTime / 60);
    EXPECT_LT(shown, 5);
    EXPECT_EQ(pixel(20, -20), rgbOf(testMovieColour(shown)));
    CloseGenericEvent(&event, 1);
}

// Setting the movie up waits for its first picture, so the first frame shows it with no time given to
// the decoder: on a busy machine the decoder may not otherwise have made it by then. A movie shown
// again after it was closed (the next trial) has its first picture decoded again.
TEST_F(MediaEventsTest, AMovieSetUpShowsItsFirstPictureOnItsFirstFrame)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        InitGenericEvent(&event, 1);
        draw(0);
        ASSERT_TRUE(drawnItem().currentFrame);
        EXPECT_EQ(pixel(20, -20), rgbOf(testMovieColour(0)));
        CloseGenericEvent(&event, 1);
    }
}

TEST_F(MediaEventsTest, WithoutANewImageTheCurrentFrameIsDrawnAgain)
{
    InitGenericEvent(&event, 1);
    waitForDecoder();
    draw(5);
    ASSERT_TRUE(drawnItem().currentFrame);
    const MovieFrame* first = drawnItem().currentFrame.get();
    // No image is asked for between the two draws, so the item must go on holding the very same
    // frame object, not an equal one.
    draw(6);
    EXPECT_EQ(drawnItem().currentFrame.get(), first);
    EXPECT_EQ(pixel(20, -20), rgbOf(testMovieColour(0)));
}

TEST_F(MediaEventsTest, FrameIsDrawnUprightOverItsRectangle)
{
    // Centred on the origin, 320 x 240 covers pixels -160 to 159 across and -120 to 119 upwards.
    // The checks below take the outermost pixels inside and the first ones outside.
    drawnItem().width = 320;
    drawnItem().height = 240;
    InitGenericEvent(&event, 1);
    waitForDecoder();
    draw(0);
    const Rgb colour = rgbOf(testMovieColour(0));
    const Rgb black{0, 0, 0};
    const Rgb white{255, 255, 255};
    EXPECT_EQ(pixel(-150, 110), white) << "the white corner is the upper left";
    EXPECT_EQ(pixel(150, -110), colour);
    EXPECT_EQ(pixel(-160, -120), colour);
    EXPECT_EQ(pixel(159, 119), colour);
    EXPECT_EQ(pixel(-161, 0), black);
    EXPECT_EQ(pixel(160, 0), black);
    EXPECT_EQ(pixel(0, 120), black);
    EXPECT_EQ(pixel(0, -121), black);
}

TEST_F(MediaEventsTest, GainBlendsTheClearColourOverTheMovie)
{
    InitGenericEvent(&event, 1);
    waitForDecoder();
    draw(0, 0.25f);
    const QColor movieColour = testMovieColour(0);
    // The movie counts for 0.25 and the clear colour of 0.5 for the remaining 0.75, which adds
    // 0.375 x 255 = 95.6. A movie component of 200 would show as 50 + 95.6 = 145.6.
    const auto blended = [](int c) { return 0.25 * c + 0.375 * 255; };
    const Rgb shown = pixel(20, -20);
    EXPECT_NEAR(shown[0], blended(movieColour.red()), 1.0);
    EXPECT_NEAR(shown[1], blended(movieColour.green()), 1.0);
    EXPECT_NEAR(shown[2], blended(movieColour.blue()), 1.0);
    GLint blending = 1;
    glGetIntegerv(GL_BLEND, &blending);
    EXPECT_EQ(blending, GL_FALSE) << "blending is switched off again";
}

TEST_F(MediaEventsTest, MissingPiecesAreLoggedAndNothingIsDrawn)
{
    LogCapture log;
    MovieFrame frame;
    // Each of the three calls lacks one thing: the frame, a size, the background colour. The log
    // must name them in this order, with one line a call.
    DrawMovieFrame(10, 10, nullptr, clear, 1, 0, 0, 0, 1, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1, GL_REPLACE);
    DrawMovieFrame(0, 10, &frame, clear, 1, 0, 0, 0, 1, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1, GL_REPLACE);
    DrawMovieFrame(10, 10, &frame, nullptr, 1, 0, 0, 0, 1, GL_FUNC_ADD, GL_ONE, GL_ZERO, 1, GL_REPLACE);
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("Error in DrawMovieFrame: currentFrame is NULL!"),
                                        QStringLiteral("Warning in DrawMovieFrame: some size are zero!"),
                                        QStringLiteral("Warning in DrawMovieFrame: Background color undefined!")}));
    EXPECT_EQ(pixel(0, 0), (Rgb{0, 0, 0}));

    log.clear();
    // An item without a visual context is logged but still counts as drawn, with code 0; a missing
    // descriptor or movie gives 1.
    drawnItem().visualContext = nullptr;
    EXPECT_EQ(draw(5), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Movie Texture #5 (no texture)")));

    event.descriptor = nullptr;
    EXPECT_EQ(draw(5), 1);
    // The fixture's own pointer has kept the list alive while the event was without it.
    event.descriptor = payload;
    drawnItem().media = nullptr;
    EXPECT_EQ(draw(5), 1);
}

TEST_F(MediaEventsTest, FixedTimingMoviesAreNeitherPreparedStartedNorDrawn)
{
    event.timing = PayloadTiming::Fixed;
    InitGenericEvent(&event, 1);
    EXPECT_EQ(movie->visualContext(), nullptr);
    // A movie with fixed timing is passed over without an error, so the code is 0 although nothing
    // appears.
    EXPECT_EQ(draw(0), 0);
    EXPECT_EQ(movie->rate(), 0.0);
    EXPECT_FALSE(drawnItem().currentFrame);
    EXPECT_EQ(pixel(0, 0), (Rgb{0, 0, 0}));
}

TEST_F(MediaEventsTest, EventDrawingDrawsMoviesAndKeepsTheirCodesToItself)
{
    InitGenericEvent(&event, 1);
    waitForDecoder();
    EXPECT_EQ(DrawGenericEvent(event, 0, clear, nullptr, 1.0f, 1.0 / 60.0, 0.0f, 0), 0);
    EXPECT_EQ(pixel(20, -20), rgbOf(testMovieColour(0)));
    event.descriptor = nullptr;
    // The same event makes DrawMovieEvent return 1 on the next line, while the general routine
    // reports 0.
    EXPECT_EQ(DrawGenericEvent(event, 1, clear, nullptr, 1.0f, 1.0 / 60.0, 0.0f, 0), 0);
    EXPECT_EQ(DrawMovieEvent(event, 1, clear, 1.0f, 1.0 / 60.0, 0.0f, 0), 1);
}
