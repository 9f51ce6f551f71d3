#pragma once
// Preview movies of the editors and the designer: a frame sequence written as a QuickTime-format
// movie with the program's metadata.

#include "model/values/PropertyList.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace tp {

class MovieWriter;

// A new empty movie stored in a fresh temporary file, or null. error is -1 until it succeeds (0).
std::unique_ptr<MovieWriter> quicktimeMovieFromTempFile(int* error);

// Writes frames at rate frames per second with the codec (four-character code) and quality to the
// file of destination, with the metadata when given. True when the movie file was written.
bool createMoviePreview(const QList<QImage>* frames, float rate, const QString& codec, long quality,
                        const QUrl& destination, const Dictionary* metadata);

// The metadata of every preview movie: the software entry. The six texts are not used.
Dictionary getPreviewMetaData(const QString& title, const QString& author, const QString& comment,
                              const QString& copyright, const QString& information, const QString& description);

}  // namespace tp
