/*
 * Turns a dictionary of sound properties into something to see, save or hear. The preview, the
 * file image and playback all start with readParameters and createAudoStimulus, then part ways:
 * previewOf makes graph points, aiffSoundData makes a file, and play spreads the samples over
 * interleaved channels for a SoundPlayer. The static methods keep no state between calls; playback
 * shares currentsound and the duration recorded when it started.
 */
#include "stimuli/sounds/AudioStimulusModel.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/imaging/RealFFT.h"
#include "model/values/KeyDefaults.h"
#include "model/values/PropertyListIO.h"
#include "presentation/media/SoundPlayer.h"

#include <QDir>

#include <cmath>
#include <limits>

namespace tp {
namespace {

// Values are kept as text and parsed in readParameters. Both envelope types have their own width
// and delay keys here, so either type finds its values whichever is chosen.
constexpr KeyDefault kDefaults[] = {
    {"Channels", "Stereo"},
    {"Bits", "32"},
    {"Sampling", "44100"},
    {"Duration", "1.000"},
    {"Volume", "50"},
    {"CarrierType", "Tone"},
    {"CarrierSF", "440"},
    {"CarrierPhase", "0.000"},
    {"NoiseColor", "White"},
    {"EnvelopeType", "Rectangle"},
    {"EnvelopeSigma", "1.000"},
    {"EnvelopeDelaySigma", "0.000"},
    {"EnvelopeDuration", "1.000"},
    {"EnvelopeDelayRectangle", "0.000"},
};

// Titles naming a tone carrier and a rectangular envelope.
constexpr const char* kToneTitles[] = {"Tone", "Sinewave Tone"};
constexpr const char* kRectangleTitles[] = {"Rectangle", "Square"};

template <std::size_t N> bool isOneOf(const QString& text, const char* const (&titles)[N])
{
    for (const char* title : titles)
        if (text == QLatin1String(title))
            return true;
    return false;
}

float field(const Dictionary& properties, const char* key)
{
    return properties.floatValue(QLatin1String(key));
}

}  // namespace

AudioStimulusModel::AudioStimulusModel() = default;

// Defined here, where SoundPlayer is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
AudioStimulusModel::~AudioStimulusModel() = default;

void AudioStimulusModel::setDefault(Dictionary& properties)
{
    addMissingKeys(properties, kDefaults);
}

AudioStimulusModel::Synthesis AudioStimulusModel::readParameters(const Dictionary& properties)
{
    Synthesis synthesis;
    AudioParameters& p = synthesis.parameters;
    // A negative rate becomes 0 before the cast, which would otherwise wrap it to a huge unsigned
    // value. A rate of 0 then gives a count of 0.
    p.samplingRate = unsigned(std::max(0, properties.intValue(QStringLiteral("Sampling"))));
    p.duration = field(properties, "Duration");
    p.volume = field(properties, "Volume");
    // The count from the duration as typed, in double precision (0.01 s at 44100 Hz is 441 samples).
    const double count = properties.doubleValue(QStringLiteral("Duration")) * double(p.samplingRate);
    // The test and the cap keep the cast in range: negative or NaN counts give 0, and a fraction
    // of a sample is dropped, so 0.5 s at 11025 Hz (5512.5) gives 5512.
    synthesis.count = count > 0.0 ? unsigned(std::min(count, double(std::numeric_limits<unsigned>::max()))) : 0u;
    p.carrierKind = isOneOf(properties.stringValue(QStringLiteral("CarrierType")), kToneTitles) ? AudioCarrier::Tone
                                                                                                  : AudioCarrier::Noise;
    p.carrierFrequency = field(properties, "CarrierSF");
    p.tonePhase = field(properties, "CarrierPhase");
    p.noiseColor = properties.stringValue(QStringLiteral("NoiseColor")) == QLatin1String("Pink") ? NoiseColor::Pink
                                                                                                 : NoiseColor::White;
    // Width and delay are read from the keys of the chosen envelope; createAudoStimulus takes the
    // width as a full width for the rectangle but as a sigma for the Gaussian.
    if (isOneOf(properties.stringValue(QStringLiteral("EnvelopeType")), kRectangleTitles)) {
        p.envelopeKind = AudioEnvelope::Rectangle;
        p.envelopeWidth = field(properties, "EnvelopeDuration");
        p.envelopeDelay = field(properties, "EnvelopeDelayRectangle");
    } else {
        p.envelopeKind = AudioEnvelope::Gaussian;
        p.envelopeWidth = field(properties, "EnvelopeSigma");
        p.envelopeDelay = field(properties, "EnvelopeDelaySigma");
    }
    synthesis.layout = channelLayoutNamed(properties.stringValue(QStringLiteral("Channels")));
    return synthesis;
}

AudioStimulusModel::PreviewGraph AudioStimulusModel::preview(const Dictionary& properties, const QString& space,
                                                             const QString& scale)
{
    const Synthesis synthesis = readParameters(properties);
    const std::unique_ptr<float[]> samples = createAudoStimulus(synthesis.count, synthesis.parameters);
    // Null samples are passed on with a count of 0, which previewOf answers with a graph without
    // points.
    return previewOf(samples.get(), samples ? synthesis.count : 0, synthesis.parameters.duration,
                     space == QLatin1String("Frequency"), scale == QLatin1String("Log"));
}

AudioStimulusModel::PreviewGraph AudioStimulusModel::previewOf(const float* samples, unsigned count, float duration,
                                                               bool spectrum, bool log)
{
    PreviewGraph graph;
    if (duration == 0.0f || count == 0 || !samples)
        return graph;
    graph.yMin = std::numeric_limits<float>::max();
    graph.yMax = std::numeric_limits<float>::min();
    // Stores a point and widens the y range in one step, so the range follows the values as
    // plotted, after any conversion to decibels.
    const auto keep = [&](float x, float y) {
        graph.x.push_back(x);
        graph.y.push_back(y);
        graph.yMin = std::min(graph.yMin, y);
        graph.yMax = std::max(graph.yMax, y);
    };
    int length = 0;
    // realFFT is given its count as an int, so a larger unsigned count is capped instead of
    // turning negative.
    const int analysed = int(std::min<unsigned>(count, unsigned(std::numeric_limits<int>::max())));
    // A null result, whether no spectrum was asked for or none could be made, falls through to the
    // waveform below.
    const std::unique_ptr<float[]> fft = spectrum ? realFFT(samples, analysed, &length) : nullptr;
    if (fft) {
        // The effective rate over the bins of the lower half.
        const double rate = double(count) / double(duration);
        const double half = double(length) / 2.0;
        // The result is read as pairs of real and imaginary floats. With a length of 1024, half is
        // 512 and bins is 256, so at a rate of 44100 Hz bin 1 lies at about 86 Hz and the axis
        // ends at 22050 Hz.
        const int bins = length / 4;
        for (int j = 0; j < bins; ++j) {
            const float re = fft[std::size_t(2 * j)];
            const float im = fft[std::size_t(2 * j + 1)];
            const float power = re * re + im * im;
            // Squared magnitude takes a factor of 10 in decibels, and the linear scale takes its
            // root: a power of 100 plots as 20 dB or as 10.
            keep(float(rate * j / half), log ? 10.0f * std::log10(power) : std::sqrt(power));
        }
        graph.xMax = float(rate * bins / half);
        graph.xTitle = QStringLiteral("Frequency (Hz)");
        graph.yTitle = log ? QStringLiteral("Power (dB)") : QStringLiteral("Power");
        return graph;
    }
    for (unsigned i = 0; i < count; ++i) {
        const float v = samples[i];
        // Logarithms need positive input, so the log scale first maps -1..1 onto 0..1: a sample of
        // 1 plots at 0 dB and silence at about -6 dB. The product is formed in double precision
        // before it is narrowed for the time axis.
        keep(float(double(duration) * i / count), log ? 20.0f * std::log10((v + 1.0f) * 0.5f) : v);
    }
    graph.xMax = duration;
    graph.xTitle = QStringLiteral("Time (s)");
    graph.yTitle = log ? QStringLiteral("Log Amplitude") : QStringLiteral("Amplitude");
    return graph;
}

QByteArray AudioStimulusModel::soundData(const Dictionary& properties)
{
    const Synthesis synthesis = readParameters(properties);
    const std::unique_ptr<float[]> samples = createAudoStimulus(synthesis.count, synthesis.parameters);
    // A count of 0 also gives null samples but is no failure: the image is then the 54-byte header
    // alone. Null with a positive count means the allocation failed.
    if (synthesis.count > 0 && !samples) {
        appLog(QStringLiteral("error in createTone: failed to allocate sound data!"));
        return {};
    }
    QString error;
    QByteArray data = aiffSoundData(samples.get(), synthesis.count, synthesis.layout,
                                    synthesis.parameters.samplingRate, &error);
    // Even a sound without samples has its header, so an empty array can only mean an error.
    if (data.isEmpty())
        appLog(QStringLiteral("error in createTone: %1").arg(error));
    return data;
}

bool AudioStimulusModel::play(const Dictionary& properties)
{
    // The earlier sound is stopped and released before the new one is built, so it is gone even
    // when this call fails.
    stop();
    currentsound.reset();
    const Synthesis synthesis = readParameters(properties);
    const std::unique_ptr<float[]> samples = createAudoStimulus(synthesis.count, synthesis.parameters);
    SoundSamples sound;
    sound.channels = synthesis.layout.channels;
    sound.sampleRate = int(synthesis.parameters.samplingRate);
    // Samples are interleaved, one float per channel in each frame. The zero fill gives silence
    // wherever the loop below writes nothing.
    sound.samples.assign(std::size_t(synthesis.count) * std::size_t(sound.channels), 0.0f);
    for (unsigned i = 0; samples && i < synthesis.count; ++i) {
        float* frame = sound.samples.data() + std::size_t(i) * std::size_t(sound.channels);
        if (sound.channels == 1) {
            frame[0] = samples[i];
            continue;
        }
        frame[0] = synthesis.layout.left ? samples[i] : 0.0f;
        frame[1] = synthesis.layout.right ? samples[i] : 0.0f;
    }
    QString error;
    currentsound = SoundPlayer::open(std::move(sound), &error);
    if (!currentsound) {
        appLog(QStringLiteral("error in createTone: failed to allocate tone sound! (%1)").arg(error));
        return false;
    }
    if (!currentsound->start()) {
        appLog(QStringLiteral("error in createTone: tone failed to play!"));
        // Dropping the player that didn't start makes isPlaying false and progress 0 after a
        // failure.
        currentsound.reset();
        return false;
    }
    // Taken from the player, not from the Duration property, so that progress compares its
    // position with the length it reports itself.
    duration = currentsound->duration();
    return true;
}

// The player is kept after stopping, so progress can still ask for its position; play or the
// destructor releases it.
void AudioStimulusModel::stop()
{
    if (currentsound)
        currentsound->stop();
}

bool AudioStimulusModel::isPlaying() const
{
    return currentsound && currentsound->isPlaying();
}

double AudioStimulusModel::progress() const
{
    // Guards against a missing player and against division by zero. Otherwise a position of 0.5 in
    // a sound lasting 2.0 gives 25.
    if (!currentsound || duration <= 0.0)
        return 0.0;
    return currentsound->position() * 100.0 / duration;
}

QString AudioStimulusModel::soundsFolder()
{
    const QString folder = QDir(paths::applicationSupport()).filePath(QStringLiteral("Sounds"));
    // mkpath also creates missing parent folders and leaves an existing folder alone. Its result
    // is not checked, so the path is returned either way.
    QDir().mkpath(folder);
    return folder;
}

// The error pointer must not be null, since a failure writes through it; on success it is left
// untouched. The message names the resolved path, not the name as given.
bool AudioStimulusModel::saveSound(const QByteArray& data, const QString& fileName, QString* error)
{
    const QString path = paths::resolve(fileName);
    QString reason;
    if (plist::writeFileAtomically(path, data, &reason))
        return true;
    *error = QStringLiteral("The sound could not be saved to '%1': %2").arg(path, reason);
    appLog(*error);
    return false;
}

}  // namespace tp
