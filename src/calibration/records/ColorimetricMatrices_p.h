#pragma once
// The colour-conversion matrices the calibration manager serves to runs: the chromaticity table of
// a colour calibration (x, y and luminance of red, green, blue and white), the XYZ-to-RGB matrix
// of its primaries, its inverse and the reference white; and the cone-space matrices the colour
// page computes from spectra. Each group is served only while it is set; a table from which no
// matrix can be made (a white y of 0, primaries that cannot be inverted) clears its group, so a
// run falls back to the identity with its warning instead of computing with NaN. The cone-space
// group stays cleared until spectral data set it.

#include "model/colour/Primaries.h"
#include "model/values/PropertyList.h"

#include <QStringList>

namespace tp {

class ColorimetricMatrices {
public:
    // The chromaticity table of a "ColorCalibration" dictionary into the table: from the first of
    // "CustomLxy", "PredefinedLxy" and "MeasuredLxy" that is present; false (the table unchanged)
    // when none is, or for the name of no known colour system.
    static bool readChromaticities(const Dictionary& colorCalibration, ChromaticityTable& table);
    // The standard colour system offered under a title ("sRGB", "CIE RGB", ...); null for another.
    static const colourSystem* colourSystemTitled(const QString& title);

    // Algorithms of the colour calibration: the table from the dictionary (logged when it has no
    // chromaticities), then the XYZ matrices from the table.
    void updateColorimetricMatrices(const Dictionary& colorCalibration);
    // The XYZ matrices and reference white of the working table; false, with the group cleared and
    // a log line, when the table makes none.
    bool computeFromTable();

    // The cone-space group from spectral data: LMStoRGB is the inverse of RGBtoLMS. False, with the
    // group cleared, when RGBtoLMS cannot be inverted.
    bool setConeMatrices(const double* RGBtoLMSmatrix);
    // No cone-space matrices are served until spectral data set them again.
    void clearConeMatrices() { LMStoRGBmatrixset = false; }

    const double* returnXYZtoRGB() const { return XYZtoRGBmatrixset ? XYZtoRGB : nullptr; }
    const double* returnRGBtoXYZ() const { return XYZtoRGBmatrixset ? RGBtoXYZ : nullptr; }
    const double* returnXYZref() const { return XYZtoRGBmatrixset ? XYZref : nullptr; }
    const double* returnLMStoRGB() const { return LMStoRGBmatrixset ? LMStoRGB : nullptr; }
    const double* returnRGBtoLMS() const { return LMStoRGBmatrixset ? RGBtoLMS : nullptr; }

    // The working chromaticity table (rows x, y, L; columns R, G, B, W).
    ChromaticityTable LXYforRGBW{};

private:
    double XYZtoRGB[9] = {};
    double RGBtoXYZ[9] = {};
    double XYZref[3] = {};
    bool XYZtoRGBmatrixset = false;
    double LMStoRGB[9] = {};
    double RGBtoLMS[9] = {};
    bool LMStoRGBmatrixset = false;
};

}  // namespace tp
