// Tones and noises as synthesised, and their AIFF file image: samples against their formulas,
// envelopes, ranges, the header with its 80-bit rate, channel layouts, and the file read back.

#include "presentation/media/SoundFile.h"
#include "stimuli/sounds/AiffSound.h"
#include "stimuli/sounds/AudioSynthesis_p.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tp {
namespace {

// The tests take this as a base and change single members for their variants. The envelope is
// centred on 0, so its width of 1000 s reaches 500 s into the sound.
AudioParameters tone(float frequency, unsigned rate, float volume = 100.0f)
{
    AudioParameters p;
    p.duration = 1.0f;
    p.volume = volume;
    p.samplingRate = rate;
    p.carrierKind = AudioCarrier::Tone;
    p.carrierFrequency = frequency;
    p.envelopeKind = AudioEnvelope::Rectangle;
    p.envelopeWidth = 1000.0f;  // wide enough to keep every sample
    return p;
}

// The first byte is the most significant. The cast to an unsigned byte matters where char is
// signed: 0xAC would otherwise widen to 0xFFFFFFAC and overwrite the bytes already shifted in.
// Four bytes must be present from the given position on.
std::uint32_t bigEndianWord(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

TEST(SynthesisedSound, AToneStartsAtZeroAndFollowsItsFrequency)
{
    const std::unique_ptr<float[]> a = createAudoStimulus(44100, tone(440.0f, 44100));
    EXPECT_EQ(a[0], 0.0f);
    for (unsigned n : {1u, 25u, 100u, 1234u, 44099u})
        EXPECT_NEAR(a[n], std::sin(2.0 * M_PI * 440.0 * n / 44100.0), 2e-4) << n;
    // 441 Hz repeats every 100 samples exactly.
    const std::unique_ptr<float[]> b = createAudoStimulus(1000, tone(441.0f, 44100, 50.0f));
    for (unsigned n = 0; n < 900; n += 37)
        EXPECT_NEAR(b[n + 100], b[n], 1e-4f) << n;
    EXPECT_NEAR(*std::max_element(b.get(), b.get() + 1000), 0.5f, 1e-3f) << "the volume scales the amplitude";
    // A phase of a quarter period starts at the crest.
    AudioParameters shifted = tone(440.0f, 44100);
    // The phase is a time in seconds, not an angle: a quarter of the period of 1/440 s.
    shifted.tonePhase = 0.25f / 440.0f;
    EXPECT_NEAR(createAudoStimulus(1, shifted)[0], 1.0f, 1e-4f);
    // A count of 0 yields a null pointer, so the result must not be indexed without checking the
    // count.
    EXPECT_EQ(createAudoStimulus(0, tone(440.0f, 44100)), nullptr);
}

TEST(SynthesisedSound, EnvelopesAreCentredOnTheirDelay)
{
    // At 1000 samples per second sample n lies at n ms. A rectangle of 1 s around 0 ends at 0.5 s,
    // so samples 0 to 499 are kept and sample 500, right on the edge, is already silent.
    AudioParameters rectangle = tone(441.0f, 1000);
    rectangle.envelopeWidth = 1.0f;
    const std::unique_ptr<float[]> r = createAudoStimulus(1000, rectangle);
    // Only the second half of a rectangle centred at 0 lies in the sound.
    for (unsigned n = 500; n < 1000; ++n)
        ASSERT_EQ(r[n], 0.0f) << n;
    for (unsigned n = 0; n < 500; ++n)
        ASSERT_NEAR(r[n], std::sin(2.0 * M_PI * 441.0 * n / 1000.0), 1e-4) << n;

    AudioParameters gaussian = tone(250.0f, 1000, 80.0f);  // the crest every 4 samples, at 1, 5, ...
    gaussian.envelopeKind = AudioEnvelope::Gaussian;
    gaussian.envelopeWidth = 0.1f;
    gaussian.envelopeDelay = 0.5f;
    // 1 ms is one sample, a quarter of the 4-sample period, which moves the crests to the
    // multiples of 4. Samples 500 and 600 are then both crests, and the values read there are
    // those of the envelope alone: 0.8 at the centre and 0.8 * exp(-0.5), about 0.485, at 100
    // samples or one sigma away.
    gaussian.tonePhase = 0.001f;  // the crest falls on sample 500
    const std::unique_ptr<float[]> g = createAudoStimulus(1000, gaussian);
    EXPECT_NEAR(g[500], 0.8f, 1e-4f) << "full amplitude at the centre";
    EXPECT_NEAR(g[600], 0.8f * std::exp(-0.5f), 1e-4f) << "one sigma away";
}

TEST(SynthesisedSound, NoisesStayWithinFullScale)
{
    // The range is half-open: -1 may occur, 1 may not. The two looser bounds make sure that the
    // noise swings well to both sides, which silence or a one-sided signal would not.
    for (const int colour : {NoiseColor::White, NoiseColor::Pink}) {
        SCOPED_TRACE(colour);
        AudioParameters noise = tone(0.0f, 44100);
        noise.carrierKind = AudioCarrier::Noise;
        noise.noiseColor = colour;
        const std::unique_ptr<float[]> s = createAudoStimulus(44100, noise);
        const auto [lo, hi] = std::minmax_element(s.get(), s.get() + 44100);
        EXPECT_GE(*lo, -1.0f);
        EXPECT_LT(*hi, 1.0f);
        EXPECT_LT(*lo, -0.3f);
        EXPECT_GT(*hi, 0.3f);
    }
}

TEST(SynthesisedSound, RatesAreWrittenAsExtendedNumbers)
{
    using Bytes = std::array<std::uint8_t, 10>;
    // Two bytes hold the exponent plus 16383, and eight hold the mantissa with its leading 1
    // written out. For 44100, which lies between 2^15 and 2^16, the exponent is 16383 + 15 =
    // 0x400E and the mantissa starts with 44100 itself, 0xAC44. For 8000 the exponent is 12, and
    // 0x1F40 moves up three bits to 0xFA00. Zero has no leading 1 and is all zero bytes.
    const std::pair<double, Bytes> cases[] = {
        {44100, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {8000, {0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [rate, bytes] : cases)
        EXPECT_EQ(extendedSampleRate(rate), bytes) << rate;
}

TEST(SynthesisedSound, SamplesBecomeSaturatedThirtyTwoBitIntegers)
{
    // Samples are scaled by 2^31, so -1 fits exactly while 1 is one too large and is capped. NaN
    // becomes silence. The smallest integer is written as a difference because 2147483648 does not
    // fit an int before the minus is applied.
    const std::pair<float, std::int32_t> cases[] = {
        {1.0f, 2147483647}, {-1.0f, -2147483647 - 1}, {0.5f, 1 << 30}, {-0.25f, -(1 << 29)},
        {0.0f, 0},          {2.0f, 2147483647},       {NAN, 0},
    };
    for (const auto& [v, sample] : cases)
        EXPECT_EQ(aiffSample(v), sample) << v;
    // A sine at a quarter of the rate reaches full scale, which is written as the largest sample.
    const std::unique_ptr<float[]> quarter = createAudoStimulus(2, tone(11025.0f, 44100));
    EXPECT_EQ(aiffSample(quarter[1]), 2147483647);
}

TEST(SynthesisedSound, TheFileImageFollowsTheChannelLayout)
{
    const float samples[] = {0.5f, -0.25f};
    struct Case {
        const char* title;
        std::vector<std::uint32_t> words;
    };
    // 0.5 is 2^30, or 0x40000000, and -0.25 is -2^29, which is 0xE0000000 in two's complement.
    const std::uint32_t a = 0x40000000u, b = 0xE0000000u;
    const Case cases[] = {
        {"Stereo", {a, a, b, b}},
        {"Left", {a, 0, b, 0}},
        {"Right", {0, a, 0, b}},
        {"Mono", {a, b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const ChannelLayout layout = channelLayoutNamed(QString::fromLatin1(c.title));
        QString error;
        const QByteArray data = aiffSoundData(samples, 2, layout, 44100, &error);
        // The words cover two frames, so half their number is the channel count. The file is 54 +
        // 16 = 70 bytes for two channels and 62 for one.
        const int channels = int(c.words.size()) / 2;
        ASSERT_EQ(data.size(), 54 + 2 * channels * 4);
        EXPECT_EQ(data.left(4), "FORM");
        // The length leaves out the 8 bytes of the tag and the length itself: 62 for a 70-byte
        // file.
        EXPECT_EQ(bigEndianWord(data, 4), std::uint32_t(data.size() - 8));
        EXPECT_EQ(data.mid(8, 8), "AIFFCOMM");
        EXPECT_EQ(bigEndianWord(data, 16), 18u);
        EXPECT_EQ(data.mid(20, 2), QByteArray::fromHex(channels == 2 ? "0002" : "0001"));
        EXPECT_EQ(bigEndianWord(data, 22), 2u) << "frames";
        EXPECT_EQ(data.mid(26, 2), QByteArray::fromHex("0020"));
        EXPECT_EQ(data.mid(28, 10), QByteArray::fromHex("400EAC44000000000000"));
        EXPECT_EQ(data.mid(38, 4), "SSND");
        // Counts the sample bytes, 8 per channel for the two frames, plus the two zero words
        // checked below, so 24 for two channels. The samples start after those words, at byte 54.
        EXPECT_EQ(bigEndianWord(data, 42), std::uint32_t(channels * 8 + 8));
        EXPECT_EQ(bigEndianWord(data, 46), 0u);
        EXPECT_EQ(bigEndianWord(data, 50), 0u);
        for (std::size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(bigEndianWord(data, 54 + 4 * int(i)), c.words[i]) << i;
    }
}

TEST(SynthesisedSound, AnEmptySoundIsTheHeaderAloneAndAHugeOneIsRefused)
{
    QString error;
    // A null pointer is accepted with a count of 0. The lengths shrink to 54 - 8 = 46 and to the 8
    // bytes of the two words before the samples.
    const QByteArray empty = aiffSoundData(nullptr, 0, channelLayoutNamed("Stereo"), 44100, &error);
    ASSERT_EQ(empty.size(), 54);
    EXPECT_EQ(bigEndianWord(empty, 4), 46u);
    EXPECT_EQ(bigEndianWord(empty, 42), 8u);

    // 600000000 frames of 8 bytes make 4.8e9 bytes, more than a 32-bit length can state. The
    // refusal has to come before any sample is read, since the pointer is null.
    EXPECT_TRUE(aiffSoundData(nullptr, 600000000u, channelLayoutNamed("Stereo"), 44100, &error).isEmpty());
    EXPECT_TRUE(error.contains("too long")) << error.toStdString();
}

TEST(SynthesisedSound, TheFileReadsBackAsTheSound)
{
    test::TemporaryHome home;
    const std::unique_ptr<float[]> samples = createAudoStimulus(441, tone(441.0f, 44100, 50.0f));
    QString error;
    const QByteArray data = aiffSoundData(samples.get(), 441, channelLayoutNamed("Left"), 44100, &error);
    const QString path = home.writeFile("tone.aif", data);
    SoundSamples sound;
    ASSERT_TRUE(readSoundFile(path, sound, &error)) << error.toStdString();
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.sampleRate, 44100);
    ASSERT_EQ(sound.frameCount(), 441);
    // Frames are interleaved, with the left sample at 2n and the right at 2n + 1. The layout is
    // "Left", so the right one must be exactly 0, while the left may differ by rounding.
    for (std::size_t n = 0; n < 441; n += 20) {
        EXPECT_NEAR(sound.samples[2 * n], samples[n], 1e-6f) << n;
        EXPECT_EQ(sound.samples[2 * n + 1], 0.0f) << n;
    }
}

}  // namespace
}  // namespace tp
