/*
 * Plays a file's pictures and sound against one clock. The position is not counted up but
 * computed: an anchor pairs a movie time with a host time, and the elapsed host time, multiplied
 * by the rate, is added to it and folded by the loop setting. Changing the rate or the position
 * sets a new anchor and moves the sound along, while the video seeks only when it must go back or
 * far ahead. lastTaken, the time of the newest picture handed out, decides that and returns to -1
 * with each seek.
 */
#include "presentation/media/Movie.h"

#include "model/files/Log.h"
#include "model/timing/Timing.h"
#include "presentation/clock/HostClock.h"
#include "presentation/media/MovieVisualContext.h"
#include "presentation/media/SoundPlayer.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// A jump forward beyond this is cheaper to seek than to decode through.
constexpr std::int64_t kSeekAheadLimit = 2 * kMovieTimeScale;

}  // namespace

std::unique_ptr<Movie> Movie::open(const QString& path, QString* error)
{
    std::unique_ptr<Movie> movie(new Movie);
    QString videoError;
    movie->video = VideoDecoder::open(path, &videoError);
    SoundSamples samples;
    QString soundError;
    const bool soundRead = readSoundFile(path, samples, &soundError);
    if (soundRead) {
        movie->sound = SoundPlayer::open(std::move(samples), &soundError);
        if (!movie->sound && movie->video)
            logWarning(QStringLiteral("Movie::open"), QStringLiteral("'%1' plays without sound: %2").arg(path, soundError));
    }
    if (!movie->video && !movie->sound) {
        // A readable sound that cannot play says so; otherwise the video's reason comes first.
        *error = soundRead || videoError.isEmpty() ? soundError : videoError;
        if (error->isEmpty())
            *error = QStringLiteral("'%1' holds neither pictures nor sound").arg(path);
        return nullptr;
    }
    if (movie->video) {
        movie->totalDuration = movie->video->duration();
        movie->exactDuration = static_cast<double>(movie->totalDuration) / kMovieTimeScale;
    }
    if (movie->sound) {
        // Rounded up, so that the movie does not end before its last sound sample.
        movie->totalDuration = std::max(movie->totalDuration,
                                        static_cast<std::int64_t>(std::ceil(movie->sound->duration() * kMovieTimeScale)));
        movie->exactDuration = std::max(movie->exactDuration, movie->sound->duration());
    }
    return movie;
}

Movie::~Movie()
{
    // The context holds a pointer back to this movie and may outlive it.
    if (context)
        context->setMovie(nullptr);
}

std::int64_t Movie::unfoldedTime() const
{
    if (playRate == 0.0)
        return anchorTime;
    const double elapsed = (hostSecsSinceStartTime() - anchorHost) * kMovieTimeScale * playRate;
    // Floor rounds down for negative rates too: -0.5 becomes -1, where a plain cast would give 0.
    return anchorTime + static_cast<std::int64_t>(std::floor(elapsed));
}

std::int64_t Movie::currentTime() const
{
    const std::int64_t t = unfoldedTime();
    // Testing the duration here also keeps the remainders below from dividing by zero. A time
    // before the beginning stays at 0, even when looping.
    if (loopMode == MovieLoop::Off || totalDuration <= 0 || t < 0)
        return std::clamp<std::int64_t>(t, 0, totalDuration);
    if (loopMode == MovieLoop::Forward)
        return t % totalDuration;
    const std::int64_t folded = t % (2 * totalDuration);
    // With a duration of 100, time 130 folds to 70 on the way back, and 230 to 30 on the next
    // forward pass.
    return folded <= totalDuration ? folded : 2 * totalDuration - folded;
}

std::int64_t Movie::timeForNextImage()
{
    const std::int64_t t = currentTime();
    // With no picture taken yet lastTaken is -1, so this cannot hold and no seek is made.
    if (video && t < lastTaken) {
        video->seek(t);
        lastTaken = -1;
    }
    return t;
}

void Movie::setLoop(MovieLoop mode)
{
    loopMode = mode;
    if (sound)
        sound->setLooping(mode == MovieLoop::Forward);
}

void Movie::setVolume(float gain)
{
    soundGain = gain;
    applyVolume();
}

void Movie::setMuted(bool mute)
{
    muted = mute;
    applyVolume();
}

void Movie::applyVolume()
{
    if (sound)
        sound->setVolume(muted ? 0.0f : soundGain);
}

void Movie::setRate(double newRate)
{
    // Setting the same rate again must not restart the sound.
    if (newRate == playRate)
        return;
    // Read before playRate changes, because the time up to now ran at the old rate. The anchor is
    // the folded time, so a back-and-forth movie stopped on its way back goes on forwards.
    anchorTime = currentTime();
    anchorHost = hostSecsSinceStartTime();
    playRate = newRate;
    if (!sound)
        return;
    if (newRate == 0.0) {
        sound->stop();
        return;
    }
    sound->setPosition(static_cast<double>(anchorTime) / kMovieTimeScale);
    sound->start();
}

void Movie::setTimeValue(std::int64_t time)
{
    time = std::clamp<std::int64_t>(time, 0, totalDuration);
    // The rate is left alone: a playing movie carries on from the new time.
    anchorTime = time;
    anchorHost = hostSecsSinceStartTime();
    // Sent back to the picture taken last, or before it, the video decodes again from there: that
    // picture is gone with its frame (a rewound movie shows its first picture again).
    if (video && (time <= lastTaken || time > std::max<std::int64_t>(lastTaken, 0) + kSeekAheadLimit)) {
        video->seek(time);
        lastTaken = -1;
    }
    if (sound)
        sound->setPosition(static_cast<double>(time) / kMovieTimeScale);
}

std::int64_t Movie::nextInterestingTime(std::int64_t from) const
{
    if (!video)
        return -1;
    const auto& times = video->frameTimes();
    // Relies on frame times in ascending order. With frames at 0, 40 and 80, a from of 41 gives 80
    // and 81 gives -1.
    const auto next = std::lower_bound(times.begin(), times.end(), from);
    return next == times.end() ? -1 : *next;
}

std::int64_t Movie::lastFrameTime() const
{
    return video ? video->frameTimes().back() : -1;
}

void Movie::setVisualContext(MovieVisualContext* newContext)
{
    if (newContext == context)
        return;
    // The old context lets go before the new one is given this movie, so two contexts do not take
    // pictures from one decoder.
    if (context)
        context->setMovie(nullptr);
    context = newContext;
    if (context)
        context->setMovie(this);
}

}  // namespace tp
