/*
 * Uploads the decoded pictures of one attached movie into a small pool of rectangle textures and
 * hands them out as shared frames. The shared pointer's use count doubles as the pool's
 * bookkeeping, so no call is needed to give a frame back. The link to the movie runs both ways,
 * and setMovie() keeps the two ends in step.
 */
#include "presentation/media/MovieVisualContext.h"

#include "presentation/media/Movie.h"

#include <epoxy/gl.h>

namespace tp {

MovieVisualContext::MovieVisualContext()
{
    for (auto& frame : pool)
        frame = std::make_shared<MovieFrame>();
}

MovieVisualContext::~MovieVisualContext()
{
    // Clears the movie's pointer back to this context, which would otherwise dangle.
    setMovie(nullptr);
    for (auto& frame : pool)
        if (frame->name != 0)
            glDeleteTextures(1, &frame->name);
}

void MovieVisualContext::setMovie(Movie* movie)
{
    if (attached == movie)
        return;
    if (attached)
        attached->context = nullptr;
    attached = movie;
    if (attached) {
        // A movie renders into one context at a time, so the context it had before loses it. That
        // context's pointer is cleared directly, since its setMovie() would also reset the movie's
        // side.
        if (attached->context && attached->context != this)
            attached->context->attached = nullptr;
        attached->context = this;
    }
}

void MovieVisualContext::forgetTextures()
{
    for (auto& frame : pool)
        frame->name = 0;
}

bool MovieVisualContext::isNewImageAvailable()
{
    VideoDecoder* video = attached ? attached->videoDecoder() : nullptr;
    return video && video->newestImageAt(attached->timeForNextImage()) != nullptr;
}

std::shared_ptr<MovieFrame>* MovieVisualContext::freeFrame()
{
    // A count of 1 means that the pool alone holds the frame; a frame handed out counts 2 or more.
    for (auto& frame : pool)
        if (frame.use_count() == 1)
            return &frame;
    return nullptr;
}

std::shared_ptr<MovieFrame> MovieVisualContext::copyImageForTime()
{
    VideoDecoder* video = attached ? attached->videoDecoder() : nullptr;
    if (!video)
        return nullptr;
    const VideoDecoder::Image* image = video->newestImageAt(attached->timeForNextImage());
    std::shared_ptr<MovieFrame>* slot = image ? freeFrame() : nullptr;
    // With all four frames held, the image is not released and lastTaken does not move. So
    // isNewImageAvailable() can be true while this call returns null.
    if (!slot)
        return nullptr;
    MovieFrame& frame = **slot;
    const int w = video->width();
    const int h = video->height();
    frame.target = GL_TEXTURE_RECTANGLE;
    if (frame.name == 0)
        glGenTextures(1, &frame.name);
    glBindTexture(GL_TEXTURE_RECTANGLE, frame.name);
    // Saves the caller's unpack settings, since the upload needs its own: a row length of 0 means
    // rows of exactly w pixels, and four-byte pixels always meet the alignment of 4.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (frame.width != w || frame.height != h) {
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, image->pixels.data());
        frame.width = w;
        frame.height = h;
    } else {
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, image->pixels.data());
    }
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    // Rows are stored top first, so the picture's lower edge is texel row h.
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);
    // Rectangle textures are addressed in texels, not 0 to 1. A 640 x 480 picture has its lower
    // left at (0, 480) and its upper right at (640, 0).
    const float corners[4][2] = {{0.0f, fh}, {fw, fh}, {fw, 0.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        frame.cleanTexCoords[i][0] = corners[i][0];
        frame.cleanTexCoords[i][1] = corners[i][1];
    }
    frame.movieTime = image->time;
    attached->lastTaken = image->time;
    // Comes last, because the upload and both time stamps above still read from the image.
    video->release(image);
    // The returned copy raises the use count, which keeps this slot out of freeFrame() until the
    // caller drops it.
    return *slot;
}

}  // namespace tp
