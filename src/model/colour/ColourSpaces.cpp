/*
 * Converts colours between device-independent spaces, cone and hue-based spaces and display RGB,
 * for one colour or for a whole image of three consecutive float planes. A single colour enters at
 * convertToRGB and gets its luminance or contrast from a separate value; an image enters at
 * convertFloatImageToRGB, takes no such value and is cut into pieces that can run in parallel.
 * Both load the current display record and let matricesFor pick its matrices, and the
 * device-independent spaces then pass through XYZ. Failures travel back as status codes, and the
 * contrast limit found by single-colour conversions stays in the shared maxcontrast until it is
 * overwritten or reset.
 */
#include "model/colour/ColourSpaces.h"

#include "model/colour/ColourImageKernels_p.h"
#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"
#include "model/numerics/PsychDisplay.h"
#include "model/numerics/VectorState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace tp {

namespace {

// The position in this table is the code of the space, so entries can't be reordered, and a new
// one also needs the upper bound in ColorSpaceName raised.
constexpr std::array<std::string_view, 10> colorSpaceNames{
    "Undefined", "HSB", "L*a*b*", "LMS", "RGB", "XYZ", "Achromatic", "Yu'v'", "L*u*v*", "xyY"};

struct ContrastLuminanceName {
    std::string_view text;
    int code;
};
// Light and dark texts share one code, so a code can't be turned back into the text it came from.
constexpr std::array<ContrastLuminanceName, 7> contrastLuminanceNames{{
    {"Contrast", ContrastType},
    {"Luminance", LuminanceType},
    {"Light Luminance", LightDarkLuminanceType},
    {"Dark Luminance", LightDarkLuminanceType},
    {"Light Contrast", LightDarkContrastType},
    {"Dark Contrast", LightDarkContrastType},
    {"Custom", CustomType},
}};

constexpr double sqrt3 = 1.7320508075688772;
constexpr double labEpsilon = 0.008856;  // luminance below which L* is linear
constexpr double labKappa = 903.3;
constexpr double labLinearLimit = 8.0;   // L* at that luminance

// Set by every CCS_LMStoRGB call and by LUM_LMStoRGB when it overflows, so it describes the latest
// such conversion rather than a maximum over several. The image conversion hands
// coneContrastToGuns a local variable instead and leaves this one alone.
double maxcontrast = 0.0;
const PsychDisplay noDisplay;  // stands in for a missing record: it has no matrices

double largestMagnitude(const double* v)
{
    return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
}

// Works component by component, so out may be the same array as v.
void scale(const double* v, double factor, double* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] * factor;
}

bool isZero(const double* v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

// XYZ of the chromaticity of XYZ at luminance Y; false when the chromaticity is undefined.
bool atLuminance(const double* XYZ, double Y, double* out)
{
    // Scales a colour to a new luminance while keeping its ratios: (2, 4, 2) has sum 8, x = 0.25
    // and y = 0.5, so Y = 1 gives (0.5, 1, 0.5).
    const double sum = XYZ[0] + XYZ[1] + XYZ[2];
    // Both x and y divide by the sum, and the result divides by y, which is 0 when XYZ[1] is 0.
    // The finite test also turns away NaN and infinite input.
    if (sum == 0.0 || XYZ[1] == 0.0 || !std::isfinite(sum))
        return false;
    const double x = XYZ[0] / sum;
    const double y = XYZ[1] / sum;
    out[0] = Y * x / y;
    out[1] = Y;
    out[2] = Y * (1.0 - x - y) / y;
    return true;
}

// The XYZ of a chromaticity with no defined x or z: (0, Y, 0).
void onlyLuminance(double Y, double* XYZ)
{
    XYZ[0] = 0.0;
    XYZ[1] = Y;
    XYZ[2] = 0.0;
}

const Matrix3& LMS2XYZ()
{
    // The inverse is computed on the first call and shared afterwards; the language guarantees
    // that initialising a local static is done once, even with several threads.
    static const Matrix3 inverse = [] {
        Matrix3 m{};
        Inverse2(XYZ2LMS.data(), m.data());
        return m;
    }();
    return inverse;
}

}  // namespace

