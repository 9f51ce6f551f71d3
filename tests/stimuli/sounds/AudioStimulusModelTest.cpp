// The synthesised-sound pane's logic: its defaults, the properties read into synthesis, the preview
// graph of waveform and spectrum, the file image, playing on ALSA's null device, and saving.

#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "stimuli/sounds/AudioStimulusModel.h"
#include "support/runs/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

Dictionary defaults()
{
    Dictionary properties;
    AudioStimulusModel::setDefault(properties);
    return properties;
}

// The changes are laid over the full set of defaults, so a case names only the properties it is
// about.
Dictionary with(std::initializer_list<std::pair<QString, Value>> changes)
{
    Dictionary properties = defaults();
    for (const auto& [key, value] : changes)
        properties.setValue(key, value);
    return properties;
}

TEST(AudioStimulusModel, DefaultsFillOnlyMissingKeys)
{
    // 80 differs from the default volume of 50, so an overwritten value would show. The 14 keys
    // are this one and the 13 filled in.
    Dictionary properties{{"Volume", "80"}};
    AudioStimulusModel::setDefault(properties);
    EXPECT_EQ(properties.count(), 14);
    EXPECT_EQ(properties.stringValue("Volume"), "80");
    EXPECT_EQ(properties.stringValue("CarrierType"), "Tone");
    EXPECT_EQ(properties.stringValue("EnvelopeType"), "Rectangle");
    EXPECT_EQ(properties.stringValue("Sampling"), "44100");
}

TEST(AudioStimulusModel, TheDefaultSoundIsAToneInARectangle)
{
    // The rectangle is 1 s wide and centred on time 0, so it ends at 0.5 s, which is sample 22050;
    // sample 30000 lies beyond it. Sample 25 is about a quarter period into the 440 Hz tone, near
    // the crest, where the volume of 50 gives about 0.5.
    const AudioStimulusModel::Synthesis s = AudioStimulusModel::readParameters(defaults());
    EXPECT_EQ(s.count, 44100u);
    EXPECT_EQ(s.parameters.carrierKind, AudioCarrier::Tone);
    EXPECT_EQ(s.parameters.envelopeKind, AudioEnvelope::Rectangle);
    EXPECT_FLOAT_EQ(s.parameters.envelopeWidth, 1.0f);
    EXPECT_FLOAT_EQ(s.parameters.carrierFrequency, 440.0f);
    EXPECT_FLOAT_EQ(s.parameters.volume, 50.0f);
    EXPECT_EQ(s.layout.channels, 2);
    const std::unique_ptr<float[]> samples = createAudoStimulus(s.count, s.parameters);
    EXPECT_NEAR(samples[25], 0.5 * std::sin(2.0 * M_PI * 440.0 * 25 / 44100.0), 1e-4);
    EXPECT_EQ(samples[30000], 0.0f) << "past the rectangle's half width";
}

