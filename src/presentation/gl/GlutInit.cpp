/*
 * Starts freeglut at most once per process and keeps the outcome, failure included, for later
 * callers.
 */
#include "presentation/gl/GlutInit.h"

#include "model/files/Log.h"

#include <epoxy/gl.h>
#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace tp {
namespace {

// glutInit exits on a display it cannot open, so the display is tried first.
bool displayReachable()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    Display* display = XOpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

bool initialise()
{
    // freeglut treats a second glutInit as a fatal error, so an earlier start from elsewhere is
    // accepted as it is.
    if (glutGet(GLUT_INIT_STATE))
        return true;
    if (!displayReachable()) {
        appLog(QStringLiteral("Warning in initGlut: no X display, bitmap text is not drawn"));
        return false;
    }
    // glutInit may rewrite its arguments, hence the writable local array ended by null.
    int argc = 1;
    char name[] = "tessaphorine";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    return true;
}

}  // namespace

bool initGlut()
{
    static const bool ready = initialise();
    return ready;
}

}  // namespace tp

#include "presentation/gl/EndX11Macros_p.h"
