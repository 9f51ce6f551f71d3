#pragma once
// A second connection to the X server that plays the subject: keys, buttons and pointer moves
// injected through XTest, each one processed by the server before the call returns.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// X names a window class InputOutput; the response device of that name is meant in the tests.
#undef InputOutput

namespace tp::test {

class XTestSubject {
public:
    XTestSubject() : display(XOpenDisplay(nullptr)) {}
    ~XTestSubject()
    {
        if (display)
            XCloseDisplay(display);
    }
    XTestSubject(const XTestSubject&) = delete;
    XTestSubject& operator=(const XTestSubject&) = delete;

    explicit operator bool() const { return display != nullptr; }
    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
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
