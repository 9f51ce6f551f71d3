#pragma once
// Plays decoded samples through PortAudio's default output. Starting, stopping and positioning are
// called from the presentation thread; the audio callback only reads the samples and one atomic
// position, so neither side waits for the other.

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
    std::atomic<bool> running{false};
};

}  // namespace tp
