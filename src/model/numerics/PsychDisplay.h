#pragma once
// The description of the current display: its size in pixels, the physical size of a pixel, the
// subject's viewing distance and the colour matrices of its colour calibration. Sizes entered in
// degrees of visual angle become pixels through DegToPix; colours reach display RGB through the
// matrices.
//
// The record is never changed in place: a change of display, resolution, distance or calibration
// replaces it, in two steps:
//     thePsychDisplay = FreePsychDisplay(std::move(thePsychDisplay));
//     thePsychDisplay = InitPsychDisplay(...);

#include "model/numerics/NumericHelpers.h"

#include <memory>
#include <optional>

namespace tp {

struct PsychDisplay {
    int displayIndex = 0;          // index in the active display list
    float pixelsPerMm = 0.0f;      // 1 / pixelSize
    float pixelSize = 0.0f;        // mm
    float viewingDistance = 0.0f;  // mm, same unit as pixelSize
    int width = 0;                 // pixels
    int height = 0;
    float widthDeg = 0.0f;         // PixToDeg(width)
    float heightDeg = 0.0f;
    // Matrices of the colour calibration, row-major; absent when the calibration has none.
    std::optional<Matrix3> LMStoRGB;
    std::optional<Matrix3> XYZtoRGB;
    std::optional<Matrix3> RGBtoLMS;
    std::optional<Matrix3> RGBtoXYZ;
    std::optional<Vector3> XYZref;  // reference white, Y = 1

    // True when pixel size and viewing distance allow angle conversions.
    bool hasGeometry() const { return pixelSize > 0.0f && viewingDistance > 0.0f; }
    // Set once the lack of geometry has been reported, so a per-frame caller logs it only once.
    mutable bool geometryErrorLogged = false;
};

// The current display; null until the designer or a run builds one. Main thread only.
extern std::unique_ptr<PsychDisplay> thePsychDisplay;

// The 3x3 identity, for conversions that need an identity transform.
inline constexpr Matrix3 idMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};

// A new record holding private copies of the matrices present (each may be null). A pixel size or
// viewing distance that is not positive is logged as an error; the record then converts to 0.
std::unique_ptr<PsychDisplay> InitPsychDisplay(int displayIndex, int width, int height,
                                               float pixelSize, float viewingDistance,
                                               const double* LMStoRGB, const double* XYZtoRGB,
                                               const double* RGBtoLMS, const double* RGBtoXYZ,
                                               const double* XYZref);
// Frees the record; always answers null, for the caller to store in the pointer it freed.
std::unique_ptr<PsychDisplay> FreePsychDisplay(std::unique_ptr<PsychDisplay> display);

// Pixels that subtend the visual angle (degrees) centred on the line of sight. 0 without a record
// or without geometry; the largest finite float from 180 degrees on.
float DegToPix(float angle, const PsychDisplay* display);
// Visual angle (degrees) subtended by a length in pixels centred on the line of sight; 0 without a
// record or without geometry.
float PixToDeg(float pixels, const PsychDisplay* display);

inline float DegToPix(float angle, const std::unique_ptr<PsychDisplay>& display)
{
    return DegToPix(angle, display.get());
}
inline float PixToDeg(float pixels, const std::unique_ptr<PsychDisplay>& display)
{
    return PixToDeg(pixels, display.get());
}

// Writes the record to the application log, for diagnosis.
void PsychDisplayLog(const PsychDisplay* display);

}  // namespace tp
