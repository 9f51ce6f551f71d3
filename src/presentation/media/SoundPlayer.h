#pragma once
// Plays decoded samples through PortAudio's default output, at a volume and, when asked, looping.
// Starting, stopping, positioning and the settings are called from the presentation thread; the
// audio callback only reads the samples and a few atomic values, so neither side waits for the
// other.

#include "presentation/media/SoundFile.h"

#include <QString>

#include <atomic>
#include <memory>

namespace tp {

class SoundPlayer {
public:
    // Null with error set when no output stream can be opened for the sound.
    static std::unique_ptr<SoundPlayer> open(SoundSamples sound, QString* error);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool start();  // plays from the current position; false when the device refuses
    void stop();   // stops at once, keeping the position
    bool isPlaying() const;
    // Position in seconds; setting it is allowed while playing.
    double position() const;
    void setPosition(double seconds);
    double duration() const;
    // Where the last start() began playing, in seconds (the stream may be far past it already).
    double lastStartPosition() const;
    // The gain applied to every sample (1 plays the sound as it is); takes effect at once.
    void setVolume(float gain);
    float volume() const { return gain.load(std::memory_order_relaxed); }
    // A looping sound starts again from its beginning when it reaches its end, until stopped.
    void setLooping(bool loops);
    bool isLooping() const { return looping.load(std::memory_order_relaxed); }

    // Writes frames interleaved frames of sound from frame at on, times gain, to output, going on
    // from the beginning past the end when loop is set and filling with silence otherwise. Answers
    // the frame after the last one written (the sound's frame count once it has ended).
    static long long render(const SoundSamples& sound, long long at, float* output, unsigned long frames, float gain,
                            bool loop);

    int channels() const { return sound.channels; }
    int sampleRate() const { return sound.sampleRate; }

private:
    explicit SoundPlayer(SoundSamples samples) : sound(std::move(samples)) {}
    static int callback(const void* input, void* output, unsigned long frames, const void* timeInfo,
                        unsigned long statusFlags, void* self);
    int fill(float* output, unsigned long frames);

    SoundSamples sound;
    void* stream = nullptr;  // PaStream
    bool initialised = false;
    std::atomic<long long> frame{0};
    long long startFrame = 0;
    std::atomic<bool> running{false};
    std::atomic<float> gain{1.0f};
    std::atomic<bool> looping{false};
};

}  // namespace tp
