#include "platform/libraries/FFmpegLibrary.h"

extern "C" {
#include <libavutil/macros.h>
}

namespace tp {

namespace {

FFmpegLibrary loadFFmpegLibrary()
{
    // The files of the major versions the program was built against: the same interfaces.
    LibraryLoader loader{"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                         "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                         "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                         "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)};
    FFmpegLibrary table;
    TP_FFMPEG_FUNCTIONS(TP_RESOLVE_LIBRARY_FUNCTION)
    table.loaded = loader.isOpen();
    table.error = loader.error();
    return table;
}

}  // namespace

const FFmpegLibrary& ffmpeg()
{
    static const FFmpegLibrary table = loadFFmpegLibrary();
    return table;
}

}  // namespace tp
