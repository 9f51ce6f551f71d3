/*
 * Keeps three things in step: the colour page held by the calibration manager, the current
 * calibration record, and the working colour matrices. A new chromaticity source fills the twelve
 * text cells or frees them for typing, then updateChromaticityDiagram parses the cells into the
 * working table and computes the matrices from it. On the cone side a display spectrum and a set
 * of fundamentals go through ComputeLMStoRGBMatrix, which serves the matrices and writes the nine
 * cells. The enable flags and the shown file name follow the chosen source. Sender::User marks a
 * change made by hand, which may also date the record, store the page or open the file panel;
 * Sender::None leaves those out.
 */
#include "calibration/panel/ColorPageModel_p.h"

#include "calibration/manager/CalibrationController.h"
#include "calibration/records/CalibrationRecord.h"
#include "model/colour/ChromaticityDiagram.h"
#include "model/files/Paths.h"
#include "model/services/DialogService.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

constexpr const char* kDisplaysFolder = "Displays";
constexpr const char* kFundamentalsFolder = "Cone Fundamentals";
// Used without a dot, both as the suffix spectralResource appends and as the file type given to
// the open panel.
constexpr const char* kSpectralType = "spd";

// The chromaticity sources after the colour systems, in the pop-up's order.
constexpr const char* kColourSystemTitles[] = {"Adobe 1998", "Apple", "CIE RGB", "ColorMatch", "EBU (PAL/SECAM)", "HDTV",
                                               "NTSC",       "SGI",   "SMPTE",   "sRGB",       "Trinitron",       "Wide Gamut"};
// One colour for each value column of a spectral file, in column order: plotSPData reads entry
// column - 1.
constexpr const char* kSpectrumColours[] = {"1.000000;0.000000;0.000000;1.000000", "0.000000;1.000000;0.000000;1.000000",
                                            "0.000000;0.000000;1.000000;1.000000"};

// Cells are numbered row * 4 + column, with rows x, y, L. 'B' gives column 2, so blue's values sit
// in cells 2, 6 and 10.
int columnOfGun(char gun)
{
    switch (gun) {
    case 'G': return 1;
    case 'B': return 2;
    case 'W': return 3;
    default: return 0;
    }
}

// A title that matches none of the three, including the empty one applyColorResult passes when
// there is no record, counts as red.
char gunOfTitle(const QString& guns)
{
    if (guns == QLatin1String("Green Phosphor"))
        return 'G';
    if (guns == QLatin1String("Blue Phosphor"))
        return 'B';
    if (guns == QLatin1String("White Point"))
        return 'W';
    return 'R';
}

}  // namespace

// Only a reference to the manager is kept, so the manager must outlive the model.
ColorPageModel::ColorPageModel(CalibrationController& manager)
    : manager(manager), spectraFolder(paths::resource(QStringLiteral("Spectra")))
{
}

// The page belongs to the manager. A change made through this reference is a change to the
// manager's own page, and reaches the record only through a store.
ColorPage& ColorPageModel::page()
{
    return manager.pages().color;
}

const ColorPage& ColorPageModel::page() const
{
    return manager.pages().color;
}

std::optional<Dictionary> ColorPageModel::currentRecord() const
{
    return manager.getCurrentCalibration();
}

// Without a current record this does nothing, and the page simply keeps its values.
void ColorPageModel::storeIntoCurrent()
{
    if (std::optional<Dictionary> record = currentRecord())
        page().store(*record);
}

// ---- The pop-ups' titles ----
QStringList ColorPageModel::chromaticitySourceTitles(bool bitsSharpEnabled)
{
    QStringList titles;
    for (const char* title : kColourSystemTitles)
        titles.append(QLatin1String(title));
    titles.append(QLatin1String(ColorPage::kCustomChromaticities));
    // One colorimeter title is offered only with bitsSharpEnabled; the others are listed either
    // way.
    for (const QString& device : ColorPage::colorimeterTitles())
        if (bitsSharpEnabled || device != QLatin1String("ColorCal 2"))
            titles.append(device);
    return titles;
}