int ColorSpaceCode(const QString& name)
{
    // Starts at 1, so the text "Undefined" isn't matched but reaches the fallback like any unknown
    // name. The comparison is case-sensitive.
    for (size_t code = 1; code < colorSpaceNames.size(); ++code)
        if (name == QLatin1StringView(colorSpaceNames[code].data(), colorSpaceNames[code].size()))
            return int(code);
    return UndefinedColorSpace;
}

QString ColorSpaceName(int code)
{
    // A code outside 1 to 9 reads entry 0 and yields "Undefined" instead of indexing past the
    // table.
    const auto name = colorSpaceNames[code >= 1 && code <= 9 ? size_t(code) : 0];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

int ContrastLuminanceType(const QString& text)
{
    for (const auto& entry : contrastLuminanceNames)
        if (text == QLatin1StringView(entry.text.data(), entry.text.size()))
            return entry.code;
    return UndefinedContrastLuminance;
}

// Takes luminance relative to a white of 1 and returns L* on a scale where that white is 100. For
// Y = 0.18 the cube root is about 0.565, which gives L* of about 49.5; at or below labEpsilon the
// straight line applies.
double LabLuminance(double Y)
{
    return Y > labEpsilon ? 116.0 * std::cbrt(Y) - 16.0 : labKappa * Y;
}

// Inverts LabLuminance, with the branch chosen on L* instead of Y. L* = 50 gives f = 66/116, about
// 0.569, and a luminance of about 0.184.
double LuminanceFromLab(double L)
{
    if (L <= labLinearLimit)
        return L / labKappa;
    const double f = (L + 16.0) / 116.0;
    return f * f * f;
}

double LuvLuminance(double Y)
{
    return LabLuminance(Y);
}

double LuminanceFromLuv(double L)
{
    return LuminanceFromLab(L);
}

void XYZtoLab(const double* XYZ, const double* white, double* Lab)
{
    // The plain cube root is used for a* and b* at every luminance; only L* has a linear part.
    // LabtoXYZ relies on this when it recovers f for dark colours.
    const double fx = std::cbrt(XYZ[0] / white[0]);
    const double fy = std::cbrt(XYZ[1]);
    const double fz = std::cbrt(XYZ[2] / white[2]);
    const double L = LabLuminance(XYZ[1]);
    Lab[0] = L;
    Lab[1] = 500.0 * (fx - fy);
    Lab[2] = 200.0 * (fy - fz);
}

// All inputs are read before the first output is written, so XYZ may be the same array as Lab.
void LabtoXYZ(const double* Lab, const double* white, double* XYZ)
{
    const double L = Lab[0], a = Lab[1], b = Lab[2];
    // In the linear range L / labKappa is the relative luminance, and its cube root is the f from
    // which a* and b* are offsets. Using (L + 16) / 116 there would shift X and Z of dark colours.
    const double f = L > labLinearLimit ? (L + 16.0) / 116.0 : std::cbrt(L / labKappa);
    const double fx = f + a / 500.0;
    const double fz = f - b / 200.0;
    const double Y = L > labLinearLimit ? f * f * f * white[1] : white[1] * L / labKappa;
    XYZ[0] = fx * fx * fx * white[0];
    XYZ[1] = Y;
    XYZ[2] = fz * fz * fz * white[2];
}

void XYZtoYuvprime(const double* XYZ, double* Yuv)
{
    const double X = XYZ[0], Y = XYZ[1], Z = XYZ[2];
    Yuv[0] = Y;
    // Black has no chromaticity, so u' and v' become 0 instead of 0/0. YuvprimetoXYZ recognises v'
    // = 0 and doesn't divide by it.
    if (X + Y + Z == 0.0) {
        Yuv[1] = Yuv[2] = 0.0;
        return;
    }
    // Equal values (1, 1, 1) give d = 19, u' = 4/19 and v' = 9/19.
    const double d = X + 15.0 * Y + 3.0 * Z;
    Yuv[1] = 4.0 * X / d;
    Yuv[2] = 9.0 * Y / d;
}

void YuvprimetoXYZ(const double* Yuv, double* XYZ)
{
    const double Y = Yuv[0], u = Yuv[1], v = Yuv[2];
    if (v == 0.0)
        return onlyLuminance(Y, XYZ);
    // Inverts XYZtoYuvprime: 9Y/v' is the denominator X + 15Y + 3Z, from which Z follows once X is
    // known. With Y = 1, u' = 4/19 and v' = 9/19, X is 1 and Z is (19 - 1 - 15) / 3 = 1.
    const double X = 9.0 * Y * u / (4.0 * v);
    XYZ[0] = X;
    XYZ[1] = Y;
    XYZ[2] = (9.0 * Y / v - X - 15.0 * Y) / 3.0;
}

void XYZtoLuv(const double* XYZ, const double* white, double* Luv)
{
    double colour[3], reference[3];
    XYZtoYuvprime(XYZ, colour);
    XYZtoYuvprime(white, reference);
    const double L = LuvLuminance(XYZ[1]);
    Luv[0] = L;
    Luv[1] = 13.0 * L * (colour[1] - reference[1]);
    Luv[2] = 13.0 * L * (colour[2] - reference[2]);
}

namespace {

// L*u*v* to XYZ against a white given by its Y and u'v', so that an image computes them once.
void LuvtoXYZAgainst(const double* Luv, const double* whiteYuv, double* XYZ)
{
    const double L = Luv[0];
    if (L == 0.0) {  // black: no chromaticity to recover
        XYZ[0] = XYZ[1] = XYZ[2] = 0.0;
        return;
    }
    // u* and v* were multiplied by 13 L*, so recovering u' and v' divides by it; this is why L* =
    // 0 has to leave earlier.
    const double f = (L + 16.0) / 116.0;
    const double Y = whiteYuv[0] * (L > labLinearLimit ? f * f * f : L / labKappa);
    const double Yuv[3] = {Y, Luv[1] / (13.0 * L) + whiteYuv[1], Luv[2] / (13.0 * L) + whiteYuv[2]};
    YuvprimetoXYZ(Yuv, XYZ);
}

}  // namespace

void LuvtoXYZ(const double* Luv, const double* white, double* XYZ)
{
    double whiteYuv[3];
    XYZtoYuvprime(white, whiteYuv);
    LuvtoXYZAgainst(Luv, whiteYuv, XYZ);
}

// Luminance comes last in xyY but first in Yu'v', so the two kinds of triple can't be exchanged. A
// zero sum gives x = y = 0, which xyYtoXYZ maps to (0, Y, 0).
void XYZtoxyY(const double* XYZ, double* xyY)
{
    const double sum = XYZ[0] + XYZ[1] + XYZ[2];
    const double Y = XYZ[1];
    const double x = sum == 0.0 ? 0.0 : XYZ[0] / sum;
    const double y = sum == 0.0 ? 0.0 : XYZ[1] / sum;
    xyY[0] = x;
    xyY[1] = y;
    xyY[2] = Y;
}

void xyYtoXYZ(const double* xyY, double* XYZ)
{
    const double x = xyY[0], y = xyY[1], Y = xyY[2];
    if (y == 0.0)
        return onlyLuminance(Y, XYZ);
    XYZ[0] = x * Y / y;
    XYZ[1] = Y;
    XYZ[2] = (1.0 - x - y) * Y / y;
}

void XYZtoLMS(const double* XYZ, double* LMS)
{
    // The copy lets the caller pass the same array as input and output.
    const double in[3] = {XYZ[0], XYZ[1], XYZ[2]};
    MulMat3toVect3(XYZ2LMS.data(), in, LMS);
}

void LMStoXYZ(const double* LMS, double* XYZ)
{
    const double in[3] = {LMS[0], LMS[1], LMS[2]};
    MulMat3toVect3(LMS2XYZ().data(), in, XYZ);
}

// Hue is in degrees, and saturation and brightness keep the scale of the input. For (0.2, 0.4,
// 0.6) the largest is blue, so the hue is 60 * (0.2 - 0.4) / 0.4 + 240 = 210, the saturation 2/3
// and the brightness 0.6.
int convertRGBtoHSB(const double* RGB, double* HSB)
{
    const double r = RGB[0], g = RGB[1], b = RGB[2];
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double d = max - min;
    double hue;
    if (d == 0.0)  // a grey has no hue; call it 0
        hue = 0.0;
    else if (max == r)
        hue = 60.0 * (g - b) / d + (g < b ? 360.0 : 0.0);
    else if (max == g)
        hue = 60.0 * (b - r) / d + 120.0;
    else if (max == b)
        hue = 60.0 * (r - g) / d + 240.0;
    else
        return ColourUndefinedConversion;  // not-a-number input
    HSB[0] = hue;
    HSB[1] = max == 0.0 ? 0.0 : 1.0 - min / max;
    HSB[2] = max;
    return ColourOK;
}

int convertHSBtoRGB(const double* HSB, double* RGB)
{
    const double h = HSB[0], s = HSB[1], v = HSB[2];
    const double x = h / 60.0;
    if (!std::isfinite(x))
        return ColourUndefinedConversion;
    // The sector keeps the sign of floor(x), so most negative hues fail.
    const int i = int(std::fmod(std::floor(x), 6.0));
    // The position inside the 60-degree sector, from 0 up to 1. Hue 210 gives x = 3.5, sector 3
    // and f = 0.5; with saturation 2/3 and brightness 0.6, p is 0.2 and q is 0.4, so the result is
    // (0.2, 0.4, 0.6).
    const double f = std::fmod(x, 6.0) - i;
    const double p = (1.0 - s) * v;
    const double q = (1.0 - f * s) * v;
    const double t = (1.0 - s * (1.0 - f)) * v;
    double r, g, b;
    switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: return ColourUndefinedConversion;
    }
    RGB[0] = r;
    RGB[1] = g;
    RGB[2] = b;
    return ColourOK;
}

