#pragma once
// Writes pictures as a QuickTime-format movie through FFmpeg: frames are encoded into a temporary
// movie file as they are added, metadata is kept for the movie's header, and flattening finishes the
// movie and puts a self-contained copy in place. The temporary file is removed with the writer.

#include "model/values/PropertyList.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QString>

#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;
class QTemporaryFile;

namespace tp {

// One codec a preview movie can be written with: the title the preview save panel shows and the
// four-character code the writer takes.
struct MovieCodecName {
    QString title;
    QString code;
};

class MovieWriter {
public:
    // The codecs the writer takes, in the order the save panel offers them: "None" ('raw ',
    // uncompressed RGB), "MPEG-4 Video" (mp4v), "H.264" (avc1), "Motion JPEG" (jpeg), "PNG" ('png '),
    // "Animation" ('rle ').
    static QList<MovieCodecName> codecList();

    // A new empty movie whose storage is a fresh temporary file; null when none can be made.
    static std::unique_ptr<MovieWriter> createInTemporaryFile(QString* error);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Appends every image, in order, each lasting truncate(600 / rate) units of a 600-per-second time
    // scale, with the codec named by its four-character code and a quality from 0 (minimum) to 1024
    // (lossless). A null list adds nothing.
    void addNSImagesAsMPEG4(const QList<QImage>* images, float frameRate, const QString& codecCode, long quality);
    // The images at 30 frames per second, uncompressed ('raw '), lossless.
    void addNSImagesAsMPEG4(const QList<QImage>* images);
    // The image files, each read and appended as a frame of 20 units (30 frames per second) in
    // mp4v at quality 1024; a file that cannot be read fails the movie.
    void addImagesAsMPEG4(const QStringList& paths);

    // The same one frame at a time, for callers that make their frames as they go: begin once with
    // the movie's frame size, then add frames (of any size: each is scaled to the movie's). False,
    // with the reason in error(), when the movie cannot be started or the frame not written.
    bool beginFrames(const QSize& size, float frameRate, const QString& codecCode, long quality);
    bool addFrame(const QImage& image);

    // Adds each entry as a metadata item whose key is the four-character code of the entry's key.
    // It stops at the first entry it cannot store, logs why and fails the movie, which is then not
    // written: "QTCopyMovieMetaData failed!" when the movie can take no more metadata (it has failed
    // or been written), "UTF8String failed!" for a value that is neither text nor a number, and
    // "QTMetaDataAddItem failed!" for a key that is empty or not printable ASCII (the first four
    // characters of a longer key are its code).
    void addMovieMetaData(const Dictionary& metadata);
    // Finishes the movie and writes it, self-contained, to path (atomically). False on any failure,
    // including one of the earlier steps.
    bool flattenToFilePath(const QString& path);

    bool hasError() const { return !failure.isEmpty(); }
    QString error() const { return failure; }
    QString temporaryPath() const;

private:
    MovieWriter() = default;
    bool setFrameDuration(float frameRate);
    bool begin(const QSize& size, float rate, const QString& codecCode, long quality);
    bool encode(const QImage& image);
    bool writePackets();
    void fail(const QString& message);

    std::unique_ptr<QTemporaryFile> storage;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    QImage converted;
    Dictionary pendingMetadata;
    std::int64_t nextTime = 0;       // in 1/600 s
    std::int64_t frameDuration = 0;  // in 1/600 s
    bool headerWritten = false;
    bool finished = false;
    QString failure;
};

}  // namespace tp
