/*
 * Decodes a movie's video track on a worker thread into a ring of BGRA images, from which a
 * consumer takes the picture due at a given time. open() first reads the packets once to build a
 * sorted list of frame times, then starts the worker, which alone uses the FFmpeg state until the
 * destructor has joined it. The worker moves head and the consumer moves tail; the slots between
 * them hold finished images the worker leaves alone. A seek raises a generation number, and images
 * stamped with an older one are dropped. Times are in kMovieTimeScale units from the track's
 * start.
 */
#include "presentation/media/VideoDecoder.h"

#include "presentation/media/FFmpegErrors_p.h"

#include "platform/libraries/FFmpegLibrary.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <chrono>
#include <limits>

namespace tp {

namespace {

constexpr AVRational kMovieTimeBase{1, kMovieTimeScale};

// Falls back on the decode time when a packet has no presentation time. The result can still be
// AV_NOPTS_VALUE, which indexFrames() tests for.
std::int64_t timeStampOf(const AVPacket* packet)
{
    return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::open(const QString& path, QString* error)
{
    if (!loadFFmpeg(error))
        return nullptr;
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder);
    // Both steps run before the worker exists, so they can fill the frame times and move the read
    // position without a lock. The times do not change after that, which lets both threads search
    // them freely.
    if (!decoder->openFile(path, error) || !decoder->indexFrames(error))
        return nullptr;
    decoder->worker = std::thread([d = decoder.get()] { d->run(); });
    return decoder;
}

VideoDecoder::~VideoDecoder()
{
    // The worker must have ended before anything it decodes with is freed. The flag is set before
    // the wake-up, so a worker roused from its wait finds it.
    stopping.store(true);
    wake();
    if (worker.joinable())
        worker.join();
    ffmpeg().sws_freeContext(scaler);
    ffmpeg().av_packet_free(&packet);
    ffmpeg().av_frame_free(&frame);
    ffmpeg().avcodec_free_context(&codec);
    ffmpeg().avformat_close_input(&format);
}

bool VideoDecoder::openFile(const QString& path, QString* error)
{
    const QByteArray file = path.toUtf8();
    int status = ffmpeg().avformat_open_input(&format, file.constData(), nullptr, nullptr);
    if (status < 0) {
        *error = QStringLiteral("cannot open '%1': %2").arg(path, ffmpegErrorText(status));
        return false;
    }
    status = ffmpeg().avformat_find_stream_info(format, nullptr);
    if (status < 0) {
        *error = QStringLiteral("cannot read the tracks of '%1': %2").arg(path, ffmpegErrorText(status));
        return false;
    }
    const AVCodec* decoderKind = nullptr;
    streamIndex = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoderKind, 0);
    if (streamIndex < 0) {
        // An empty error means the file simply has no video track; a track that exists but has no
        // decoder gets a message.
        error->clear();
        if (streamIndex != AVERROR_STREAM_NOT_FOUND)
            *error = QStringLiteral("no decoder for the video of '%1'").arg(path);
        return false;
    }
    const AVStream* stream = format->streams[streamIndex];
    codec = ffmpeg().avcodec_alloc_context3(decoderKind);
    frame = ffmpeg().av_frame_alloc();
    packet = ffmpeg().av_packet_alloc();
    if (!codec || !frame || !packet || ffmpeg().avcodec_parameters_to_context(codec, stream->codecpar) < 0) {
        *error = QStringLiteral("out of memory opening '%1'").arg(path);
        return false;
    }
    // Frame threads delay the first picture after every rewind by up to a second; one thread per
    // movie decodes a 1080p frame well inside a display frame.
    codec->thread_count = 1;
    status = ffmpeg().avcodec_open2(codec, decoderKind, nullptr);
    if (status < 0 || codec->width <= 0 || codec->height <= 0) {
        *error = QStringLiteral("cannot decode the video of '%1': %2").arg(path, ffmpegErrorText(status));
        return false;
    }
    frameWidth = codec->width;
    frameHeight = codec->height;
    timeBaseNum = stream->time_base.num;
    timeBaseDen = stream->time_base.den;
    // Each slot gets its full size here, 4 bytes per pixel, so a 1920 by 1080 movie takes 8294400
    // bytes per image. decodeNext() writes into these buffers and does not resize them.
    for (Image& image : ring)
        image.pixels.assign(static_cast<std::size_t>(frameWidth) * frameHeight * 4, 0);
    return true;
}

// Reads every packet of the track once, so that the next frame's time is known without decoding.
bool VideoDecoder::indexFrames(QString* error)
{
    std::vector<std::int64_t> stamps;
    std::int64_t lastDuration = 0;
    while (ffmpeg().av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == streamIndex && timeStampOf(packet) != AV_NOPTS_VALUE) {
            stamps.push_back(timeStampOf(packet));
            lastDuration = packet->duration;
        }
        ffmpeg().av_packet_unref(packet);
    }
    if (stamps.empty()) {
        *error = QStringLiteral("the video track has no frames");
        return false;
    }
    // Packets come in decoding order, which differs from display order when frames refer to later
    // ones. The searches by upper_bound need the times ascending.
    std::sort(stamps.begin(), stamps.end());
    const AVStream* stream = format->streams[streamIndex];
    // Taking the smaller of the two keeps every indexed time at 0 or above, so the -1 that seek()
    // puts in takenTime matches no frame.
    startPts = stream->start_time != AV_NOPTS_VALUE ? std::min(stream->start_time, stamps.front()) : stamps.front();
    times.reserve(stamps.size());
    for (std::int64_t stamp : stamps)
        times.push_back(toMovieTime(stamp));
    totalDuration = toMovieTime(stamps.back() + std::max<std::int64_t>(lastDuration, 0));
    // When the packet durations add nothing, the last frame is given the same length as the one
    // before it: times 0, 20, 40 with duration 0 give 40 + (40 - 20) = 60.
    if (totalDuration <= times.back() && times.size() > 1)
        totalDuration = times.back() + (times.back() - times[times.size() - 2]);
    // Indexing has read to the end of the file, so the worker needs the position set back to the
    // first frame.
    const int status = ffmpeg().avformat_seek_file(format, streamIndex, std::numeric_limits<std::int64_t>::min(),
                                                   startPts, startPts, AVSEEK_FLAG_BACKWARD);
    if (status < 0) {
        *error = QStringLiteral("cannot rewind the video: %1").arg(ffmpegErrorText(status));
        return false;
    }
    return true;
}