QStringList ColorPageModel::spdTitles(const char* subfolder) const
{
    QStringList titles;
    const QDir folder(QDir(spectraFolder).filePath(QLatin1String(subfolder)));
    // completeBaseName drops only the last suffix, so "a.b.spd" is listed as "a.b" and
    // spectralResource, which appends ".spd", leads back to the same file. A folder that does not
    // exist gives an empty list.
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.spd")}, QDir::Files, QDir::Name))
        titles.append(file.completeBaseName());
    return titles;
}

// Builds the path only and does not check that the file exists; a missing file shows up when the
// spectra are read.
QString ColorPageModel::spectralResource(const char* subfolder, const QString& title) const
{
    return QDir(QDir(spectraFolder).filePath(QLatin1String(subfolder)))
        .filePath(title + u'.' + QLatin1String(kSpectralType));
}

QStringList ColorPageModel::coneSourceTitles() const
{
    // The custom matrix must stay first: openPanelDidEnd falls back to the first title when the
    // file choice is cancelled.
    return QStringList{QLatin1String(ColorPage::kCustomMatrix), QLatin1String(ColorPage::kSpectralFile)}
           + spdTitles(kDisplaysFolder);
}

QStringList ColorPageModel::fundamentalsTitles() const
{
    // "None" at the end keeps the list from ever being empty, so taking first() is valid, and lets
    // a real set come first whenever the folder has one.
    return spdTitles(kFundamentalsFolder) + QStringList{QLatin1String(kNoFundamentals)};
}

// "None" chooses no fundamentals: spectra need a set, so the first one offered is taken.
void ColorPageModel::selectFirstFundamentalsWhenNone()
{
    const QStringList titles = fundamentalsTitles();
    // A title whose file is not in the folder is replaced as well. If the folder holds no files,
    // the first title is "None" itself.
    if (page().fundamentals.isEmpty() || page().fundamentals == QLatin1String(kNoFundamentals)
        || !titles.contains(page().fundamentals))
        page().fundamentals = titles.first();
}

// ---- The chromaticity table ----
void ColorPageModel::setLXYforRGBWMatrixWithColourSystem(const colourSystem* system)
{
    // With a null system the zeros stay and clear the table, which is how a colorimeter without
    // matching measurements is shown.
    double values[12] = {};
    if (system) {
        const ChromaticityTable table = chromaticityTable(*system);
        // Tag 6, for example, is row 1, column 2: the y of blue.
        for (int tag = 0; tag < 12; ++tag)
            values[tag] = table[size_t(tag / 4)][size_t(tag % 4)];
    }
    setLXYforRGBW(values);
}

void ColorPageModel::setLXYforRGBW(const double* values)
{
    QStringList cells;
    // QString::number keeps six significant digits, so 0.31271234 becomes "0.312712". The text is
    // the stored value, and the matrices are later computed from it.
    for (int tag = 0; tag < 12; ++tag)
        cells.append(QString::number(values[tag]));
    page().chromaticityCells = cells;
}

void ColorPageModel::getLXYforRGBW(double* values) const
{
    const QStringList& cells = page().chromaticityCells;
    for (int tag = 0; tag < 12; ++tag)
        values[tag] = tag < cells.size() ? cells[tag].toDouble() : 0.0;
}

void ColorPageModel::writeLXYforRGBW(const QStringList& strings)
{
    // Takes the strings unparsed and cuts or pads them to exactly 12, because setLXYfor indexes
    // cells up to 11 without a check.
    QStringList cells = strings.mid(0, 12);
    while (cells.size() < 12)
        cells.append(QStringLiteral("0"));
    page().chromaticityCells = cells;
}

QStringList ColorPageModel::readLXYforRGBW() const
{
    return page().chromaticityCells;
}

// Needs a table of 12 cells. It changes only the cells, so the caller must run
// updateChromaticityDiagram afterwards for the matrices to follow.
void ColorPageModel::setLXYfor(char gun, const Dictionary& tristimulus)
{
    const int column = columnOfGun(gun);
    QStringList cells = readLXYforRGBW();
    cells[column] = QString::number(tristimulus.doubleValue(QStringLiteral("x")));
    cells[column + 4] = QString::number(tristimulus.doubleValue(QStringLiteral("y")));
    cells[column + 8] = QString::number(tristimulus.doubleValue(QStringLiteral("L")));
    page().chromaticityCells = cells;
}

