/*
 * Feeds a decoded sound to PortAudio's default output from a callback that copies the next block
 * of frames. The audio thread and the controlling thread share only atomics: the next frame to
 * play, the gain, the looping flag and the running flag, while the samples stay unchanged after
 * open(). start() and stop() drive the stream, and fill() advances the frame and ends the stream
 * when a sound that does not loop is used up.
 */
#include "presentation/media/SoundPlayer.h"

#include "platform/libraries/PortAudioLibrary.h"

#include <algorithm>
#include <cstring>

namespace tp {

std::unique_ptr<SoundPlayer> SoundPlayer::open(SoundSamples samples, QString* error)
{
    if (!portAudio().loaded) {
        *error = QStringLiteral("no sound output: %1").arg(portAudio().error);
        return nullptr;
    }
    std::unique_ptr<SoundPlayer> player(new SoundPlayer(std::move(samples)));
    PaError status = portAudio().Pa_Initialize();
    if (status != paNoError) {
        *error = QStringLiteral("no sound output: %1").arg(QString::fromUtf8(portAudio().Pa_GetErrorText(status)));
        return nullptr;
    }
    // Set only after Pa_Initialize() succeeded, because the destructor must match each successful
    // call, and no failed one, with Pa_Terminate().
    player->initialised = true;
    if (player->sound.channels <= 0 || player->sound.sampleRate <= 0) {
        *error = QStringLiteral("the sound has no channels");
        return nullptr;
    }
    // No input channels, and interleaved float output, which is the layout render() writes. The
    // stream keeps the player's address for its callback, so the object must stay where it is for
    // as long as the stream exists.
    status = portAudio().Pa_OpenDefaultStream(
        &player->stream, 0, player->sound.channels, paFloat32, player->sound.sampleRate, paFramesPerBufferUnspecified,
        reinterpret_cast<PaStreamCallback*>(&SoundPlayer::callback), player.get());
    if (status != paNoError) {
        // Keeps the destructor from closing a stream that was never opened.
        player->stream = nullptr;
        *error = QStringLiteral("cannot open the sound output: %1")
                     .arg(QString::fromUtf8(portAudio().Pa_GetErrorText(status)));
        return nullptr;
    }
    return player;
}

SoundPlayer::~SoundPlayer()
{
    // The stream goes first, so that no callback can still be reading the samples when the members
    // are destroyed, and PortAudio is shut down after it.
    if (stream) {
        portAudio().Pa_AbortStream(stream);
        portAudio().Pa_CloseStream(stream);
    }
    if (initialised)
        portAudio().Pa_Terminate();
}

int SoundPlayer::callback(const void*, void* output, unsigned long frames, const void*, unsigned long, void* self)
{
    return static_cast<SoundPlayer*>(self)->fill(static_cast<float*>(output), frames);
}

// Copies in runs that end at the block's end or the sound's end, whichever is nearer. For 100
// frames of sound, at 90 and a block of 30, looping copies 10, wraps, copies 20 and answers 20;
// without looping, 20 frames of silence follow the 10 and the answer is 100.
long long SoundPlayer::render(const SoundSamples& sound, long long at, float* output, unsigned long frames, float gain,
                              bool loop)
{
    const long long total = sound.frameCount();
    const auto channels = static_cast<std::size_t>(sound.channels);
    at = std::min(at, total);
    unsigned long written = 0;
    while (written < frames) {
        if (at >= total) {
            // The test for an empty sound matters when looping: each pass would copy nothing and
            // the loop would not end.
            if (!loop || total == 0)
                break;
            at = 0;
        }
        const long long count = std::min(static_cast<long long>(frames - written), total - at);
        const float* from = sound.samples.data() + at * static_cast<long long>(channels);
        float* to = output + written * channels;
        const auto values = static_cast<std::size_t>(count) * channels;
        if (gain == 1.0f)
            std::memcpy(to, from, values * sizeof(float));
        else
            for (std::size_t i = 0; i < values; ++i)
                to[i] = from[i] * gain;
        written += static_cast<unsigned long>(count);
        at += count;
    }
    std::fill(output + written * channels, output + frames * channels, 0.0f);
    return at;
}

int SoundPlayer::fill(float* output, unsigned long frames)
{
    const long long at = frame.load(std::memory_order_relaxed);
    const bool loop = looping.load(std::memory_order_relaxed);
    const long long next = render(sound, at, output, frames, gain.load(std::memory_order_relaxed), loop);
    // A concurrent setPosition wins over this advance.
    long long expected = at;
    // If at was 1000 and next is 1512, but setPosition() has stored 5000 meanwhile, the exchange
    // fails and 5000 stays.
    frame.compare_exchange_strong(expected, next, std::memory_order_relaxed);
    if ((loop && sound.frameCount() > 0) || next < sound.frameCount())
        return paContinue;
    running.store(false, std::memory_order_relaxed);
    return paComplete;
}

bool SoundPlayer::start()
{
    if (!stream)
        return false;
    // A stream that ended through paComplete is inactive but does not count as stopped, and
    // PortAudio needs it stopped before it can start again. This also restarts a sound that is
    // still playing.
    if (portAudio().Pa_IsStreamStopped(stream) != 1)
        portAudio().Pa_AbortStream(stream);
    if (frame.load() >= sound.frameCount() && looping.load())
        frame.store(0);
    startFrame = frame.load();
    if (startFrame >= sound.frameCount())
        return true;  // at its end: nothing left to play, as a finished sound
    // Set before the stream starts, since the callback may finish a short sound and clear the flag
    // before Pa_StartStream() returns; setting it afterwards would undo that.
    running.store(true);
    if (portAudio().Pa_StartStream(stream) != paNoError) {
        running.store(false);
        return false;
    }
    return true;
}

void SoundPlayer::stop()
{
    running.store(false);
    if (stream && portAudio().Pa_IsStreamStopped(stream) != 1)
        portAudio().Pa_AbortStream(stream);
}

bool SoundPlayer::isPlaying() const
{
    return running.load(std::memory_order_relaxed) && stream && portAudio().Pa_IsStreamActive(stream) == 1;
}

// Counts the frames already handed to PortAudio, which may be a little ahead of what is heard. The
// division is sound because open() refuses a rate of 0.
double SoundPlayer::position() const
{
    return static_cast<double>(frame.load(std::memory_order_relaxed)) / sound.sampleRate;
}

double SoundPlayer::lastStartPosition() const
{
    return static_cast<double>(startFrame) / sound.sampleRate;
}

// Rounds to the nearest frame, then limits it to the sound: 0.75 s at 11025 Hz is 8268.75 and
// becomes frame 8269. A time past the end gives the frame count, from which start() plays nothing
// unless the sound loops.
void SoundPlayer::setPosition(double seconds)
{
    const auto target = static_cast<long long>(seconds * sound.sampleRate + 0.5);
    frame.store(std::clamp<long long>(target, 0, sound.frameCount()), std::memory_order_relaxed);
}

void SoundPlayer::setVolume(float newGain)
{
    gain.store(newGain, std::memory_order_relaxed);
}

void SoundPlayer::setLooping(bool loops)
{
    looping.store(loops, std::memory_order_relaxed);
}

double SoundPlayer::duration() const
{
    return static_cast<double>(sound.frameCount()) / sound.sampleRate;
}

}  // namespace tp
