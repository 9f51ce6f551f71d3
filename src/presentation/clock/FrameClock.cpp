#include "presentation/clock/FrameClock.h"

#include "presentation/gl/GLXServices.h"
#include "presentation/gl/PresentationState_p.h"

// epoxy before Qt's OpenGL headers, Qt before the X headers (whose macros clash with Qt's names).
#include <epoxy/gl.h>

#include <QOpenGLContext>
#include <QSurface>

#include <epoxy/glx.h>


namespace tp {

namespace {

bool currentContextHasOML(Display*& display, GLXDrawable& drawable)
{
    if (!glXGetCurrentContext())
        return false;
    display = glXGetCurrentDisplay();
    drawable = glXGetCurrentDrawable();
    return display && drawable
           && epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_OML_sync_control");
}

// The window's swap: straight to GLX or EGL when the context is current on the surface, through Qt
// otherwise.
void swapWindowBuffers(QOpenGLContext* context, QSurface* surface)
{
    if (QOpenGLContext::currentContext() != context || context->surface() != surface || !swapCurrentBuffers())
        context->swapBuffers(surface);
}

}  // namespace

FrameClock* currentFrameClock() { return presentationState.clock.theFrameClock; }
void setCurrentFrameClock(FrameClock* clock) { presentationState.clock.theFrameClock = clock; }

GLFrameClock::GLFrameClock(QOpenGLContext* glContext, QSurface* glSurface)
    : context(glContext), surface(glSurface)
{
    setSwapInterval(1);
    Display* display = nullptr;
    GLXDrawable drawable = 0;
    if (currentContextHasOML(display, drawable)) {
        std::int64_t ust = 0, msc = 0, sbc = 0;
        omlAvailable = glXGetSyncValuesOML(display, drawable, &ust, &msc, &sbc) && ust > 0;
        targetSwapCount = sbc;
    }
}

void GLFrameClock::swapBuffers()
{
    swapWindowBuffers(context, surface);
    ++targetSwapCount;
}

MonotonicTime GLFrameClock::waitForRefresh()
{
    if (omlAvailable) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        std::int64_t ust = 0, msc = 0, sbc = 0;
        // The driver's swap time is on CLOCK_MONOTONIC, in microseconds.
        if (display && drawable && glXWaitForSbcOML(display, drawable, targetSwapCount, &ust, &msc, &sbc)
            && ust > 0) {
            targetSwapCount = sbc;
            return MonotonicTime(std::chrono::microseconds(ust));
        }
    }
    // Reading back one pixel of the new back buffer waits until the swap that released it is done,
    // and changes no pixel of the frame being drawn next.
    static GLubyte pixel[4];
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return MonotonicClock::now();
}

PacedFrameClock::PacedFrameClock(QOpenGLContext* glContext, QSurface* glSurface, double refreshRate)
    : context(glContext), surface(glSurface), periodSeconds(refreshRate > 0.0 ? 1.0 / refreshRate : 1.0 / 60.0)
{
}

void PacedFrameClock::swapBuffers()
{
    swapWindowBuffers(context, surface);
}

MonotonicTime PacedFrameClock::waitForRefresh()
{
    // The swap must have been carried out before its time is stamped.
    glFinish();
    const MonotonicTime now = MonotonicClock::now();
    const MonotonicClock::duration period = secondsToDuration(periodSeconds);
    if (!started) {
        started = true;
        next = now;
    } else {
        next += period;
        // Late past its slot: the frame waits for the next one, as a swap waits for the next blank.
        if (next < now)
            next += period * ((now - next) / period + 1);
    }
    WaitSecs(std::chrono::duration<double>(next - MonotonicClock::now()).count());
    return next;
}

FixedRateFrameClock::FixedRateFrameClock(double refreshRate)
    : periodSeconds(refreshRate > 0.0 ? 1.0 / refreshRate : 1.0 / 60.0)
{
    stamps.reserve(4096);
}

void FixedRateFrameClock::delaySwap(int swapIndex, int extraRefreshes)
{
    delays.emplace_back(swapIndex, extraRefreshes);
}

void FixedRateFrameClock::swapBuffers()
{
    if (bufferSwap)
        bufferSwap();
    else
        glFlush();
    const int index = swaps++;
    if (onSwap)
        onSwap(index);
}

MonotonicTime FixedRateFrameClock::waitForRefresh()
{
    const MonotonicTime now = MonotonicClock::now();
    if (stamps.empty()) {
        next = now;
    } else {
        int refreshes = 1;
        for (const auto& [index, extra] : delays)
            if (index == swaps - 1)
                refreshes += extra;
        // Stays on the grid even when the caller is late, so late frames are only the injected ones.
        next += secondsToDuration(periodSeconds * refreshes);
    }
    WaitSecs(std::chrono::duration<double>(next - MonotonicClock::now()).count());
    stamps.push_back(next);
    return next;
}

}  // namespace tp

#include "presentation/gl/EndX11Macros_p.h"