// One channel of the HLS conversion: a trapezoid over the hue circle that rises from m1 to m2,
// stays there for 120 degrees and falls back. Adding 360 before fmod brings hues down to -360 into
// range, as HLStoRGB needs for its hue - 120.
double hls_value(double m2, double m1, double hue)
{
    const double h = std::fmod(hue + 360.0, 360.0);
    if (h < 60.0)
        return m1 + (m2 - m1) * h / 60.0;
    if (h < 180.0)
        return m2;
    if (h < 240.0)
        return m1 + (m2 - m1) * (240.0 - h) / 60.0;
    return m1;
}

// Unlike the other conversions to RGB here, this one scales its result to 0 to 255. The three
// channels read the same curve, shifted by 120 degrees.
void HLStoRGB(const double* HLS, double* RGB)
{
    const double hue = HLS[0], L = HLS[1], S = HLS[2];
    if (S == 0.0) {
        RGB[0] = RGB[1] = RGB[2] = 255.0 * L;
        return;
    }
    const double m2 = L <= 0.5 ? L * (1.0 + S) : L + S - L * S;
    const double m1 = 2.0 * L - m2;
    RGB[0] = 255.0 * hls_value(m2, m1, hue + 120.0);
    RGB[1] = 255.0 * hls_value(m2, m1, hue);
    RGB[2] = 255.0 * hls_value(m2, m1, hue - 120.0);
}

