#pragma once
// SDL2, the game pads' and joysticks' library, opened on first use (see LibraryLoader_p.h).

#include "platform/libraries/LibraryLoader_p.h"

#include <SDL2/SDL.h>

#define TP_SDL_FUNCTIONS(X)                                                                                           \
    X(SDL_InitSubSystem) X(SDL_IsGameController) X(SDL_JoystickClose) X(SDL_JoystickGetAxis)                          \
    X(SDL_JoystickGetButton) X(SDL_JoystickGetProduct) X(SDL_JoystickGetVendor) X(SDL_JoystickName)                   \
    X(SDL_JoystickNumAxes) X(SDL_JoystickNumButtons) X(SDL_JoystickOpen) X(SDL_JoystickUpdate) X(SDL_NumJoysticks)    \
    X(SDL_SetHint) X(SDL_WasInit)

namespace tp {

struct SDLLibrary {
    TP_SDL_FUNCTIONS(TP_LIBRARY_FUNCTION)
    bool loaded = false;
    QString error;  // why it is not loaded
};

// Opened by the first call, from any thread; every call answers the same table.
const SDLLibrary& sdl();

}  // namespace tp
