/*
 * Encodes images into a QuickTime movie with FFmpeg. The movie grows in a temporary file, and
 * flattenToFilePath() finishes it and copies it to its real place. Frames arrive either as whole
 * lists, where the first list starts the movie, or one at a time between beginFrames() and
 * flattenToFilePath(). Each image is converted, scaled to the size of the movie, given the next
 * time stamp and sent to the encoder, whose packets go straight to the muxer. The first failure is
 * kept, and the public calls that add to or finish the movie check it before they work.
 */
#include "presentation/media/MovieWriter.h"

#include "model/files/Log.h"
#include "platform/libraries/FFmpegLibrary.h"
#include "presentation/media/FFmpegErrors_p.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// Ticks per second of the movie's clock. Common rates divide it evenly: 24, 25 and 30 frames per
// second give 25, 24 and 20 ticks a frame.
constexpr int kTimeScale = 600;
// Upper end of the quality range; applyQuality() clamps to 0 through this value.
constexpr long kLosslessQuality = 1024;

// How an encoder takes the quality setting: as a fixed quantiser, as a constant rate factor, or
// not at all.
enum class QualityControl { QuantiserScale, RateFactor, None };

struct MovieCodec {
    const char* title;  // as the preview save panel offers it
    const char* code;   // four-character code as the system names it
    AVCodecID id;
    QualityControl quality;
    AVPixelFormat pixels;  // AV_PIX_FMT_NONE: the encoder's best match for BGRA
};

// The codecs a preview movie can be written with, in the order the save panel lists them.
// Uncompressed frames are 24-bit RGB, the pixel layout QuickTime files name 'raw '.
constexpr MovieCodec kMovieCodecs[] = {
    {"None", "raw ", AV_CODEC_ID_RAWVIDEO, QualityControl::None, AV_PIX_FMT_RGB24},
    {"MPEG-4 Video", "mp4v", AV_CODEC_ID_MPEG4, QualityControl::QuantiserScale, AV_PIX_FMT_NONE},
    {"H.264", "avc1", AV_CODEC_ID_H264, QualityControl::RateFactor, AV_PIX_FMT_NONE},
    {"Motion JPEG", "jpeg", AV_CODEC_ID_MJPEG, QualityControl::QuantiserScale, AV_PIX_FMT_NONE},
    {"PNG", "png ", AV_CODEC_ID_PNG, QualityControl::None, AV_PIX_FMT_NONE},
    {"Animation", "rle ", AV_CODEC_ID_QTRLE, QualityControl::None, AV_PIX_FMT_NONE},
};

const MovieCodec* movieCodec(const QString& code)
{
    // No code means MPEG-4. Shorter codes are padded, so "raw" finds "raw ", while codes longer
    // than four characters match nothing.
    const QString wanted = code.isEmpty() ? QStringLiteral("mp4v") : code.leftJustified(4, QLatin1Char(' '));
    for (const MovieCodec& candidate : kMovieCodecs)
        if (wanted == QLatin1String(candidate.code))
            return &candidate;
    return nullptr;
}

// A key that names a four-character code: printable ASCII characters, of which the first four count.
bool isFourCharacterKey(const QString& key)
{
    if (key.isEmpty())
        return false;
    return std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// The four-character code of a metadata key: its first four characters, padded with blanks.
QByteArray fourCharacterCode(const QString& key)
{
    return key.left(4).leftJustified(4, QLatin1Char(' ')).toUtf8();
}

// Maps the quality onto the encoder's own scale, where a lower number means a better picture. It
// has to run before the encoder is opened, which is when these settings are read.
void applyQuality(AVCodecContext* codec, QualityControl control, long quality)
{
    const double fraction = std::clamp(static_cast<double>(quality), 0.0, static_cast<double>(kLosslessQuality))
                            / kLosslessQuality;
    if (control == QualityControl::QuantiserScale) {
        // Quality 1024 gives scale 1, 512 gives 16 and 0 gives 31.
        const int scale = std::clamp(static_cast<int>(std::lround(31.0 - 30.0 * fraction)), 1, 31);
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = scale * FF_QP2LAMBDA;
        // FFmpeg's default lower limit is 2, which would shut out the best scale.
        codec->qmin = 1;
        codec->qmax = 31;
    } else if (control == QualityControl::RateFactor) {
        // Quality 1024 gives a factor of 0, 512 gives 25.5 and 0 gives 51.
        ffmpeg().av_opt_set_double(codec->priv_data, "crf", 51.0 * (1.0 - fraction), 0);
    }
}

}  // namespace

