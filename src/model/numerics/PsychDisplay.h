#pragma once
// The description of the current display: its size in pixels, the physical size of a pixel, the
// subject's viewing distance and the colour matrices of its colour calibration. Sizes entered in
// degrees of visual angle become pixels through DegToPix; colours reach display RGB through the
// matrices.
//
// The record is never changed in place: a change of display, resolution, distance or calibration
// replaces it whole, in one step:
//     thePsychDisplay = InitPsychDisplay(...);
// The analysis thread reads it too (the expression functions degtopix and pixtodeg), so a reader
// holds the record it was given for as long as it uses it, whatever replaces it meanwhile.

#include "model/numerics/NumericHelpers.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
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
};

// The holder of the current display record. Any thread may read it; the designer and the runner
// replace it on the main thread. A reader takes no lock unless the record was replaced since its
// thread last read it, so per-frame and per-trial readers stay lock-free.
class CurrentPsychDisplay {
public:
    using Record = std::shared_ptr<const PsychDisplay>;

    // The current record (null when there is none), held by the caller.
    Record load() const;
    // Makes the record current; the one it replaces is freed once its last reader lets go.
    void store(Record display);

    CurrentPsychDisplay& operator=(Record display)
    {
        store(std::move(display));
        return *this;
    }
    operator Record() const { return load(); }
    explicit operator bool() const { return load() != nullptr; }
    // A field of the current record, read within one expression (the record is held until its end).
    Record operator->() const { return load(); }
    friend bool operator==(const CurrentPsychDisplay& display, std::nullptr_t) { return !display; }

private:
    mutable std::mutex replacing;  // guards current
    Record current;
    std::atomic<std::uint64_t> generation{0};  // raised by every store
};

// The current display; null until the designer or a run builds one.
extern CurrentPsychDisplay thePsychDisplay;

// The 3x3 identity, for conversions that need an identity transform.
inline constexpr Matrix3 idMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};

// A new record holding private copies of the matrices present (each may be null). A pixel size or
// viewing distance that is not positive is logged as an error; the record then converts to 0.
std::unique_ptr<PsychDisplay> InitPsychDisplay(int displayIndex, int width, int height,
                                               float pixelSize, float viewingDistance,
                                               const double* LMStoRGB, const double* XYZtoRGB,
                                               const double* RGBtoLMS, const double* RGBtoXYZ,
                                               const double* XYZref);
// Lets go of the record; always answers null, for the caller to store where the record was.
CurrentPsychDisplay::Record FreePsychDisplay(CurrentPsychDisplay::Record display);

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
inline float DegToPix(float angle, const CurrentPsychDisplay& display)
{
    return DegToPix(angle, display.load().get());
}
inline float PixToDeg(float pixels, const CurrentPsychDisplay& display)
{
    return PixToDeg(pixels, display.load().get());
}

// Writes the record to the application log, for diagnosis.
void PsychDisplayLog(const PsychDisplay* display);

}  // namespace tp
