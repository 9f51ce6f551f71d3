#pragma once
// Colour spaces and their conversion to display RGB. A stimulus colour is given in one of nine
// colour spaces with a contrast or luminance type and value; convertToRGB turns it into three gun
// values of the current display (thePsychDisplay), and convertFloatImageToRGB does the same for
// every pixel of an image.
//
// In the contrast types the results are signed contrasts of the guns relative to the background;
// in the luminance types they are gun intensities from 0 to 1; the custom type passes RGB through.
// Three-vectors are arrays of three doubles; matrices are 3x3, row-major, applied to column vectors.

#include "model/numerics/NumericHelpers.h"

#include <QString>

namespace tp {

enum ColorSpace : int {
    UndefinedColorSpace = 0,
    HSBColorSpace = 1,
    LabColorSpace = 2,
    LMSColorSpace = 3,
    RGBColorSpace = 4,
    XYZColorSpace = 5,
    AchromaticColorSpace = 6,
    YuvprimeColorSpace = 7,
    LuvColorSpace = 8,
    xyYColorSpace = 9,
};

enum ContrastLuminance : int {
    UndefinedContrastLuminance = 0,
    ContrastType = 1,
    LuminanceType = 2,
    LightDarkLuminanceType = 3,
    LightDarkContrastType = 4,
    CustomType = 5,
};

// Status codes of the conversions.
enum ColourStatus : int {
    ColourOK = 0,
    ColourUndefinedConversion = 0x101,  // HSB conversion failed, or the chromaticity is undefined
    ColourOverflow = 0x102,             // beyond what the display can produce in that direction
    ColourMissingMatrix = 0x103,        // thePsychDisplay lacks a matrix the conversion needs
};

// Overflow tolerances: a contrast may exceed 1, and a luminance its maximum, by this little.
inline constexpr double contrastTolerance = 0.0001;
inline constexpr double luminanceTolerance = 1.0001;

// Exact names ("HSB", "L*a*b*", "LMS", "RGB", "XYZ", "Achromatic", "Yu'v'", "L*u*v*", "xyY");
// other names give 0, other codes "Undefined".
int ColorSpaceCode(const QString& name);
QString ColorSpaceName(int code);
// "Contrast" 1, "Luminance" 2, "Light/Dark Luminance" 3, "Light/Dark Contrast" 4, "Custom" 5, else 0.
int ContrastLuminanceType(const QString& text);

// XYZ to cone excitations (Smith-Pokorny).
inline constexpr Matrix3 XYZ2LMS{0.15514, 0.54312, -0.03286, -0.15514, 0.45684,
                                 0.03286, 0.0,     0.0,     0.00801};

// Point conversions; input and output may be the same array. White points have Y = 1.
void XYZtoLab(const double* XYZ, const double* white, double* Lab);
void LabtoXYZ(const double* Lab, const double* white, double* XYZ);
double LabLuminance(double Y);
double LuminanceFromLab(double L);
void XYZtoLuv(const double* XYZ, const double* white, double* Luv);
void LuvtoXYZ(const double* Luv, const double* white, double* XYZ);  // L* 0 gives black
double LuvLuminance(double Y);
double LuminanceFromLuv(double L);
void XYZtoxyY(const double* XYZ, double* xyY);
void xyYtoXYZ(const double* xyY, double* XYZ);  // y = 0 gives (0, Y, 0)
void XYZtoYuvprime(const double* XYZ, double* Yuv);
void YuvprimetoXYZ(const double* Yuv, double* XYZ);  // v' = 0 gives (0, Y, 0)
void XYZtoLMS(const double* XYZ, double* LMS);
void LMStoXYZ(const double* LMS, double* XYZ);

// HSB: hue in degrees, saturation and brightness 0-1; RGB 0-1. Status 0 or 0x101.
int convertRGBtoHSB(const double* RGB, double* HSB);
int convertHSBtoRGB(const double* HSB, double* RGB);
// HLS: hue in degrees, lightness and saturation 0-1; result 0-255.
void HLStoRGB(const double* HLS, double* RGB);
double hls_value(double m2, double m1, double hue);

// out = v x length / |v|; out = v x limit / (largest absolute component of v). A zero vector is
// copied unchanged. out may be v.
void NormalizeVector(const double* v, double* out, double length);
void MaxVector(const double* v, double* out, double limit);
double MaxVectorContrast(const double* v);

// Cone-contrast (and RGB-contrast) direction to gun contrasts: the direction at length sqrt(3),
// through the matrix, times the contrast. The values are written even on overflow (0x102); warn
// logs the overflow. Sets the maximum contrast of the direction.
int CCS_LMStoRGB(const double* matrix, const double* direction, double* rgb, double contrast,
                 bool warn);
// Direction to gun intensities whose mean is the luminance. On overflow (0x102) the maximum
// contrast becomes the largest luminance of the direction and the output gets the colour at it.
int LUM_LMStoRGB(const double* matrix, const double* direction, double* rgb, double luminance);

// One colour to display RGB. value is the contrast or luminance as a fraction; values may be
// changed (HSB, L*a*b*, XYZ, L*u*v*, xyY take the value into them). Whenever no colour can be
// computed (unknown space or type, 0x101, 0x103) the output is 0; a luminance overflow writes the
// colour at the largest luminance of the direction.
int convertToRGB(double* values, int space, float* rgb, double value, int type);

// Converts an image of three planes of n floats each in place. The status is 0x103 (image
// untouched) when a needed matrix is missing, else that of the first pixel whose conversion fails;
// such pixels become 0, except over-range cone contrasts, which are kept. RGB, Achromatic and unknown spaces leave the image unchanged.
int convertFloatImageToRGB(float* image, long n, int space);

// The largest contrast (or luminance, after a luminance overflow) of the last conversion.
float getMaximumContrast();
void resetMaximumContrast();
// No conversion measures a colour-space resolution: the reading is always 0. It stays for the
// callers that ask.
constexpr double getColorspaceResolution() { return 0.0; }

}  // namespace tp
