#pragma once
// The widgets of the calibration panel's "Color" page: the measurement type, the chromaticity view
// (source, diagram kind, the 12-cell table, the diagram) and the cone-matrix view (source, cone
// fundamentals, spectral file, the 9-cell matrix, the spectra plot), and the run's settings. The
// page holds no logic: the panel fills it from ColorPageModel and sends it the user's changes.

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tp {

class ColourWell;
class DataGraphView;

class ColorCalibrationTab : public QWidget {
    Q_OBJECT

public:
    explicit ColorCalibrationTab(QWidget* parent = nullptr);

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
    QLabel* spdfileName;
    std::array<QLineEdit*, 9> colorMatrix3x3{};
    DataGraphView* spdGraphView;
    QCheckBox* phosphorsCheck;
    QCheckBox* conesCheck;

    ColourWell* backColorCal;
    QLineEdit* nbpixelsColorCal;
    QComboBox* gunsColorCal;
    QLabel* lastColorcalibrationDate;
    QPushButton* doColorCal;

private:
    QWidget* makeChromaticityView();
    QWidget* makeConeMatrixView();
    QHBoxLayout* makeRunRow();
};

}  // namespace tp