// A zero vector has no direction to scale, so it is passed on unchanged instead of being divided
// by 0.
void NormalizeVector(const double* v, double* out, double length)
{
    const double norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    scale(v, norm == 0.0 ? 1.0 : length / norm, out);
}

// Scales so that the component of largest magnitude reaches limit. Signs are kept, so that
// component becomes -limit if it was negative.
void MaxVector(const double* v, double* out, double limit)
{
    const double largest = largestMagnitude(v);
    scale(v, largest == 0.0 ? 1.0 : limit / largest, out);
}

// The factor at which the largest component reaches magnitude 1: guns of (2, 0.5, -0.25) allow
// 0.5. A zero vector gives infinity.
double MaxVectorContrast(const double* v)
{
    return 1.0 / largestMagnitude(v);
}

namespace {

// The cone-contrast conversion without side effects: the largest contrast of the direction goes to
// maximum, so a per-pixel caller keeps it local.
int coneContrastToGuns(const double* matrix, const double* direction, double* rgb, double contrast,
                       double& maximum)
{
    double t[3] = {1.0, 1.0, 1.0};  // the achromatic direction stands in for a zero one
    if (!isZero(direction))
        NormalizeVector(direction, t, sqrt3);
    double guns[3];
    MulMat3toVect3(matrix, t, guns);
    // Taken before the contrast is applied, so it depends on the direction alone. If the largest
    // gun is 2, the maximum is 0.5, and a contrast of 0.6 gives a gun of 1.2 and an overflow.
    maximum = MaxVectorContrast(guns);
    scale(guns, contrast, rgb);
    return largestMagnitude(rgb) <= 1.0 + contrastTolerance ? ColourOK : ColourOverflow;
}

}  // namespace