TEST(AudioStimulusModel, PropertiesNameTheCarrierEnvelopeAndLayout)
{
    // The kinds are compared as plain numbers. "Square" gives the same kind, 1, as the default
    // rectangle. The envelope type decides which keys supply width and delay: the Gaussian case
    // takes EnvelopeSigma and EnvelopeDelaySigma, the rectangle takes EnvelopeDuration and
    // EnvelopeDelayRectangle.
    struct Case {
        Dictionary properties;
        int carrier, colour, envelope;
        float width, delay;
    };
    const Case cases[] = {
        {with({{"CarrierType", "Sinewave Tone"}, {"EnvelopeType", "Square"}}), 1, 1, 1, 1.0f, 0.0f},
        {with({{"CarrierType", "Noise"}, {"NoiseColor", "Pink"}, {"EnvelopeType", "Gaussian"},
               {"EnvelopeSigma", "0.2"}, {"EnvelopeDelaySigma", "0.4"}}),
         2, 2, 2, 0.2f, 0.4f},
        {with({{"CarrierType", "Noise"}, {"EnvelopeDuration", "0.3"}, {"EnvelopeDelayRectangle", "0.6"}}), 2, 1, 1,
         0.3f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.properties).toStdString());
        const AudioParameters p = AudioStimulusModel::readParameters(c.properties).parameters;
        EXPECT_EQ(p.carrierKind, c.carrier);
        EXPECT_EQ(p.noiseColor, c.colour);
        EXPECT_EQ(p.envelopeKind, c.envelope);
        EXPECT_FLOAT_EQ(p.envelopeWidth, c.width);
        EXPECT_FLOAT_EQ(p.envelopeDelay, c.delay);
    }
    // The count is rate times duration, and the unit after the rate is ignored: 22050 * 0.5 =
    // 11025. A negative duration gives 0, and 1e9 s at 44100 Hz is held at 2^32-1, the largest
    // 32-bit count.
    const std::pair<Dictionary, unsigned> counts[] = {
        {with({{"Sampling", "22050 Hz"}, {"Duration", "0.5"}}), 11025u},
        {with({{"Duration", "-1"}}), 0u},
        {with({{"Duration", "1e9"}}), 4294967295u},
        {with({{"Sampling", "0"}}), 0u},
    };
    for (const auto& [properties, count] : counts)
        EXPECT_EQ(AudioStimulusModel::readParameters(properties).count, count) << count;
    // 0.01 s at 44100 Hz is 441 frames of 4 bytes per channel after a 54-byte header, so 3582
    // bytes for two channels and 1818 for one. Left and Right still store both channels.
    const std::pair<const char*, int> layouts[] = {{"Stereo", 2}, {"Left", 2}, {"Right", 2}, {"Mono", 1}};
    for (const auto& [title, channels] : layouts) {
        const QByteArray data = AudioStimulusModel::soundData(with({{"Channels", title}, {"Duration", "0.01"}}));
        EXPECT_EQ(data.size(), 54 + 441 * channels * 4) << title;
    }
}

TEST(AudioStimulusModel, ThePreviewPlotsTheSpectrumOrTheWaveform)
{
    // The 16384 points are 22050/16384 = 1.3458 Hz apart. The point nearest to 440 Hz is number
    // 327, at 440.09 Hz, so a tolerance of 1.5 Hz allows about one step.
    const auto spectrum = AudioStimulusModel::preview(defaults(), "Frequency", "Linear");
    ASSERT_EQ(spectrum.x.size(), 16384u);
    EXPECT_NEAR(spectrum.x[1], 1.3458f, 1e-4f);
    EXPECT_FLOAT_EQ(spectrum.xMax, 22050.0f);
    EXPECT_EQ(spectrum.xTitle, "Frequency (Hz)");
    EXPECT_EQ(spectrum.yTitle, "Power");
    // The tone's peak lies at its frequency.
    const auto peak = std::max_element(spectrum.y.begin(), spectrum.y.end()) - spectrum.y.begin();
    EXPECT_NEAR(spectrum.x[std::size_t(peak)], 440.0f, 1.5f);
    EXPECT_EQ(spectrum.yMax, spectrum.y[std::size_t(peak)]);

    // The linear value is squared before 10 * log10, so a factor of ten in it is 20 dB. The peak's
    // index is taken over from the linear preview.
    const auto decibels = AudioStimulusModel::preview(defaults(), "Frequency", "Log");
    EXPECT_EQ(decibels.yTitle, "Power (dB)");
    EXPECT_NEAR(decibels.y[std::size_t(peak)], 10.0f * std::log10(spectrum.yMax * spectrum.yMax), 1e-3f);

    // Sample n is plotted at 0.01 * n / 441 s, so the last one falls just short of xMax. The 4.4
    // periods of the tone in this time reach both crests, hence the range of -0.5 to 0.5.
    const auto waveform = AudioStimulusModel::preview(with({{"Duration", "0.01"}}), "Time", "Linear");
    ASSERT_EQ(waveform.x.size(), 441u);
    EXPECT_FLOAT_EQ(waveform.x[441 / 2], 0.01f * 220 / 441);
    EXPECT_FLOAT_EQ(waveform.xMax, 0.01f);
    EXPECT_EQ(waveform.xTitle, "Time (s)");
    EXPECT_EQ(waveform.yTitle, "Amplitude");
    EXPECT_NEAR(waveform.yMax, 0.5f, 1e-3f);
    EXPECT_NEAR(waveform.yMin, -0.5f, 1e-3f);
    const auto logWave = AudioStimulusModel::preview(with({{"Duration", "0.01"}}), "Time", "Log");
    EXPECT_EQ(logWave.yTitle, "Log Amplitude");
    // The tone's first sample is 0, which is plotted as 0.5 of full scale, about -6.02 dB.
    EXPECT_FLOAT_EQ(logWave.y[0], 20.0f * std::log10(0.5f)) << "a sample of 0 lies half way";

    // No duration and no rate are two ways to a count of 0; both must give an empty graph and a
    // file without samples.
    for (const auto& silent : {with({{"Duration", "0"}}), with({{"Sampling", "0"}})}) {
        EXPECT_FALSE(AudioStimulusModel::preview(silent, "Frequency", "Log").hasPoints());
        EXPECT_EQ(AudioStimulusModel::soundData(silent).size(), 54) << "the header alone";
    }
}

