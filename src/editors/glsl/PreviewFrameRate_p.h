#pragma once
// The frame rate of the GLSL previews, measured over every 101 frames drawn by any preview of the
// process: the first 101 frames only start the clock, so the first rate comes after 202.

#include "model/timing/Timing.h"

#include <optional>

namespace tp {

class PreviewFrameRate {
public:
    static constexpr int kFramesPerMeasurement = 101;

    // Counts one frame drawn at now; the frames per second when it completes a measurement.
    std::optional<double> frameDrawn(MonotonicTime now);
    void reset() { *this = PreviewFrameRate(); }

private:
    int frames = 0;
    std::optional<MonotonicTime> lastMeasurement;
};

// The one measure that every preview of the process counts its frames in.
PreviewFrameRate& previewFrameRate();

}  // namespace tp
