/*
 * Drives the movie list pane without a window: tests set its public fields, call the update
 * methods a control would call, and read the result back from items() or getGUI(). Setting a list
 * loads its entries, selects the last row and previews that row through the shared controller. The
 * controller's opener counts each open, which separates entries taken as stored from those
 * measured again. File choices come from a scripted chooser, and the clip is a real one in a
 * temporary home.
 */
#include "editors/movies/MovieListDataSource_p.h"
#include "editors/movies/MyMovieController_p.h"
#include "presentation/media/MovieProbe.h"

#include "support/TestEnvironment.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/editors/ScriptedFileChooser.h"
#include "support/runs/MediaFixtures.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

class MovieListDataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loading and previewing both go through this opener, so opens is the sum of the two.
        controller.setOpener([this](const QString& path, QString* error) {
            ++opens;
            return MovieProbe::open(path, error);
        });
        moviePath = home.file("clip.mov");
        ASSERT_TRUE(test::writeTestMovie(moviePath, 12, 24.0f));
    }

    // Each entry points at the same real clip, so a preview can open it, while the name, size and
    // duration are made up. The clip itself measures 64 x 48, so a result based on 640 x 480 comes
    // from the stored figures.
    Dictionary storedEntry(const char* name, float duration) const
    {
        return Dictionary{{"MovieName", name}, {"MoviePath", moviePath}, {"Width", 640}, {"Height", 480},
                          {"NbFrames", 12},    {"FPS", 24},             {"Duration", duration}};
    }

    test::TemporaryHome home;
    test::RecordingDesignerServices designer;
    test::ScriptedFileChooser chooser;
    MyMovieController controller;
    // Members are built in the order they are declared, so designer and controller must stay above
    // source, which is constructed from them.
    MovieListDataSource source{designer, controller};
    int opens = 0;
    QString moviePath;
};

TEST_F(MovieListDataSourceTest, AStoredListOpensOnlyTheMoviesLackingTheirMeasures)
{
    // Only the selected last row is opened, for its preview.
    source.setMoviesList(Array{storedEntry("a.mov", 12.5f), storedEntry("b.mov", 4.0f)});
    EXPECT_EQ(opens, 1);
    // Counting starts afresh, so the preview of the first list does not add to the second.
    opens = 0;

    // The helper writes a Duration in each entry, so the key is removed afterwards: a missing key,
    // not a zero, is what is tested.
    Dictionary unmeasured = storedEntry("b.mov", 0.0f);
    unmeasured.remove("Duration");
    source.setMoviesList(Array{storedEntry("a.mov", 12.5f), unmeasured});
    // One open for the unmeasured entry; the last row is then selected and previewed.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(source.items().count(), 2);
    EXPECT_EQ(source.title(), "Movie List (2)");
    EXPECT_EQ(source.selectedRow(), 1);
}

TEST_F(MovieListDataSourceTest, TheEventsDurationIsTheShortestMovies)
{
    // An empty list has no shortest movie and yields 0.0 rather than leaving the key out.
    Dictionary properties;
    source.getGUI(properties);
    EXPECT_EQ(properties.value("Duration"), Value(0.0));

    // The same dictionary is filled again, so the 0.0 from before must be overwritten: the shorter
    // of 12.5 and 4.0 is 4.0.
    source.setMoviesList(Array{storedEntry("a.mov", 12.5f), storedEntry("b.mov", 4.0f)});
    source.getGUI(properties);
    EXPECT_DOUBLE_EQ(properties.doubleValue("Duration"), 4.0);
    EXPECT_EQ(properties.stringValue("PresentationMode"), "Random");
}

