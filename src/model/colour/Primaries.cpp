/*
 * Converts between chromaticities, linear RGB and gamma-corrected RGB, and builds a few colour
 * directions. xyz_to_rgb chains chromaticityTable and computeXYZtoRGB and applies the resulting
 * matrix; its output is linear, so gamma_correct_rgb belongs after it. The remaining functions
 * stand alone, and nothing is cached between calls.
 */
#include "model/colour/Primaries.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tp {

namespace {

constexpr double degrees = std::numbers::pi / 180.0;

// Rec. 709: linear below 0.018, a 0.45 power law above, continuous at 0.018.
constexpr double rec709Threshold = 0.018;
// Solved from the power branch at the threshold, which gives about 4.51, so that both branches
// meet there at about 0.081.
const double rec709LinearSlope = (1.099 * std::pow(rec709Threshold, 0.45) - 0.099) / rec709Threshold;

}  // namespace

ChromaticityTable chromaticityTable(const colourSystem& s)
{
    return {{{s.xRed, s.xGreen, s.xBlue, s.xWhite},
             {s.yRed, s.yGreen, s.yBlue, s.yWhite},
             {1.0, 1.0, 1.0, 1.0}}};
}

bool computeXYZtoRGB(const ChromaticityTable& table, double* XYZtoRGB)
{
    const auto& x = table[0];
    const auto& y = table[1];
    const double xr = x[0], yr = y[0], zr = 1.0 - xr - yr;
    const double xg = x[1], yg = y[1], zg = 1.0 - xg - yg;
    const double xb = x[2], yb = y[2], zb = 1.0 - xb - yb;
    const double xw = x[3], yw = y[3], zw = 1.0 - xw - yw;
    if (yw == 0.0)
        return false;
    // The white scaled to Y = 1: x 0.3127 and y 0.3291 become (0.950, 1, 1.088).
    const double white[3] = {xw / yw, 1.0, zw / yw};
    // Cofactors of the matrix whose columns are the primaries, that is its inverse times the
    // determinant. The determinant is never divided out, because scaling each row by its white
    // response below cancels it.
    double m[9] = {yg * zb - yb * zg, xb * zg - xg * zb, xg * yb - xb * yg,
                   yb * zr - yr * zb, xr * zb - xb * zr, xb * yr - xr * yb,
                   yr * zg - yg * zr, xg * zr - xr * zg, xr * yg - xg * yr};
    double whiteRGB[3];
    MulMat3toVect3(m, white, whiteRGB);
    for (int row = 0; row < 3; ++row) {
        // Zero here means that the white lies on the line through the other two primaries, or that
        // those two coincide. Only the local m has been changed by then, so the caller's matrix
        // stays intact.
        if (whiteRGB[row] == 0.0 || !std::isfinite(whiteRGB[row]))
            return false;
        for (int column = 0; column < 3; ++column)
            m[row * 3 + column] /= whiteRGB[row];
    }
    std::copy(m, m + 9, XYZtoRGB);
    return true;
}

void xyz_to_rgb(const colourSystem& system, double x, double y, double z, double& r, double& g,
                double& b)
{
    double matrix[9];
    // Stays black when no matrix can be built. Otherwise nothing is clipped, and a chromaticity
    // outside the primaries' triangle gives negative components.
    double rgb[3] = {0.0, 0.0, 0.0};
    const double xyz[3] = {x, y, z};
    if (computeXYZtoRGB(chromaticityTable(system), matrix))
        MulMat3toVect3(matrix, xyz, rgb);
    r = rgb[0];
    g = rgb[1];
    b = rgb[2];
}

void gamma_correct(const colourSystem& system, double& c)
{
    // The linear branch also accepts negative values; the power law needs c >= 0, since a negative
    // base with a fractional exponent gives NaN.
    if (system.gamma == 0.0)
        c = c < rec709Threshold ? c * rec709LinearSlope : 1.099 * std::pow(c, 0.45) - 0.099;
    else
        c = std::pow(c, 1.0 / system.gamma);
}

void gamma_correct_rgb(const colourSystem& system, double& r, double& g, double& b)
{
    gamma_correct(system, r);
    gamma_correct(system, g);
    gamma_correct(system, b);
}

void xytouvprimeConversion(float* point)
{
    // Both coordinates are copied first because point is overwritten. For example (0.3127, 0.3291)
    // gives d = 6.324 and (0.1978, 0.4684), which uvprimetoxyConversion turns back.
    const float x = point[0], y = point[1];
    const float d = -2.0f * x + 12.0f * y + 3.0f;
    point[0] = 4.0f * x / d;
    point[1] = 9.0f * y / d;
}

void uvprimetoxyConversion(float* point)
{
    const float u = point[0], v = point[1];
    const float d = 6.0f * u - 16.0f * v + 12.0f;
    point[0] = 9.0f * u / d;
    point[1] = 4.0f * v / d;
}

void WavelengthToRGB(double l, double* rgb)
{
    if (l < 380.0 || l > 780.0) {
        rgb[0] = rgb[1] = rgb[2] = 0.0;
        return;
    }
    double r, g, b;
    if (l <= 440.0)
        r = (440.0 - l) / 60.0, g = 0.0, b = 1.0;
    else if (l <= 490.0)
        r = 0.0, g = (l - 440.0) / 50.0, b = 1.0;
    else if (l <= 510.0)
        r = 0.0, g = 1.0, b = (510.0 - l) / 20.0;
    else if (l <= 580.0)
        r = (l - 510.0) / 70.0, g = 1.0, b = 0.0;
    else if (l <= 645.0)
        r = 1.0, g = (645.0 - l) / 65.0, b = 0.0;
    else
        r = 1.0, g = 0.0, b = 0.0;
    // The eye's sensitivity falls off towards both ends of the visible range.
    double factor = 1.0;
    // The factor falls linearly to 0.3 at either end. At 400 nm it is 0.65, so (0.667, 0, 1)
    // becomes about (110.5, 0, 165.8).
    if (l < 420.0)
        factor = 0.3 + 0.7 * (l - 380.0) / 40.0;
    else if (l > 700.0)
        factor = 0.3 + 0.7 * (780.0 - l) / 80.0;
    rgb[0] = 255.0 * factor * r;
    rgb[1] = 255.0 * factor * g;
    rgb[2] = 255.0 * factor * b;
}

void RGB_gamma_correct(const double* in, double* out, double exponent)
{
    for (int i = 0; i < 3; ++i)
        out[i] = std::pow(in[i] / 255.0, exponent);
}

// Only the returned length uses scale; the vector does not. At 180 degrees t is 1, giving (1, 1,
// 0) and 1.414 x scale. Near 45 and 225 degrees the tangent grows without useful bound.
double RGIsoVector(double angle, double* vector, double scale)
{
    const double t = std::tan((angle - 135.0) * degrees);
    vector[0] = 1.0;
    vector[1] = t;
    vector[2] = 0.0;
    return std::hypot(scale * t, scale);
}

void BYIsoVector(double elevation, double azimuth, double* vector)
{
    // The result has unit length; elevation 0 and azimuth 180 give (1, 0, 0).
    const double e = elevation * degrees;
    const double a = (azimuth - 180.0) * degrees;
    vector[0] = std::cos(e) * std::cos(a);
    vector[1] = std::cos(e) * std::sin(a);
    vector[2] = std::sin(e);
}

}  // namespace tp