int CCS_LMStoRGB(const double* matrix, const double* direction, double* rgb, double contrast,
                 bool warn)
{
    // The limit is recorded on success too, so a caller can ask for it after any call; warn
    // affects only the log.
    const int status = coneContrastToGuns(matrix, direction, rgb, contrast, maxcontrast);
    if (status == ColourOverflow && warn)
        appLog(QString::asprintf("Warning: too high vector length (%f,%f,%f): %f [%f%% maximum allowed]!",
                                 direction[0], direction[1], direction[2], contrast,
                                 100.0 * maxcontrast));
    return status;
}

// Scales the direction until the mean of its components equals luminance. (1, 0.5, 0) has mean
// 0.5, so a luminance of 0.25 gives (0.5, 0.25, 0). The direction is first stretched to a largest
// component of 1, and the mean at that point is the highest luminance it can reach.
int LUM_LMStoRGB(const double* matrix, const double* direction, double* rgb, double luminance)
{
    if (isZero(direction)) {
        rgb[0] = rgb[1] = rgb[2] = 0.0;
        return ColourOK;
    }
    double brightest[3];
    MaxVector(direction, brightest, 1.0);
    const double mean = (brightest[0] + brightest[1] + brightest[2]) / 3.0;
    double t[3];
    MaxVector(brightest, t, mean > 0.0 ? luminance / mean : 0.0);
    // Past the limit the colour at full stretch is returned, not the requested one: (1, 0, 0) has
    // mean 1/3, so a luminance of 0.5 overflows. The status still says so, and the log shows the
    // vector that was asked for.
    if (luminance > mean * luminanceTolerance) {
        maxcontrast = mean;
        appLog(QString::asprintf("Warning: too high vector length (%f,%f,%f): %f%% maximum allowed (<%f)!",
                                 t[0], t[1], t[2], 100.0 * mean, luminance));
        MulMat3toVect3(matrix, brightest, rgb);
        return ColourOverflow;
    }
    MulMat3toVect3(matrix, t, rgb);
    return ColourOK;
}

