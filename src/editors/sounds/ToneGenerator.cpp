/*
 * Turns a ToneSettings into samples and from there into either a spectrum or an AIFF image that
 * can be played or saved. Both paths share the same steps: count the frames, check their size
 * against the 32-bit limit, allocate, then let generateSound fill one buffer. updateGraph and
 * createTone are static and leave nothing in the object; play keeps the sound it opened. Failures
 * to generate or play are logged and show up as an empty result or false.
 */
#include "editors/sounds/ToneGenerator.h"

#include "model/files/Log.h"
#include "model/imaging/PinkNoiseGenerator.h"
#include "presentation/media/SoundFile.h"
#include "presentation/media/SoundPlayer.h"
#include "stimuli/sounds/AiffSound.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace tp {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr unsigned long long kLargestChunk = 4294967295ULL;  // the format's 32-bit sizes
constexpr unsigned long long kHeaderBytes = 54;

// Whether a buffer of count samples of bytesEach (plus extra bytes) stays within 32-bit sizes.
bool fitsFormat(unsigned long long count, unsigned long long bytesEach, unsigned long long extra)
{
    // Dividing the limit avoids a product that could overflow: for two channels of 4 bytes,
    // (4294967295 - 54) / 8 allows 536870905 frames.
    return count <= (kLargestChunk - extra) / bytesEach;
}

std::unique_ptr<float[]> zeroedSamples(unsigned count)
{
    return std::unique_ptr<float[]>(new (std::nothrow) float[std::max(count, 1u)]());
}

}  // namespace

void generateSound(float* samples, int count, char type, float frequency, int colour)
{
    if (type != 'N') {
        // The frequency is already divided by the rate: 440 Hz at 44100 gives about 0.00998 cycles
        // per sample, one period in roughly 100 samples.
        for (int i = 0; i < count; ++i)
            samples[i] = static_cast<float>(std::sin((i * kPi) * 2.0 * frequency));
        return;
    }
    if (colour == 1) {
        PinkNoise pink;
        InitializePinkNoise(&pink, 12);
        for (int i = 0; i < count; ++i)
            samples[i] = GeneratePinkNoise(&pink);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // random() gives 0 to 2^31 - 1 and the factor is 1 / 2^31, so uniform lies in 0..1; the
        // next line stretches it to -1..1, with 0.5 becoming 0.
        const float uniform = static_cast<float>(random()) * 4.65661287e-10f;
        samples[i] = static_cast<float>(2.0 * (uniform - 0.5));
    }
}

unsigned ToneSettings::rateFromTitle(const QString& title)
{
    unsigned long long rate = 0;
    for (QChar c : title.trimmed()) {
        if (!c.isDigit())
            break;
        // The cap is applied at each digit, so rate * 10 stays far inside 64 bits however long the
        // title is.
        rate = std::min<unsigned long long>(rate * 10 + static_cast<unsigned>(c.digitValue()),
                                            std::numeric_limits<unsigned>::max());
    }
    return static_cast<unsigned>(rate);
}

unsigned ToneSettings::frameCount() const
{
    const double frames = static_cast<double>(rate) * duration;
    // Written as a negation so that a NaN product also gives 0, like a zero or negative one.
    if (!(frames > 0.0))
        return 0;
    return static_cast<unsigned>(std::min(frames, static_cast<double>(kLargestChunk)));
}

// Defined here, where SoundPlayer is a complete type, because the unique_ptr member needs that to
// delete it.
ToneGenerator::ToneGenerator() = default;
ToneGenerator::~ToneGenerator() = default;

AudioStimulusModel::PreviewGraph ToneGenerator::updateGraph(const ToneSettings& settings)
{
    const unsigned frames = settings.frameCount();
    // A rate of 0 gives no frames and so returns here, before the division by the rate below.
    if (settings.duration == 0.0 || frames == 0)
        return {};
    // The resulting limit of 1073741823 samples also keeps the later cast of frames to int in
    // range.
    if (!fitsFormat(frames, sizeof(float), 0)) {
        appLog(QStringLiteral("error in updateGraph: a sound of %1 samples is too large to analyse").arg(frames));
        return {};
    }
    const std::unique_ptr<float[]> samples = zeroedSamples(frames);
    if (!samples) {
        appLog(QStringLiteral("error in updateGraph: failed to allocate sound data!"));
        return {};
    }
    generateSound(samples.get(), static_cast<int>(frames), settings.typeCode(),
                  static_cast<float>(settings.frequency / settings.rate), settings.noiseColour);
    return AudioStimulusModel::previewOf(samples.get(), frames, static_cast<float>(settings.duration), true,
                                         settings.graphUnit == QLatin1String("Log"));
}

QByteArray ToneGenerator::createTone(const ToneSettings& settings)
{
    const ChannelLayout layout = channelLayoutNamed(settings.channels);
    const unsigned frames = settings.frameCount();
    if (!fitsFormat(frames, 4ULL * static_cast<unsigned>(layout.channels), kHeaderBytes)) {
        appLog(QStringLiteral("error in createTone: a tone of %1 frames is too large for a sound file").arg(frames));
        return {};
    }
    const std::unique_ptr<float[]> samples = zeroedSamples(frames);
    if (!samples) {
        appLog(QStringLiteral("error in createTone: failed to allocate sound data!"));
        return {};
    }
    generateSound(samples.get(), static_cast<int>(frames), settings.typeCode(),
                  static_cast<float>(settings.frequency / settings.rate), settings.noiseColour);
    QString error;
    QByteArray image = aiffSoundData(samples.get(), frames, layout, settings.rate, &error);
    if (image.isEmpty())
        appLog(QStringLiteral("error in createTone: failed to allocate data! (%1)").arg(error));
    return image;
}

bool ToneGenerator::play(const QByteArray& image)
{
    stop();
    sound.reset();
    SoundSamples samples;
    QString error;
    if (!readSoundData(image, samples, &error)) {
        appLog(QStringLiteral("error in createTone: failed to allocate tone sound! (%1)").arg(error));
        return false;
    }
    sound = SoundPlayer::open(std::move(samples), &error);
    if (!sound) {
        appLog(QStringLiteral("error in createTone: failed to allocate tone sound! (%1)").arg(error));
        return false;
    }
    if (!sound->start()) {
        appLog(QStringLiteral("error in createTone: tone failed to play!"));
        // Dropped so that hasSound reports false after a failed start.
        sound.reset();
        return false;
    }
    return true;
}

void ToneGenerator::stop()
{
    if (sound)
        sound->stop();
}

bool ToneGenerator::isPlaying() const
{
    return sound && sound->isPlaying();
}

bool ToneGenerator::saveSoundPanelDidEnd(const QString& fileName, int returnCode, const QByteArray& image,
                                         QString* error)
{
    // A cancelled save counts as success, so the caller has no error to show.
    if (returnCode != 1 || fileName.isEmpty())
        return true;
    return AudioStimulusModel::saveSound(image, fileName, error);
}

}  // namespace tp
