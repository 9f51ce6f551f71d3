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
