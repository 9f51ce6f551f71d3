/*
 * Tests reading and playing a movie against a small file that the fixture writes before each test:
 * ten frames at 10 per second, so 60 units of 1/600 s per frame and 600 in all. Movie is asked for
 * its facts, frame times and play clock, while VideoDecoder delivers pictures. A picture is
 * fetched by waiting for its time, taking it, reading its pixels and then releasing it. The play
 * clock is tested once on a stepped clock with near-exact values and once in real time with
 * ranges.
 */
#include "model/timing/Timing.h"
#include "presentation/media/Movie.h"
#include "presentation/media/VideoDecoder.h"
#include "support/runs/MediaFixtures.h"
#include "support/SteppedHostClock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::test;

namespace {

// The colour at (x, y) of a decoded BGRA image, as RGB.
QColor colourAt(const VideoDecoder::Image& image, int width, int x, int y)
{
    // Rows follow each other without padding, 4 bytes a pixel. For (63, 47) at width 64 the offset
    // is (47 * 64 + 63) * 4 = 12284, the last pixel of a 64 by 48 picture.
    const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return QColor(p[2], p[1], p[0]);
}

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(writeTestMovie(path, 10, 10.0f)); }

    // Must stay above path, whose initialiser calls it: members are initialised in the order they
    // are declared.
    TemporaryHome home;
    QString path = home.file(QStringLiteral("ten.mov"));
};

}  // namespace

TEST_F(MovieTest, FrameTimesAndNextInterestingTimes)
{
    QString error;
    const auto movie = Movie::open(path, &error);
    ASSERT_TRUE(movie) << error.toStdString();
    EXPECT_TRUE(movie->hasVideo());
    EXPECT_FALSE(movie->hasSound());
    EXPECT_EQ(movie->width(), 64);
    EXPECT_EQ(movie->height(), 48);
    EXPECT_EQ(movie->timeScale(), 600);
    EXPECT_EQ(movie->duration(), 600);
    // A time that is itself a frame start answers itself, and others round up to the next start.
    // The last frame starts at 540, so 541 has no successor and gives -1; a time before the movie
    // gives 0.
    const std::pair<std::int64_t, std::int64_t> next[] = {{0, 0}, {1, 60}, {60, 60}, {300, 300}, {301, 360},
                                                          {540, 540}, {541, -1}, {-5, 0}};
    for (const auto& [from, expected] : next)
        EXPECT_EQ(movie->nextInterestingTime(from), expected) << "from " << from;
}

TEST_F(MovieTest, DecodesEveryFrameUprightAtItsTime)
{
    QString error;
    const auto decoder = VideoDecoder::open(path, &error);
    ASSERT_TRUE(decoder) << error.toStdString();
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        // The middle of frame k, so the image found must carry an earlier time than the one asked
        // for: k = 3 asks for 210 and gets 180.
        const std::int64_t t = 60 * k + 30;
        ASSERT_TRUE(decoder->waitForImage(t, 5.0));
        const VideoDecoder::Image* image = decoder->newestImageAt(t);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->time, 60 * k);
        // The bottom right corner has the frame's colour and the top left is white, so a picture
        // decoded upside down fails here.
        EXPECT_EQ(colourAt(*image, 64, 63, 47), testMovieColour(k));
        EXPECT_EQ(colourAt(*image, 64, 0, 0), QColor(255, 255, 255));
        decoder->release(image);
        EXPECT_EQ(decoder->newestImageAt(t), nullptr) << "an image is taken once";
    }
}