TEST_F(MovieListDataSourceTest, LoopAndBackAndForthExcludeEachOther)
{
    source.setMoviesList(Array{storedEntry("a.mov", 1.0f), storedEntry("b.mov", 1.0f)});
    // Setting a list leaves just its last row selected, so both rows are selected here for the
    // edits to reach both.
    source.selectRows({0, 1});
    // Back and forth goes on first, so that switching Loop on has something to clear in each entry
    // as well as in the pane's own flag.
    source.updateBackAndForthSetting(true);
    source.updateLoopSetting(true);
    for (int row : {0, 1}) {
        const Dictionary entry = source.items().at(row).toDictionary();
        EXPECT_EQ(entry.stringValue("Loop"), "YES");
        EXPECT_EQ(entry.stringValue("BackAndForth"), "NO");
    }
    EXPECT_FALSE(source.backandforthMovie);

    // The same rule in the other direction; both rows are still selected.
    source.updateBackAndForthSetting(true);
    EXPECT_FALSE(source.loopMovie);
    EXPECT_EQ(source.items().at(0).toDictionary().stringValue("Loop"), "NO");
    source.updateMuteSetting(true);
    EXPECT_EQ(source.items().at(1).toDictionary().stringValue("Mute"), "YES");
}

TEST_F(MovieListDataSourceTest, AConstrainedWidthKeepsTheMoviesProportions)
{
    source.setMoviesList(Array{storedEntry("a.mov", 1.0f)});
    source.selectRows({0});
    source.scaling.constrain = true;
    // The update reads the typed text, so widthText must be set before the call. With the
    // proportions held, the height is 200 x 480 / 640 = 150, written as text with six decimals.
    source.scaling.widthText = QStringLiteral("200");
    source.updateWidthScaling(ScalingSender::Field);
    EXPECT_EQ(source.items().at(0).toDictionary().stringValue("HeightScaling"), "150.000000");
}

TEST_F(MovieListDataSourceTest, AddedMoviesAreMeasuredPlacedAndScaledToTheirSize)
{
    // One answer of the chooser holds two paths, the second of which does not exist. Only the clip
    // becomes an entry; the missing file is left out and does not stop the other from being added.
    chooser.openAnswers.push_back({moviePath, home.file("missing.mov")});
    source.addMovie(nullptr, false);
    ASSERT_EQ(source.items().count(), 1);
    const Dictionary entry = source.items().at(0).toDictionary();
    EXPECT_EQ(entry.stringValue("MovieInfo"), "64 x 48 / 12");
    EXPECT_EQ(entry.intValue("WidthScaling"), 64);
    EXPECT_EQ(entry.stringValue("UnitScaling"), "Pix");
    EXPECT_EQ(entry.stringValue("PositionCoordinates"), "Cartesian");
    for (const char* key : {"Loop", "BackAndForth", "Mute"})
        EXPECT_EQ(entry.stringValue(key), "NO") << key;
}

TEST_F(MovieListDataSourceTest, RemovingKeepsThePreviewWhileResettingClearsIt)
{
    // Loading the list previews its last row, which is why a current movie exists before anything
    // is removed.
    source.setMoviesList(Array{storedEntry("a.mov", 1.0f), storedEntry("b.mov", 1.0f)});
    ASSERT_NE(controller.currentMovie(), nullptr);
    // Removing the first row leaves the other entry in the list, and a movie stays current. Only
    // the reset lets go of it and returns the texts to their empty state.
    source.selectRows({0});
    source.removeMovie();
    EXPECT_EQ(source.items().count(), 1);
    EXPECT_NE(controller.currentMovie(), nullptr);
    source.resetMoviesList();
    EXPECT_EQ(controller.currentMovie(), nullptr);
    EXPECT_EQ(controller.fields().movieFrameRate, "0 fps");
}

TEST_F(MovieListDataSourceTest, DefaultsFillOnlyMissingKeys)
{
    // One key is given a value other than the pane's default, Random, so overwriting it would be
    // noticed.
    Dictionary properties{{"PresentationMode", "Sequential"}};
    source.setDefaultDict(properties);
    EXPECT_EQ(properties.stringValue("PresentationMode"), "Sequential");
    EXPECT_EQ(properties.stringValue("WidthScaling"), "10.");
    EXPECT_EQ(properties.stringValue("UnitScaling"), "Deg");
    EXPECT_TRUE(properties.value("MovieList").isArray());
    // The deep copy keeps the comparison independent of later changes to properties. A second call
    // must find nothing left to fill.
    const Dictionary before = properties.deepMutableCopy();
    source.setDefaultDict(properties);
    EXPECT_EQ(properties, before);
}

}  // namespace
}  // namespace tp
