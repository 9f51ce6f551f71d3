#include "presentation/media/MediaEvents_p.h"

#include "model/timing/Timing.h"
#include "presentation/clock/HostClock.h"
#include "presentation/gl/DrawingSteps_p.h"
#include "presentation/gl/FrameReports_p.h"
#include "presentation/gl/glCheck_p.h"
#include "presentation/media/Movie.h"
#include "presentation/media/MovieFrame_p.h"
#include "presentation/media/MovieVisualContext.h"
#include "presentation/payloads/EventPayloads.h"

#include <epoxy/gl.h>

#include <cmath>

namespace tp {

namespace {

constexpr std::uint32_t kVideoTimeValid = 1;
constexpr std::uint32_t kHostTimeValid = 2;
constexpr int kMovieFrameSite = 8;
// How long a movie's set-up waits for its first picture: far longer than decoding one takes, short
// enough that a file that never yields one does not hold the presentation back for long.
constexpr double kFirstPictureWait = 1.0;

using MediaList = EventItemList<MediaItemInfo>;

// The media payload of an enabled movie or sound event with a per-frame payload, or null.
MediaList* mediaPayload(const GenericEvent& event, std::int32_t type)
{
    if (!event.enabled || event.eventype != type || event.timing != PayloadTiming::TimeVarying)
        return nullptr;
    return payloadOf<MediaList>(event);
}

void stopAndRewind(Movie& media)
{
    media.setRate(0.0);
    media.gotoBeginning();
}

void prepareMovie(MediaItemInfo& item)
{
    Movie& media = *item.media;
    media.setVisualContext(item.visualContext);
    stopAndRewind(media);
    // The first picture is decoded before the presentation's first frame, so that the movie's first
    // frame shows it however busy the machine is; without it that frame would be drawn empty.
    if (VideoDecoder* video = media.videoDecoder(); video && !video->frameTimes().empty())
        video->waitForImage(media.currentTime(), kFirstPictureWait);
    if (item.stepMode)
        item.movieTime = media.currentTime();
    item.timeStamp = MediaTimeStamp{media.timeScale(), 0, hostSecsSinceStartTime(), kVideoTimeValid | kHostTimeValid};
}

void closeMovie(MediaItemInfo& item)
{
    stopAndRewind(*item.media);
    item.media->setVisualContext(nullptr);
    item.currentFrame.reset();
}

// Step mode: the movie goes to the first frame at or after the time of presentation frame n; past
// its last frame, to the last frame (which covers that time), never back to its beginning.
void stepMovie(MediaItemInfo& item, unsigned n, double fd)
{
    Movie& media = *item.media;
    const auto from = static_cast<std::int64_t>(media.timeScale() * fd * n + 0.5);
    std::int64_t next = media.nextInterestingTime(from);
    if (next < 0)
        next = media.lastFrameTime();
    if (next >= 0 && next != item.movieTime) {
        media.setTimeValue(next);
        item.movieTime = next;
    }
}

// Runs draw on every item of a movie or sound event with a per-frame payload: 0, or 1 when the
// payload or an item is missing (the other items are still drawn).
template <typename Draw>
int drawMediaItems(const GenericEvent& event, std::int32_t type, Draw&& draw)
{
    if (event.eventype != type || event.timing != PayloadTiming::TimeVarying)
        return 0;
    auto* media = payloadOf<MediaList>(event);
    if (!media)
        return 1;
    int answer = 0;
    for (MediaItemInfo& item : media->items) {
        if (item.media)
            draw(item);
        else
            answer = 1;
    }
    return answer;
}

}  // namespace

void InitGenericEvent(GenericEvent* events, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        if (MediaList* movies = mediaPayload(events[i], EventType::Movie)) {
            for (MediaItemInfo& item : movies->items)
                if (item.media)
                    prepareMovie(item);
            MoviesTask();
        } else if (MediaList* sounds = mediaPayload(events[i], EventType::Sound)) {
            for (MediaItemInfo& item : sounds->items)
                if (item.media)
                    stopAndRewind(*item.media);
            MoviesTask();
        }
    }
}

