#pragma once
// Reads a whole sound, or the sound track of a movie, into interleaved float samples: uncompressed
// and lossless formats through libsndfile, compressed ones (and movie tracks) through FFmpeg.

#include <QByteArray>
#include <QString>

#include <vector>

namespace tp {

struct SoundSamples {
    std::vector<float> samples;  // interleaved, -1 to 1
    int channels = 0;
    int sampleRate = 0;

    long long frameCount() const { return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0; }
};

// False with error set when the file has no readable sound; error is empty when the file simply has
// no sound track.
bool readSoundFile(const QString& path, SoundSamples& sound, QString* error);

// The same for a whole sound file held in memory (an AIFF or WAV image), read through libsndfile.
bool readSoundData(const QByteArray& data, SoundSamples& sound, QString* error);

}  // namespace tp
