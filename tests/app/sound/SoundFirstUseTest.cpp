// The sound devices as the real application meets them, with ALSA's null device as the home's
// default: the start takes the default devices and lists them, but asks no device for its formats
// (ALSA maps a buffer of up to gigabytes for each question); the Sound page asks when it is seen.
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/App.h"
#include "app/sound/SoundPreferences_p.h"
#include "platform/audio/AudioDevices.h"
#include "support/app/ApplicationRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QComboBox>

using namespace tp;

TEST(SoundFirstUseTest, TheStartAsksNoFormatAndTheSoundPageAsksWhenItIsSeen)
{
    test::TemporaryHome home;
    home.writeFile(".asoundrc", "pcm.!default {\n  type null\n}\n");
    test::completeFirstStart();
    const std::uint64_t before = soundFormatProbes();
    const int status = test::runApplication([&](App& app) {
        SoundPreferences& sound = app.soundPreferences();
        ASSERT_NE(sound.outputSoundDevice(), nullptr);
        EXPECT_EQ(sound.outputSoundDevice()->name(), "default");
        EXPECT_TRUE(sound.isMaxOutputVolumeEnabled());
        EXPECT_EQ(soundFormatProbes(), before);

        PreferencesWindow& window = app.preferencesWindow();
        window.show();
        window.selectPage(QStringLiteral("Display"));
        EXPECT_EQ(soundFormatProbes(), before);
        auto* format = window.findChild<QComboBox*>("playbackFormat");
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->count(), 0);

        window.selectPage(QStringLiteral("Sound"));
        EXPECT_GT(soundFormatProbes(), before);
        // The null device takes every default rate; the menu shows the format in force.
        EXPECT_EQ(format->count(), 13);
        EXPECT_GE(format->currentIndex(), 0);
        EXPECT_GT(window.findChild<QComboBox*>("recordFormat")->count(), 0);
        window.reject();
        app.terminate();
    });
    EXPECT_EQ(status, 0);
}
