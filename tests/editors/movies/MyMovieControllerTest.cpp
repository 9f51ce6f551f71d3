/*
 * Checks the controller that measures movies, builds their entries and writes the texts shown
 * beside the preview. The movie and the sound are real files written once for the whole suite,
 * while each test gets a new controller and a fake view. Making an entry needs no view; previewing
 * stops the view, shows the movie in it and fills the fields, and resetting empties both. Failures
 * come back as an error text in the entry or as a zero size.
 */
#include "editors/movies/MyMovieController_p.h"
#include "presentation/media/MovieProbe.h"

#include "support/TestEnvironment.h"
#include "support/runs/MediaFixtures.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// The player view as the controller sees it: a size, and a controller bar shown or not.
class FakeMovieDisplay : public MovieDisplay {
public:
    void showMovie(const QString& path) override { shown = path; }
    bool isPlaying() const override { return playing; }
    // Stops are counted, so a test can tell that the view was really stopped and not merely idle.
    void stop() override
    {
        playing = false;
        ++stops;
    }
    bool controllerVisible() const override { return barShown; }
    // A fixed height makes the subtraction exact: 480 - 16 = 464 while the bar is shown.
    int controllerBarHeight() const override { return 16; }
    QSizeF currentSize() const override { return size; }

    // The starting text differs from an empty path, so a view that was never told anything is not
    // mistaken for one that was cleared.
    QString shown = QStringLiteral("(nothing yet)");
    bool playing = false;
    int stops = 0;
    bool barShown = true;
    QSizeF size{640, 480};
};

class MyMovieControllerTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The tests only read these files, so sharing
    // them is enough and saves encoding the movie each time.
    static void SetUpTestSuite()
    {
        suiteHome = new test::TemporaryHome;
        moviePath = suiteHome->file("movie.mov");
        ASSERT_TRUE(test::writeTestMovie(moviePath, 300, 30.0f, 640, 480, QStringLiteral("mp4v")));
        soundPath = suiteHome->file("tone.wav");
        ASSERT_TRUE(test::writeTestSound(soundPath, 0.5));
    }
    static void TearDownTestSuite() { delete suiteHome; }

    // Held by pointer so that the temporary home lives from SetUpTestSuite to TearDownTestSuite,
    // not from program start.
    static inline test::TemporaryHome* suiteHome = nullptr;
    static inline QString moviePath;
    static inline QString soundPath;

    MyMovieController controller;
    FakeMovieDisplay view;
};

TEST_F(MyMovieControllerTest, AMovieOfThreeHundredFramesAtThirtyPerSecondMakesItsEntry)
{
    const Dictionary entry = controller.makeMovieEntry(moviePath);
    EXPECT_EQ(entry.stringValue("MovieName"), "movie.mov");
    EXPECT_EQ(entry.stringValue("MoviePath"), moviePath);
    EXPECT_EQ(entry.stringValue("MovieInfo"), "640 x 480 / 300");
    EXPECT_EQ(entry.intValue("Width"), 640);
    EXPECT_EQ(entry.intValue("Height"), 480);
    EXPECT_EQ(entry.longLongValue("NbFrames"), 300);
    EXPECT_EQ(entry.intValue("FPS"), 30);
    EXPECT_NEAR(entry.doubleValue("Duration"), 10.0, 0.05);
    // The kind of number matters besides its value: sizes are kept as integers and durations as
    // reals.
    EXPECT_TRUE(entry.value("Width").isInteger());
    EXPECT_TRUE(entry.value("Duration").isReal());
    // Made current without being shown.
    ASSERT_NE(controller.currentMovie(), nullptr);
    EXPECT_EQ(controller.currentMovie()->path(), moviePath);
}

TEST_F(MyMovieControllerTest, ASoundWithoutPicturesMeasuresNoFramesAndNoRate)
{
    // A sound has a length but no pictures, so Duration is measured while size, frames and rate
    // are all 0.
    const Dictionary entry = controller.makeMovieEntry(soundPath);
    EXPECT_EQ(entry.intValue("FPS"), 0);
    EXPECT_EQ(entry.longLongValue("NbFrames"), 0);
    EXPECT_EQ(entry.stringValue("MovieInfo"), "0 x 0 / 0");
    EXPECT_NEAR(entry.doubleValue("Duration"), 0.5, 0.01);

    // Starting at 7 shows that the call writes zeros to both outputs even when it answers with an
    // error.
    std::int16_t fps = 7;
    std::int32_t frames = 7;
    EXPECT_NE(GetMovieFPS(controller.currentMovie(), &fps, &frames), 0);
    EXPECT_EQ(fps, 0);
    EXPECT_EQ(frames, 0);
    // No movie at all answers 0, unlike a movie without pictures, so a zero result alone does not
    // mean that a rate was found.
    EXPECT_EQ(GetMovieFPS(nullptr, &fps, &frames), 0);
}

