/*
 * Turns a count of drawn frames into a rate, using the time between two full counts.
 */
#include "editors/glsl/PreviewFrameRate_p.h"

#include <chrono>

namespace tp {

std::optional<double> PreviewFrameRate::frameDrawn(MonotonicTime now)
{
    if (++frames < kFramesPerMeasurement)
        return std::nullopt;
    std::optional<double> rate;
    if (lastMeasurement) {
        const double seconds = std::chrono::duration<double>(now - *lastMeasurement).count();
        // 101 frames in 2 seconds give 50.5; a zero interval gives no rate.
        if (seconds > 0.0)
            rate = kFramesPerMeasurement / seconds;
    }
    frames = 0;
    lastMeasurement = now;
    return rate;
}

PreviewFrameRate& previewFrameRate()
{
    static PreviewFrameRate rate;
    return rate;
}

}  // namespace tp