std::unique_ptr<MovieWriter> MovieWriter::createInTemporaryFile(QString* error)
{
    if (!loadFFmpeg(error))
        return nullptr;
    std::unique_ptr<MovieWriter> writer(new MovieWriter);
    writer->storage = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/TessaphorineMovieXXXXXX.mov"));
    if (!writer->storage->open()) {
        *error = QStringLiteral("cannot make a temporary movie file: %1").arg(writer->storage->errorString());
        return nullptr;
    }
    // Closing keeps both the file and its name; the muxer opens it again by path. The file is
    // removed when the storage object goes, so the movie has to be flattened while the writer
    // lives.
    writer->storage->close();
    return writer;
}

// Also cleans up after a begin() that stopped halfway, as the FFmpeg free functions accept null.
// The output is closed first, because freeing the format context does not close it; after a
// finished movie pb is null already.
MovieWriter::~MovieWriter()
{
    if (format && format->pb)
        ffmpeg().avio_closep(&format->pb);
    ffmpeg().sws_freeContext(scaler);
    ffmpeg().av_packet_free(&packet);
    ffmpeg().av_frame_free(&frame);
    ffmpeg().avcodec_free_context(&codec);
    ffmpeg().avformat_free_context(format);
}

QString MovieWriter::temporaryPath() const
{
    return storage ? storage->fileName() : QString();
}

void MovieWriter::fail(const QString& message)
{
    // Later failures usually follow from the first one, so only the first message is kept.
    if (failure.isEmpty())
        failure = message;
}

QList<MovieCodecName> MovieWriter::codecList()
{
    QList<MovieCodecName> list;
    for (const MovieCodec& entry : kMovieCodecs)
        list.append({QString::fromLatin1(entry.title), QString::fromLatin1(entry.code)});
    return list;
}

bool MovieWriter::setFrameDuration(float frameRate)
{
    // The negated comparison also catches NaN. Rates above 600 are refused because a frame would
    // last less than one tick.
    if (!(frameRate > 0.0f) || !std::isfinite(frameRate) || std::trunc(kTimeScale / frameRate) < 1.0) {
        fail(QStringLiteral("invalid frame rate %1").arg(frameRate));
        return false;
    }
    // Fractions of a tick are dropped: 29.97 frames per second gives 20.02, stored as 20, the same
    // as for 30.
    frameDuration = static_cast<std::int64_t>(std::trunc(kTimeScale / frameRate));
    return true;
}

void MovieWriter::addNSImagesAsMPEG4(const QList<QImage>* images, float frameRate, const QString& codecCode,
                                     long quality)
{
    // An empty list is no error here; if nothing else is added, flattenToFilePath() reports the
    // missing frames.
    if (!images || images->isEmpty() || hasError())
        return;
    // Set anew for each list, so a later list may run at another rate and continues where the last
    // time stamp left off.
    if (!setFrameDuration(frameRate))
        return;
    // Size, codec and quality are fixed by the first list; for later lists those arguments have no
    // effect.
    if (!format && !begin(images->first().size(), frameRate, codecCode, quality))
        return;
    for (const QImage& image : *images)
        if (!encode(image))
            return;
}

// Despite the name, this writes uncompressed frames, at 30 per second.
void MovieWriter::addNSImagesAsMPEG4(const QList<QImage>* images)
{
    addNSImagesAsMPEG4(images, 30.0f, QStringLiteral("raw "), kLosslessQuality);
}

void MovieWriter::addImagesAsMPEG4(const QStringList& paths)
{
    QList<QImage> images;
    // All images are loaded before the first is encoded, so an unreadable path leaves the movie
    // without any frame of this list.
    for (const QString& path : paths) {
        QImage image(path);
        if (image.isNull()) {
            fail(QStringLiteral("cannot read the image '%1'").arg(path));
            return;
        }
        images.append(image);
    }
    addNSImagesAsMPEG4(&images, 30.0f, QStringLiteral("mp4v"), kLosslessQuality);
}

bool MovieWriter::beginFrames(const QSize& size, float frameRate, const QString& codecCode, long quality)
{
    if (hasError())
        return false;
    if (format) {
        fail(QStringLiteral("the movie has begun already"));
        return false;
    }
    return setFrameDuration(frameRate) && begin(size, frameRate, codecCode, quality);
}

bool MovieWriter::addFrame(const QImage& image)
{
    if (hasError())
        return false;
    // Frames are accepted only between the written header and the trailer.
    if (!headerWritten || finished) {
        fail(QStringLiteral("a frame was added to a movie that is not open"));
        return false;
    }
    return encode(image);
}

