/*
 * Opens movies, turns their measurements into list entries or display texts, and drives the
 * preview. The state shared by the methods is the current movie and the set of texts: opening
 * replaces the movie, the display setters derive the texts from it, and changed tells the listener
 * to read them again. Making an entry replaces the current movie without refreshing the texts,
 * whereas a preview updates both. A failed open leaves no current movie.
 */
#include "editors/movies/MyMovieController_p.h"

#include "editors/base/FileChooser.h"
#include "model/files/Log.h"
#include "model/values/MediaTimeText.h"
#include "model/values/ValueStrings.h"
#include "presentation/media/MovieProbe.h"

#include <QFileInfo>

#include <cmath>
#include <cstdio>

namespace tp {

namespace {

// Statuses of GetMovieFPS, as the movie toolbox numbers them.
constexpr std::int16_t kNoVideoTrack = -2009;  // invalidTrack
constexpr std::int16_t kNoMediaDuration = -2014;  // invalidDuration

// Offered by handleOpenMovie. The list's own chooser, in selectMovie, uses kListTypes instead,
// which adds avi and leaves out mp3 and the still pictures.
const QStringList kPreviewTypes{QStringLiteral("*.mov"), QStringLiteral("*.mp4"), QStringLiteral("*.m4a"),
                                QStringLiteral("*.mp3"), QStringLiteral("*.m4p"), QStringLiteral("*.jpg"),
                                QStringLiteral("*.jpeg")};
const QStringList kListTypes{QStringLiteral("*.mov"), QStringLiteral("*.mp4"), QStringLiteral("*.m4a"),
                             QStringLiteral("*.m4p"), QStringLiteral("*.avi")};

QString nameFilter(const QStringList& patterns)
{
    return QStringLiteral("Movies (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString sizeText(const QSizeF& size)
{
    return QString::asprintf("%.0f x %.0f", size.width(), size.height());
}

}  // namespace

// The count is not written on every path: an MPEG track, for one, leaves it alone. Callers
// therefore start it at 0, as makeMovieEntry and setFrameRateDisplay do, and an MPEG movie's entry
// then stores 0 frames.
std::int16_t GetMovieFPS(const MovieProbe* movie, std::int16_t* frameRate, std::int32_t* frameCount)
{
    *frameRate = 0;
    if (!movie) {
        std::puts("theMovie == nil");
        return 0;
    }
    if (!movie->hasVideo()) {
        std::puts("theTrack == nil");
        *frameCount = 0;
        return kNoVideoTrack;
    }
    if (movie->isMpegVideo()) {
        *frameRate = static_cast<std::int16_t>(std::lround(movie->encodedFrameRate()));
        return 0;
    }
    const std::int64_t n = movie->sampleCount();
    *frameCount = static_cast<std::int32_t>(n);
    // A track without samples is a success with rate 0, decided before the duration is looked at.
    if (n == 0)
        return 0;
    const std::int64_t d = movie->mediaDuration();
    if (d <= 0)
        return kNoMediaDuration;
    // Computed in floating point and rounded to whole frames: 720 samples at time scale 24000 over
    // a duration of 720720 give 720 * 24000 / 720720 = 23.976, stored as 24.
    const double rate = static_cast<double>(n) * static_cast<double>(movie->mediaTimeScale()) / static_cast<double>(d);
    *frameRate = static_cast<std::int16_t>(std::lround(rate));
    return 0;
}

// The unit is chosen from the exact count, before rounding: 1500 gives "1.5 KB", 999999 is still
// in KB, and 1000000 gives "1.0 MB".
QString movieDataSizeText(std::int64_t bytes)
{
    if (bytes <= 999)
        return QStringLiteral("%1 Bytes").arg(bytes);
    const double b = static_cast<double>(bytes);
    if (bytes <= 999999)
        return QString::asprintf("%.1f KB", b / 1000.0);
    if (bytes <= 999999999)
        return QString::asprintf("%.1f MB", b / 1000000.0);
    return QString::asprintf("%.1f GB", b / 1e9);
}

// Both are defined here because the header only forward-declares MovieProbe, and the unique_ptr
// needs the complete type to delete it.
MyMovieController::MyMovieController() = default;
MyMovieController::~MyMovieController() = default;

std::unique_ptr<MovieProbe> MyMovieController::openMovie(const QString& path, QString* error) const
{
    return opener ? opener(path, error) : MovieProbe::open(path, error);
}

Dictionary MyMovieController::makeMovieEntry(const QString& path)
{
    Dictionary entry;
    const QString name = QFileInfo(path).fileName();
    QString error;
    // The resolved path serves only to open the file; the entry keeps the path as it was given.
    qtMovie = openMovie(pathRelativeToBundle(path), &error);
    if (!qtMovie) {
        entry.setValue(QStringLiteral("MovieName"), name);
        entry.setValue(QStringLiteral("MoviePath"), path);
        entry.setValue(QStringLiteral("MovieInfo"), error);
        return entry;
    }
    const int width = static_cast<int>(qtMovie->naturalSize().width());
    const int height = static_cast<int>(qtMovie->naturalSize().height());
    std::int16_t fps = 0;
    std::int32_t frames = 0;
    // The status is not needed: a movie without a video track leaves both numbers at 0, and the
    // entry stores them so.
    GetMovieFPS(qtMovie.get(), &fps, &frames);
    const float seconds = qtMovie->hasDuration() ? static_cast<float>(qtMovie->durationInSeconds()) : 0.0f;
    const QString size = QStringLiteral("%1 x %2").arg(width).arg(height);
    entry.setValue(QStringLiteral("MovieName"), name);
    // A 640 x 480 movie with 300 frames gives "640 x 480 / 300".
    entry.setValue(QStringLiteral("MovieInfo"), QStringLiteral("%1 / %2").arg(size).arg(frames));
    entry.setValue(QStringLiteral("MoviePath"), path);
    entry.setValue(QStringLiteral("Width"), width);
    entry.setValue(QStringLiteral("Height"), height);
    entry.setValue(QStringLiteral("NbFrames"), static_cast<long long>(frames));
    entry.setValue(QStringLiteral("FPS"), static_cast<int>(fps));
    entry.setValue(QStringLiteral("Duration"), seconds);
    return entry;
}

QSizeF MyMovieController::previewMovie(const QString& path)
{
    // Stopped before the open is tried, so a playing preview ends even when the new file does not
    // open.
    stopMovie();
    const QString resolved = pathRelativeToBundle(path);
    QString error;
    qtMovie = openMovie(resolved, &error);
    if (!qtMovie) {
        appLog(QStringLiteral("Error in previewMovie: %1").arg(error));
        return QSizeF(0, 0);
    }
    showCurrent(resolved, QFileInfo(path).fileName());
    return qtMovie->naturalSize();
}

void MyMovieController::showCurrent(const QString& resolvedPath, const QString& sourceName)
{
    // The view comes first because refreshFields asks it for its current size, which depends on
    // the picture it now holds.
    if (movieView)
        movieView->showMovie(resolvedPath);
    texts.movieSourceName = sourceName;
    refreshFields();
}

void MyMovieController::resetMovie()
{
    qtMovie.reset();
    refreshFields();
    if (movieView)
        movieView->showMovie(QString());
}

void MyMovieController::stopMovie()
{
    if (movieView && movieView->isPlaying())
        movieView->stop();
}

void MyMovieController::handleOpenMovie(QWidget* window)
{
    fileChooser().chooseOpenFiles(window, homeFolder(QStringLiteral("/Movies")), {nameFilter(kPreviewTypes)}, false,
                                  [this](const QStringList& paths) {
                                      if (paths.isEmpty())
                                          return;
                                      QString error;
                                      // The chosen path is opened as it is, without
                                      // pathRelativeToBundle. The current movie is replaced even
                                      // on failure, while the view and texts are left alone. The
                                      // callback holds this controller, which must still exist
                                      // when the chooser answers.
                                      qtMovie = openMovie(paths.first(), &error);
                                      if (!qtMovie) {
                                          std::puts("Error!");
                                          appLog(QStringLiteral("ERR: %1").arg(error));
                                          std::puts(error.toLocal8Bit().constData());
                                          return;
                                      }
                                      showCurrent(paths.first(), QFileInfo(paths.first()).fileName());
                                  });
}

void MyMovieController::selectMovie(QWidget* window, const std::function<void(const QStringList&)>& done)
{
    stopMovie();
    fileChooser().chooseOpenFiles(window, homeFolder(QStringLiteral("/Movies")), {nameFilter(kListTypes)}, true,
                                  done);
}

void MyMovieController::setOldSource(const QString& path)
{
    // Skipping empty parts drops the leading slash, so "/Movies/clip.mov" becomes
    // "Movies:clip.mov". The other texts stay as they are.
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    texts.movieSourceName = parts.join(QLatin1Char(':'));
    changed();
}

void MyMovieController::setDurationDisplay()
{
    if (!qtMovie) {
        texts.movieDuration = QStringLiteral("0:00:00:00");
        return;
    }
    // A movie without a duration, or one whose time gives no text, keeps the text already there.
    if (!qtMovie->hasDuration())
        return;
    const QString text = QTStringFromTime(qtMovie->duration());
    if (!text.isEmpty())
        texts.movieDuration = text;
}

void MyMovieController::setNormalSizeDisplay()
{
    texts.movieNormalSize = qtMovie ? sizeText(qtMovie->naturalSize()) : QStringLiteral("0 x 0");
}

void MyMovieController::setCurrentSizeDisplay()
{
    if (!qtMovie) {
        texts.movieCurrentSize = QStringLiteral("0 x 0");
        return;
    }
    QSizeF size = movieView ? movieView->currentSize() : qtMovie->naturalSize();
    // The view's size includes its controller bar, which is no part of the movie: 320 x 200 with a
    // bar of 20 gives "320 x 180".
    if (movieView && movieView->controllerVisible())
        size.setHeight(size.height() - movieView->controllerBarHeight());
    texts.movieCurrentSize = sizeText(size);
}

void MyMovieController::setDataSizeDisplay()
{
    texts.movieDataSize = qtMovie ? movieDataSizeText(qtMovie->dataSize()) : QStringLiteral("0 Byte");
}

void MyMovieController::setFrameRateDisplay()
{
    std::int16_t fps = 0;
    std::int32_t frames = 0;
    if (qtMovie)
        GetMovieFPS(qtMovie.get(), &fps, &frames);
    texts.movieFrameRate = QStringLiteral("%1 fps").arg(fps);
}

void MyMovieController::refreshFields()
{
    setDurationDisplay();
    setNormalSizeDisplay();
    setCurrentSizeDisplay();
    setDataSizeDisplay();
    setFrameRateDisplay();
    // The setters above do not notify by themselves, so the listener hears once, when the texts
    // agree with each other.
    changed();
}

void MyMovieController::changed()
{
    if (fieldsChanged)
        fieldsChanged();
}

}  // namespace tp
