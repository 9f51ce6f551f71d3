#pragma once
// A second connection to the X server that plays the subject: keys, buttons and pointer moves
// injected with XTest, each request flushed to the server before the call returns.

#include <QByteArray>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tp::test {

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

}  // namespace tp::test
