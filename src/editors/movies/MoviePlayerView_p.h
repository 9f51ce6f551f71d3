#pragma once
// The movie pane's preview: the movie's pictures, kept in their proportions, above a controller bar
// of fixed height with a play/pause button and the playing position. Pictures come from the movie's
// decoder on a timer while it plays; its sound plays on the default output when it can. Main thread
// only.

#include "editors/movies/MyMovieController_p.h"
#include "model/services/ConnectionScope.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QSlider;
class QTimer;
class QToolButton;

namespace tp {

class Movie;

class MoviePlayerView : public QWidget, public MovieDisplay {
    Q_OBJECT

public:
    static constexpr int kControllerBarHeight = 20;

    explicit MoviePlayerView(QWidget* parent = nullptr);
    ~MoviePlayerView() override;

    // ---- MovieDisplay ----
    // The current size is the picture's as drawn in the view, with the controller bar.
    void showMovie(const QString& path) override;
    bool isPlaying() const override;
    void stop() override;
    bool controllerVisible() const override { return true; }
    int controllerBarHeight() const override { return kControllerBarHeight; }
    QSizeF currentSize() const override;

    void play();
    bool hasMovie() const { return movie != nullptr; }
    // The picture shown now (null before the first).
    const QImage& shownPicture() const { return picture; }

    QSize sizeHint() const override { return {320, 240 + kControllerBarHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();
    void takePicture(std::int64_t time);
    void showState();

    std::unique_ptr<Movie> movie;
    QImage picture;
    QTimer* timer = nullptr;
    QToolButton* playButton = nullptr;
    QSlider* position = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
