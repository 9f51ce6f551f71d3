/*
 * Loads FFmpeg on demand and puts its error codes into words, using the loaded library's own
 * functions.
 */
#include "presentation/media/FFmpegErrors_p.h"

#include "platform/libraries/FFmpegLibrary.h"

namespace tp {

QString ffmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

bool loadFFmpeg(QString* error)
{
    const FFmpegLibrary& library = ffmpeg();
    if (!library.loaded) {
        // The reason is optional: callers may pass null.
        if (error)
            *error = library.error;
        return false;
    }
    library.av_log_set_level(AV_LOG_ERROR);
    return true;
}

}  // namespace tp
