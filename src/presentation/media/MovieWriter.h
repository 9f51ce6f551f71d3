#pragma once
// Writes pictures as a QuickTime-format movie through FFmpeg: frames are encoded into a temporary
// movie file as they are added, metadata is kept for the movie's header, and flattening finishes the
// movie and puts a self-contained copy in place. The temporary file is removed with the writer.

#include "model/values/PropertyList.h"

#include <QImage>
#include <QList>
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

class MovieWriter {
public:
    // A new empty movie whose storage is a fresh temporary file; null when none can be made.
    static std::unique_ptr<MovieWriter> createInTemporaryFile(QString* error);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Appends every image, in order, each lasting truncate(600 / rate) units of a 600-per-second time
    // scale, with the codec named by its four-character code and a quality from 0 (minimum) to 1024
    // (lossless). A null list adds nothing.
    void addNSImagesAsMPEG4(const QList<QImage>* images, float frameRate, const QString& codecCode, long quality);
    // Adds each entry as a metadata item whose key is the four-character code of the entry's key.
    void addMovieMetaData(const Dictionary& metadata);
    // Finishes the movie and writes it, self-contained, to path (atomically). False on any failure,
    // including one of the earlier steps.
    bool flattenToFilePath(const QString& path);

    bool hasError() const { return !failure.isEmpty(); }
    QString error() const { return failure; }
    QString temporaryPath() const;

private:
    MovieWriter() = default;
    bool begin(const QImage& first, float rate, const QString& codecCode, long quality);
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
