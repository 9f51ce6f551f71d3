#pragma once
// Keys, buttons and pointer moves made on the X server through XTest, from a second connection, as
// the subject would. Include after the test framework and the program's headers (X names a type
// None).

#include <QByteArray>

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

// Each request is flushed to the server before the call returns.
class XTestInjector {
public:
    XTestInjector() : display(XOpenDisplay(nullptr)) {}
    ~XTestInjector()
    {
        if (display)
            XCloseDisplay(display);
    }
    XTestInjector(const XTestInjector&) = delete;
    XTestInjector& operator=(const XTestInjector&) = delete;

    explicit operator bool() const { return display != nullptr; }
    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
        XSync(display, False);
    }
    // Presses and releases each letter in turn.
    void type(const char* letters)
    {
        for (const char* c = letters; *c; ++c) {
            const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(QByteArray(1, *c).constData()));
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
        }
        XSync(display, False);
    }
    void button(unsigned number, bool down)
    {
        XTestFakeButtonEvent(display, number, down, CurrentTime);
        XSync(display, False);
    }
    void moveTo(int rootX, int rootY)
    {
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XSync(display, False);
    }

private:
    Display* display;
};

// Waits `after`, holds the key for `held`, then lets it go; nothing without a server.
inline void pressKeyLater(KeySym symbol, std::chrono::milliseconds after, std::chrono::milliseconds held)
{
    XTestInjector injector;
    if (!injector)
        return;
    std::this_thread::sleep_for(after);
    injector.key(symbol, true);
    std::this_thread::sleep_for(held);
    injector.key(symbol, false);
}

}  // namespace tp::test
