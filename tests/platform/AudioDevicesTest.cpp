#include "platform/audio/AudioDevices.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;

// ALSA's null device, defined in the test's home: PortAudio lists it, it plays anything and has no
// mixer, so it offers no volume to set.
TEST(AudioDevicesTest, TheNullDeviceIsListedWithoutVolumes)
{
    test::TemporaryHome home;
    home.writeFile(".asoundrc", "pcm.tpnull {\n  type null\n}\n");
    const std::unique_ptr<AudioSystem> system = makeAlsaAudioSystem();
    std::unique_ptr<AudioDevice> null = system->deviceWithUID("tpnull");
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->name(), "tpnull");
    EXPECT_GT(null->channelCount(AudioDirection::Output), 0);
    EXPECT_TRUE(null->dataSources(AudioDirection::Output).isEmpty());
    for (int channel : {0, 1, 2})
        EXPECT_FALSE(null->volumeInfo(channel, AudioDirection::Output).hasVolume);
    EXPECT_FALSE(null->setVolume(1, AudioDirection::Output, 0.5f));
    // Each question opens the device: a rate is asked once for the device and all its copies.
    const std::uint64_t before = soundFormatProbes();
    EXPECT_TRUE(null->supportsNominalSampleRate(44100.0));
    EXPECT_TRUE(null->copy()->supportsNominalSampleRate(44100.0));
    EXPECT_EQ(soundFormatProbes(), before + 1);
    const std::vector<AudioStreamDescription> offered = null->streamDescriptions(AudioDirection::Output, 0);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front().sampleRate, 0.0);
}
