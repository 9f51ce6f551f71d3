#pragma once
// Display primaries: the standard RGB systems, the XYZ-to-RGB matrix of a set of primaries, the
// transfer (gamma) function of a system and the xy / u'v' chromaticity forms. Also an approximate
// colour of a single wavelength, a power-law gamma on 0-255 values, and the directions of an
// opponent (red-green, blue-yellow) colour space.

#include "model/numerics/NumericHelpers.h"

#include <array>

namespace tp {

// An RGB system by the CIE 1931 chromaticities of its primaries and white.
struct colourSystem {
    const char* name;
    double xRed, yRed;
    double xGreen, yGreen;
    double xBlue, yBlue;
    double xWhite, yWhite;
    double gamma;  // 0 selects the Rec. 709 transfer function, any other value a power law
};

// clang-format off
inline constexpr colourSystem Trinitronsystem{"Trinitron", 0.625, 0.34, 0.28, 0.595, 0.155, 0.07, 0.3127, 0.3291, 0};
inline constexpr colourSystem WideGamutsystem{"Wide Gamut", 0.7347, 0.2653, 0.1152, 0.8264, 0.1566, 0.0177, 0.3457, 0.3585, 0};
inline constexpr colourSystem sRGBsystem{"sRGB", 0.64, 0.33, 0.3, 0.6, 0.15, 0.06, 0.3127, 0.3291, 0};
inline constexpr colourSystem SGIsystem{"SGI", 0.625, 0.34, 0.28, 0.595, 0.155, 0.07, 0.3127, 0.3291, 0};
inline constexpr colourSystem HDTVHDCIFsystem{"HDTV (HD-CIF)", 0.64, 0.33, 0.3, 0.6, 0.15, 0.06, 0.3127, 0.3291, 0};
inline constexpr colourSystem ColorMatchsystem{"ColorMatch", 0.63, 0.34, 0.295, 0.605, 0.15, 0.075, 0.3457, 0.3585, 0};
inline constexpr colourSystem CIERGBsystem{"CIERGB", 0.735, 0.265, 0.274, 0.717, 0.167, 0.009, 0.3333, 0.3333, 0};
inline constexpr colourSystem APPLEsystem{"Apple", 0.625, 0.34, 0.28, 0.595, 0.155, 0.07, 0.3127, 0.3291, 0};
inline constexpr colourSystem ADOBEsystem{"Adobe 1998", 0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3291, 0};
inline constexpr colourSystem Customsystem{"Custom", 0.64, 0.33, 0.29, 0.6, 0.15, 0.06, 0.3127, 0.3291, 0};
inline constexpr colourSystem CIEsystem{"CIE", 0.7355, 0.2645, 0.2658, 0.7243, 0.1669, 0.0085, 0.3894, 0.3324, 0};
inline constexpr colourSystem HDTVsystem{"HDTV", 0.67, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3291, 0};
inline constexpr colourSystem SMPTEsystem{"SMPTE", 0.63, 0.34, 0.31, 0.595, 0.155, 0.07, 0.3127, 0.3291, 0};
inline constexpr colourSystem EBUsystem{"EBU (PAL/SECAM)", 0.64, 0.33, 0.29, 0.6, 0.15, 0.06, 0.3127, 0.3291, 0};
inline constexpr colourSystem NTSCsystem{"NTSC", 0.67, 0.33, 0.21, 0.71, 0.14, 0.08, 0.3101, 0.3162, 0};
// clang-format on

// The built-in systems with the title under which the calibration panel offers each (null: not
// offered there), in the order above.
struct StandardColourSystem {
    const colourSystem* system;
    const char* panelTitle;
};
inline constexpr std::array<StandardColourSystem, 15> standardColourSystems{{
    {&Trinitronsystem, "Trinitron"},
    {&WideGamutsystem, "Wide Gamut"},
    {&sRGBsystem, "sRGB"},
    {&SGIsystem, "SGI"},
    {&HDTVHDCIFsystem, nullptr},
    {&ColorMatchsystem, "ColorMatch"},
    {&CIERGBsystem, "CIE RGB"},
    {&APPLEsystem, "Apple"},
    {&ADOBEsystem, "Adobe 1998"},
    {&Customsystem, nullptr},
    {&CIEsystem, nullptr},
    {&HDTVsystem, "HDTV"},
    {&SMPTEsystem, "SMPTE"},
    {&EBUsystem, "EBU (PAL/SECAM)"},
    {&NTSCsystem, "NTSC"},
}};

// A calibration's chromaticities: row 0 the x of red, green, blue and white, row 1 their y, row 2
// their luminances.
using ChromaticityTable = std::array<std::array<double, 4>, 3>;

// The table of a standard system (luminances 1).
ChromaticityTable chromaticityTable(const colourSystem& system);

// The XYZ-to-RGB matrix of the primaries (rows red, green, blue); the white of Y = 1 maps to
// RGB (1, 1, 1). False, with the matrix unchanged, when the chromaticities are degenerate.
bool computeXYZtoRGB(const ChromaticityTable& table, double* XYZtoRGB);
// Linear RGB of a chromaticity (z = 1 - x - y) in the system.
void xyz_to_rgb(const colourSystem& system, double x, double y, double z, double& r, double& g,
                double& b);

// The system's transfer function, in place.
void gamma_correct(const colourSystem& system, double& c);
void gamma_correct_rgb(const colourSystem& system, double& r, double& g, double& b);

// CIE 1931 xy and CIE 1976 u'v' of a point of two floats, in place.
void xytouvprimeConversion(float* point);
void uvprimetoxyConversion(float* point);

// Approximate colour (0-255) of a single wavelength in nm; black outside 380-780 nm.
void WavelengthToRGB(double wavelength, double* rgb);
// out = (in / 255)^exponent per component.
void RGB_gamma_correct(const double* in, double* out, double exponent);

// Red-green direction (1, tan(angle - 135 degrees), 0); returns the length of the scaled
// direction (scale tan(angle - 135 degrees), scale).
double RGIsoVector(double angle, double* vector, double scale);
// Blue-yellow direction (cos e cos a, cos e sin a, sin e), a = azimuth - 180 degrees.
void BYIsoVector(double elevation, double azimuth, double* vector);

}  // namespace tp