namespace {

// The matrix (and white) that the conversion of a colour space to display RGB needs.
struct SpaceMatrices {
    const double* matrix = nullptr;
    const double* white = nullptr;
    bool missing = false;
};

template <typename T>
const double* dataOf(const std::optional<T>& array)
{
    return array ? array->data() : nullptr;
}

SpaceMatrices matricesFor(int space, const PsychDisplay* display)
{
    SpaceMatrices m;
    // Without a display record, spaces that need a matrix report it missing, while HSB and RGB
    // still work because they fall to the default case.
    if (!display)
        display = &noDisplay;
    switch (space) {
    case LMSColorSpace:
        m.matrix = dataOf(display->LMStoRGB);
        m.missing = !m.matrix;
        break;
    case LabColorSpace:
    case LuvColorSpace:
        m.matrix = dataOf(display->XYZtoRGB);
        m.white = dataOf(display->XYZref);
        m.missing = !m.matrix || !m.white;
        break;
    case XYZColorSpace:
    case YuvprimeColorSpace:
    case xyYColorSpace:
        m.matrix = dataOf(display->XYZtoRGB);
        m.missing = !m.matrix;
        break;
    default:
        break;
    }
    return m;
}

// RGB directions reuse the cone conversions with idMatrix in place of a display matrix. An unknown
// type leaves rgb untouched, which the caller signals through computed.
int convertRGBSpace(const double* values, double* rgb, double value, int type)
{
    switch (type) {
    case ContrastType:
    case LightDarkContrastType:
        return CCS_LMStoRGB(idMatrix.data(), values, rgb, value, true);
    case LuminanceType:
    case LightDarkLuminanceType:
        return LUM_LMStoRGB(idMatrix.data(), values, rgb, value);
    case CustomType:
        std::copy(values, values + 3, rgb);
        return ColourOK;
    default:
        return ColourOK;
    }
}

// Converts one colour in double precision; computed is false when the space or type defines none.
int convertColour(double* values, int space, double* rgb, double value, int type, bool& computed)
{
    computed = true;
    const auto display = thePsychDisplay.load();  // held while its matrices are read
    const SpaceMatrices m = matricesFor(space, display.get());
    if (m.missing)
        return ColourMissingMatrix;
    double XYZ[3];
    switch (space) {
    case HSBColorSpace:
        // The given value replaces the colour's own brightness. This and the similar assignments
        // below write to the caller's array, which then holds the colour that was really
        // converted.
        values[2] = value;
        return convertHSBtoRGB(values, rgb);
    case LabColorSpace:
        // The value is a luminance, while values[0] is an L*, so it is converted first and then
        // overrides the L* that was passed in.
        values[0] = LabLuminance(value);
        LabtoXYZ(values, m.white, XYZ);
        break;
    case LuvColorSpace:
        values[0] = LuvLuminance(value);
        LuvtoXYZ(values, m.white, XYZ);
        break;
    case LMSColorSpace:
        return CCS_LMStoRGB(m.matrix, values, rgb, value, true);
    case RGBColorSpace:
    case AchromaticColorSpace:
        // This range must agree with the cases in convertRGBSpace: a type handled there but
        // outside the range would have its result replaced by 0.
        computed = type >= ContrastType && type <= CustomType;
        return convertRGBSpace(values, rgb, value, type);
    case XYZColorSpace: {
        double scaled[3];
        if (!atLuminance(values, value, scaled))
            return ColourUndefinedConversion;
        std::copy(scaled, scaled + 3, values);
        std::copy(scaled, scaled + 3, XYZ);
        break;
    }
    case YuvprimeColorSpace: {
        double given[3];
        YuvprimetoXYZ(values, given);
        // The Y in values serves only to recover the chromaticity and is then replaced by value.
        // It can't be 0, since the XYZ made from it would have no chromaticity.
        if (!atLuminance(given, value, XYZ))
            return ColourUndefinedConversion;
        break;
    }
    case xyYColorSpace:
        values[2] = value;
        // Checked here because xyYtoXYZ accepts y = 0 and would return (0, Y, 0) instead of
        // failing.
        if (values[1] == 0.0)
            return ColourUndefinedConversion;
        xyYtoXYZ(values, XYZ);
        break;
    default:
        computed = false;
        return ColourOK;
    }
    MulMat3toVect3(m.matrix, XYZ, rgb);
    return ColourOK;
}

}  // namespace

// Note that values can be changed: see the components that convertColour overrides. The type
// matters only for the RGB and achromatic spaces.
int convertToRGB(double* values, int space, float* rgb, double value, int type)
{
    double result[3] = {0.0, 0.0, 0.0};
    bool computed = true;
    const int status = convertColour(values, space, result, value, type, computed);
    // Contrast overflows keep their over-range values and luminance overflows the colour at the
    // maximum; every other failure, and no colour at all, gives 0.
    const bool keep = computed && (status == ColourOK || status == ColourOverflow);
    for (int i = 0; i < 3; ++i)
        rgb[i] = keep ? float(result[i]) : 0.0f;
    return status;
}

