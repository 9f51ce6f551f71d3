/*
 * Works the sound and movie panes with mouse clicks and queued chooser answers, then compares the
 * controls with the entries in each pane's data source. A file travels from the chooser's answer
 * through the add button into the list, and the pane then shows it without a row being clicked.
 * Edits made in the controls go back into that entry. Answers have to be queued before the click
 * that asks for them.
 */
#include "editors/media/MediaListTable.h"
#include "editors/movies/MovieListPane.h"
#include "editors/movies/MoviePlayerView_p.h"
#include "editors/sounds/SoundListPane.h"
#include "editors/sounds/ToneGeneratorBox.h"

#include "support/Pictures.h"
#include "support/TestEnvironment.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/editors/ScriptedFileChooser.h"
#include "support/runs/MediaFixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace tp {
namespace {

class MediaListPanesTest : public ::testing::Test {
protected:
    // Runs before each test body, so the null sound device is set up in the temporary home before
    // a pane is built.
    void SetUp() override { test::useNullSoundDevice(home); }

    test::TemporaryHome home;
    test::RecordingDesignerServices designer;
    test::ScriptedFileChooser chooser;
};

TEST_F(MediaListPanesTest, TheSoundPanePlaysStopsAndSavesThroughTheChooser)
{
    SoundListPane pane(designer);
    test::keepPicture(pane, QStringLiteral("sound-list-pane"));
    const QString path = home.file("tone.wav");
    // The sound lasts two seconds, so it has not run out by itself when the buttons are checked
    // just after the click on play.
    ASSERT_TRUE(test::writeTestSound(path, 2.0));
    EXPECT_TRUE(pane.playButton->isEnabled());
    EXPECT_FALSE(pane.stopButton->isEnabled());

    chooser.openAnswers.push_back({path});
    QTest::mouseClick(pane.addButton, Qt::LeftButton);
    ASSERT_EQ(pane.dataSource().items().count(), 1);
    EXPECT_EQ(pane.volumeTextField->text(), "50");
    EXPECT_EQ(pane.volumeSlider->value(), 50);

    QTest::mouseClick(pane.playButton, Qt::LeftButton);
    EXPECT_FALSE(pane.playButton->isEnabled());
    EXPECT_TRUE(pane.stopButton->isEnabled());
    QTest::mouseClick(pane.stopButton, Qt::LeftButton);
    EXPECT_TRUE(pane.playButton->isEnabled());
    EXPECT_FALSE(pane.stopButton->isEnabled());
    // Stopping also returns the progress to the start; it doesn't stay where playing ended.
    EXPECT_EQ(pane.progressIndicator->value(), 0);

    pane.volumeTextField->setText("[v]");
    Q_EMIT pane.volumeTextField->editingFinished();
    // A variable has no number the slider could show, so the slider is disabled, while the text
    // itself is stored as the entry's volume.
    EXPECT_FALSE(pane.volumeSlider->isEnabled());
    EXPECT_EQ(pane.dataSource().items().at(0).toDictionary().stringValue("SoundVolume"), "[v]");

    // The save answer is a full path inside the folder the sound list uses, so the file can be
    // looked for in exactly that place after the click.
    const QString saved = QDir(SoundListDataSource::soundsFolder()).filePath("generated.aif");
    chooser.saveAnswers.push_back(saved);
    QTest::mouseClick(pane.generator->generatorSave, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(pane.dataSource().items().count(), 1) << "a saved tone is not added to the list";
}

TEST_F(MediaListPanesTest, TheMoviePaneShowsTheSelectedMovieAndItsInformation)
{
    const QString path = home.file("clip.mov");
    // Twelve frames at 24 per second, each 64 x 48: the rate and size labels below must repeat
    // these values.
    ASSERT_TRUE(test::writeTestMovie(path, 12, 24.0f, 64, 48));
    MovieListPane pane(designer);
    test::keepPicture(pane, QStringLiteral("movie-list-pane"));
    // With no movie in the list the label shows a rate of zero and isn't left blank.
    EXPECT_EQ(pane.movieFrameRate->text(), "0 fps");

    chooser.openAnswers.push_back({path});
    QTest::mouseClick(pane.addButton, Qt::LeftButton);
    ASSERT_EQ(pane.dataSource().items().count(), 1);
    EXPECT_TRUE(pane.movieView->hasMovie());
    EXPECT_EQ(pane.movieFrameRate->text(), "24 fps");
    EXPECT_EQ(pane.movieNormalSize->text(), "64 x 48");
    EXPECT_EQ(pane.movieSourceName->text(), "clip.mov");
    EXPECT_FALSE(pane.movieView->shownPicture().isNull());

    pane.loopMovie->click();
    EXPECT_EQ(pane.dataSource().items().at(0).toDictionary().stringValue("Loop"), "YES");
    // Looping and playing back and forth exclude each other: choosing the second unchecks the
    // first and also rewrites the stored "Loop" from "YES" to "NO".
    pane.backandforthMovie->click();
    EXPECT_FALSE(pane.loopMovie->isChecked());
    EXPECT_EQ(pane.dataSource().items().at(0).toDictionary().stringValue("Loop"), "NO");

    // No row is clicked first: the removal relies on the added movie still being the selected one.
    QTest::mouseClick(pane.removeButton, Qt::LeftButton);
    EXPECT_EQ(pane.dataSource().items().count(), 0);
}

}  // namespace
}  // namespace tp
