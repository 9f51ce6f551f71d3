// The feedback sounds of a run, found by name through the application and played on ALSA's null
// device.

#include "fakes/FakeRunApplication.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include "presentation/media/SoundPlayer.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

class FeedbackSounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useNullSoundDevice(home);
        tone = home.file("tone.wav");
        ASSERT_TRUE(test::writeTestSound(tone, 30.0));
        app.sounds["Tone"] = tone;
    }

    test::TemporaryHome home;
    test::FakeRunApplication app;
    QString tone;
};

TEST_F(FeedbackSounds, OnlyListedSoundsAreLoaded)
{
    Experiment run;
    LogCapture log;
    run.initSound(Dictionary{{"SndCorrect", "None"}, {"SndIncorrect", "Tone"}, {"SndIndicator", "Unknown"}});
    EXPECT_EQ(run.getSound("right"), nullptr);
    EXPECT_NE(run.getSound("wrong"), nullptr);
    EXPECT_EQ(run.getSound("auditory"), nullptr);
    EXPECT_TRUE(log.contains("Sound 'Unknown' not found for SndIndicator"));
    // Nothing to play is no failure.
    run.playSound("right");
    run.playSound("elsewhere");
}

TEST_F(FeedbackSounds, AListedSoundPlaysAndStartsAgainOnceFinished)
{
    Experiment run;
    run.initSound(Dictionary{{"SndCorrect", "Tone"}});
    const SoundPlayer* sound = run.getSound("right");
    ASSERT_NE(sound, nullptr);
    // ALSA's null device takes the samples as fast as they come.
    run.playSound("right");
    const MonotonicTime start = MonotonicClock::now();
    while ((sound->isPlaying() || sound->position() < sound->duration()) && GetSecsSince(start) < 5.0)
        WaitSecs(0.001);
    ASSERT_EQ(sound->position(), sound->duration());
    // Feedback is heard on every trial: a finished sound starts from its beginning (the null device
    // may have played it through again by the time this line reads it).
    run.playSound("right");
    EXPECT_EQ(sound->lastStartPosition(), 0.0);
}

}  // namespace
}  // namespace tp
