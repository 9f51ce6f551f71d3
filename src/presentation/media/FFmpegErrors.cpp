#include "presentation/media/FFmpegErrors.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace tp {

QString ffmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void quietFFmpegLog()
{
    av_log_set_level(AV_LOG_ERROR);
}

}  // namespace tp
