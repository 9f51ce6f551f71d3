#pragma once
// Text of an FFmpeg error code, for the messages of the movie and sound layers, and FFmpeg's log level.

#include <QString>

namespace tp {

QString ffmpegErrorText(int code);

// Keeps FFmpeg's own chatter (encoder statistics, format notes) out of the application log; errors
// still show.
void quietFFmpegLog();

}  // namespace tp
