#pragma once
// A movie or a sound of a presentation: a play clock with a rate, a position in movie time units
// (kMovieTimeScale per second), the frame times of its video track, and the decoders behind them.
// Used from the presentation thread only; decoding and sound output run on their own threads.

#include "presentation/media/VideoDecoder.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace tp {

class MovieVisualContext;
class SoundPlayer;

// How a playing movie goes on at its end: it stops there, starts again from its beginning, or plays
// backwards to its beginning and forwards again.
enum class MovieLoop { Off, Forward, BackAndForth };

class Movie {
public:
    // Opens a movie or sound file: its video track (if any) decodes into a visual context, its sound
    // (if any) plays on the default output. Null with error set when it has neither, or when a sound
    // without pictures cannot be played; a movie whose sound cannot be played shows without it.
    static std::unique_ptr<Movie> open(const QString& path, QString* error);
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // 0 stops; any other rate plays from the current time (sound plays at its own rate).
    void setRate(double newRate);
    double rate() const { return playRate; }
    void gotoBeginning() { setTimeValue(0); }

    // Stops at the duration, or goes on as the loop setting says.
    std::int64_t currentTime() const;
    void setTimeValue(std::int64_t time);
    std::int32_t timeScale() const { return kMovieTimeScale; }
    std::int64_t duration() const { return totalDuration; }
    // The duration in seconds as exactly as the file gives it: the longer of the last frame's end
    // and the sound's sample count over its rate.
    double durationInSeconds() const { return exactDuration; }

    // The sound loops with a forward loop; looping back and forth, it plays on the first forward
    // pass only.
    void setLoop(MovieLoop mode);
    MovieLoop loop() const { return loopMode; }
    // The sound's gain (1 as recorded) and whether it is silenced; a silenced movie keeps its volume.
    void setVolume(float gain);
    float volume() const { return soundGain; }
    void setMuted(bool mute);
    bool isMuted() const { return muted; }
    // The first frame starting at or after from, or -1 when there is none.
    std::int64_t nextInterestingTime(std::int64_t from) const;
    // The start of the last frame, or -1 without video.
    std::int64_t lastFrameTime() const;

    // Attaches the context the video renders into; null detaches.
    void setVisualContext(MovieVisualContext* context);
    MovieVisualContext* visualContext() const { return context; }

    bool hasVideo() const { return video != nullptr; }
    bool hasSound() const { return sound != nullptr; }
    int width() const { return video ? video->width() : 0; }
    int height() const { return video ? video->height() : 0; }
    VideoDecoder* videoDecoder() const { return video.get(); }
    SoundPlayer* soundPlayer() const { return sound.get(); }

private:
    Movie() = default;
    // The time along the play clock before the loop setting folds it back into the movie.
    std::int64_t unfoldedTime() const;
    // The current time for the next picture; when the loop has come back behind the picture last
    // taken, the video decodes again from there.
    std::int64_t timeForNextImage();
    void applyVolume();

    std::unique_ptr<VideoDecoder> video;
    std::unique_ptr<SoundPlayer> sound;
    std::int64_t totalDuration = 0;
    double exactDuration = 0.0;
    double playRate = 0.0;
    MovieLoop loopMode = MovieLoop::Off;
    float soundGain = 1.0f;
    bool muted = false;
    std::int64_t anchorTime = 0;  // movie time at anchorHost
    double anchorHost = 0.0;      // seconds since the start time
    std::int64_t lastTaken = -1;  // time of the newest image handed to the context
    MovieVisualContext* context = nullptr;

    friend class MovieVisualContext;
};

// Lets every movie advance. Each movie decodes on its own thread, so there is nothing to hand out;
// kept so that waits can give movies their time where the presentation expects to.
inline void MoviesTask() {}

}  // namespace tp
