#include "presentation/Movie.h"
#include "presentation/SoundFile.h"
#include "presentation/SoundPlayer.h"
#include "model/Timing.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::test;

TEST(SoundFileTest, ReadsEverySampleOfAWaveFile)
{
    TemporaryHome home;
    const QString path = home.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeTestSound(path, 0.5));
    SoundSamples sound;
    QString error;
    ASSERT_TRUE(readSoundFile(path, sound, &error)) << error.toStdString();
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.sampleRate, 44100);
    EXPECT_EQ(sound.frameCount(), 22050);
    EXPECT_NEAR(sound.samples[2 * 25], 0.5 * std::sin(2.0 * M_PI * 440.0 * 25 / 44100), 1e-4);
}

// Plays for real through ALSA's null device.
TEST(SoundPlayerTest, SoundStartsAdvancesStopsAndRewinds)
{
    TemporaryHome home;
    useNullSoundDevice(home);
    const QString path = home.file(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeTestSound(path, 2.0));
    QString error;
    const auto movie = Movie::open(path, &error);
    ASSERT_TRUE(movie) << error.toStdString();
    ASSERT_TRUE(movie->hasSound());
    EXPECT_FALSE(movie->hasVideo());
    EXPECT_EQ(movie->duration(), 1200);
    SoundPlayer* sound = movie->soundPlayer();

    movie->setRate(1.0);
    EXPECT_TRUE(sound->isPlaying());
    WaitSecs(0.1);
    EXPECT_GT(sound->position(), 0.0);

    movie->setRate(0.0);
    EXPECT_FALSE(sound->isPlaying());
    const double stoppedAt = sound->position();
    WaitSecs(0.05);
    EXPECT_EQ(sound->position(), stoppedAt);

    movie->gotoBeginning();
    EXPECT_EQ(sound->position(), 0.0);
    movie->setRate(1.0);
    EXPECT_TRUE(sound->isPlaying());
    movie->setRate(0.0);
    EXPECT_FALSE(sound->isPlaying());
}
