/*
 * Checks the sound entry helpers and the player that works from such entries. An entry keeps its
 * length as text, from which Duration is worked out on loading, and its volume either as a
 * fraction or as a percent text. The player turns that volume into a gain, follows playback with a
 * single poll timer and, unless the sound loops, stops itself after the end. Playback runs in real
 * time on a null device, so the player tests depend on the event loop being served.
 */
#include "editors/sounds/SoundEntries_p.h"
#include "editors/sounds/SoundListPlayer_p.h"
#include "presentation/media/SoundPlayer.h"

#include "support/TestEnvironment.h"
#include "support/runs/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tp {
namespace {

class SoundEntriesTest : public ::testing::Test {
protected:
    // The null device is set up before a test can create a player, so no sound hardware is needed.
    void SetUp() override { test::useNullSoundDevice(home); }

    QString sound(const char* name, double seconds)
    {
        const QString path = home.file(QString::fromLatin1(name));
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed write is
        // recorded and the test goes on.
        EXPECT_TRUE(test::writeTestSound(path, seconds));
        return path;
    }

    test::TemporaryHome home;
};

TEST_F(SoundEntriesTest, ASoundFileMakesAnEntryWhoseDurationReadsBackFromItsText)
{
    const QString path = sound("tone.wav", 1.5);
    const std::optional<Dictionary> entry = makeSoundEntry(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->stringValue("SoundPath"), path);
    EXPECT_EQ(entry->stringValue("SoundName"), "tone.wav");
    // For a file that opens, the info text is simply its duration text. The volume starts as the
    // text "50", meaning percent.
    EXPECT_EQ(entry->stringValue("SoundInfo"), entry->stringValue("SoundDuration"));
    EXPECT_EQ(entry->stringValue("SoundVolume"), "50");
    EXPECT_EQ(entry->stringValue("Loop"), "NO");
    EXPECT_FLOAT_EQ(entry->floatValue("Duration"), 1.5f);
    EXPECT_TRUE(entry->value("Duration").isReal());
}

TEST_F(SoundEntriesTest, AFileThatIsNoSoundMakesNoEntry)
{
    // A file that exists but holds no sound and a file that does not exist both give an empty
    // optional, with no partial entry.
    EXPECT_FALSE(makeSoundEntry(home.writeFile("notes.wav", "not a sound at all")));
    EXPECT_FALSE(makeSoundEntry(home.file("missing.wav")));
}

TEST_F(SoundEntriesTest, LoadingOpensNoFileAndMarksMissingOnes)
{
    const QString present = sound("present.wav", 0.25);
    // The text stands for 300/600 = 0.5 s while the file was written with 0.25 s, so the expected
    // Duration can only come from the text.
    const Dictionary stored{{"SoundName", "present.wav"}, {"SoundPath", present},
                            {"SoundDuration", "0:00:00:00.300/600"}};
    // The file is replaced by garbage: loading must not notice, since it opens nothing.
    home.writeFile("present.wav", "garbage");
    const Dictionary loaded = loadSoundEntry(stored);
    EXPECT_EQ(loaded.stringValue("SoundInfo"), "0:00:00:00.300/600");
    EXPECT_FLOAT_EQ(loaded.floatValue("Duration"), 0.5f);
    // A missing volume is filled with the number 0, not with the "50" that a new entry gets.
    EXPECT_TRUE(loaded.value("SoundVolume").isNumber());
    EXPECT_EQ(loaded.doubleValue("SoundVolume"), 0.0);
    EXPECT_EQ(loaded.stringValue("Loop"), "NO");

    // Working on a deep copy leaves stored as it was. Volume and Loop are given here to show that
    // loading keeps them even when the file is gone.
    Dictionary missing = stored.deepMutableCopy();
    missing.setValue("SoundPath", home.file("gone.wav"));
    missing.setValue("SoundVolume", "80");
    missing.setValue("Loop", "YES");
    const Dictionary gone = loadSoundEntry(missing);
    EXPECT_EQ(gone.stringValue("SoundInfo"), "not found!");
    EXPECT_EQ(gone.stringValue("SoundVolume"), "80");
    EXPECT_EQ(gone.stringValue("Loop"), "YES");
}

TEST_F(SoundEntriesTest, AFolderGivesTheSoundFilesLyingDirectlyInIt)
{
    // The contents are not sounds, so the choice rests on names alone. The ending is matched with
    // its case, which leaves out E.WAV, and subfolders are not entered.
    for (const char* name : {"a.aif", "b.aiff", "c.wav", "d.mp3", "E.WAV", "f.txt"})
        home.writeFile(QStringLiteral("folder/%1").arg(QLatin1String(name)), "x");
    home.writeFile("folder/sub/g.wav", "x");
    QStringList names;
    for (const QString& path : soundFilesInFolder(home.file("folder")))
        names.append(QFileInfo(path).fileName());
    EXPECT_EQ(names, QStringList({"a.aif", "b.aiff", "c.wav", "d.mp3"}));
}

TEST_F(SoundEntriesTest, VolumesAreAFractionWhenANumberAndAPercentWhenAText)
{
    // A number is a fraction and shows times 100: 0.8 gives gain 0.8 and "80". A text is a
    // percent: "50" gives gain 0.5. A text that is no number, such as "[v]", is silent but shown
    // unchanged.
    const struct {
        Value stored;
        float gain;
        const char* shown;
    } cases[] = {{Value(0.8), 0.8f, "80"}, {Value("50"), 0.5f, "50"}, {Value("[v]"), 0.0f, "[v]"},
                 {Value(0), 0.0f, "0"}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(soundVolumeGain(c.stored), c.gain) << c.shown;
        EXPECT_EQ(soundVolumeText(c.stored), c.shown);
    }
}

TEST_F(SoundEntriesTest, TheShortestDurationOfTheEntriesIsTheListsDuration)
{
    // An empty list has no shortest entry and answers 0.0.
    EXPECT_EQ(shortestEntryDuration(Array()), 0.0);
    const Array entries{Dictionary{{"Duration", 1.5f}}, Dictionary{{"Duration", 0.25f}}};
    EXPECT_DOUBLE_EQ(shortestEntryDuration(entries), 0.25);
}

TEST_F(SoundEntriesTest, ThePlayerPlaysAtTheEntrysVolumeAndKeepsOneTimer)
{
    // Three seconds leave the sound playing throughout the checks, so it cannot end by itself in
    // between.
    const Dictionary entry{{"SoundPath", sound("long.wav", 3.0)}, {"SoundVolume", 0.8}, {"Loop", "NO"}};
    SoundListPlayer player;
    ASSERT_TRUE(player.playSound(entry));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(player.isPollTimerActive());
    EXPECT_FLOAT_EQ(player.currentSound()->volume(), 0.8f);
    EXPECT_DOUBLE_EQ(player.progressMaximum(), 3.0);

    Dictionary text = entry.deepMutableCopy();
    text.setValue("SoundVolume", "50");
    // Played again without a stop in between: the player must reuse its timer, since a second one
    // would be found among its children.
    ASSERT_TRUE(player.playSound(text));
    EXPECT_FLOAT_EQ(player.currentSound()->volume(), 0.5f);
    EXPECT_EQ(player.findChildren<QTimer*>().size(), 1);
    EXPECT_TRUE(player.isPollTimerActive());

    player.setVolume(0.25f);
    EXPECT_FLOAT_EQ(player.currentSound()->volume(), 0.25f);
    player.stopSound();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isPollTimerActive());
    EXPECT_EQ(player.progressValue(), 0.0);
    // Stopping sets the progress back to 0 but keeps the sound object, so currentSound() is still
    // usable.
    EXPECT_NE(player.currentSound(), nullptr);
}

