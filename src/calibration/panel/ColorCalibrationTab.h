#pragma once
// The widgets of the calibration panel's "Color" page: the measurement type, the chromaticity view
// (source, diagram kind, the 12-cell table, the diagram) and the cone-matrix view (source, cone
// fundamentals, spectral file, the 9-cell matrix, the spectra plot), and the run's settings. Its
// controls are rows and cells of the panel's form: the panel fills the form from ColorPageModel,
// and each hands the user's change to the model.

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tp {

class ColorPageModel;
class DataGraphView;
class SheetBinder;
struct ColorPage;
struct FormRow;

// What the page's controls change, and what the panel does after.
struct ColorTabLogic {
    ColorPageModel& model;
    std::function<void()> refresh;         // the panel shown again
    std::function<void()> drawSpectra;     // the spectra plot drawn again
    std::function<void()> startDevice;     // the colorimeter of the chosen source started
    std::function<void()> calibrate;       // the "Calibrate" button
};

class ColorCalibrationTab : public QWidget {
    Q_OBJECT

public:
    ColorCalibrationTab(SheetBinder& binder, ColorTabLogic logic, QWidget* parent = nullptr);

    // The form's controls of the table's cells: rows x, y, L by columns R, G, B, W; and the cone
    // matrix's, rows R, G, B by columns L, M, S.
    static QString chromaticityCell(int tag);
    static QString coneCell(int tag);

    QComboBox* measurementypeColorCal;
    QStackedWidget* colorCalibrationBox;
    QWidget* LxyforRGBView;
    QWidget* LMStoRGBView;

    QComboBox* predefinedLXYforRGBWMatrix;
    QComboBox* cieDiagramPopup;
    QLabel* cieDiagramLabel;
    std::array<QLabel*, 3> rowLabels{};  // xuprimeLabel, yvprimeLabel, L
    std::array<QLineEdit*, 12> LxyMatrix4x3{};
    QLabel* ciediagramImageView;

    QComboBox* predefinedLMStoRGBMatrix;
    QComboBox* coneFundamentalsPopUpButton;
    std::array<QLineEdit*, 9> colorMatrix3x3{};
    DataGraphView* spdGraphView;
    QCheckBox* phosphorsCheck;
    QCheckBox* conesCheck;

    QLineEdit* nbpixelsColorCal;
    QComboBox* gunsColorCal;
    QPushButton* doColorCal;

private:
    QWidget* makeChromaticityView(const ColorTabLogic& logic);
    QGridLayout* makeChromaticityTable(const ColorTabLogic& logic);
    QWidget* makeConeMatrixView(const ColorTabLogic& logic);
    QGridLayout* makeConeMatrix(const ColorTabLogic& logic);
    QHBoxLayout* makeRunRow(const ColorTabLogic& logic);
    FormRow choiceRow(const char* label, const char* name, QString ColorPage::*choice, ColorPageModel& model,
                      std::function<void()> taken);
    QLineEdit* cell(QWidget* parent, const QString& name, std::function<void()> typed);

    SheetBinder& binder;
};

}  // namespace tp