// Sets up muxer, stream, encoder and frame buffer, then writes the header. What is allocated goes
// into members, so an early return leaves the cleanup to the destructor. The order matters:
// encoder settings come before avcodec_open2(), the stream's parameters are copied after it, and
// the output is opened before the header.
bool MovieWriter::begin(const QSize& size, float rate, const QString& codecCode, long quality)
{
    const MovieCodec* kind = movieCodec(codecCode);
    const AVCodec* encoder = kind ? ffmpeg().avcodec_find_encoder(kind->id) : nullptr;
    if (!encoder) {
        fail(QStringLiteral("no encoder for the codec '%1'").arg(codecCode));
        return false;
    }
    if (size.isEmpty()) {
        fail(QStringLiteral("the first frame is empty"));
        return false;
    }
    const QByteArray path = temporaryPath().toUtf8();
    // The path is only recorded here; avio_open() below opens the file for writing.
    int status = ffmpeg().avformat_alloc_output_context2(&format, nullptr, "mov", path.constData());
    if (status < 0 || !format) {
        fail(QStringLiteral("cannot make a movie: %1").arg(ffmpegErrorText(status)));
        return false;
    }
    stream = ffmpeg().avformat_new_stream(format, nullptr);
    codec = ffmpeg().avcodec_alloc_context3(encoder);
    frame = ffmpeg().av_frame_alloc();
    packet = ffmpeg().av_packet_alloc();
    if (!stream || !codec || !frame || !packet) {
        fail(QStringLiteral("out of memory making a movie"));
        return false;
    }
    codec->width = size.width();
    codec->height = size.height();
    codec->time_base = AVRational{1, kTimeScale};
    codec->framerate = ffmpeg().av_d2q(rate, 100000);
    if (kind->pixels != AV_PIX_FMT_NONE)
        codec->pix_fmt = kind->pixels;
    else
        codec->pix_fmt = encoder->pix_fmts ? ffmpeg().avcodec_find_best_pix_fmt_of_list(encoder->pix_fmts,
                                                                                        AV_PIX_FMT_BGRA, 0, nullptr)
                                           : AV_PIX_FMT_BGRA;
    if (codec->pix_fmt == AV_PIX_FMT_YUVJ420P || codec->pix_fmt == AV_PIX_FMT_YUVJ422P)
        codec->color_range = AVCOL_RANGE_JPEG;
    // QuickTime keeps the codec headers in the container, so the encoder must hand them over
    // separately instead of repeating them in the packets.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    applyQuality(codec, kind->quality, quality);
    status = ffmpeg().avcodec_open2(codec, encoder, nullptr);
    if (status < 0) {
        fail(QStringLiteral("cannot open the '%1' encoder for %2 x %3: %4")
                 .arg(codecCode).arg(codec->width).arg(codec->height).arg(ffmpegErrorText(status)));
        return false;
    }
    // This is only a request: the muxer may choose another time base when it writes the header,
    // which is why writePackets() rescales.
    stream->time_base = codec->time_base;
    ffmpeg().avcodec_parameters_from_context(stream->codecpar, codec);
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    if (ffmpeg().av_frame_get_buffer(frame, 0) < 0) {
        fail(QStringLiteral("out of memory making a movie"));
        return false;
    }
    status = ffmpeg().avio_open(&format->pb, path.constData(), AVIO_FLAG_WRITE);
    if (status < 0) {
        fail(QStringLiteral("cannot write the temporary movie: %1").arg(ffmpegErrorText(status)));
        return false;
    }
    // The format context exists now, so entries kept since before the first frame pass to the
    // muxer instead of back into the pending list.
    addMovieMetaData(pendingMetadata);
    AVDictionary* options = nullptr;
    // Without this option the muxer writes only the keys it knows and drops the others.
    ffmpeg().av_dict_set(&options, "movflags", "use_metadata_tags", 0);
    status = ffmpeg().avformat_write_header(format, &options);
    // The call above leaves unrecognised options in the dictionary, so it has to be freed on
    // success and on failure.
    ffmpeg().av_dict_free(&options);
    if (status < 0) {
        fail(QStringLiteral("cannot start the movie: %1").arg(ffmpegErrorText(status)));
        return false;
    }
    headerWritten = true;
    return true;
}

