// Libraries opened on first use: a missing file or function is named in the error rather than
// crashing a caller, and each table of the program's on-demand libraries resolves every function
// it lists from the installed files.
#include "platform/libraries/FFmpegLibrary.h"
#include "platform/libraries/LibraryLoader_p.h"
#include "platform/libraries/PortAudioLibrary.h"
#include "platform/libraries/SDLLibrary.h"
#include "platform/libraries/SndfileLibrary.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(LibraryLoader, AMissingFileOrFunctionIsNamed)
{
    LibraryLoader missingFile{"libm.so.6", "libtp-no-such-library.so.1"};
    EXPECT_FALSE(missingFile.isOpen());
    EXPECT_TRUE(missingFile.error().contains(QStringLiteral("libtp-no-such-library.so.1")))
        << missingFile.error().toStdString();

    LibraryLoader maths{"libm.so.6"};
    ASSERT_TRUE(maths.isOpen()) << maths.error().toStdString();
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(maths.resolve(cosine, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    int (*missing)() = nullptr;
    EXPECT_FALSE(maths.resolve(missing, "tp_no_such_function"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(maths.isOpen());
    EXPECT_TRUE(maths.error().contains(QStringLiteral("tp_no_such_function"))) << maths.error().toStdString();
}

TEST(LibraryLoader, EveryOnDemandLibraryLoadsWithAllItsFunctions)
{
    EXPECT_TRUE(ffmpeg().loaded) << ffmpeg().error.toStdString();
    EXPECT_TRUE(portAudio().loaded) << portAudio().error.toStdString();
    EXPECT_TRUE(sndfile().loaded) << sndfile().error.toStdString();
    EXPECT_TRUE(sdl().loaded) << sdl().error.toStdString();
    // The table's pointer is the function the program would have linked.
    EXPECT_EQ(ffmpeg().av_strerror, &::av_strerror);
    EXPECT_EQ(sdl().SDL_WasInit, &::SDL_WasInit);
}

}  // namespace
}  // namespace tp
