/*
 * Checks how a stored movie entry is brought up to date on loading, and what a new entry is filled
 * with. Entries are plain dictionaries passed through loadMovieEntry or addMovieEntryKeys together
 * with a real controller. The fixture gives that controller an opener that counts in opens before
 * it goes on to MovieProbe::open, so a test can tell whether an entry was taken from its stored
 * figures or measured from the file.
 */
#include "editors/movies/MovieEntries_p.h"
#include "editors/movies/MyMovieController_p.h"
#include "presentation/media/MovieProbe.h"

#include "support/TestEnvironment.h"
#include "support/runs/MediaFixtures.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

class MovieEntriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The opener has to be set before a test loads anything, or opens would stay 0 and prove
        // nothing.
        controller.setOpener([this](const QString& path, QString* error) {
            ++opens;
            return MovieProbe::open(path, error);
        });
        moviePath = home.file("clip.mov");
        // 12 frames at 24 per second last 0.5 s, the duration the tests below expect. A fatal
        // failure here keeps the test body from running.
        ASSERT_TRUE(test::writeTestMovie(moviePath, 12, 24.0f));
    }

    test::TemporaryHome home;
    MyMovieController controller;
    int opens = 0;
    QString moviePath;
};

TEST_F(MovieEntriesTest, AStoredEntryWithRateAndDurationLoadsWithoutOpeningItsMovie)
{
    // FPS and Duration are both present and agree with the clip, so nothing needs measuring.
    // MovieInfo is not stored: it is put together from Width, Height and NbFrames.
    const Dictionary stored{{"MovieName", "clip.mov"}, {"MoviePath", moviePath}, {"Width", 64}, {"Height", 48},
                            {"NbFrames", 12},          {"FPS", 24},             {"Duration", 0.5f},
                            {"PositionXR", "1."},      {"PositionYTheta", "2."}, {"PositionCoordinates", "Polar"},
                            {"WidthScaling", "32"},    {"HeightScaling", "24"}, {"UnitScaling", "Pix"},
                            {"ModeScaling", "Crop"},   {"Loop", "YES"},         {"BackAndForth", "NO"},
                            {"Mute", "YES"}};
    const Dictionary loaded = loadMovieEntry(stored, controller);
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(loaded.stringValue("MovieInfo"), "64 x 48 / 12");
    EXPECT_EQ(loaded.intValue("FPS"), 24);
    EXPECT_FLOAT_EQ(loaded.floatValue("Duration"), 0.5f);
    // Crop, Loop YES and Mute YES differ from what a new entry gets, so a load that wrote defaults
    // over stored settings would show here.
    for (const char* key : {"PositionXR", "PositionYTheta", "PositionCoordinates", "WidthScaling", "HeightScaling",
                            "UnitScaling", "ModeScaling", "Loop", "BackAndForth", "Mute"})
        EXPECT_EQ(loaded.value(key), stored.value(key)) << key;
}

TEST_F(MovieEntriesTest, AnEntryLackingItsRateOrDurationIsMeasuredAgain)
{
    // Only Duration is missing. One absent measure is enough to open the file, even though FPS is
    // known.
    const Dictionary stored{{"MovieName", "clip.mov"}, {"MoviePath", moviePath}, {"Width", 64}, {"Height", 48},
                            {"NbFrames", 12},          {"FPS", 24}};
    const Dictionary loaded = loadMovieEntry(stored, controller);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(loaded.intValue("FPS"), 24);
    // The tolerance is there because the value now comes from the file and not from the
    // dictionary.
    EXPECT_NEAR(loaded.doubleValue("Duration"), 0.5, 0.01);
}

TEST_F(MovieEntriesTest, AMissingMovieIsNotFoundAndTimedAtThirtyFramesPerSecond)
{
    // With no file to measure and no stored rate, the duration rests on the frame count: 90 frames
    // / 30 per second = 3 s.
    const Dictionary stored{{"MovieName", "gone.mov"}, {"MoviePath", home.file("gone.mov")}, {"Width", 64},
                            {"Height", 48},            {"NbFrames", 90}};
    const Dictionary loaded = loadMovieEntry(stored, controller);
    EXPECT_EQ(loaded.stringValue("MovieInfo"), "not found!");
    EXPECT_EQ(loaded.stringValue("FPS"), "30");
    EXPECT_FLOAT_EQ(loaded.floatValue("Duration"), 3.0f);
}

TEST_F(MovieEntriesTest, OlderPositionKeysLoadUnderTheNewOnesInCartesianCoordinates)
{
    // The older keys hold text, which is carried over unchanged, sign and trailing point included.
    // XPosition is moved rather than copied, so it must be gone afterwards.
    const Dictionary stored{{"MovieName", "clip.mov"}, {"MoviePath", moviePath}, {"FPS", 24}, {"Duration", 0.5f},
                            {"XPosition", "3."},       {"YPosition", "-4."}};
    const Dictionary loaded = loadMovieEntry(stored, controller);
    EXPECT_EQ(loaded.stringValue("PositionXR"), "3.");
    EXPECT_EQ(loaded.stringValue("PositionYTheta"), "-4.");
    EXPECT_EQ(loaded.stringValue("PositionCoordinates"), "Cartesian");
    EXPECT_FALSE(loaded.contains("XPosition"));
}

TEST_F(MovieEntriesTest, ANewEntryIsScaledToItsNaturalSizeInPixelsAndPlaysOnce)
{
    // makeMovieEntry measures the clip first; addMovieEntryKeys then extends the same dictionary
    // in place. The expected scaling, 64 by 48, is the clip's own size.
    Dictionary entry = controller.makeMovieEntry(moviePath);
    addMovieEntryKeys(entry);
    EXPECT_EQ(entry.intValue("WidthScaling"), 64);
    EXPECT_EQ(entry.intValue("HeightScaling"), 48);
    EXPECT_EQ(entry.stringValue("UnitScaling"), "Pix");
    EXPECT_EQ(entry.stringValue("ModeScaling"), "Scale");
    for (const char* key : {"Loop", "BackAndForth", "Mute"})
        EXPECT_EQ(entry.stringValue(key), "NO") << key;
}

}  // namespace
}  // namespace tp
