/*
 * Plays one movie in a widget by polling: a timer tick reads the movie's time, fetches a picture
 * for it from the decoder, moves the slider and asks for a repaint. The movie's rate decides
 * whether it counts as playing, so play and stop change the rate first and then call showState to
 * bring the button into line. Painting uses only the last picture kept and does not touch the
 * decoder.
 */
#include "editors/movies/MoviePlayerView_p.h"

#include "presentation/media/Movie.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolButton>

namespace tp {

MoviePlayerView::MoviePlayerView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto* bar = new QWidget;
    bar->setFixedHeight(kControllerBarHeight);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 0, 2, 0);
    playButton = new QToolButton;
    playButton->setAutoRaise(true);
    playButton->setFixedSize(kControllerBarHeight, kControllerBarHeight);
    position = new QSlider(Qt::Horizontal);
    position->setEnabled(false);
    barLayout->addWidget(playButton);
    barLayout->addWidget(position, 1);
    layout->addWidget(bar);

    timer = new QTimer(this);
    timer->setInterval(15);
    connect(timer, &QTimer::timeout, this, &MoviePlayerView::tick);
    connect(playButton, &QToolButton::clicked, &lambdaScope, [this] { isPlaying() ? stop() : play(); });
    showState();
}

MoviePlayerView::~MoviePlayerView() = default;

void MoviePlayerView::showMovie(const QString& path)
{
    timer->stop();
    movie.reset();
    picture = QImage();
    if (!path.isEmpty()) {
        QString error;
        movie = Movie::open(path, &error);
        if (movie && movie->hasVideo())
            takePicture(0);
    }
    showState();
    update();
}

bool MoviePlayerView::isPlaying() const
{
    return movie && movie->rate() != 0.0;
}

void MoviePlayerView::play()
{
    if (!movie)
        return;
    // A movie standing at its end starts over. Its decoder is sent back separately, so that
    // pictures restart together with the movie's time.
    if (movie->currentTime() >= movie->duration()) {
        movie->gotoBeginning();
        if (VideoDecoder* decoder = movie->videoDecoder())
            decoder->seek(0);
    }
    movie->setRate(1.0);
    timer->start();
    showState();
}

void MoviePlayerView::stop()
{
    timer->stop();
    if (movie)
        movie->setRate(0.0);
    showState();
}

QSizeF MoviePlayerView::currentSize() const
{
    // The picture as it is drawn, kept in its proportions, with the bar under it.
    const QSize area(width(), height() - kControllerBarHeight);
    // In a 320 x 260 view the area is 320 x 240. A 640 x 360 picture is drawn there at 320 x 180,
    // so the result is 320 x 200 with the bar. Without a picture the whole area counts.
    const QSize shown = picture.isNull() ? area : picture.size().scaled(area, Qt::KeepAspectRatio);
    return QSizeF(shown.width(), shown.height() + kControllerBarHeight);
}

void MoviePlayerView::tick()
{
    if (!movie)
        return;
    const std::int64_t now = movie->currentTime();
    takePicture(now);
    // With the slider's range of 0 to 1000, time 300 of 1200 gives 300 * 1000 / 1200 = 250. A
    // duration of zero would divide by zero, so it gives 0.
    position->setValue(movie->duration() > 0 ? int(now * position->maximum() / movie->duration()) : 0);
    if (now >= movie->duration())
        stop();
    update();
}

void MoviePlayerView::takePicture(std::int64_t time)
{
    VideoDecoder* decoder = movie->videoDecoder();
    if (!decoder)
        return;
    // A stopped movie gets no later tick to fetch its picture, so showMovie's first one is waited
    // for here. During playback the tick must not block, and a missing picture just leaves the
    // former one shown.
    if (!isPlaying())
        decoder->waitForImage(time, 0.5);
    const VideoDecoder::Image* image = decoder->newestImageAt(time);
    if (!image)
        return;
    // The QImage only wraps the decoder's pixels, four bytes each. The deep copy has to be made
    // before release hands the image back.
    picture = QImage(image->pixels.data(), decoder->width(), decoder->height(), decoder->width() * 4,
                     QImage::Format_ARGB32)
                  .copy();
    decoder->release(image);
}

void MoviePlayerView::showState()
{
    playButton->setEnabled(movie != nullptr);
    playButton->setIcon(style()->standardIcon(isPlaying() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    position->setRange(0, 1000);
    if (!movie)
        position->setValue(0);
}

void MoviePlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area(0, 0, width(), height() - kControllerBarHeight);
    painter.fillRect(area, Qt::black);
    if (picture.isNull())
        return;
    const QSize fitted = picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    // Centres the picture between black bars: a 320 x 180 picture in a 320 x 240 area starts at y
    // = (240 - 180) / 2 = 30.
    const QRect target(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
                       fitted.width(), fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

}  // namespace tp
