/*
 * Moves values both ways between the plain fields of the three pages and the parts of a
 * calibration record. Each page's store() gets its part through partOf() and writes into it in
 * place; each show() reads the part back, and showString() leaves a field alone when its key is
 * missing. Colour differs from the other two: its part is emptied first, since the keys present in
 * it tell which kind of chromaticity and cone source was chosen.
 */
#include "calibration/records/CalibrationPages.h"

#include "calibration/records/CalibrationRecord.h"
#include "calibration/records/ColorimetricMatrices_p.h"
#include "model/services/AppServices.h"

namespace tp {

namespace {

Dictionary partOf(Dictionary& record, const char* key)
{
    // A value of another type under the key is replaced as well, so the callers can count on a
    // dictionary.
    if (!record.value(QLatin1String(key)).isDictionary())
        record.setValue(QLatin1String(key), Dictionary());
    // The returned dictionary shares its content with the one in the record: the store() methods
    // write into it and never put it back.
    return record.dictionaryValue(QLatin1String(key));
}

Array stringArray(const QStringList& strings)
{
    Array array;
    for (const QString& text : strings)
        array.append(text);
    return array;
}

// A missing key keeps the field's current value, so what a page shows for an incomplete part
// depends on what it held before.
void showString(const Dictionary& part, const char* key, QString& field)
{
    if (part.contains(QLatin1String(key)))
        field = part.stringValue(QLatin1String(key));
}

}  // namespace

// ---- Geometry ----
void GeometryPage::store(Dictionary& record) const
{
    Dictionary geometry = partOf(record, calibration::kGeometry);
    geometry.setValue("SquareColor", squareColor);
    geometry.setValue("BackgroundColor", backgroundColor);
    geometry.setValue("Unit", unit);
    geometry.setValue("SquarePixelSize", squarePixelSize);
    geometry.setValue("SquareUnitSize", squareUnitSize);
}

void GeometryPage::show(const Dictionary& geometry)
{
    showString(geometry, "SquareColor", squareColor);
    showString(geometry, "BackgroundColor", backgroundColor);
    showString(geometry, "SquarePixelSize", squarePixelSize);
    showString(geometry, "SquareUnitSize", squareUnitSize);
    showString(geometry, "Unit", unit);
}

// ---- Gamma ----
void GammaPage::store(Dictionary& record) const
{
    // Keys not written here, such as the reading sets, stay in the part.
    Dictionary gamma = partOf(record, calibration::kGamma);
    gamma.setValue("BackgroundColor", backgroundColor);
    gamma.setValue("SquarePixelSize", squarePixelSize);
    gamma.setValue("NbReadings", nbReadings);
    gamma.setValue("MeasurementType", measurementType);
    // An empty mode is resolved at this point, so the record holds the default as it was when
    // stored.
    gamma.setValue("ChromaticMode", chromaticMode.isEmpty() ? appServices().getDefaultChromaticMode() : chromaticMode);
    gamma.setValue("Guns", guns.isEmpty() ? QStringLiteral("White") : guns);
}

void GammaPage::show(const Dictionary& gamma)
{
    showString(gamma, "BackgroundColor", backgroundColor);
    showString(gamma, "SquarePixelSize", squarePixelSize);
    showString(gamma, "NbReadings", nbReadings);
    showString(gamma, "MeasurementType", measurementType);
    // A record with the title "Eye-One" is shown as "i1 Display 2", and the next store() writes
    // that title back.
    if (measurementType == QLatin1String("Eye-One"))
        measurementType = QStringLiteral("i1 Display 2");
    // Unlike the fields around it, a missing mode takes the default instead of keeping the one
    // shown before.
    chromaticMode = gamma.stringValue("ChromaticMode", appServices().getDefaultChromaticMode());
    showString(gamma, "Guns", guns);
}

// ---- Colour ----
const QStringList& ColorPage::colorimeterTitles()
{
    static const QStringList titles{"Eye-One",  "i1 Display 2", "i1 Pro",    "Spyder 2",
                                    "Spyder 3", "Spyder 4",     "ColorCal 2"};
    return titles;
}

ColorPage::ColorPage()
{
    loadColourSystem(chromaticitySource);
    coneCells = {"1", "0", "0", "0", "1", "0", "0", "0", "1"};
}

void ColorPage::loadColourSystem(const QString& title)
{
    chromaticityCells.clear();
    // An unknown title gives a table of zeros, so there are still twelve cells. They are appended
    // row by row (four x, four y, four luminances), the order in which readChromaticities() takes
    // them apart.
    const colourSystem* system = ColorimetricMatrices::colourSystemTitled(title);
    const ChromaticityTable table = system ? chromaticityTable(*system) : ChromaticityTable{};
    for (const auto& row : table)
        for (double value : row)
            chromaticityCells.append(QString::number(value));
}

void ColorPage::store(Dictionary& record) const
{
    Dictionary color = partOf(record, calibration::kColor);
    // The date must be taken out before clear(). Emptying the part drops the keys of the source
    // chosen earlier: a leftover "CustomLxy" would win over a new "PredefinedLxy" in show() and in
    // readChromaticities().
    const Value date = color.value(QLatin1String(calibration::kDate));
    color.clear();
    if (!date.isNull())
        color.setValue(QLatin1String(calibration::kDate), date);
    color.setValue("BackgroundColor", backgroundColor);
    color.setValue("SquarePixelSize", squarePixelSize);
    color.setValue("Guns", guns);
    if (coneSource == QLatin1String(kCustomMatrix)) {
        color.setValue("CustomLMStoRGB", stringArray(coneCells));
    } else if (coneSource == QLatin1String(kSpectralFile)) {
        color.setValue("Fundamentals", fundamentals);
        if (!displaySPD.isEmpty())
            color.setValue("SPDFile", displaySPD);
    } else {
        color.setValue("Fundamentals", fundamentals);
        color.setValue("PredefinedLMStoRGB", coneSource);
    }
    // The key written tells the kind of source: typed cells, measured cells with their device, or
    // just the title of a standard system, whose cells show() loads again.
    if (chromaticitySource == QLatin1String(kCustomChromaticities)) {
        color.setValue("CustomLxy", stringArray(chromaticityCells));
    } else if (colorimeterTitles().contains(chromaticitySource)) {
        color.setValue("MeasuredLxy", stringArray(chromaticityCells));
        color.setValue("Device", chromaticitySource);
    } else {
        color.setValue("PredefinedLxy", chromaticitySource);
    }
    color.setValue("MeasurementType", measurementType);
}

void ColorPage::show(const Dictionary& color)
{
    showString(color, "Guns", guns);
    showString(color, "BackgroundColor", backgroundColor);
    showString(color, "SquarePixelSize", squarePixelSize);
    // Any type but these two leaves the field as it was.
    const QString type = color.stringValue("MeasurementType");
    if (type == QLatin1String("Radiometric Data") || type == QLatin1String("Colorimetric Data"))
        measurementType = type;
    if (color.contains("CustomLMStoRGB")) {
        coneSource = QLatin1String(kCustomMatrix);
        coneCells = color.arrayValue("CustomLMStoRGB").toStringList();
    } else if (color.contains("PredefinedLMStoRGB")) {
        coneSource = color.stringValue("PredefinedLMStoRGB");
        fundamentals = color.stringValue("Fundamentals");
    } else if (color.contains("SPDFile")) {
        coneSource = QLatin1String(kSpectralFile);
        fundamentals = color.stringValue("Fundamentals");
        displaySPD = color.stringValue("SPDFile");
    }
    if (color.contains("CustomLxy")) {
        chromaticitySource = QLatin1String(kCustomChromaticities);
        chromaticityCells = color.arrayValue("CustomLxy").toStringList();
    } else if (color.contains("PredefinedLxy")) {
        chromaticitySource = color.stringValue("PredefinedLxy");
        loadColourSystem(chromaticitySource);
    } else if (color.contains("MeasuredLxy")) {
        chromaticitySource = color.stringValue("Device");
        chromaticityCells = color.arrayValue("MeasuredLxy").toStringList();
    }
}

// ---- All three ----
void CalibrationPages::store(Dictionary& record) const
{
    gamma.store(record);
    geometry.store(record);
    color.store(record);
}

void CalibrationPages::show(const Dictionary& record)
{
    gamma.show(record.dictionaryValue(QLatin1String(calibration::kGamma)));
    geometry.show(record.dictionaryValue(QLatin1String(calibration::kGeometry)));
    color.show(record.dictionaryValue(QLatin1String(calibration::kColor)));
}

void CalibrationPages::reset(double displayWidthMM, int widthPixels)
{
    // Fields not set here, such as the background colours, the guns and the cone source, keep what
    // the pages held.
    geometry.squarePixelSize = QStringLiteral("100");
    geometry.unit = QStringLiteral("cm");
    // 100 pixels measure width × 100 ÷ pixels in millimetres, hence × 10 in centimetres: 520 mm
    // over 1920 pixels give "2.70833". A width of no pixels gives "0" instead of a division by
    // zero.
    geometry.squareUnitSize = QString::number(widthPixels > 0 ? displayWidthMM * 10.0 / widthPixels : 0.0);
    gamma.measurementType = QStringLiteral("Gamma");
    gamma.gammaValue = 2.0;
    color.chromaticitySource = QStringLiteral("Trinitron");
    color.loadColourSystem(color.chromaticitySource);
    color.measurementType = QStringLiteral("Colorimetric Data");
    color.diagram = QStringLiteral("CIE 1931 (2 deg)");
}

}  // namespace tp