QString ColorPageModel::shownChromaticity(int tag) const
{
    const QStringList& cells = page().chromaticityCells;
    const QString stored = tag >= 0 && tag < cells.size() ? cells[tag] : QString();
    // The L row, from tag 8 on, is the same in both diagrams and is shown as stored.
    if (tag >= 8 || page().diagram != QLatin1String(kDiagram1976))
        return stored;
    const int column = tag % 4;
    // Either coordinate needs both x and y, and the pair is converted in place. For tag 5 the
    // column is 1, cells 1 and 5 are read, and point[1], the v', is shown. By the standard
    // formulas x 0.3127 and y 0.329 give about 0.1978 and 0.4683.
    float point[2] = {cells[column].toFloat(), cells[column + 4].toFloat()};
    xytouvprimeConversion(point);
    return QString::number(double(point[tag / 4]));
}

bool ColorPageModel::isChromaticityEditable() const
{
    return chromaticityEnabled && page().diagram != QLatin1String(kDiagram1976);
}

void ColorPageModel::typeChromaticity(int tag, const QString& text)
{
    if (!isChromaticityEditable() || tag < 0 || tag >= 12)
        return;
    // The text is kept as typed, even if it is not a number. The working matrices keep their old
    // values until updateChromaticityDiagram runs.
    QStringList cells = readLXYforRGBW();
    cells[tag] = text;
    page().chromaticityCells = cells;
}

QString ColorPageModel::diagramCaption() const
{
    return page().diagram == QLatin1String(kDiagram1976) ? QStringLiteral("CIE 1976 u'v' chromaticity diagram")
                                                          : QStringLiteral("CIE 1931 xy chromaticity diagram");
}

QString ColorPageModel::rowLabel(int row) const
{
    const bool uv = page().diagram == QLatin1String(kDiagram1976);
    if (row == 0)
        return uv ? QStringLiteral("u'") : QStringLiteral("x");
    if (row == 1)
        return uv ? QStringLiteral("v'") : QStringLiteral("y");
    return QStringLiteral("L");
}

// ---- The cone matrix ----
void ColorPageModel::setLMStoRGB(const double* values)
{
    QStringList cells;
    for (int tag = 0; tag < 9; ++tag)
        cells.append(QString::number(values[tag]));
    page().coneCells = cells;
}

void ColorPageModel::getLMStoRGB(double* values) const
{
    const QStringList& cells = page().coneCells;
    for (int tag = 0; tag < 9; ++tag)
        values[tag] = tag < cells.size() ? cells[tag].toDouble() : 0.0;
}

void ColorPageModel::writeLMStoRGB(const QStringList& strings)
{
    // Same rule as for the chromaticity table: exactly 9 cells, cut or padded with "0".
    QStringList cells = strings.mid(0, 9);
    while (cells.size() < 9)
        cells.append(QStringLiteral("0"));
    page().coneCells = cells;
}

// ---- Operations ----
bool ColorPageModel::updateColorCalibrationGUI(const Dictionary& color)
{
    // The page must be filled first, because the steps below read their sources, fundamentals and
    // file path from it and not from the dictionary.
    page().show(color);
    // A custom or predefined matrix takes precedence: if the dictionary also has "SPDFile", that
    // file is not computed here.
    if (color.contains(QStringLiteral("CustomLMStoRGB")) || color.contains(QStringLiteral("PredefinedLMStoRGB"))) {
        setCustomLMStoRGBMatrix(Sender::None);
        spdFileNameShown.clear();
    } else if (color.contains(QStringLiteral("SPDFile"))) {
        ComputeLMStoRGBMatrix(page().displaySPD);
        spdFileNameShown = QFileInfo(page().displaySPD).fileName();
        spectraEnabled = true;
    }
    // Without any chromaticity entry the working table and its matrices are left as they are, and
    // no device is asked for.
    if (!color.contains(QStringLiteral("CustomLxy")) && !color.contains(QStringLiteral("PredefinedLxy"))
        && !color.contains(QStringLiteral("MeasuredLxy")))
        return false;
    return setCustomLXYforRGBWMatrix(Sender::None);
}

void ColorPageModel::updateColorCalibrationDate()
{
    std::optional<Dictionary> record = currentRecord();
    // A record without a colour entry has nothing to date, and none is created for it.
    if (!record || !record->contains(QLatin1String(calibration::kColor)))
        return;
    record->dictionaryValue(QLatin1String(calibration::kColor))
        .setValue(QLatin1String(calibration::kDate), QDateTime::currentDateTimeUtc());
    manager.updateDisplayName(*record);
}

