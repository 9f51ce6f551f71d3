/*
 * Works on whichever context is current on the calling thread: the swap and the swap interval look
 * for a GLX context first and turn to EGL only when there is none. The renderer query stands
 * apart, as it goes through an X connection of its own and so can run before a context exists.
 */
#include "presentation/gl/GLXServices.h"

#include <epoxy/egl.h>
#include <epoxy/glx.h>

namespace tp {

namespace {

// A connection of our own for renderer queries, which need no context.
Display* rendererDisplay()
{
    // Opened on the first call and kept for the life of the process; a failed open is kept as null
    // too, so later calls do not try again.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

bool setGLXSwapInterval(int interval)
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable)
        return false;
    const int screen = DefaultScreen(display);
    // The EXT form is preferred as it names the drawable; it returns no status, so true here means
    // only that the request was made.
    if (epoxy_has_glx_extension(display, screen, "GLX_EXT_swap_control")) {
        glXSwapIntervalEXT(display, drawable, interval);
        return true;
    }
    if (epoxy_has_glx_extension(display, screen, "GLX_MESA_swap_control"))
        return glXSwapIntervalMESA(unsigned(interval)) == 0;
    // The SGI form cannot switch synchronisation off.
    if (interval > 0 && epoxy_has_glx_extension(display, screen, "GLX_SGI_swap_control"))
        return glXSwapIntervalSGI(interval) == 0;
    return false;
}

bool setEGLSwapInterval(int interval)
{
    const EGLDisplay display = eglGetCurrentDisplay();
    return display != EGL_NO_DISPLAY && eglSwapInterval(display, interval) == EGL_TRUE;
}

}  // namespace

bool queryScreenRenderer(RendererInfo& info)
{
    Display* display = rendererDisplay();
    if (!display || !epoxy_has_glx(display))
        return false;
    const int screen = DefaultScreen(display);
    if (!epoxy_has_glx_extension(display, screen, "GLX_MESA_query_renderer"))
        return false;
    // Identifier and memory size are both required, and info is written only once both are known,
    // so a false return leaves the caller's record as it was.
    unsigned int device = 0, memoryMB = 0, accelerated = 0;
    if (!glXQueryRendererIntegerMESA(display, screen, 0, GLX_RENDERER_DEVICE_ID_MESA, &device)
        || !glXQueryRendererIntegerMESA(display, screen, 0, GLX_RENDERER_VIDEO_MEMORY_MESA,
                                        &memoryMB))
        return false;
    glXQueryRendererIntegerMESA(display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated);
    info.rendererID = std::int32_t(device);
    // The driver counts in megabytes: 4096 becomes 4294967296 bytes, which is why the value is
    // widened before the shift.
    info.videoMemory = std::int64_t(memoryMB) << 20;
    info.accelerated = accelerated != 0;
    return true;
}

bool swapCurrentBuffers()
{
    if (GLXContext context = glXGetCurrentContext(); context) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (!display || !drawable)
            return false;
        glXSwapBuffers(display, drawable);
        return true;
    }
    if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) {
        const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        return surface != EGL_NO_SURFACE && eglSwapBuffers(eglGetCurrentDisplay(), surface) == EGL_TRUE;
    }
    return false;
}

bool setSwapInterval(int interval)
{
    if (glXGetCurrentContext())
        return setGLXSwapInterval(interval);
    if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT)
        return setEGLSwapInterval(interval);
    return false;
}

}  // namespace tp

#include "presentation/gl/EndX11Macros_p.h"