TEST_F(SoundEntriesTest, ASoundThatDoesNotLoopStopsWithinOnePollAfterItsEnd)
{
    const Dictionary entry{{"SoundPath", sound("short.wav", 0.3)}, {"SoundVolume", "100"}, {"Loop", "NO"}};
    SoundListPlayer player;
    ASSERT_TRUE(player.playSound(entry));
    QElapsedTimer clock;
    clock.start();
    // qWait serves the event loop, without which the poll timer would not fire and the end would
    // go unnoticed. The 5 s limit lets a failing test finish.
    while (player.isPlaying() && clock.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_FALSE(player.isPlaying());
    // Within one poll of its end, with room for a loaded machine; a player that waits for the
    // position to equal the duration exactly never stops.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(player.progressValue(), 0.0);
    EXPECT_FALSE(player.isPollTimerActive());
}

TEST_F(SoundEntriesTest, ALoopingSoundPlaysOnPastItsEnd)
{
    const Dictionary entry{{"SoundPath", sound("loop.wav", 0.2)}, {"SoundVolume", "100"}, {"Loop", "YES"}};
    SoundListPlayer player;
    ASSERT_TRUE(player.playSound(entry));
    // 700 ms is more than three times the sound's 0.2 s, so it must have started over to be still
    // playing.
    QTest::qWait(700);
    EXPECT_TRUE(player.isPlaying());
    player.stopSound();
}

TEST_F(SoundEntriesTest, AnEntryThatCannotBeOpenedLeavesThePlayerIdle)
{
    SoundListPlayer player;
    // The failed call must not start the timer either, or the player would keep polling with
    // nothing to play.
    EXPECT_FALSE(player.playSound(Dictionary{{"SoundPath", home.file("gone.wav")}}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isPollTimerActive());
}

}  // namespace
}  // namespace tp