void ColorPageModel::changeColorGun(const QString& title)
{
    page().guns = title;
    // Stored at once because applyColorResult takes the gun from the record's "Guns", not from the
    // page.
    storeIntoCurrent();
}

bool ColorPageModel::changeMetrics(const QString& type)
{
    // Stores before the type changes, so the record receives the page as it stood under the
    // previous type.
    storeIntoCurrent();
    page().measurementType = type;
    if (type == QLatin1String(kRadiometric)) {
        setCustomLMStoRGBMatrix(Sender::None);
        return false;
    }
    // Back to xy, since the cells are read-only with the 1976 diagram even when the source is the
    // custom one.
    page().diagram = QLatin1String(kDiagram1931);
    return setCustomLXYforRGBWMatrix(Sender::User);
}

bool ColorPageModel::setCustomLXYforRGBWMatrix(Sender sender)
{
    const QString& source = page().chromaticitySource;
    bool startDevice = false;
    if (source == QLatin1String(ColorPage::kCustomChromaticities)) {
        // The cells are left alone: whatever the previous source put there becomes the starting
        // point for typing.
        chromaticityEnabled = true;
    } else {
        if (sender == Sender::User)
            updateColorCalibrationDate();
        if (const colourSystem* system = ColorimetricMatrices::colourSystemTitled(source)) {
            setLXYforRGBWMatrixWithColourSystem(system);
        } else if (ColorPage::colorimeterTitles().contains(source)) {
            const std::optional<Dictionary> record = currentRecord();
            const Dictionary color =
                record ? record->dictionaryValue(QLatin1String(calibration::kColor)) : Dictionary();
            // Measured values are reused only if the record's device is the chosen one. Otherwise
            // the table is zeroed, so one colorimeter's readings never appear under another's
            // title.
            if (color.stringValue(QStringLiteral("Device")) == source && color.contains(QStringLiteral("MeasuredLxy")))
                writeLXYforRGBW(color.arrayValue(QStringLiteral("MeasuredLxy")).toStringList());
            else
                setLXYforRGBWMatrixWithColourSystem(nullptr);
            startDevice = true;
        }
        chromaticityEnabled = false;
    }
    // Sender::None, because the branch above has already dated the record where that was due.
    updateChromaticityDiagram(Sender::None);
    return startDevice;
}

void ColorPageModel::updateChromaticityDiagram(Sender sender)
{
    if (sender == Sender::User)
        updateColorCalibrationDate();
    ColorimetricMatrices& matrices = manager.colorimetricMatrices();
    double values[12];
    getLXYforRGBW(values);
    // All twelve values must be in the working table before computeFromTable derives the matrices
    // from it.
    for (int tag = 0; tag < 12; ++tag)
        matrices.LXYforRGBW[size_t(tag / 4)][size_t(tag % 4)] = values[tag];
    matrices.computeFromTable();
}

QImage ColorPageModel::chromaticityDiagram(QSize viewSize) const
{
    double v[12];
    getLXYforRGBW(v);
    // The diagram names the chromaticities it shows as the source chooser above it does: a colour
    // system, a colorimeter, or the custom ones typed.
    QString source = page().chromaticitySource;
    if (source.isEmpty() || source == QLatin1String(ColorPage::kCustomChromaticities))
        source = QStringLiteral("Custom");
    // A named local, because constData() points into this array and the bytes must still exist
    // while the diagram is drawn.
    const QByteArray name = source.toUtf8();
    // The cells run by row but the primaries are passed as x, y pairs: tags 0 and 4 for red, 1 and
    // 5 for green, 2 and 6 for blue, 3 and 7 for white. The L row is not used.
    const colourSystem custom{name.constData(), v[0], v[4], v[1], v[5], v[2], v[6], v[3], v[7], 0.0};
    // The result is truncated: a view 250 wide gives 272. An empty view gives a null image below.
    const int width = int(viewSize.width() * 1.09);
    const int height = int(viewSize.height() * 1.09);
    if (width <= 0 || height <= 0)
        return {};
    return CIEXYZChromaticityDiagram(custom, width, height, true, page().diagram == QLatin1String(kDiagram1976));
}

