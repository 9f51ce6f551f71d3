/*
 * Collects the server's bell notices in the event queue of a private connection and drains that
 * queue at each query; without a server the answer is false.
 */
#include "support/XBellListener.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>

namespace tp::test {

XBellListener::XBellListener() : display(XOpenDisplay(nullptr))
{
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (display && XkbQueryExtension(display, &opcode, &eventBase, &error, &major, &minor))
        XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // Sends the buffered selection now, so that a ring right after construction is heard.
    if (display)
        XSync(display, False);
}

XBellListener::~XBellListener()
{
    if (display)
        XCloseDisplay(display);
}

bool XBellListener::rang()
{
    if (!display)
        return false;
    XSync(display, False);
    bool heard = false;
    // Drains everything: three rings give one true, then false.
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        heard = heard || (event.type == eventBase && reinterpret_cast<XkbAnyEvent&>(event).xkb_type == XkbBellNotify);
    }
    return heard;
}

}  // namespace tp::test
