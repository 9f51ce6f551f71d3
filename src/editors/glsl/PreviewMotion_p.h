#pragma once
// How the 3-D model of the GLSL preview is turned, tilted and zoomed: by mouse drags, in degrees and
// zoom steps per pixel, and by the clock, which turns it slowly while no button is down.

namespace tp {

class PreviewMotion {
public:
    static constexpr float kMinZoom = 0.005f;
    static constexpr float kMaxZoom = 2.0f;
    static constexpr float kMinPitch = -45.0f;
    static constexpr float kMaxPitch = 90.0f;
    static constexpr float kTurnPerSecond = 20.0f;  // degrees
    static constexpr float kZoomPerPixel = 0.01f;

    float zoom() const { return zoomFactor; }
    float angle() const { return turnAngle; }
    float pitch() const { return tilt; }

    // A rotating drag: the model tilts by the pixels moved downwards (pitch, kept in its range) and
    // turns by the pixels moved rightwards.
    void rotateBy(float right, float down);
    // A zooming drag: the zoom grows by kZoomPerPixel per pixel moved downwards, kept in its range.
    void zoomBy(float down);
    // Keeps the pitch in its range.
    void clampPitch();
    // Turns the model for the seconds elapsed; the angle stays below 360.
    void turn(double seconds);
    // The start: no turn, pitch 25, zoom 1.
    void reset();

private:
    float zoomFactor = 1.0f;
    float turnAngle = 0.0f;
    float tilt = 25.0f;
};

}  // namespace tp
