#pragma once
// Keys, buttons and pointer moves made on the X server through XTest, from a second connection, as
// the subject would. Key names are X's own (XK_… from <X11/keysym.h>, which defines nothing else);
// the X library itself stays in XTestKeys.cpp, so that its macros (None, Bool, Status…) reach no
// test file.

#include <X11/keysym.h>

#include <chrono>

struct _XDisplay;

namespace tp::test {

// An X key symbol (X's KeySym).
using KeySymbol = unsigned long;

// The key symbol X knows by that name ("k", "Escape"), or 0.
KeySymbol keySymbolNamed(const char* name);

// Each request is flushed to the server before the call returns.
class XTestInjector {
public:
    XTestInjector();
    ~XTestInjector();
    XTestInjector(const XTestInjector&) = delete;
    XTestInjector& operator=(const XTestInjector&) = delete;

    explicit operator bool() const { return display != nullptr; }
    void key(KeySymbol symbol, bool down);
    // Presses and releases each letter in turn.
    void type(const char* letters);
    void button(unsigned number, bool down);
    void moveTo(int rootX, int rootY);

private:
    _XDisplay* display;
};

// Waits `after`, holds the key for `held`, then lets it go; nothing without a server.
void pressKeyLater(KeySymbol symbol, std::chrono::milliseconds after, std::chrono::milliseconds held);

}  // namespace tp::test
