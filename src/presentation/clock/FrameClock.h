#pragma once
// How a frame reaches the display and when: the buffer swap and the time stamp of the refresh that
// shows it. The frame loops reach the display only through this interface, so a display without a
// vertical blank (Xvfb) can be paced by a fixed-rate clock with exact time stamps.

#include "model/timing/Timing.h"

#include <functional>
#include <vector>

class QOpenGLContext;
class QSurface;

namespace tp {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Presents the back buffer at the next refresh.
    virtual void swapBuffers() = 0;
    // Waits until the frame swapped last is on screen and answers when it appeared.
    virtual MonotonicTime waitForRefresh() = 0;
};

// The clock of the stimulus window; null until a window sets it. Main thread only.
FrameClock* currentFrameClock();
void setCurrentFrameClock(FrameClock* clock);

// The stimulus window's swaps with swap interval 1. With GLX_OML_sync_control the time stamp is the
// driver's time of the swap; otherwise one pixel of the new back buffer is read back, which waits
// for the swap to complete without touching a pixel of the next frame, and the clock is read right
// after.
class GLFrameClock final : public FrameClock {
public:
    // The context must be current on the surface whenever the clock is used.
    GLFrameClock(QOpenGLContext* context, QSurface* surface);
    void swapBuffers() override;
    MonotonicTime waitForRefresh() override;
    bool usesSwapTimeStamps() const { return omlAvailable; }

private:
    QOpenGLContext* context;
    QSurface* surface;
    bool omlAvailable = false;
    std::int64_t targetSwapCount = 0;
};

// The refresh of a display that has no vertical blank to wait for (a virtual or a remote display):
// the window's swaps are released on a grid of the display's nominal period, read from the
// monotonic clock. A frame whose swap comes after its slot is shown at the next free slot, so the
// frame loop sees it late, as it would on a real display.
class PacedFrameClock final : public FrameClock {
public:
    // The context must be current on the surface whenever the clock is used.
    PacedFrameClock(QOpenGLContext* context, QSurface* surface, double refreshRate);
    void swapBuffers() override;
    MonotonicTime waitForRefresh() override;

private:
    QOpenGLContext* context;
    QSurface* surface;
    double periodSeconds;
    MonotonicTime next{};
    bool started = false;
};

// A refresh at a set rate: frame k is shown at start + k periods (plus any injected delays), and the
// caller sleeps until then. Time stamps never depend on how busy the machine is.
class FixedRateFrameClock final : public FrameClock {
public:
    explicit FixedRateFrameClock(double refreshRate);
    // The frame of the given swap (0 = first) is shown that many refreshes late.
    void delaySwap(int swapIndex, int extraRefreshes);
    // The window's own buffer swap, when frames must reach the front buffer (without it, the frame
    // is only flushed).
    void setBufferSwap(std::function<void()> swap) { bufferSwap = std::move(swap); }
    // Called after each swap with its index, before the refresh wait (to script input by frame).
    void setSwapObserver(std::function<void(int)> observer) { onSwap = std::move(observer); }

    void swapBuffers() override;
    MonotonicTime waitForRefresh() override;

    double period() const { return periodSeconds; }
    int swapCount() const { return swaps; }
    // The time stamps answered so far.
    const std::vector<MonotonicTime>& timeStamps() const { return stamps; }

private:
    double periodSeconds;
    std::vector<std::pair<int, int>> delays;
    std::function<void()> bufferSwap;
    std::function<void(int)> onSwap;
    std::vector<MonotonicTime> stamps;
    MonotonicTime next{};
    int swaps = 0;
};

}  // namespace tp
