/*
 * Turns a screen's size, pixel counts and viewing distance into angles and spatial frequencies,
 * and back into distances. displayGeometry first settles which physical size holds, and the
 * members of the struct it returns then derive their figures from that size through the free
 * functions. Inputs are checked before they are used in a division, so a missing quantity travels
 * on as an empty optional.
 */
#include "model/numerics/ViewingGeometry.h"

#include <cmath>
#include <numbers>

namespace tp {

namespace {

constexpr double mmPerInch = 25.4;
constexpr double mmPerCentimetre = 10.0;

// Rejects NaN and infinity as well as zero and negative lengths.
bool positive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

// The angle of twice the arc tangent of a half length, in degrees: the tangent in single precision
// as the stimulus geometry computes it, the degrees in double.
float subtendedDegrees(float halfRatio)
{
    // Twice the arc tangent times 180 / pi is the arc tangent times 360 / pi. A 500 mm length at
    // 500 mm has a half ratio of 0.5, which gives about 53.13 degrees.
    return float(double(std::atan(halfRatio) * 360.0f) / std::numbers::pi);
}

}  // namespace

std::optional<float> pixelSizeFromGeometryCalibration(const Dictionary& geometry)
{
    for (const char* key : {"SquarePixelSize", "SquareUnitSize", "Unit"})
        if (!geometry.contains(QLatin1String(key)))
            return std::nullopt;
    const double pixels = geometry.doubleValue(QStringLiteral("SquarePixelSize"));
    double side = geometry.doubleValue(QStringLiteral("SquareUnitSize"));
    // The side becomes millimetres here: a 1 in square of 100 pixels gives 25.4 / 100 = 0.254 mm
    // per pixel.
    side *= geometry.stringValue(QStringLiteral("Unit")) == QLatin1String("in") ? mmPerInch : mmPerCentimetre;
    const float size = float(side / pixels);
    // The pixel count needs its own test because two negative measurements would divide to a
    // positive size. A zero count divides to infinity or NaN and is refused too.
    if (!(pixels > 0.0) || !positive(size))
        return std::nullopt;
    return size;
}

bool isMeasuredGeometry(const Dictionary& geometry)
{
    return geometry.value(QStringLiteral("Date")).isDate();
}

std::optional<float> fieldOfViewDegrees(float lengthMM, float viewingDistanceMM)
{
    if (!positive(lengthMM) || !positive(viewingDistanceMM))
        return std::nullopt;
    return subtendedDegrees(lengthMM / (2.0f * viewingDistanceMM));
}

std::optional<float> nyquistFrequency(float pixelSizeMM, float viewingDistanceMM)
{
    if (!positive(pixelSizeMM) || !positive(viewingDistanceMM))
        return std::nullopt;
    // A 0.25 mm pixel at 573 mm spans about 0.025 degrees, so a cycle of two pixels gives about 20
    // cycles per degree.
    const double pixelDegrees = double(std::atan(pixelSizeMM / viewingDistanceMM)) * 180.0 / std::numbers::pi;
    return float(1.0 / (2.0 * pixelDegrees));
}

std::optional<float> DisplayGeometry::pixelSizeMM() const
{
    if (widthPixels <= 0 || !positive(widthMM))
        return std::nullopt;
    return widthMM / float(widthPixels);
}

std::optional<float> DisplayGeometry::widthDegrees() const
{
    return fieldOfViewDegrees(widthMM, viewingDistanceMM);
}

std::optional<float> DisplayGeometry::heightDegrees() const
{
    return fieldOfViewDegrees(heightMM, viewingDistanceMM);
}

std::optional<float> DisplayGeometry::nyquist() const
{
    const std::optional<float> pixel = pixelSizeMM();
    return pixel ? nyquistFrequency(*pixel, viewingDistanceMM) : std::nullopt;
}

DisplayGeometry displayGeometry(float storedWidthMM, float storedHeightMM, int widthPixels, int heightPixels,
                                float viewingDistanceMM, const Dictionary& geometryCalibration)
{
    DisplayGeometry geometry{.widthMM = storedWidthMM,
                             .heightMM = storedHeightMM,
                             .viewingDistanceMM = viewingDistanceMM,
                             .widthPixels = widthPixels,
                             .heightPixels = heightPixels};
    // Both lengths must be usable for the stored size to count; with one missing, an unmeasured
    // calibration may replace the pair.
    const bool stored = positive(storedWidthMM) && positive(storedHeightMM);
    const bool measured = isMeasuredGeometry(geometryCalibration);
    const std::optional<float> pixel = pixelSizeFromGeometryCalibration(geometryCalibration);
    // Width and height are replaced together from one pixel size, which assumes square pixels:
    // 1920 pixels of 0.25 mm make 480 mm.
    if (pixel && (measured || !stored)) {
        geometry.widthMM = float(widthPixels) * *pixel;
        geometry.heightMM = float(heightPixels) * *pixel;
        geometry.calibrated = measured;
    }
    return geometry;
}

QString millimetresText(float lengthMM)
{
    QString text = QString::number(double(lengthMM), 'f', 2);
    // Zeros are stripped only behind a decimal point, so "347.00" shortens to "347." and then
    // "347", while the zeros of a whole number could not be lost.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

std::optional<float> viewingDistanceForFieldOfView(float lengthMM, float fieldOfViewDeg)
{
    if (!positive(lengthMM) || !positive(fieldOfViewDeg) || fieldOfViewDeg >= 180.0f)
        return std::nullopt;
    // Inverse of subtendedDegrees: half the angle in radians is degrees * pi / 360. The limit of
    // 180 above keeps that half below a right angle, where the tangent is still positive.
    const float halfTangent = std::tan(float(double(fieldOfViewDeg) * std::numbers::pi / 360.0));
    return std::round(lengthMM / (2.0f * halfTangent));
}

std::optional<float> viewingDistanceForNyquist(float widthMM, int widthPixels, float cyclesPerDegree)
{
    if (!positive(widthMM) || widthPixels <= 0 || !positive(cyclesPerDegree))
        return std::nullopt;
    // Inverse of nyquistFrequency: one pixel spans 1 / (2 * frequency) degrees, which is pi / (360
    // * frequency) radians.
    const float pixelTangent = std::tan(float(std::numbers::pi / (360.0 * double(cyclesPerDegree))));
    const float distance = std::round(widthMM / (float(widthPixels) * pixelTangent));
    // A distance under half a millimetre rounds to zero and is reported as none.
    return positive(distance) ? std::optional<float>(distance) : std::nullopt;
}

}  // namespace tp