std::int64_t VideoDecoder::toMovieTime(std::int64_t pts) const
{
    return ffmpeg().av_rescale_q(pts - startPts, AVRational{timeBaseNum, timeBaseDen}, kMovieTimeBase);
}

// Answers the time at which the frame shown at time gives way to the next. The last frame has no
// successor and gets the largest value, so it counts as shown for good.
std::int64_t VideoDecoder::successorOf(std::int64_t time) const
{
    const auto next = std::upper_bound(times.begin(), times.end(), time);
    return next == times.end() ? std::numeric_limits<std::int64_t>::max() : *next;
}

void VideoDecoder::wake()
{
    wakeup.notify_one();
}

// A seek is looked for before the test for a full ring or the end of the track, so it gets through
// in either state. After the end the worker keeps waiting rather than returning, as a later seek
// can set it decoding again.
void VideoDecoder::run()
{
    while (!stopping.load(std::memory_order_relaxed)) {
        const std::uint32_t generation = seekGeneration.load(std::memory_order_acquire);
        if (generation != workerGeneration) {
            applySeek(seekTarget.load(std::memory_order_relaxed), generation);
            continue;
        }
        // head and tail only count upwards, and the slot is the count modulo kRing, so their
        // difference is the number of images waiting. The acquire on tail pairs with the
        // consumer's release: a slot is written again only after the consumer is done with it.
        const bool full = head.load(std::memory_order_relaxed) - tail.load(std::memory_order_acquire) >= kRing;
        if (endOfFile || full) {
            std::unique_lock lock(wakeMutex);
            // wake() notifies without taking the mutex, so a notice can fall just before the wait
            // begins. The 2 ms limit bounds the delay that causes.
            wakeup.wait_for(lock, std::chrono::milliseconds(2));
            continue;
        }
        if (!decodeNext())
            endOfFile = true;
    }
}

// Runs on the worker. Taking over the generation first means that the images decoded from here on
// carry the new number and are accepted by the consumer.
void VideoDecoder::applySeek(std::int64_t target, std::uint32_t generation)
{
    workerGeneration = generation;
    skipBefore = target;
    endOfFile = false;
    draining = false;
    // Finds the frame on show at target, the last one that starts at or before it: with times 0,
    // 20, 40, a target of 30 gives 20. A target before the first frame gives the first.
    const auto shown = std::upper_bound(times.begin(), times.end(), target);
    const std::int64_t landing = shown == times.begin() ? times.front() : *(shown - 1);
    // A start that is too early only costs frames that decodeNext() skips, so the time is rounded
    // down and pts is also the upper limit of the seek.
    const std::int64_t pts =
        startPts
        + ffmpeg().av_rescale_q_rnd(landing, kMovieTimeBase, AVRational{timeBaseNum, timeBaseDen}, AV_ROUND_DOWN);
    ffmpeg().avformat_seek_file(format, streamIndex, std::numeric_limits<std::int64_t>::min(), pts, pts,
                                AVSEEK_FLAG_BACKWARD);
    // Drops the frames left from the old position, and ends the drained state in which the decoder
    // would accept no more packets.
    ffmpeg().avcodec_flush_buffers(codec);
}

