/*
 * Checks the way from tone settings to a plotted spectrum, to an AIFF image in memory and to a
 * file that is read back. The settings come from sine(); updateGraph turns them into the power
 * graph, while createTone turns them into bytes that sampleAt or readSoundData decodes. Rates and
 * frequencies are chosen so that the expected bins and samples can be worked out by hand.
 */
#include "editors/sounds/ToneGenerator.h"
#include "presentation/media/SoundFile.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tp {
namespace {

ToneSettings sine(double duration, unsigned rate, double frequency, const char* channels = "Mono")
{
    ToneSettings s;
    s.type = QStringLiteral("Sinewave Tone");
    s.channels = QString::fromLatin1(channels);
    s.rate = rate;
    s.duration = duration;
    s.frequency = frequency;
    s.graphUnit = QStringLiteral("Linear");
    return s;
}

// Reads one big-endian 32-bit sample behind the 54 header bytes: 12 for FORM, 26 for COMM and 16
// for the start of SSND. The index counts samples over all channels, so slot s of frame f in a
// w-channel image is f * w + s.
std::int32_t sampleAt(const QByteArray& image, int index)
{
    return qFromBigEndian<std::int32_t>(image.constData() + 54 + 4 * index);
}

TEST(ToneGeneratorTest, OneSecondAtCdRateGivesSixteenThousandPointsUpToHalfTheRate)
{
    // The largest power of two within 44100 samples is 32768, so the bins lie 44100 / 32768 =
    // 1.346 Hz apart.
    const AudioStimulusModel::PreviewGraph graph = ToneGenerator::updateGraph(sine(1.0, 44100, 440.0));
    ASSERT_EQ(graph.x.size(), 16384u);  // a spectrum of 65536 floats, read to a quarter
    EXPECT_FLOAT_EQ(graph.x[1], float(44100.0 / 32768.0));
    // With even spacing the last point lies at 16383 * 1.346 = 22048.65 Hz, so xMax is half the
    // rate itself and not the last x.
    EXPECT_NEAR(graph.xMax, 22050.0f, 0.01f);
    EXPECT_EQ(graph.xTitle, "Frequency (Hz)");
    EXPECT_EQ(graph.yTitle, "Power");
}

TEST(ToneGeneratorTest, ASineOnABinPeaksAtAQuarterOrMinusTwelveDecibels)
{
    // 1024 samples analysed whole; bin 64 of the 1024-point transform is 64 cycles per 1024 samples.
    ToneSettings s = sine(1.0, 1024, 64.0);
    AudioStimulusModel::PreviewGraph linear = ToneGenerator::updateGraph(s);
    ASSERT_GT(linear.y.size(), 64u);
    // A full-scale sine puts half its amplitude into the positive-frequency bin, and 0.5 squared
    // is 0.25.
    EXPECT_NEAR(linear.y[64], 0.25f, 1e-4f);
    EXPECT_NEAR(linear.yMax, 0.25f, 1e-4f);

    s.graphUnit = QStringLiteral("Log");
    AudioStimulusModel::PreviewGraph decibels = ToneGenerator::updateGraph(s);
    // The expected level is 20 * log10(0.25) = -12.04, so the factor 20 applies to the plotted
    // power.
    EXPECT_NEAR(decibels.y[64], -12.04f, 0.01f);
    EXPECT_EQ(decibels.yTitle, "Power (dB)");
}

TEST(ToneGeneratorTest, ADurationOfZeroPlotsNothingAndMakesAHeaderAlone)
{
    const ToneSettings s = sine(0.0, 44100, 440.0);
    EXPECT_FALSE(ToneGenerator::updateGraph(s).hasPoints());
    // A tone without samples still gives a complete header, which keeps it distinct from the empty
    // array that stands for a refusal.
    const QByteArray image = ToneGenerator::createTone(s);
    EXPECT_EQ(image.size(), 54);
    EXPECT_EQ(image.left(4), "FORM");
}

TEST(ToneGeneratorTest, ChannelTitlesLayOutTheirFrames)
{
    // A quarter of the rate: samples 0, 1, 0, -1, ...
    const struct {
        const char* channels;
        int width;  // samples per frame
        int sampleSlot;  // where the tone goes in a frame, -1 for both
    } cases[] = {{"Mono", 1, 0}, {"Stereo", 2, -1}, {"Left", 2, 0}, {"Right", 2, 1}};
    for (const auto& c : cases) {
        const QByteArray image = ToneGenerator::createTone(sine(1.0, 8, 2.0, c.channels));
        ASSERT_EQ(image.size(), 54 + 8 * 4 * c.width) << c.channels;
        // The channel count sits at offset 20, after the 12-byte FORM header and the 8 bytes that
        // open COMM.
        EXPECT_EQ(qFromBigEndian<std::int16_t>(image.constData() + 20), c.width) << c.channels;
        // Frame 0 is silent in every layout, so only a frame with a non-zero sample tells the
        // slots apart. For "Right", sample 3 carries the tone and sample 2 is zero.
        const int frame = 1;  // the sample 1.0
        for (int slot = 0; slot < c.width; ++slot) {
            const bool carries = c.sampleSlot < 0 || c.sampleSlot == slot;
            EXPECT_EQ(sampleAt(image, frame * c.width + slot), carries ? 2147483647 : 0) << c.channels << slot;
        }
    }
}

TEST(ToneGeneratorTest, ATooLargeToneIsRefusedBeforeAnythingIsAllocated)
{
    // Days of stereo sound: far past the format's 32-bit sizes.
    const ToneSettings s = sine(86400.0 * 3, 96000, 440.0, "Stereo");
    // 259200 s * 96000 frames * 8 bytes is about 199 GB, against the 4 GiB a 32-bit size can
    // express.
    EXPECT_TRUE(ToneGenerator::createTone(s).isEmpty());
    EXPECT_FALSE(ToneGenerator::updateGraph(s).hasPoints());
}

TEST(ToneGeneratorTest, ASavedToneReadsBackWithItsRateAndSamples)
{
    test::TemporaryHome home;
    const ToneSettings s = sine(0.25, 22050, 441.0, "Left");
    const QByteArray image = ToneGenerator::createTone(s);
    QString error;
    const QString path = home.file("tone.aif");
    ASSERT_TRUE(ToneGenerator::saveSoundPanelDidEnd(path, 1, image, &error)) << error.toStdString();

    SoundSamples sound;
    ASSERT_TRUE(readSoundFile(path, sound, &error)) << error.toStdString();
    EXPECT_EQ(sound.sampleRate, 22050);
    EXPECT_EQ(sound.channels, 2);
    // 0.25 * 22050 = 5512.5, and the half frame is dropped.
    ASSERT_EQ(sound.frameCount(), 5512);
    // The ratio goes through float to match the generator's precision. With the double value the
    // phase at frame 5511 would be off by about 1.5e-5 radians, enough to miss the 1e-6 tolerance.
    const double cyclesPerSample = double(float(441.0 / 22050.0));
    for (int i : {0, 7, 100, 5511}) {
        EXPECT_NEAR(sound.samples[2 * i], std::sin(i * M_PI * 2.0 * cyclesPerSample), 1e-6) << i;
        EXPECT_EQ(sound.samples[2 * i + 1], 0.0f) << i;
    }

    SoundSamples fromMemory;
    ASSERT_TRUE(readSoundData(image, fromMemory, &error));
    EXPECT_EQ(fromMemory.samples, sound.samples);
}

TEST(ToneGeneratorTest, ACancelledSaveWritesNothing)
{
    test::TemporaryHome home;
    const QString path = home.file("cancelled.aif");
    QString error;
    // 0 is the panel's cancel code. Cancelling returns true, since the caller has no error to
    // show.
    EXPECT_TRUE(ToneGenerator::saveSoundPanelDidEnd(path, 0, ToneGenerator::createTone(sine(0.1, 8000, 440)), &error));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ToneGeneratorTest, NoisesStayWithinFullScaleAndSuccessivePinkNoisesDiffer)
{
    std::vector<float> white(4096), pinkA(4096), pinkB(4096);
    generateSound(white.data(), 4096, 'N', 0.0f, 0);
    generateSound(pinkA.data(), 4096, 'N', 0.0f, 1);
    generateSound(pinkB.data(), 4096, 'N', 0.0f, 1);
    for (float v : white)
        ASSERT_TRUE(v >= -1.0f && v <= 1.0f);
    for (float v : pinkA)
        ASSERT_TRUE(v >= -1.0f && v < 1.0f);
    // Both calls have the same arguments, so a generator that restarted from a fixed state on each
    // call would fail here.
    EXPECT_NE(pinkA, pinkB);
}

TEST(ToneGeneratorTest, TheRateIsTheLeadingDigitsOfItsTitle)
{
    EXPECT_EQ(ToneSettings::rateFromTitle("44100 Hz"), 44100u);
    EXPECT_EQ(ToneSettings::rateFromTitle("48000"), 48000u);
    EXPECT_EQ(ToneSettings::rateFromTitle("Hz"), 0u);
}

}  // namespace
}  // namespace tp
