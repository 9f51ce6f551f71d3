/*
 * Opens a movie file with FFmpeg, copies the facts of its header into a plain value object and
 * closes the file again before returning. The container's duration is read first, then the best
 * video stream's size, rates and length. The library has to load before anything else is called
 * through ffmpeg(). A failure writes its reason through the error pointer, which must therefore
 * not be null.
 */
#include "presentation/media/MovieProbe.h"

#include "presentation/media/FFmpegErrors_p.h"
#include "presentation/media/VideoDecoder.h"
#include "platform/libraries/FFmpegLibrary.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// Closes the demuxer on every way out of open(), the early returns included.
struct FormatCloser {
    void operator()(AVFormatContext* format) const { ffmpeg().avformat_close_input(&format); }
};
using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;

// Containers that keep no frame count in their header are counted packet by packet.
std::int64_t countPackets(AVFormatContext* format, int streamIndex)
{
    AVPacket* packet = ffmpeg().av_packet_alloc();
    if (!packet)
        return 0;
    std::int64_t count = 0;
    // Reads from the current position to the end of the file, so this has to be the last use of
    // the demuxer. A read error ends the count like the end of the file does.
    while (ffmpeg().av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == streamIndex)
            ++count;
        // Each packet read holds a reference to its data, which has to be dropped whichever stream
        // it came from.
        ffmpeg().av_packet_unref(packet);
    }
    ffmpeg().av_packet_free(&packet);
    return count;
}

}  // namespace

std::unique_ptr<MovieProbe> MovieProbe::open(const QString& path, QString* error)
{
    if (!loadFFmpeg(error))
        return nullptr;
    const QByteArray file = path.toUtf8();
    AVFormatContext* opened = nullptr;
    int status = ffmpeg().avformat_open_input(&opened, file.constData(), nullptr, nullptr);
    if (status < 0) {
        *error = QStringLiteral("The file \"%1\" could not be opened: %2").arg(QFileInfo(path).fileName(),
                                                                            ffmpegErrorText(status));
        return nullptr;
    }
    FormatHandle format(opened);
    status = ffmpeg().avformat_find_stream_info(format.get(), nullptr);
    if (status < 0) {
        *error = QStringLiteral("The file \"%1\" is not a movie: %2").arg(QFileInfo(path).fileName(),
                                                                       ffmpegErrorText(status));
        return nullptr;
    }

    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<MovieProbe> probe(new MovieProbe);
    probe->filePath = path;
    probe->bytes = QFileInfo(path).size();
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        probe->durationKnown = true;
        // FFmpeg gives the duration in microseconds: 2,500,000 becomes 1500 at 600 units per
        // second.
        probe->movieDuration = {ffmpeg().av_rescale_q(format->duration, AV_TIME_BASE_Q, AVRational{1, kMovieTimeScale}),
                                kMovieTimeScale};
    }

    const int index = ffmpeg().av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A file with sound only is still a valid result: its duration is kept and the video fields
    // stay at their defaults.
    if (index < 0)
        return probe;
    const AVStream* stream = format->streams[index];
    const AVCodecParameters* codec = stream->codecpar;
    probe->video = true;
    double aspect = 1.0;
    if (codec->sample_aspect_ratio.num > 0 && codec->sample_aspect_ratio.den > 0)
        aspect = av_q2d(codec->sample_aspect_ratio);
    // Only the width is stretched: 720 x 576 with a pixel aspect of 16:15 gives 768 x 576.
    probe->natural = QSizeF(codec->width * aspect, codec->height);
    probe->mpeg = codec->codec_id == AV_CODEC_ID_MPEG1VIDEO || codec->codec_id == AV_CODEC_ID_MPEG2VIDEO;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        probe->encodedRate = av_q2d(stream->avg_frame_rate);

    // The track's time scale is units per second: a time base of num/den counts den units of num.
    const AVRational base = stream->time_base;
    probe->mediaScale = base.den > 0 ? base.den : 1;
    std::int64_t length = stream->duration;
    if (length == AV_NOPTS_VALUE && format->duration != AV_NOPTS_VALUE)
        length = ffmpeg().av_rescale_q(format->duration, AV_TIME_BASE_Q, base);
    // Ticks become units of the media time scale by the numerator: with a time base of 1001/30000,
    // 300 ticks are 300300 units of 1/30000 second, or 10.01 seconds.
    probe->mediaLength = length == AV_NOPTS_VALUE ? 0 : length * std::max(base.num, 1);
    probe->samples = stream->nb_frames > 0 ? stream->nb_frames : 0;
    // Counting reads the whole file, so it is done only when the header gives no count, and not
    // for MPEG-1 or MPEG-2 video, whose count then stays 0.
    if (probe->samples == 0 && !probe->mpeg)
        probe->samples = countPackets(format.get(), index);
    return probe;
}

}  // namespace tp
