/*
 * Drives the sound list pane through its public fields and methods, as its controls would, and
 * reads back the entries, the volume controls and the player it owns. Setting a list loads the
 * stored entries, and playing takes the selected one. Edits are written to the selected rows, and
 * a volume change also reaches the sound being played. New sounds come from a scripted chooser or
 * a file drop, with real sound files in a temporary home and playback on a null device.
 */
#include "editors/sounds/SoundListDataSource_p.h"
#include "presentation/media/SoundPlayer.h"

#include "support/TestEnvironment.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/editors/ScriptedFileChooser.h"
#include "support/runs/MediaFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace tp {
namespace {

class SoundListDataSourceTest : public ::testing::Test {
protected:
    // The pane is a member and so already exists when this runs; the null device only has to be in
    // place before something is played.
    void SetUp() override { test::useNullSoundDevice(home); }

    QString sound(const QString& name, double seconds)
    {
        const QString path = home.file(name);
        // The name may contain folders, as in "folder/sub/f.wav", which must exist before the file
        // can be written.
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(test::writeTestSound(path, seconds));
        return path;
    }

    // The duration text always says 2 s, whatever the real length of the file, so durations read
    // from the pane can be told from measured ones.
    Dictionary storedEntry(const QString& path, const Value& volume) const
    {
        return Dictionary{{"SoundName", QFileInfo(path).fileName()},
                          {"SoundPath", path},
                          {"SoundDuration", "0:00:00:02.000/600"},
                          {"SoundVolume", volume},
                          {"Loop", "NO"}};
    }

    test::TemporaryHome home;
    test::RecordingDesignerServices designer;
    test::ScriptedFileChooser chooser;
    // Constructing the pane creates its sounds folder, so home must stay declared above it for the
    // folder to land in the temporary home.
    SoundListDataSource source{designer};
};

TEST_F(SoundListDataSourceTest, TheSoundsFolderIsMadeWhenThePaneIsMade)
{
    // No call comes first: the fixture's construction of the pane is what made the folder.
    EXPECT_TRUE(QFileInfo(home.file(".local/share/Tessaphorine/Sounds")).isDir());
}

TEST_F(SoundListDataSourceTest, StoredVolumesShowAsPercentAndPlayAtTheirGain)
{
    // Two seconds are long enough for the sound to be still playing when its state is checked.
    const QString path = sound("tone.wav", 2.0);
    const struct {
        Value stored;
        const char* shown;
        bool sliderEnabled;
        // A text that is no number cannot be placed on the slider, so the slider is disabled. The
        // sound still plays, with gain 0.
        float gain;
    } cases[] = {{Value(0.8), "80", true, 0.8f}, {Value("50"), "50", true, 0.5f}, {Value("[v]"), "[v]", false, 0.0f}};
    for (const auto& c : cases) {
        source.setSoundsList(Array{storedEntry(path, c.stored)});
        EXPECT_EQ(source.volumeText, c.shown);
        EXPECT_EQ(source.volumeSliderEnabled, c.sliderEnabled) << c.shown;
        source.playSound();
        ASSERT_TRUE(source.soundPlayer().isPlaying()) << c.shown;
        EXPECT_FLOAT_EQ(source.soundPlayer().currentSound()->volume(), c.gain) << c.shown;
        // Stopped here so that the next case starts its own sound with its own volume.
        source.stopSound();
    }
}

TEST_F(SoundListDataSourceTest, AVolumeEditReachesTheSelectedEntriesAndThePlayingSound)
{
    const QString path = sound("tone.wav", 2.0);
    source.setSoundsList(Array{storedEntry(path, "50"), storedEntry(path, "50")});
    // Loading selects a single row, so both are selected for the edit to reach both entries.
    source.selectRows({0, 1});
    source.playSound();
    // The sender decides which control is read: the slider here, the typed text below. 30 is
    // stored as the text "30" and played at 30 / 100 = 0.3.
    source.volumeSlider = 30;
    source.updateVolume(SoundListDataSource::VolumeSender::Slider);
    for (int row : {0, 1})
        EXPECT_EQ(source.items().at(row).toDictionary().stringValue("SoundVolume"), "30");
    EXPECT_FLOAT_EQ(source.soundPlayer().currentSound()->volume(), 0.3f);

    source.volumeText = QStringLiteral("250");
    source.updateVolume(SoundListDataSource::VolumeSender::Field);
    EXPECT_EQ(source.volumeText, "100") << "a typed volume is held to 0..100";
}

TEST_F(SoundListDataSourceTest, AChosenFolderAddsTheSoundFilesLyingInIt)
{
    // All of these are real sounds, so E.WAV and sub/f.wav are left out because of their name and
    // place, not because they fail to open.
    for (const char* name : {"a.aif", "b.aiff", "c.wav", "d.mp3", "E.WAV", "sub/f.wav"})
        sound(QStringLiteral("folder/%1").arg(QLatin1String(name)), 0.1);
    // The chooser answers with a folder, not a file; the pane replaces it with the sounds lying
    // directly in it.
    chooser.openAnswers.push_back({home.file("folder")});
    source.addSound(nullptr, false);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests.back().startFolder, SoundListDataSource::soundsFolder());
    QStringList names;
    for (const Value& entry : source.items())
        names.append(entry.toDictionary().stringValue("SoundName"));
    // Sorted first, so the order in which a folder's files are added is not fixed by this test.
    names.sort();
    EXPECT_EQ(names, QStringList({"a.aif", "b.aiff", "c.wav", "d.mp3"}));
}

