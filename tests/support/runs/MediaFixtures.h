#pragma once
// Movies and sounds made by the tests themselves, and the null sound device that lets sound play
// where there is no sound card. Header only: used by the presentation tests, which link FFmpeg,
// libsndfile and PortAudio.

#include "presentation/media/MoviePreview.h"
#include "support/TestEnvironment.h"

#include <sndfile.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QUrl>

#include <cmath>
#include <vector>

namespace tp::test {

// The colour of frame k of a test movie: every frame differs from its neighbours in each channel.
inline QColor testMovieColour(int k)
{
    return QColor((20 + 23 * k) % 256, (240 - 21 * k + 256) % 256, (60 + 50 * k) % 256);
}

// Frames of one colour each; the top-left quarter is white so that an upside-down picture shows.
inline QList<QImage> testMovieFrames(int count, int width, int height)
{
    QList<QImage> frames;
    for (int k = 0; k < count; ++k) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(testMovieColour(k));
        for (int y = 0; y < height / 4; ++y)
            for (int x = 0; x < width / 4; ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        frames.append(image);
    }
    return frames;
}

// Writes a movie of count frames through the program's own movie writer (lossless PNG frames).
inline bool writeTestMovie(const QString& path, int count, float rate, int width = 64, int height = 48,
                           const QString& codec = QStringLiteral("png "))
{
    const QList<QImage> frames = testMovieFrames(count, width, height);
    return createMoviePreview(&frames, rate, codec, 1024, QUrl::fromLocalFile(path), nullptr);
}

// A sine tone of the given length, 44.1 kHz stereo WAV.
inline bool writeTestSound(const QString& path, double seconds, int sampleRate = 44100)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<sf_count_t>(seconds * sampleRate);
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (sf_count_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / sampleRate));
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

// Points ALSA's default device at the null device for this home, so sound plays without a card.
inline void useNullSoundDevice(const TemporaryHome& home)
{
    home.writeFile(QStringLiteral(".asoundrc"), "pcm.!default { type null }\n");
}

}  // namespace tp::test