void ColorPageModel::setCustomLMStoRGBMatrix(Sender sender)
{
    const QString& source = page().coneSource;
    // Only the page's state changes here: the cells become editable and the spectra controls go
    // off, while the matrices already served stay as they are.
    if (source == QLatin1String(ColorPage::kCustomMatrix)) {
        coneEnabled = true;
        spdFileNameShown.clear();
        page().fundamentals = QLatin1String(kNoFundamentals);
        spectraEnabled = false;
    } else if (source == QLatin1String(ColorPage::kSpectralFile)) {
        selectFirstFundamentalsWhenNone();
        spectraEnabled = true;
        // The panel opens only for a choice by hand; showing a record or changing the measurement
        // type passes Sender::None and must not bring up a dialog.
        if (sender == Sender::User)
            openPanelforSPDFile();
    } else {
        spectraEnabled = true;
        // Must come before the computation, which builds the path of the fundamentals from the
        // page's title.
        selectFirstFundamentalsWhenNone();
        ComputeLMStoRGBMatrix(spectralResource(kDisplaysFolder, source));
        coneEnabled = false;
        spdFileNameShown.clear();
    }
    // After a cancelled file panel the page may already be back on the custom matrix, and then
    // that is what gets stored.
    if (sender == Sender::User) {
        updateColorCalibrationDate();
        storeIntoCurrent();
    }
}

void ColorPageModel::openPanelforSPDFile()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen = dialogService().runOpenPanel(documents, QLatin1String(kSpectralType));
    // An empty path from the panel means cancelled and is passed on as an empty list.
    openPanelDidEnd(chosen.isEmpty() ? QStringList() : QStringList{chosen});
}

void ColorPageModel::openPanelDidEnd(const QStringList& files)
{
    if (files.isEmpty()) {
        // Cancelling while a file is already shown keeps that file and its matrix. With none
        // shown, the source goes back to the custom matrix, so the page does not stay on a
        // spectral file that was never chosen.
        if (spdFileNameShown.isEmpty()) {
            page().coneSource = coneSourceTitles().first();
            setCustomLMStoRGBMatrix(Sender::None);
        }
        return;
    }
    page().displaySPD = files.first();
    ComputeLMStoRGBMatrix(page().displaySPD);
    spdFileNameShown = QFileInfo(page().displaySPD).fileName();
    spectraEnabled = true;
    selectFirstFundamentalsWhenNone();
    storeIntoCurrent();
}

void ColorPageModel::changeConeFundamentals(Sender sender)
{
    if (page().coneSource == QLatin1String(ColorPage::kSpectralFile)) {
        // The page may hold no path although the record does, so the record's "SPDFile" is tried
        // before computing.
        if (page().displaySPD.isEmpty())
            if (const std::optional<Dictionary> record = currentRecord())
                page().displaySPD =
                    record->dictionaryValue(QLatin1String(calibration::kColor)).stringValue(QStringLiteral("SPDFile"));
        ComputeLMStoRGBMatrix(page().displaySPD);
        storeIntoCurrent();
    } else {
        // A predefined display is computed again with the new fundamentals. With the custom matrix
        // this sets the fundamentals back to "None".
        setCustomLMStoRGBMatrix(Sender::None);
    }
    if (sender == Sender::User)
        updateColorCalibrationDate();
}

bool ColorPageModel::ComputeLMStoRGBMatrix(const QString& displayPath)
{
    ColorimetricMatrices& matrices = manager.colorimetricMatrices();
    double toLMS[9];
    if (!computeRGBtoLMS(spectralResource(kFundamentalsFolder, page().fundamentals), displayPath, toLMS)) {
        // Spectra that do not line up have no cone matrix: runs then fall back as without one.
        matrices.clearConeMatrices();
        return false;
    }
    for (int row = 0; row < 3; ++row) {
        // A row of 2, 5, 1 has sum 8 and becomes 0.25, 0.625, 0.125. With every row summing to 1,
        // equal red, green and blue give equal L, M and S.
        const double sum = toLMS[row * 3] + toLMS[row * 3 + 1] + toLMS[row * 3 + 2];
        for (int column = 0; column < 3; ++column)
            toLMS[row * 3 + column] /= sum;
    }
    // A matrix derived from spectra is not for typing. This is set before the matrices are served,
    // so the cells are read-only even if setConeMatrices refuses.
    coneEnabled = false;
    if (!matrices.setConeMatrices(toLMS))
        return false;
    // The cells get the inverse, LMS to RGB, as text of six significant digits; the served
    // matrices are not read back from that text.
    setLMStoRGB(matrices.returnLMStoRGB());
    return true;
}

