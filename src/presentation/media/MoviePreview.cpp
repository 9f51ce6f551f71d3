/*
 * Turns a list of images into a movie file on disk. A writer backed by a temporary file takes the
 * frames and then the optional metadata, and its content is finally copied to the destination. The
 * writer keeps its first failure and refuses later work, so the steps in between go unchecked and
 * the result of the copy stands for the whole run.
 */
#include "presentation/media/MoviePreview.h"

#include "model/files/Log.h"
#include "presentation/media/MovieWriter.h"

namespace tp {

namespace {

constexpr const char* kSoftwareKey = "soft";
constexpr const char* kSoftwareNotice = "Tessaphorine, psychophysics experiments (Morrowfield)";

}  // namespace

std::unique_ptr<MovieWriter> quicktimeMovieFromTempFile(int* error)
{
    *error = -1;
    QString reason;
    std::unique_ptr<MovieWriter> movie = MovieWriter::createInTemporaryFile(&reason);
    if (!movie) {
        logError(QStringLiteral("quicktimeMovieFromTempFile"), reason);
        return nullptr;
    }
    *error = 0;
    return movie;
}

bool createMoviePreview(const QList<QImage>* frames, float rate, const QString& codec, long quality,
                        const QUrl& destination, const Dictionary* metadata)
{
    int error = -1;
    std::unique_ptr<MovieWriter> movie = quicktimeMovieFromTempFile(&error);
    if (!movie || error != 0)
        return false;
    movie->addNSImagesAsMPEG4(frames, rate, codec, quality);
    if (metadata)
        movie->addMovieMetaData(*metadata);
    // A URL that is not a file URL gives an empty toLocalFile(), so its plain path part is used
    // instead.
    const QString path = destination.isLocalFile() ? destination.toLocalFile() : destination.path();
    const bool written = movie->flattenToFilePath(path);
    if (!written)
        logError(QStringLiteral("createMoviePreview"), movie->error());
    return written;
}

Dictionary getPreviewMetaData(const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&)
{
    return Dictionary{{QString::fromLatin1(kSoftwareKey), QString::fromLatin1(kSoftwareNotice)}};
}

}  // namespace tp
