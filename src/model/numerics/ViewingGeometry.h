#pragma once
// The viewing geometry of a display: the physical size of a pixel, the screen's field of view at
// the subject's viewing distance, and the highest spatial frequency a pixel grid can show (the
// Nyquist frequency, half a cycle per pixel). Lengths are millimetres, angles degrees, spatial
// frequencies cycles per degree.
//
// These values turn every later stimulus size from degrees into pixels, so a quantity that cannot
// be derived (a display of unknown size, a geometry calibration missing a measurement) is absent
// rather than infinite or zero.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

// The pixel size that a geometry calibration measured: a square of "SquarePixelSize" pixels whose
// side is "SquareUnitSize" in "Unit" ("in" for inches, anything else centimetres). None when one of
// the three is missing or the square has no size.
std::optional<float> pixelSizeFromGeometryCalibration(const Dictionary& geometry);

// Whether a geometry calibration's square was measured on the screen (the calibration dates it when
// its side is typed). The square a new calibration starts with is made from the screen's reported
// width alone, so it says nothing of the height: a screen size given by the user stands over it.
bool isMeasuredGeometry(const Dictionary& geometry);

// A display's size and what it subtends at the viewing distance. Every place that shows or uses a
// field of view (the Display preferences, an experiment's settings, a run, its data file and its
// report) takes it from displayGeometry, so that they all give one figure.
struct DisplayGeometry {
    float widthMM = 0.0f;
    float heightMM = 0.0f;
    float viewingDistanceMM = 0.0f;
    int widthPixels = 0;
    int heightPixels = 0;
    // The size is what a geometry calibration measured on the screen, not the stored one.
    bool calibrated = false;

    // The width of one pixel; none without a size or a pixel count.
    std::optional<float> pixelSizeMM() const;
    std::optional<float> widthDegrees() const;
    std::optional<float> heightDegrees() const;
    std::optional<float> nyquist() const;
};

// The screen's size is the stored one (the experiment's own, or the Display preferences'); only a
// geometry calibration whose square was measured replaces it, scaled to the mode's pixels. The square
// of a calibration never measured stands in only where no size is stored at all.
DisplayGeometry displayGeometry(float storedWidthMM, float storedHeightMM, int widthPixels, int heightPixels,
                                float viewingDistanceMM, const Dictionary& geometryCalibration);

// A length in millimetres as a reader writes it: to a hundredth at most, without trailing zeros
// ("347", "409.8", "346.96").
QString millimetresText(float lengthMM);

// The angle a length subtends centred on the line of sight; none without a length or a distance.
std::optional<float> fieldOfViewDegrees(float lengthMM, float viewingDistanceMM);

// Cycles per degree at which one cycle spans two pixels; none without a pixel size or a distance.
std::optional<float> nyquistFrequency(float pixelSizeMM, float viewingDistanceMM);

// The distance (whole millimetres, halves away from zero) at which a length subtends the angle;
// none for an angle outside (0, 180) or no length.
std::optional<float> viewingDistanceForFieldOfView(float lengthMM, float fieldOfViewDeg);

// The distance (whole millimetres) at which pixels of a screen width over a pixel count give the
// Nyquist frequency; none when the inputs do not allow one.
std::optional<float> viewingDistanceForNyquist(float widthMM, int widthPixels, float cyclesPerDegree);

}  // namespace tp
