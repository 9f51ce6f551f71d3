#pragma once
// Decodes the video track of a movie file on a worker thread, ahead of the play clock, into a small
// ring of BGRA images. The thread that shows the movie takes the newest image due at its clock
// without locking or allocating; only a jump backwards makes the worker seek.
// Times are movie time units (kMovieTimeScale per second) from the movie's first frame.

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace tp {

inline constexpr std::int32_t kMovieTimeScale = 600;

class VideoDecoder {
public:
    struct Image {
        std::vector<std::uint8_t> pixels;  // BGRA, rows top first, width * 4 bytes each
        std::int64_t time = 0;
        std::uint32_t generation = 0;
    };

    // Null when the file has no decodable video track; error then says why (empty when the file
    // simply has no video).
    static std::unique_ptr<VideoDecoder> open(const QString& path, QString* error);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const { return frameWidth; }
    int height() const { return frameHeight; }
    // Start times of every frame, ascending.
    const std::vector<std::int64_t>& frameTimes() const { return times; }
    std::int64_t duration() const { return totalDuration; }

    // Consumer side, one thread only.
    // The newest decoded image due at time t that has not been taken yet, or null. Older due images
    // are dropped on the way.
    const Image* newestImageAt(std::int64_t t);
    // Gives the slot of an image returned by newestImageAt back to the worker.
    void release(const Image* image);
    // Restarts decoding at the frame shown at time t (the last frame starting at or before t).
    void seek(std::int64_t t);
    // Waits until the image shown at time t is ready or already taken (before a presentation starts,
    // in tests and benchmarks; never per frame).
    bool waitForImage(std::int64_t t, double timeoutSeconds);

private:
    VideoDecoder() = default;
    bool openFile(const QString& path, QString* error);
    bool indexFrames(QString* error);
    void run();
    bool decodeNext();
    void applySeek(std::int64_t target, std::uint32_t generation);
    std::int64_t toMovieTime(std::int64_t pts) const;
    std::int64_t successorOf(std::int64_t time) const;
    void wake();

    static constexpr std::size_t kRing = 4;

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int streamIndex = -1;
    int timeBaseNum = 1;
    int timeBaseDen = 1;
    std::int64_t startPts = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<std::int64_t> times;
    std::int64_t totalDuration = 0;

    std::array<Image, kRing> ring;
    std::atomic<std::uint64_t> head{0};  // next slot the worker fills
    std::atomic<std::uint64_t> tail{0};  // next slot the consumer reads
    std::atomic<std::uint32_t> seekGeneration{0};
    std::atomic<std::int64_t> seekTarget{0};
    std::uint32_t consumerGeneration = 0;
    std::int64_t takenTime = -1;  // time of the last image released since the last seek
    std::atomic<bool> stopping{false};

    // Worker state.
    std::uint32_t workerGeneration = 0;
    std::int64_t skipBefore = 0;
    bool endOfFile = false;
    bool draining = false;

    std::mutex wakeMutex;  // only for the worker's sleep
    std::condition_variable wakeup;
    std::thread worker;
};

}  // namespace tp