TEST(AudioStimulusModel, SoundsPlayAndReportTheirProgress)
{
    test::TemporaryHome home;
    // The null device has to be set up before the first play, so that the test needs no sound
    // hardware.
    test::useNullSoundDevice(home);
    AudioStimulusModel model;
    LogCapture log;
    ASSERT_TRUE(model.play(with({{"Duration", "0.5"}})));
    EXPECT_DOUBLE_EQ(model.soundDuration(), 0.5);
    // Waits in steps of 1 ms for at least one second in all. If the progress stays at 0 the loop
    // ends and the next check fails, so the test cannot hang here.
    for (int i = 0; i < 1000 && model.progress() == 0.0; ++i)
        WaitSecs(0.001);
    EXPECT_GT(model.progress(), 0.0);
    model.stop();
    EXPECT_FALSE(model.isPlaying());
    // A sound that cannot be played says so and leaves the pane idle.
    EXPECT_FALSE(model.play(with({{"Sampling", "0"}})));
    EXPECT_TRUE(log.contains("error in createTone: failed to allocate tone sound!"));
    EXPECT_FALSE(model.isPlaying());
}

TEST(AudioStimulusModel, SavesGoWholeIntoPlaceOrSayWhyNot)
{
    test::TemporaryHome home;
    const QString folder = AudioStimulusModel::soundsFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(folder.startsWith(home.path()));
    EXPECT_TRUE(folder.endsWith("Tessaphorine/Sounds"));

    // The test itself never makes the folder "Generated": saving has to create it, and to expand
    // "~" to the temporary home.
    const QByteArray data = AudioStimulusModel::soundData(with({{"Duration", "0.01"}}));
    QString error;
    ASSERT_TRUE(AudioStimulusModel::saveSound(data, "~/Generated/tone.aif", &error)) << error.toStdString();
    EXPECT_EQ(test::readFile(home.file("Generated/tone.aif")), data);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // counted.
    EXPECT_TRUE(QDir(home.file("Generated")).entryList(QDir::Files | QDir::Hidden).size() == 1)
        << "no file left beside it";

    // A plain file in the folder's place makes the save fail whatever the user's permissions are,
    // even for root.
    home.writeFile("blocked", "a file where a folder should be");
    EXPECT_FALSE(AudioStimulusModel::saveSound(data, home.file("blocked/tone.aif"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The sound could not be saved to '%1'").arg(home.file("blocked/tone.aif"))))
        << error.toStdString();
}

}  // namespace
}  // namespace tp