TEST_F(SoundListDataSourceTest, DroppedFilesAreAppendedInOrderAndTheLastIsSelected)
{
    source.setSoundsList(Array{storedEntry(sound("first.wav", 0.1), "50")});
    // The second file does not open as a sound. It is skipped without ending the drop, which still
    // counts as accepted.
    const QStringList dropped{sound("x.wav", 0.1), home.writeFile("broken.wav", "no sound"), sound("y.wav", 0.1),
                              sound("z.wav", 0.1)};
    // Although 0 is passed, the files go after first.wav and not before it. Row 3 is the last of
    // the four entries.
    EXPECT_TRUE(source.acceptFileDrop(dropped, 0));
    QStringList names;
    for (const Value& entry : source.items())
        names.append(entry.toDictionary().stringValue("SoundName"));
    EXPECT_EQ(names, QStringList({"first.wav", "x.wav", "y.wav", "z.wav"}));
    EXPECT_EQ(source.selectedRow(), 3);
}

TEST_F(SoundListDataSourceTest, PlayingWhilePlayingLeavesOneTimer)
{
    const QString path = sound("tone.wav", 2.0);
    source.setSoundsList(Array{storedEntry(path, "50")});
    source.playSound();
    // The second call comes while the first sound is still playing, so a timer made anew for each
    // call would be counted twice.
    source.playSound();
    EXPECT_TRUE(source.soundPlayer().isPlaying());
    EXPECT_EQ(source.soundPlayer().findChildren<QTimer*>().size(), 1);
    EXPECT_TRUE(source.soundPlayer().isPollTimerActive());
}

TEST_F(SoundListDataSourceTest, TheEventsDurationIsTheShortestSoundsAndOnlyTwoKeysAreWritten)
{
    Dictionary properties;
    source.getGUI(properties);
    EXPECT_EQ(properties.value("Duration"), Value(0.0));
    Dictionary shorter = storedEntry(sound("a.wav", 0.1), "50");
    // 150/600 = 0.25 s against the 2 s of the other entry. Both files last 0.1 s, so the result
    // comes from the stored texts.
    shorter.setValue("SoundDuration", "0:00:00:00.150/600");
    source.setSoundsList(Array{storedEntry(sound("b.wav", 0.1), "50"), shorter});
    // A new dictionary makes the key count below cover this call alone: Duration and one other
    // key.
    properties = Dictionary();
    source.getGUI(properties);
    EXPECT_DOUBLE_EQ(properties.doubleValue("Duration"), 0.25);
    EXPECT_EQ(properties.keys().size(), 2);
}

TEST_F(SoundListDataSourceTest, LoopIsWrittenToEverySelectedEntry)
{
    const QString path = sound("tone.wav", 0.1);
    source.setSoundsList(Array{storedEntry(path, "50"), storedEntry(path, "50"), storedEntry(path, "50")});
    // The selection has a gap, so row 1 shows that the change goes by selected rows and not by the
    // range between them.
    source.selectRows({0, 2});
    source.updateLoopSetting(true);
    EXPECT_EQ(source.items().at(0).toDictionary().stringValue("Loop"), "YES");
    EXPECT_EQ(source.items().at(1).toDictionary().stringValue("Loop"), "NO");
    EXPECT_EQ(source.items().at(2).toDictionary().stringValue("Loop"), "YES");
}

}  // namespace
}  // namespace tp
