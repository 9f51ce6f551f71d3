#pragma once
// What a movie file says about itself without decoding a picture: its natural size, byte size and
// duration, and the media of its first video track (sample count, duration and time scale, whether
// it is MPEG video and then its encoded frame rate). The movie editors measure the movies of a list
// with it; playing is the Movie's business.

#include "model/values/MediaTimeText.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>

namespace tp {

class MovieProbe {
public:
    // Null with error set (the reason in words, for the list to show) when the file cannot be
    // opened or read as a movie; a file without a video track opens with hasVideo() false.
    static std::unique_ptr<MovieProbe> open(const QString& path, QString* error);

    QString path() const { return filePath; }
    // The first video track's picture size with its pixel aspect applied; 0 x 0 without video.
    QSizeF naturalSize() const { return natural; }
    std::int64_t dataSize() const { return bytes; }
    bool hasDuration() const { return durationKnown; }
    // The movie's duration, in units of the movie time scale (600 per second).
    QTTime duration() const { return movieDuration; }
    double durationInSeconds() const { return QTGetTimeInterval(movieDuration); }

    bool hasVideo() const { return video; }
    // MPEG-1 or MPEG-2 video, whose frame rate is the encoded one.
    bool isMpegVideo() const { return mpeg; }
    double encodedFrameRate() const { return encodedRate; }
    // The video track's sample (frame) count, and its duration in units of its time scale.
    std::int64_t sampleCount() const { return samples; }
    std::int64_t mediaDuration() const { return mediaLength; }
    std::int64_t mediaTimeScale() const { return mediaScale; }

private:
    MovieProbe() = default;

    QString filePath;
    QSizeF natural{0, 0};
    std::int64_t bytes = 0;
    bool durationKnown = false;
    QTTime movieDuration;
    bool video = false;
    bool mpeg = false;
    double encodedRate = 0.0;
    std::int64_t samples = 0;
    std::int64_t mediaLength = 0;
    std::int64_t mediaScale = 1;
};

}  // namespace tp
