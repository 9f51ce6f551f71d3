/*
 * Turns key symbols, letters, buttons and positions into XTest events on a private connection,
 * each method ending in a round trip to the server. The methods use the connection unchecked, so
 * callers test the injector first, as pressKeyLater does.
 */
#include "support/XTestKeys.h"

#include <QByteArray>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <thread>

namespace tp::test {

KeySymbol keySymbolNamed(const char* name)
{
    return XStringToKeysym(name);
}

XTestInjector::XTestInjector() : display(XOpenDisplay(nullptr)) {}

XTestInjector::~XTestInjector()
{
    if (display)
        XCloseDisplay(display);
}

void XTestInjector::key(KeySymbol symbol, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
    XSync(display, False);
}

void XTestInjector::type(const char* letters)
{
    for (const char* c = letters; *c; ++c) {
        // A letter is its own key symbol name, punctuation is not ("." is "period"). Only the key
        // is pressed, without Shift, so "A" acts as "a".
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(QByteArray(1, *c).constData()));
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XSync(display, False);
}

void XTestInjector::button(unsigned number, bool down)
{
    XTestFakeButtonEvent(display, number, down, CurrentTime);
    XSync(display, False);
}

void XTestInjector::moveTo(int rootX, int rootY)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
}

// Blocks the calling thread for both waits: 200 ms and 50 ms take at least 250 ms.
void pressKeyLater(KeySymbol symbol, std::chrono::milliseconds after, std::chrono::milliseconds held)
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
