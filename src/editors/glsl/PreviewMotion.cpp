#include "editors/glsl/PreviewMotion_p.h"

#include <algorithm>
#include <cmath>

namespace tp {

void PreviewMotion::rotateBy(float right, float down)
{
    tilt += down;
    turnAngle += right;
    clampPitch();
}

void PreviewMotion::zoomBy(float down)
{
    zoomFactor = std::clamp(zoomFactor + kZoomPerPixel * down, kMinZoom, kMaxZoom);
}

void PreviewMotion::clampPitch()
{
    tilt = std::clamp(tilt, kMinPitch, kMaxPitch);
}

void PreviewMotion::turn(double seconds)
{
    turnAngle += static_cast<float>(kTurnPerSecond * seconds);
    // One subtraction is not enough after a long pause (the clock runs on while the preview is
    // stopped or flat).
    if (turnAngle >= 360.0f)
        turnAngle = std::fmod(turnAngle, 360.0f);
}

void PreviewMotion::reset()
{
    *this = PreviewMotion();
}

}  // namespace tp