namespace {

// Pixels per piece of parallel work.
constexpr long kPiecePixels = 16384;

// Runs convertPiece(from, count) -> status of its first failing pixel over pieces of the image, on
// all cores unless the conversion writes shared state; answers the first failure in image order.
template <typename ConvertPiece> int inPieces(long n, bool spread, ConvertPiece convertPiece)
{
    // Rounds up so that a partial piece counts: 40000 pixels make 3 pieces, the last with 7232.
    const std::size_t pieces = std::size_t((n + kPiecePixels - 1) / kPiecePixels);
    std::vector<int> statuses(pieces, ColourOK);
    const auto run = [&](std::size_t first, std::size_t last, unsigned) {
        for (std::size_t piece = first; piece < last; ++piece) {
            const long from = long(piece) * kPiecePixels;
            // Each piece writes only its own entry and its own pixels, so the pieces need no lock.
            statuses[piece] = convertPiece(from, std::min(kPiecePixels, n - from));
        }
    };
    if (spread)
        parallelFor(parallelThreadCount(), pieces, 1, run);
    else
        run(0, pieces, 0);
    // Scanning in piece order keeps the answer independent of which thread finished first.
    for (int status : statuses)
        if (status != ColourOK)
            return status;
    return ColourOK;
}

// Runs convert(in, out) -> status over every pixel of a three-plane image in place. A pixel whose
// conversion fails becomes 0 unless keepOnFailure; the first failure's status is returned. The
// cone-contrast conversion records the largest contrast of each pixel in the process-wide maximum,
// so it runs on one thread in pixel order.
template <typename Convert>
int convertPlanes(float* image, long n, bool keepOnFailure, Convert convert)
{
    // The image holds all n values of the first component, then all of the second, then all of the
    // third.
    float* plane0 = image;
    float* plane1 = image + n;
    float* plane2 = image + 2 * n;
    return inPieces(n, !keepOnFailure, [&](long from, long count) {
        int status = ColourOK;
        for (long i = from; i < from + count; ++i) {
            // The pixel is copied out before any plane is written, so converting in place doesn't
            // disturb its own input.
            const double in[3] = {plane0[i], plane1[i], plane2[i]};
            double out[3];
            const int pixelStatus = convert(in, out);
            if (pixelStatus != ColourOK) {
                if (status == ColourOK)
                    status = pixelStatus;
                if (!keepOnFailure)
                    out[0] = out[1] = out[2] = 0.0;
            }
            plane0[i] = float(out[0]);
            plane1[i] = float(out[1]);
            plane2[i] = float(out[2]);
        }
        return status;
    });
}

// Converts with a point conversion to XYZ followed by the display's XYZ-to-RGB matrix.
template <typename ToXYZ>
int convertPlanesThroughXYZ(float* image, long n, const double* XYZtoRGB, ToXYZ toXYZ)
{
    return convertPlanes(image, n, false, [&](const double* in, double* out) {
        double XYZ[3];
        toXYZ(in, XYZ);
        MulMat3toVect3(XYZtoRGB, XYZ, out);
        return int(ColourOK);
    });
}

}  // namespace

int convertFloatImageToRGB(float* image, long n, int space)
{
    clearUpperVectorState();
    const auto display = thePsychDisplay.load();  // held while its matrices are read
    const SpaceMatrices m = matricesFor(space, display.get());
    // Comes before the test for an empty image, so a missing matrix is reported even when there
    // are no pixels.
    if (m.missing)
        return ColourMissingMatrix;
    if (!image || n <= 0)
        return ColourOK;
    const double* white = m.white;
    switch (space) {
    case HSBColorSpace:
        return convertPlanes(image, n, false, [](const double* in, double* out) {
            return convertHSBtoRGB(in, out);
        });
    case LMSColorSpace:
        // Only the direction of each pixel counts; its length is discarded.
        return convertPlanes(image, n, true, [&](const double* in, double* out) {
            double pixelMaximum;  // per pixel, so not the process-wide maximum contrast
            return coneContrastToGuns(m.matrix, in, out, 1.0, pixelMaximum);
        });
    case LabColorSpace:
        return inPieces(n, true, [&](long from, long count) {
            float* planes[3] = {image + from, image + n + from, image + 2 * n + from};
            colourkernels::labToRGB(planes, std::size_t(count), white, m.matrix);
            return int(ColourOK);
        });
    case LuvColorSpace: {
        double whiteYuv[3];
        // The white is the same for every pixel, so its chromaticity is worked out once and only
        // read by the threads.
        XYZtoYuvprime(white, whiteYuv);
        return convertPlanesThroughXYZ(image, n, m.matrix, [&whiteYuv](const double* in, double* XYZ) {
            LuvtoXYZAgainst(in, whiteYuv, XYZ);
        });
    }
    case XYZColorSpace:
        return convertPlanesThroughXYZ(image, n, m.matrix, [](const double* in, double* XYZ) {
            std::copy(in, in + 3, XYZ);
        });
    case YuvprimeColorSpace:
        return convertPlanesThroughXYZ(image, n, m.matrix, YuvprimetoXYZ);
    case xyYColorSpace:
        return convertPlanesThroughXYZ(image, n, m.matrix, xyYtoXYZ);
    default:
        // RGB, achromatic and unknown spaces leave the image as it is and count as success.
        return ColourOK;
    }
}

float getMaximumContrast()
{
    return float(maxcontrast);
}

void resetMaximumContrast()
{
    maxcontrast = 0.0;
}

}  // namespace tp
