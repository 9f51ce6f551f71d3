#pragma once
// The X server's bell as a subject hears it, through the keyboard extension's bell notices on a
// connection of its own: a run rings it when a message waits for Escape. The X library stays in
// XBellListener.cpp, so that its macros reach no test file.

struct _XDisplay;

namespace tp::test {

class XBellListener {
public:
    XBellListener();
    ~XBellListener();
    XBellListener(const XBellListener&) = delete;
    XBellListener& operator=(const XBellListener&) = delete;

    // Whether the bell rang since the last call; a round trip first, so that every ring the server
    // has had is counted.
    bool rang();

private:
    _XDisplay* display;
    int eventBase = -1;
};

}  // namespace tp::test
