#pragma once
// The colour page of the calibration panel without its widgets: the chromaticity table (x, y and
// L of red, green, blue and white) and the cone-space matrix with their sources, the diagram kind,
// the colour matrices served to runs, the spectra plot's data sets and the filing of a colour
// run's result. The table keeps x and y whatever the diagram: with the CIE 1976 diagram its cells
// only show u' and v', read-only, so a store or a matrix never reads u'v' as xy. Main thread only.

#include "calibration/records/CalibrationPages.h"
#include "model/colour/Primaries.h"
#include "model/colour/SPDFiles.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <optional>

namespace tp {

class CalibrationController;

class ColorPageModel {
public:
    static constexpr const char* kColorimetric = "Colorimetric Data";
    static constexpr const char* kRadiometric = "Radiometric Data";
    static constexpr const char* kDiagram1931 = "CIE 1931 (2 deg)";
    static constexpr const char* kDiagram1976 = "CIE 1976 (2 deg)";
    static constexpr const char* kNoFundamentals = "None";

    // Who asks: a change by the user through one of the page's controls, or the program.
    enum class Sender { None, User };

    explicit ColorPageModel(CalibrationController& manager);

    ColorPage& page();
    const ColorPage& page() const;

    // ---- The pop-ups' titles ----
    static QStringList chromaticitySourceTitles(bool bitsSharpEnabled);
    // "Custom Matrix", "SPD File", then the display spectra of the spectral folder.
    QStringList coneSourceTitles() const;
    // The cone fundamentals of the spectral folder, then "None".
    QStringList fundamentalsTitles() const;
    // The folder of the spectral files the pop-ups offer (subfolders "Displays" and
    // "Cone Fundamentals", files of type "spd"); by default the resources' "Spectra".
    void setSpectraFolder(const QString& folder) { spectraFolder = folder; }
    QString spectralResource(const char* subfolder, const QString& title) const;

    // ---- The chromaticity table ----
    void setLXYforRGBWMatrixWithColourSystem(const colourSystem* system);
    void setLXYforRGBW(const double* values);
    void getLXYforRGBW(double* values) const;
    void writeLXYforRGBW(const QStringList& strings);
    QStringList readLXYforRGBW() const;
    // One column from {"x", "y", "L"}: 'R' 0, 'G' 1, 'B' 2, 'W' 3, any other 0.
    void setLXYfor(char gun, const Dictionary& tristimulus);
    void EnableCustomLXYforRGBWMatrix(bool enabled) { chromaticityEnabled = enabled; }
    // What a cell shows (u' and v' in rows 0 and 1 with the CIE 1976 diagram) and whether it can
    // be typed in.
    QString shownChromaticity(int tag) const;
    bool isChromaticityEditable() const;
    // A typed cell: stored when the cell is editable.
    void typeChromaticity(int tag, const QString& text);
    // The diagram's caption and the two row labels.
    QString diagramCaption() const;
    QString rowLabel(int row) const;

    // ---- The cone matrix ----
    void setLMStoRGB(const double* values);
    void getLMStoRGB(double* values) const;
    void writeLMStoRGB(const QStringList& strings);
    QStringList readLMStoRGB() const { return page().coneCells; }
    void EnableCustomLMStoRGBMatrix(bool enabled) { coneEnabled = enabled; }
    bool isConeMatrixEditable() const { return coneEnabled; }
    bool areSpectraControlsEnabled() const { return spectraEnabled; }
    // The spectral file's name as the page shows it (last path component; empty without one).
    QString spdfileName() const { return spdFileNameShown; }

    // ---- Operations of the page ----
    // Fills the page from a "ColorCalibration" dictionary; true when the chromaticity source is a
    // colorimeter title (its device is then started).
    bool updateColorCalibrationGUI(const Dictionary& color);
    void updateColorCalibration(Dictionary record) const { page().store(record); }
    void updateColorCalibrationDate();
    void changeColorGun(const QString& title);
    // True when the chromaticity source is a colorimeter title to start.
    bool changeMetrics(const QString& type);
    // The chromaticity source or the diagram kind changed (or neither, with Sender::None): true
    // when a colorimeter title asks for its device to be started. The caption and row labels
    // follow the diagram kind.
    bool setCustomLXYforRGBWMatrix(Sender sender);
    // The cells into the working table, then the XYZ matrices; the colour date first with a sender.
    void updateChromaticityDiagram(Sender sender);
    // The diagram of the table's primaries for an image view of that size.
    QImage chromaticityDiagram(QSize viewSize) const;
    void setCustomLMStoRGBMatrix(Sender sender);
    // The sheet that chooses a display's spectral file, in the documents folder; its answer goes to
    // openPanelDidEnd.
    void openPanelforSPDFile();
    // The answer of the spectral file sheet: the chosen files, none on cancel.
    void openPanelDidEnd(const QStringList& files);
    void changeConeFundamentals(Sender sender);
    // RGB-to-LMS from the fundamentals and the display's spectra, rows normalised to sum 1, and
    // its inverse; the 9 cells show LMStoRGB. Spectra that do not line up serve no cone matrix.
    bool ComputeLMStoRGBMatrix(const QString& displayPath);

    // ---- The spectra plot ----
    // The data sets the plot shows now: the fundamentals (dotted) with the cones box on, the
    // display spectra (plain) with the display box on.
    QList<Dictionary> spectraDataSets(bool conesShown, bool phosphorsShown) const;
    // One file's three value columns as three sets, each divided by its largest value.
    static QList<Dictionary> plotSPData(const SpectralTable& table, const QString& style);

    // ---- Colour runs ----
    // Files a colour run's result: four columns for "White", "Red", "Green", "Blue"; otherwise one
    // column for the record's "Guns". Then the matrices, the colour date and the store. False when
    // there is no result.
    bool applyColorResult(const std::optional<Dictionary>& result);

private:
    std::optional<Dictionary> currentRecord() const;
    void storeIntoCurrent();
    void selectFirstFundamentalsWhenNone();
    QStringList spdTitles(const char* subfolder) const;

    CalibrationController& manager;
    QString spectraFolder;
    QString spdFileNameShown;
    bool chromaticityEnabled = false;
    bool coneEnabled = true;
    bool spectraEnabled = false;
};

}  // namespace tp