TEST_F(MyMovieControllerTest, AFileThatDoesNotOpenGivesItsErrorAsInfoAndNoMeasures)
{
    const QString missing = suiteHome->file("missing.mov");
    const Dictionary entry = controller.makeMovieEntry(missing);
    // Just the name, the path and the info are present: a failed entry has no size, rate or
    // duration keys, not zeros in their place.
    EXPECT_EQ(entry.keys().size(), 3);
    EXPECT_EQ(entry.stringValue("MovieName"), "missing.mov");
    EXPECT_EQ(entry.stringValue("MoviePath"), missing);
    // Only the file name is looked for, so the wording of the error may change.
    EXPECT_TRUE(entry.stringValue("MovieInfo").contains("missing.mov")) << entry.stringValue("MovieInfo").toStdString();
    EXPECT_EQ(controller.currentMovie(), nullptr);
}

TEST_F(MyMovieControllerTest, DataSizesAreWrittenInDecimalUnits)
{
    // The unit is chosen before rounding: 999999 is below a million, so it stays in KB, and
    // 999.999 rounds to 1000.0. Negative counts fall in the plain byte range.
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {{999, "999 Bytes"},     {1000, "1.0 KB"},      {999999, "1000.0 KB"}, {1000000, "1.0 MB"},
                 {1000000000, "1.0 GB"}, {-5, "-5 Bytes"},      {0, "0 Bytes"}};
    for (const auto& c : cases)
        EXPECT_EQ(movieDataSizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(MyMovieControllerTest, APreviewShowsTheMovieAndItsFiveTextsWithTheBarTakenFromTheCurrentSize)
{
    controller.setMovieView(&view);
    int refreshes = 0;
    controller.setFieldsChanged([&] { ++refreshes; });
    // The view is made to look busy, so the preview has something to stop before it shows the next
    // movie.
    view.playing = true;

    const QSizeF natural = controller.previewMovie(moviePath);
    EXPECT_EQ(natural, QSizeF(640, 480));
    EXPECT_EQ(view.stops, 1);
    EXPECT_EQ(view.shown, moviePath);
    // At least one refresh is asked for, since the number of notifications per preview is not part
    // of the rule.
    EXPECT_GE(refreshes, 1);
    const MyMovieController::Fields& f = controller.fields();
    EXPECT_EQ(f.movieNormalSize, "640 x 480");
    EXPECT_EQ(f.movieCurrentSize, "640 x 464");
    EXPECT_EQ(f.movieFrameRate, "30 fps");
    // 300 frames at 30 per second are ten seconds; only the start is compared, leaving the
    // fraction open.
    EXPECT_TRUE(f.movieDuration.startsWith("0:00:00:10")) << f.movieDuration.toStdString();
    EXPECT_TRUE(f.movieDataSize.endsWith(" KB") || f.movieDataSize.endsWith(" MB")) << f.movieDataSize.toStdString();
    EXPECT_EQ(f.movieSourceName, "movie.mov");

    // Hiding the bar does not change the text by itself. The size is worked out again on this
    // call, now with the full height of 480.
    view.barShown = false;
    controller.setCurrentSizeDisplay();
    EXPECT_EQ(controller.fields().movieCurrentSize, "640 x 480");
}

TEST_F(MyMovieControllerTest, AFailedPreviewKeepsTheViewAndTextsAndAnswersNoSize)
{
    controller.setMovieView(&view);
    controller.previewMovie(moviePath);
    // A copy, not a reference, since fields() would otherwise be compared with itself after the
    // failure.
    const MyMovieController::Fields before = controller.fields();

    // Failure is answered with 0 by 0, which is not the same as a default QSizeF, whose sides are
    // -1.
    EXPECT_EQ(controller.previewMovie(suiteHome->file("missing.mov")), QSizeF(0, 0));
    EXPECT_EQ(view.shown, moviePath);
    EXPECT_EQ(controller.fields().movieNormalSize, before.movieNormalSize);
    EXPECT_EQ(controller.fields().movieSourceName, before.movieSourceName);
}

TEST_F(MyMovieControllerTest, WithoutAMovieTheFieldsShowTheirEmptyTexts)
{
    controller.setMovieView(&view);
    // A movie is previewed first, so the reset has a view, texts and a current movie to clear.
    controller.previewMovie(moviePath);
    controller.resetMovie();

    EXPECT_EQ(view.shown, QString());
    const MyMovieController::Fields& f = controller.fields();
    EXPECT_EQ(f.movieDuration, "0:00:00:00");
    EXPECT_EQ(f.movieNormalSize, "0 x 0");
    EXPECT_EQ(f.movieCurrentSize, "0 x 0");
    // The empty text is "0 Byte", in the singular, whereas movieDataSizeText writes "0 Bytes" for
    // a count of 0.
    EXPECT_EQ(f.movieDataSize, "0 Byte");
    EXPECT_EQ(f.movieFrameRate, "0 fps");
    EXPECT_EQ(controller.currentMovie(), nullptr);
}

TEST_F(MyMovieControllerTest, TheOldSourceIsShownAsItsComponentsJoinedWithColons)
{
    // The leading slash and the doubled one leave no empty parts, so four components are joined by
    // three colons.
    controller.setOldSource("/home/ann/Movies//clip.mov");
    EXPECT_EQ(controller.fields().movieSourceName, "home:ann:Movies:clip.mov");
}

}  // namespace
}  // namespace tp
