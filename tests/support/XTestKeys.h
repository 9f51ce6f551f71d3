#pragma once
// A key pressed and released on the X server's keyboard through XTest, from a second connection, as
// the subject would. Include after the test framework (X names a type None).

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// X names a window class InputOutput and an event type GenericEvent; the response device and the
// presentation record of those names are meant by the tests.
#undef InputOutput
#undef GenericEvent

#include <chrono>
#include <thread>

namespace tp::test {

// Waits `after`, holds the key for `held`, then lets it go; nothing without a server.
inline void pressKeyLater(KeySym symbol, std::chrono::milliseconds after, std::chrono::milliseconds held)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const KeyCode code = XKeysymToKeycode(display, symbol);
    std::this_thread::sleep_for(after);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(held);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

}  // namespace tp::test
