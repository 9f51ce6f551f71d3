/*
 * Finds the chromaticity table of a colour calibration and derives from it the matrices between
 * RGB and XYZ with the reference white. Both groups of matrices are computed into locals first and
 * copied to the members only when every value is usable; the group's flag, set last, is what makes
 * the accessors return them.
 */
#include "calibration/records/ColorimetricMatrices_p.h"

#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

bool readTwelve(const Array& strings, ChromaticityTable& table)
{
    // Entry 7, for example, goes to row 1, column 3, the y of white. Missing entries become 0, so
    // a list of fewer than eight leaves white y at 0 and computeFromTable() makes no matrix;
    // entries past the twelfth are ignored.
    for (int entry = 0; entry < 12; ++entry)
        table[size_t(entry / 4)][size_t(entry % 4)] = entry < strings.count() ? strings.at(entry).toDouble() : 0.0;
    return true;
}

}  // namespace

const colourSystem* ColorimetricMatrices::colourSystemTitled(const QString& title)
{
    // Systems without a panel title cannot be found here.
    for (const StandardColourSystem& standard : standardColourSystems)
        if (standard.panelTitle && title == QLatin1String(standard.panelTitle))
            return standard.system;
    return nullptr;
}

bool ColorimetricMatrices::readChromaticities(const Dictionary& colour, ChromaticityTable& table)
{
    if (colour.contains(QStringLiteral("CustomLxy")))
        return readTwelve(colour.arrayValue(QStringLiteral("CustomLxy")), table);
    if (colour.contains(QStringLiteral("PredefinedLxy"))) {
        const colourSystem* system = colourSystemTitled(colour.stringValue(QStringLiteral("PredefinedLxy")));
        if (!system)
            return false;
        table = chromaticityTable(*system);
        return true;
    }
    if (colour.contains(QStringLiteral("MeasuredLxy")))
        return readTwelve(colour.arrayValue(QStringLiteral("MeasuredLxy")), table);
    return false;
}

void ColorimetricMatrices::updateColorimetricMatrices(const Dictionary& colorCalibration)
{
    const bool hasChromaticities = colorCalibration.contains(QStringLiteral("CustomLxy"))
                                   || colorCalibration.contains(QStringLiteral("PredefinedLxy"))
                                   || colorCalibration.contains(QStringLiteral("MeasuredLxy"));
    if (!hasChromaticities)
        appLog(QStringLiteral("Undefined LXYforRGBW"));
    else
        readChromaticities(colorCalibration, LXYforRGBW);
    // Without a readable source the working table is unchanged, and the matrices are made from
    // what it already held.
    computeFromTable();
}

bool ColorimetricMatrices::computeFromTable()
{
    double toRGB[9];
    double toXYZ[9];
    const double xW = LXYforRGBW[0][3];
    const double yW = LXYforRGBW[1][3];
    // The order matters: white y is a divisor below, and the inverse is taken only once toRGB has
    // been filled.
    const bool made = yW != 0.0 && computeXYZtoRGB(LXYforRGBW, toRGB) && Inverse2(toRGB, toXYZ)
                      && std::all_of(toXYZ, toXYZ + 9, [](double v) { return std::isfinite(v); });
    if (!made) {
        XYZtoRGBmatrixset = false;
        appLog(QString::asprintf("Warning in updateColorimetricMatrices: the chromaticities (white x %g, y %g) "
                                 "give no colour matrix; runs use the identity",
                                 xW, yW));
        return false;
    }
    std::copy(toRGB, toRGB + 9, XYZtoRGB);
    std::copy(toXYZ, toXYZ + 9, RGBtoXYZ);
    // The white is scaled to Y = 1: x 0.3127 and y 0.3290 give X 0.9505 and Z 0.3583 ÷ 0.3290 =
    // 1.0891.
    XYZref[0] = xW / yW;
    XYZref[1] = 1.0;
    XYZref[2] = (1.0 - xW - yW) / yW;
    XYZtoRGBmatrixset = true;
    return true;
}

bool ColorimetricMatrices::setConeMatrices(const double* RGBtoLMSmatrix)
{
    double inverse[9];
    // On failure the old values stay in the arrays, but the cleared flag makes both cone accessors
    // return null.
    if (!Inverse2(RGBtoLMSmatrix, inverse)
        || !std::all_of(inverse, inverse + 9, [](double v) { return std::isfinite(v); })) {
        LMStoRGBmatrixset = false;
        return false;
    }
    std::copy(RGBtoLMSmatrix, RGBtoLMSmatrix + 9, RGBtoLMS);
    std::copy(inverse, inverse + 9, LMStoRGB);
    LMStoRGBmatrixset = true;
    return true;
}

}  // namespace tp