void CloseGenericEvent(GenericEvent* events, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        if (MediaList* movies = mediaPayload(events[i], EventType::Movie)) {
            for (MediaItemInfo& item : movies->items)
                if (item.media)
                    closeMovie(item);
        } else if (MediaList* sounds = mediaPayload(events[i], EventType::Sound)) {
            for (MediaItemInfo& item : sounds->items)
                if (item.media)
                    stopAndRewind(*item.media);
        }
    }
}

int DrawSoundEvent(const GenericEvent& event, unsigned n, const float*, float, double, float, long)
{
    return drawMediaItems(event, EventType::Sound, [&](MediaItemInfo& item) {
        if (n == event.firstframe)
            item.media->setRate(1.0);
    });
}

int DrawMovieEvent(const GenericEvent& event, unsigned n, const float* clearColor, float gain, double fd,
                   float xShift, long)
{
    return drawMediaItems(event, EventType::Movie, [&](MediaItemInfo& item) {
        if (!item.stepMode && n == event.firstframe)
            item.media->setRate(1.0);
        if (item.visualContext)
            if (std::shared_ptr<MovieFrame> newer = item.visualContext->copyImageForTime())
                item.currentFrame = std::move(newer);
        if (!item.currentFrame)
            reportDrawingProblem(DrawingProblem::MovieTextureMissing, long(n));
        else
            DrawMovieFrame(item.width, item.height, item.currentFrame.get(), clearColor, gain, item.xpos + xShift,
                           item.ypos, item.orient, item.scale, GL_FUNC_ADD, item.bldSrc, item.bldDst, item.alpha,
                           static_cast<long>(item.texEnv));
        if (item.stepMode)
            stepMovie(item, n, fd);
    });
}

void DrawMovieFrame(float w, float h, const MovieFrame* image, const float* clearColor, float gain, float x, float y,
                    float orientation, float scaling, unsigned long eq, unsigned long src, unsigned long dst,
                    float alpha, long textureEnvironment)
{
    if (!image) {
        reportDrawingProblem(DrawingProblem::MovieFrameMissing);
        return;
    }
    if (w == 0.0f || h == 0.0f) {
        reportDrawingProblem(DrawingProblem::MovieSizeZero);
        return;
    }
    if (!clearColor) {
        reportDrawingProblem(DrawingProblem::MovieBackgroundUndefined);
        return;
    }
    const float* lowerLeft = image->cleanTexCoords[0];
    const float* lowerRight = image->cleanTexCoords[1];
    const float* upperRight = image->cleanTexCoords[2];
    const float* upperLeft = image->cleanTexCoords[3];
    setBlending(eq, src, dst);
    glDisable(GL_TEXTURE_2D);
    glEnable(image->target);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(textureEnvironment));
    glBindTexture(image->target, image->name);
    glPushMatrix();
    orientAndScaleAbout(x, y, orientation, scaling);
    const float x0 = x - w / 2.0f;
    const float y0 = y - h / 2.0f;
    const float x1 = x + w / 2.0f;
    const float y1 = y + h / 2.0f;
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    Draw_TEXTURE(x0, y0, x1, y1, lowerLeft, upperLeft, lowerRight, upperRight);
    glDisable(image->target);
    if (gain != 1.0f) {
        setContrastPass(clearColor, gain);
        Draw_TEXTURE(x0, y0, x1, y1, lowerLeft, upperLeft, lowerRight, upperRight);
    }
    glPopMatrix();
    if (eq != 0)
        resetBlending();
    Effect_ShowGLErrors(kMovieFrameSite);
}

void Draw_TEXTURE(float x0, float y0, float x1, float y1, const float* t0, const float* t1, const float* t2,
                  const float* t3)
{
    glBegin(GL_QUADS);
    glTexCoord2fv(t0);
    glVertex2f(x0, y0);
    glTexCoord2fv(t1);
    glVertex2f(x0, y1);
    glTexCoord2fv(t3);
    glVertex2f(x1, y1);
    glTexCoord2fv(t2);
    glVertex2f(x1, y0);
    glEnd();
}

}  // namespace tp
