#pragma once
// Text of an FFmpeg error code, for the messages of the movie and sound layers, and FFmpeg's loading.

#include <QString>

namespace tp {

QString ffmpegErrorText(int code);

// Loads FFmpeg when first needed and keeps its own chatter (encoder statistics, format notes) out of
// the application log; errors still show. False, with the reason, when it cannot be loaded.
bool loadFFmpeg(QString* error);

}  // namespace tp