// Decodes until one image is in the ring; false at the end of the track.
bool VideoDecoder::decodeNext()
{
    for (;;) {
        const int received = ffmpeg().avcodec_receive_frame(codec, frame);
        if (received == 0) {
            const std::int64_t time = toMovieTime(frame->best_effort_timestamp != AV_NOPTS_VALUE
                                                      ? frame->best_effort_timestamp
                                                      : frame->pts);
            // After a seek, decoding begins at or before the wanted frame, and the frames that are
            // over by then are passed by. With times 0, 20, 40 and a seek to 30, frame 0 is
            // skipped as its successor 20 is not after 30, while frame 20 is kept because it lasts
            // until 40.
            if (time < skipBefore && successorOf(time) <= skipBefore) {
                ffmpeg().av_frame_unref(frame);
                continue;
            }
            // The context is reused while the frame's size and format stay the same and replaced
            // when they change. The output keeps the size found at opening, which is what the
            // ring's buffers are made for.
            scaler = ffmpeg().sws_getCachedContext(scaler, frame->width, frame->height,
                                                   static_cast<AVPixelFormat>(frame->format), frameWidth, frameHeight,
                                                   AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            const std::uint64_t slot = head.load(std::memory_order_relaxed);
            Image& image = ring[slot % kRing];
            if (scaler) {
                std::uint8_t* planes[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
                const int strides[4] = {frameWidth * 4, 0, 0, 0};
                ffmpeg().sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            }
            image.time = time;
            image.generation = workerGeneration;
            ffmpeg().av_frame_unref(frame);
            // Published last and with release, so that a consumer that sees the new head also sees
            // the finished pixels, time and generation.
            head.store(slot + 1, std::memory_order_release);
            return true;
        }
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN))
            return false;
        if (draining)
            return false;
        const int read = ffmpeg().av_read_frame(format, packet);
        if (read < 0) {
            // The end of the file is not yet the end of the pictures: the null packet makes the
            // decoder give out those it still holds, and the loop collects them until AVERROR_EOF.
            draining = true;
            ffmpeg().avcodec_send_packet(codec, nullptr);
            continue;
        }
        if (packet->stream_index == streamIndex)
            ffmpeg().avcodec_send_packet(codec, packet);
        ffmpeg().av_packet_unref(packet);
    }
}

// Answers the latest image due at t, or null when none is ready, and gives back the slots before
// it. With 0, 20, 40 in the ring and t = 25 it answers 20, frees 0 and leaves 40. The answered
// image stays at the tail, so its pixels hold until release() or a later call moves the tail past
// it.
const VideoDecoder::Image* VideoDecoder::newestImageAt(std::int64_t t)
{
    std::uint64_t first = tail.load(std::memory_order_relaxed);
    const std::uint64_t last = head.load(std::memory_order_acquire);
    const Image* best = nullptr;
    for (std::uint64_t i = first; i < last; ++i) {
        const Image& image = ring[i % kRing];
        if (image.generation != consumerGeneration) {
            first = i + 1;
            continue;
        }
        if (image.time > t)
            break;
        first = i;
        best = &image;
    }
    if (first != tail.load(std::memory_order_relaxed)) {
        tail.store(first, std::memory_order_release);
        wake();
    }
    return best;
}

// Frees the slot only if the image is still the oldest in the ring; one that has been passed
// already is left alone, and null is ignored.
void VideoDecoder::release(const Image* image)
{
    if (!image)
        return;
    const std::uint64_t first = tail.load(std::memory_order_relaxed);
    if (&ring[first % kRing] == image) {
        // Read before the tail moves, since the worker may overwrite the slot right after.
        // waitForImage() uses it to recognise a picture that has already been taken.
        takenTime = image->time;
        tail.store(first + 1, std::memory_order_release);
    }
    wake();
}

// Returns at once. The images still in the ring become stale through the new generation, and
// newestImageAt() or waitForImage() clears them away.
void VideoDecoder::seek(std::int64_t t)
{
    ++consumerGeneration;
    takenTime = -1;
    // The target is stored before the generation, whose release makes it visible to the worker. If
    // another seek comes in between, the worker may pair the newer target with the older number,
    // but it then sees the number change and seeks again.
    seekTarget.store(t, std::memory_order_relaxed);
    seekGeneration.store(consumerGeneration, std::memory_order_release);
    wake();
}

// Blocks the consumer until the frame on show at t is at the tail of the ring, dropping stale and
// earlier images on the way so that the worker has room to reach it. The state is checked at least
// once, even with a timeout of 0. On true after a seek, newestImageAt(t) can fetch the image,
// unless it was already taken.
bool VideoDecoder::waitForImage(std::int64_t t, double timeoutSeconds)
{
    const auto shown = std::upper_bound(times.begin(), times.end(), t);
    const std::int64_t wanted = shown == times.begin() ? times.front() : *(shown - 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    do {
        if (takenTime == wanted)
            return true;
        const std::uint64_t last = head.load(std::memory_order_acquire);
        std::uint64_t first = tail.load(std::memory_order_relaxed);
        for (; first < last; ++first) {
            const Image& image = ring[first % kRing];
            if (image.generation == consumerGeneration && image.time >= wanted)
                break;
        }
        tail.store(first, std::memory_order_release);
        wake();
        if (first < last && ring[first % kRing].time == wanted)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace tp
