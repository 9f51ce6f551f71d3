/*
 * Fills the PortAudio function table once and hands out that same copy.
 */
#include "platform/libraries/PortAudioLibrary.h"

namespace tp {

namespace {

PortAudioLibrary loadPortAudioLibrary()
{
    LibraryLoader loader{"libportaudio.so.2"};
    PortAudioLibrary table;
    // Runs before loaded is set, because a missing function also fails the loader.
    TP_PORTAUDIO_FUNCTIONS(TP_RESOLVE_LIBRARY_FUNCTION)
    table.loaded = loader.isOpen();
    table.error = loader.error();
    return table;
}

}  // namespace

const PortAudioLibrary& portAudio()
{
    static const PortAudioLibrary table = loadPortAudioLibrary();
    return table;
}

}  // namespace tp