TEST_F(MovieTest, JumpsBackAndFarAheadShowTheFrameOfTheNewTime)
{
    QString error;
    const auto decoder = VideoDecoder::open(path, &error);
    ASSERT_TRUE(decoder);
    // The order mixes leaps ahead (0 to 599) with steps back (500 to 130). Integer division finds
    // the frame: 130 / 60 * 60 = 120, frame 2.
    for (const std::int64_t t : {500, 130, 0, 599, 60}) {
        SCOPED_TRACE(t);
        decoder->seek(t);
        ASSERT_TRUE(decoder->waitForImage(t, 5.0));
        const VideoDecoder::Image* image = decoder->newestImageAt(t);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->time, t / 60 * 60);
        EXPECT_EQ(colourAt(*image, 64, 40, 40), testMovieColour(static_cast<int>(t / 60)));
        decoder->release(image);
    }
}

// The play clock runs on the host clock; a stepped one makes every reading exact (up to the
// rounding of the movie's 600 units per second).
TEST_F(MovieTest, PlayClockRunsAtItsRateStopsAndRewinds)
{
    SteppedHostClock clock;
    QString error;
    const auto movie = Movie::open(path, &error);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->currentTime(), 0);
    clock.sleep(0.02);
    EXPECT_EQ(movie->currentTime(), 0) << "a stopped movie keeps its time";

    movie->setRate(1.0);
    clock.sleep(0.1);
    const std::int64_t played = movie->currentTime();
    EXPECT_NEAR(played, 60, 1);
    movie->setRate(0.0);
    const std::int64_t stopped = movie->currentTime();
    clock.sleep(0.02);
    EXPECT_EQ(movie->currentTime(), stopped);

    movie->setRate(2.0);
    clock.sleep(0.05);
    // 0.05 s at twice the rate is 0.05 * 2 * 600 = 60 units, counted from where the movie stopped.
    EXPECT_NEAR(movie->currentTime(), stopped + 60, 1) << "twice the rate";
    movie->setRate(0.0);

    movie->setTimeValue(550);
    movie->setRate(1.0);
    // Without the stop at the end this would read 550 + 120 = 670.
    clock.sleep(0.2);
    EXPECT_EQ(movie->currentTime(), 600) << "playing stops at the end";
    movie->setRate(0.0);
    movie->gotoBeginning();
    EXPECT_EQ(movie->currentTime(), 0);
}

TEST_F(MovieTest, LoopingPlayClocksFoldBackIntoTheMovie)
{
    QString error;
    const auto movie = Movie::open(path, &error);
    ASSERT_TRUE(movie);
    EXPECT_DOUBLE_EQ(movie->durationInSeconds(), 1.0);
    // The bounds follow from 120 to 330 units of play, which unfolded reach 670 to 880. Forward
    // subtracts 600, giving 70 to 280; back and forth mirrors at 600, so 1200 - 880 = 320 up to
    // 1200 - 670 = 530.
    struct Case {
        MovieLoop loop;
        std::int64_t lowest, highest;
    };
    // Played from 550 for at least 0.2 s (120 units), and less than 0.55 s even on a busy machine.
    const Case cases[] = {
        {MovieLoop::Off, 600, 600},
        {MovieLoop::Forward, 70, 280},            // 550 + t past 600 starts again from 0
        {MovieLoop::BackAndForth, 320, 530},      // and here goes back from 600
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.loop));
        movie->setLoop(c.loop);
        movie->setTimeValue(550);
        movie->setRate(1.0);
        WaitSecs(0.2);
        const std::int64_t t = movie->currentTime();
        movie->setRate(0.0);
        EXPECT_GE(t, c.lowest);
        EXPECT_LE(t, c.highest);
    }
}

TEST_F(MovieTest, MissingOrUnreadableFilesAreRefusedWithAReason)
{
    QString error;
    EXPECT_FALSE(Movie::open(home.file(QStringLiteral("absent.mov")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("absent.mov")));
    const QString junk = home.writeFile(QStringLiteral("junk.mov"), QByteArray(4096, 'x'));
    // Cleared so that the message from the absent file cannot satisfy the last check.
    error.clear();
    EXPECT_FALSE(Movie::open(junk, &error));
    EXPECT_FALSE(error.isEmpty());
}
