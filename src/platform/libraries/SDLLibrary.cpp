/*
 * Loads SDL2 on first use and keeps its function pointers in one table.
 */
#include "platform/libraries/SDLLibrary.h"

namespace tp {

namespace {

SDLLibrary loadSDLLibrary()
{
    LibraryLoader loader{"libSDL2-2.0.so.0"};
    SDLLibrary table;
    TP_SDL_FUNCTIONS(TP_RESOLVE_LIBRARY_FUNCTION)
    table.loaded = loader.isOpen();
    table.error = loader.error();
    return table;
}

}  // namespace

const SDLLibrary& sdl()
{
    // Concurrent first callers wait for this one initialization.
    static const SDLLibrary table = loadSDLLibrary();
    return table;
}

}  // namespace tp