bool MovieWriter::encode(const QImage& image)
{
    // On a little-endian machine this format lies in memory as blue, green, red, alpha, which is
    // the BGRA order the scaler is told to expect.
    converted = image.convertToFormat(QImage::Format_ARGB32);
    if (converted.isNull()) {
        fail(QStringLiteral("a frame is empty"));
        return false;
    }
    // The scaler is reused while the image size stays the same. An image of another size is
    // stretched to the size of the movie, without regard to its proportions.
    scaler = ffmpeg().sws_getCachedContext(scaler, converted.width(), converted.height(), AV_PIX_FMT_BGRA, codec->width,
                                           codec->height, codec->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    // The encoder may still hold the previous picture's buffer; this gives the frame a fresh one
    // in that case, so that picture is not overwritten.
    if (!scaler || ffmpeg().av_frame_make_writable(frame) < 0) {
        fail(QStringLiteral("cannot convert a frame"));
        return false;
    }
    const std::uint8_t* source[4] = {converted.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(converted.bytesPerLine()), 0, 0, 0};
    ffmpeg().sws_scale(scaler, source, strides, 0, converted.height(), frame->data, frame->linesize);
    // Time stamps count ticks: at 30 frames per second they run 0, 20, 40.
    frame->pts = nextTime;
    nextTime += frameDuration;
    const int status = ffmpeg().avcodec_send_frame(codec, frame);
    if (status < 0) {
        fail(QStringLiteral("cannot encode a frame: %1").arg(ffmpegErrorText(status)));
        return false;
    }
    return writePackets();
}

// Takes every packet the encoder has ready. One frame may yield none or several, since an encoder
// may hold frames back to reorder them.
bool MovieWriter::writePackets()
{
    for (;;) {
        const int status = ffmpeg().avcodec_receive_packet(codec, packet);
        // The first code means that the encoder wants more input, the second that it is fully
        // drained; both are normal ends.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return true;
        if (status < 0) {
            fail(QStringLiteral("cannot encode a frame: %1").arg(ffmpegErrorText(status)));
            return false;
        }
        // The last frame has no successor from which its length could be worked out, so each
        // packet carries its own.
        packet->duration = frameDuration;
        // If the muxer chose 1/19200 as its time base, 20 ticks of 1/600 become 640.
        ffmpeg().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, ready for the next
        // round.
        const int written = ffmpeg().av_interleaved_write_frame(format, packet);
        if (written < 0) {
            fail(QStringLiteral("cannot write a frame: %1").arg(ffmpegErrorText(written)));
            return false;
        }
    }
}

void MovieWriter::addMovieMetaData(const Dictionary& metadata)
{
    // The movie's metadata: the muxer's own once the movie has begun, kept until then.
    if (hasError() || finished) {
        appLog(QStringLiteral("QTCopyMovieMetaData failed!"));
        fail(QStringLiteral("QTCopyMovieMetaData failed!"));
        return;
    }
    for (const QString& key : metadata.keys()) {
        const Value value = metadata.value(key);
        // Only texts and numbers can be stored. Any other value fails the whole movie, not just
        // its own entry.
        if (!value.isString() && !value.isNumber()) {
            appLog(QStringLiteral("UTF8String failed!"));
            fail(QStringLiteral("UTF8String failed!"));
            return;
        }
        // Keys are cut to four characters when they reach the muxer, so "software" and "soft" name
        // the same entry and the later one wins.
        bool added = isFourCharacterKey(key);
        if (added && format)
            added = ffmpeg().av_dict_set(&format->metadata, fourCharacterCode(key).constData(),
                                         value.toString().toUtf8().constData(), 0) >= 0;
        else if (added)
            pendingMetadata.setValue(key, value);
        if (!added) {
            appLog(QStringLiteral("QTMetaDataAddItem failed!"));
            fail(QStringLiteral("QTMetaDataAddItem failed!"));
            return;
        }
    }
}

bool MovieWriter::flattenToFilePath(const QString& path)
{
    if (!hasError() && !headerWritten)
        fail(QStringLiteral("the movie has no frames"));
    if (hasError())
        return false;
    // Finishing happens once; a second call after a success only copies the file to another place.
    if (!finished) {
        // A null frame tells the encoder that no more are coming, so it gives out the frames it
        // held back.
        ffmpeg().avcodec_send_frame(codec, nullptr);
        if (!writePackets())
            return false;
        // The trailer holds the index without which the file cannot be played, so it must be
        // written before the output is closed and the file copied.
        const int status = ffmpeg().av_write_trailer(format);
        ffmpeg().avio_closep(&format->pb);
        // Set before the status is checked, as the trailer must not be written twice.
        finished = true;
        if (status < 0) {
            fail(QStringLiteral("cannot finish the movie: %1").arg(ffmpegErrorText(status)));
            return false;
        }
    }
    QFile source(temporaryPath());
    // Writes beside the destination and replaces it only on commit(), so a failed copy leaves an
    // existing file as it was.
    QSaveFile target(path);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot write the movie to '%1'").arg(path));
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        // Not being at the end and still reading nothing means a read error; without this check
        // the loop would never finish.
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            fail(QStringLiteral("cannot write the movie to '%1'").arg(path));
            return false;
        }
    }
    if (!target.commit()) {
        fail(QStringLiteral("cannot write the movie to '%1'").arg(path));
        return false;
    }
    return true;
}

}  // namespace tp