// ---- The spectra plot ----
QList<Dictionary> ColorPageModel::plotSPData(const SpectralTable& table, const QString& style)
{
    Array wavelengths;
    for (const auto& row : table)
        wavelengths.append(float(row[0]));
    QList<Dictionary> sets;
    for (size_t column = 1; column <= 3; ++column) {
        // Starting at 0 means a column without a positive value is drawn as a flat zero line and
        // never divided by zero. Each column has its own scale: 2 and 4 become 0.5 and 1, so
        // heights cannot be compared between curves.
        double largest = 0.0;
        for (const auto& row : table)
            largest = std::max(largest, row[column]);
        Array values;
        for (const auto& row : table)
            values.append(largest > 0.0 ? row[column] / largest : 0.0);
        sets.append(Dictionary{{"Type", "XY"},
                               {"X", wavelengths},
                               {"Y", values},
                               {"YMin", 0},
                               {"YMax", 1},
                               {"NbTicks", 11},
                               {"Color", kSpectrumColours[column - 1]},
                               {"Symbols", style}});
    }
    return sets;
}

QList<Dictionary> ColorPageModel::spectraDataSets(bool conesShown, bool phosphorsShown) const
{
    QList<Dictionary> sets;
    // Empty fundamentals suppress the display spectra too, whereas "None" suppresses only the cone
    // curves.
    if (page().fundamentals.isEmpty())
        return sets;
    // "None" and a record without a display spectrum name no file: there is nothing to draw, and
    // nothing to complain of.
    if (conesShown && page().fundamentals != QLatin1String(kNoFundamentals))
        if (const std::optional<SpectralTable> cones = readSPD(spectralResource(kFundamentalsFolder, page().fundamentals)))
            sets += plotSPData(*cones, QStringLiteral("Dotted Line"));
    const std::optional<Dictionary> record = currentRecord();
    // The display curves come from the record, not the page, so a choice that has not been stored
    // is not drawn yet.
    if (phosphorsShown && record && record->contains(QLatin1String(calibration::kColor))) {
        const Dictionary color = record->dictionaryValue(QLatin1String(calibration::kColor));
        const QString predefined = color.stringValue(QStringLiteral("PredefinedLMStoRGB"));
        QString path = color.stringValue(QStringLiteral("SPDFile"));
        // The "SPDFile" key wins merely by being present, even if empty; the predefined title
        // counts only without it.
        if (!color.contains(QStringLiteral("SPDFile")) && !predefined.isEmpty())
            path = spectralResource(kDisplaysFolder, predefined);
        if (!path.isEmpty())
            if (const std::optional<SpectralTable> display = readSPD(path))
                sets += plotSPData(*display, QStringLiteral("Plain Line"));
    }
    return sets;
}

// ---- Colour runs ----
bool ColorPageModel::applyColorResult(const std::optional<Dictionary>& result)
{
    if (!result)
        return false;
    // "White" alone decides that the result has four columns; the other three are then read
    // without a check of their own.
    if (result->contains(QStringLiteral("White"))) {
        setLXYfor('W', result->dictionaryValue(QStringLiteral("White")));
        setLXYfor('R', result->dictionaryValue(QStringLiteral("Red")));
        setLXYfor('G', result->dictionaryValue(QStringLiteral("Green")));
        setLXYfor('B', result->dictionaryValue(QStringLiteral("Blue")));
    } else {
        const std::optional<Dictionary> record = currentRecord();
        const QString guns = record ? record->dictionaryValue(QLatin1String(calibration::kColor))
                                          .stringValue(QStringLiteral("Guns"))
                                    : QString();
        setLXYfor(gunOfTitle(guns), *result);
    }
    // setLXYfor changed only the cells, so the matrices are computed again here. Sender::None,
    // because the next line sets the date.
    updateChromaticityDiagram(Sender::None);
    updateColorCalibrationDate();
    storeIntoCurrent();
    return true;
}

}  // namespace tp
