#pragma once
// The movie pane's companion: measures movies (natural size, frame count and rate, duration, data
// size), makes the entry a movie list stores for each, and previews the selected movie with five
// information texts and the name of its file. It holds the current movie (the one last measured or
// previewed) and shows previews through a MovieDisplay, the player view of the pane (or a test's
// stand-in). Main thread only.

#include "model/values/PropertyList.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace tp {

class MovieProbe;

// The frame rate, in whole frames per second, and the frame count of the first video track. An MPEG
// track gives its encoded rate and leaves the count as it was; any other gives count x scale /
// duration. 0 on success; without a movie or a video track the rate and count are 0 and a status
// other than 0 is returned.
std::int16_t GetMovieFPS(const MovieProbe* movie, std::int16_t* frameRate, std::int32_t* frameCount);

// A byte count as the data-size text: "999 Bytes", "1.0 KB", "1.0 MB", "1.0 GB" (decimal units).
QString movieDataSizeText(std::int64_t bytes);

// Where the controller shows the movie it previews.
class MovieDisplay {
public:
    virtual ~MovieDisplay() = default;
    // Shows the movie of the file (stopped, at its start), or nothing for an empty path.
    virtual void showMovie(const QString& path) = 0;
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
    virtual bool controllerVisible() const = 0;
    virtual int controllerBarHeight() const = 0;
    // The size the movie is shown at, the controller bar included when it is visible.
    virtual QSizeF currentSize() const = 0;
};

class MyMovieController {
public:
    using Opener = std::function<std::unique_ptr<MovieProbe>(const QString& path, QString* error)>;

    // The five information texts and the source name.
    struct Fields {
        QString movieDuration = QStringLiteral("0:00:00:00");
        QString movieNormalSize = QStringLiteral("0 x 0");
        QString movieCurrentSize = QStringLiteral("0 x 0");
        QString movieDataSize = QStringLiteral("0 Byte");
        QString movieFrameRate = QStringLiteral("0 fps");
        QString movieSourceName;
    };

    MyMovieController();
    ~MyMovieController();
    MyMovieController(const MyMovieController&) = delete;
    MyMovieController& operator=(const MyMovieController&) = delete;

    // The view previews go to (not owned; null shows them nowhere).
    void setMovieView(MovieDisplay* view) { movieView = view; }
    // How movies are opened: MovieProbe::open unless a test counts the opens.
    void setOpener(Opener open) { opener = std::move(open); }
    // Called whenever the texts change.
    void setFieldsChanged(std::function<void()> changed) { fieldsChanged = std::move(changed); }

    // The entry of the movie at path (resolved against the media folder), which becomes the current
    // movie without being shown: "MovieName", "MovieInfo" ("%d x %d / %ld"), "MoviePath" (path as
    // given), "Width", "Height", "NbFrames", "FPS", "Duration"; only the first three, the info being
    // the error, when the file does not open.
    Dictionary makeMovieEntry(const QString& path);
    // Stops a playing preview, opens the movie and shows it with its texts; its natural size, or
    // 0 x 0 (logged, the view and texts as they were) when it does not open.
    QSizeF previewMovie(const QString& path);
    // No current movie: the view empty, the texts for no movie.
    void resetMovie();
    void stopMovie();
    // Asks for a movie file (in the home "Movies" folder) and shows it.
    void handleOpenMovie(QWidget* window);
    // Stops the preview and asks for movie files; done gets the chosen names (none when cancelled).
    void selectMovie(QWidget* window, const std::function<void(const QStringList&)>& done);
    // Shows the path's components joined with ":".
    void setOldSource(const QString& path);

    void setDurationDisplay();
    void setNormalSizeDisplay();
    void setCurrentSizeDisplay();
    void setDataSizeDisplay();
    void setFrameRateDisplay();

    const Fields& fields() const { return texts; }
    const MovieProbe* currentMovie() const { return qtMovie.get(); }

private:
    std::unique_ptr<MovieProbe> openMovie(const QString& path, QString* error) const;
    void showCurrent(const QString& resolvedPath, const QString& sourceName);
    void refreshFields();
    void changed();

    std::unique_ptr<MovieProbe> qtMovie;
    MovieDisplay* movieView = nullptr;
    Opener opener;
    std::function<void()> fieldsChanged;
    Fields texts;
};

}  // namespace tp
