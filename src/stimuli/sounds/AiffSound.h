#pragma once
// Generated sounds as AIFF files: 32-bit big-endian samples, one or two channels, the sampling
// rate as an 80-bit IEEE extended number, laid out as a whole file image in memory.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace tp {

// Where a synthesised sample goes: "Stereo" both channels, "Left" the first of two (the second
// silent), "Right" the second; any other title one channel.
struct ChannelLayout {
    int channels = 1;
    bool left = true;
    bool right = false;
};
ChannelLayout channelLayoutNamed(const QString& title);

// A rate as the 80-bit extended number of an AIFF header: sign and 15-bit exponent (bias 16383),
// then the 64-bit mantissa with its integer bit, big-endian. 0 is all zeros.
std::array<std::uint8_t, 10> extendedSampleRate(double rate);

// A sample as a signed 32-bit integer: v 2^31 truncated toward zero, held to the integers a 32-bit
// sample holds (1.0 gives 2^31 - 1); a sample that is not a number gives 0.
std::int32_t aiffSample(float v);

// The file image of frames samples laid out on the channels: the "FORM" header of 54 bytes and
// frames x channels x 4 bytes of samples. Empty, with error set, when the image would be too large
// for the format's 32-bit sizes or for memory.
QByteArray aiffSoundData(const float* samples, unsigned frames, const ChannelLayout& layout, unsigned rate,
                         QString* error);

}  // namespace tp
