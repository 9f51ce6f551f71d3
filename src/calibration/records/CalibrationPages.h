#pragma once
// The working values of the calibration panel's geometry, gamma and colour pages: what the pages'
// controls show and edit, kept apart from the widgets so the manager works and is tested without
// them. store() writes the pages into a record (gamma, geometry, colour, in that order), show()
// fills them from one, reset() gives a new record its starting values.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

namespace tp {

struct GeometryPage {
    QString squareColor = QStringLiteral("1.000000;1.000000;1.000000;1.000000");
    QString backgroundColor = QStringLiteral("0.000000;0.000000;0.000000;1.000000");
    QString squarePixelSize = QStringLiteral("100");
    QString squareUnitSize;
    QString unit = QStringLiteral("cm");

    // Creates "GeometryCalibration" when missing; the date is not touched.
    void store(Dictionary& record) const;
    void show(const Dictionary& geometry);
};

struct GammaPage {
    QString backgroundColor = QStringLiteral("0.000000;0.000000;0.000000;1.000000");
    QString squarePixelSize = QStringLiteral("200");
    QString nbReadings = QStringLiteral("10");
    QString measurementType = QStringLiteral("Gamma");
    QString chromaticMode;  // empty: the preferences' chromatic mode
    QString guns = QStringLiteral("White");
    double gammaValue = 2.0;

    // Creates "GammaCalibration" when missing.
    void store(Dictionary& record) const;
    void show(const Dictionary& gamma);
};

struct ColorPage {
    static constexpr const char* kCustomChromaticities = "Custom...";
    static constexpr const char* kCustomMatrix = "Custom Matrix";
    static constexpr const char* kSpectralFile = "SPD File";
    // The colorimeter titles of the chromaticity source.
    static const QStringList& colorimeterTitles();

    QString backgroundColor = QStringLiteral("0.000000;0.000000;0.000000;1.000000");
    QString squarePixelSize = QStringLiteral("200");
    QString guns = QStringLiteral("All Phosphors");
    QString measurementType = QStringLiteral("Colorimetric Data");
    QString diagram = QStringLiteral("CIE 1931 (2 deg)");
    // The chromaticity source and the 12 cells of its table (rows x, y, L; columns R, G, B, W).
    QString chromaticitySource = QStringLiteral("Trinitron");
    QStringList chromaticityCells;
    // The cone-matrix source, its 9 cells, the cone fundamentals and the spectral file.
    QString coneSource = QLatin1String(kCustomMatrix);
    QStringList coneCells;
    QString fundamentals = QStringLiteral("None");
    QString displaySPD;

    ColorPage();
    // Loads a standard colour system's chromaticities into the cells (luminances 1).
    void loadColourSystem(const QString& title);
    // Empties "ColorCalibration" but for its date (creating it when missing), then stores the page.
    void store(Dictionary& record) const;
    void show(const Dictionary& color);
};

struct CalibrationPages {
    GeometryPage geometry;
    GammaPage gamma;
    ColorPage color;

    void store(Dictionary& record) const;
    void show(const Dictionary& record);
    // The values of a new record: geometry 100 pixels measuring the display's width in millimetres
    // × 10 ÷ its width in pixels, in "cm"; a typed gamma of 2.0; the "Trinitron" chromaticities in
    // the CIE 1931 diagram, colorimetric.
    void reset(double displayWidthMM, int widthPixels);
};

}  // namespace tp
