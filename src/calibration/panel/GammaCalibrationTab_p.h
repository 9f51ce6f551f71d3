#pragma once
// The widgets of the calibration panel's "Gamma" page below its measurement type and chromatic
// mode: the run's settings, the gun, the typed gamma, the bit counts and ages, the plot with its
// four check boxes and the do-calibration pop-up. The page holds no logic: the panel fills it from
// GammaPageModel and sends it the user's changes.

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

namespace tp {

class ColourWell;
class DataGraphView;
struct GammaPageControls;

class GammaCalibrationTab : public QWidget {
    Q_OBJECT

public:
    // The do-calibration pop-up's title item, then its actions.
    static constexpr const char* kDoCalibrationTitle = "Calibrate";
    static constexpr const char* kGammaMeasurement = "Gamma Measurement";

    explicit GammaCalibrationTab(QWidget* parent = nullptr);

    // Enables the guns, ticks the boxes and fills the labels from the page's controls.
    void show(const GammaPageControls& controls, bool locked);

    ColourWell* backcolorGammaCal;
    QLineEdit* nbpixelsGammaCal;
    QLineEdit* nbreadingsGammaCal;
    QComboBox* gunsGammaCal;
    QLabel* nbitsGammaCal;
    QLabel* nbitsGunsCal;
    QLineEdit* gammaValue;
    QDoubleSpinBox* gammaValueStepper;
    QLabel* gammaMinMaxLum;
    QLabel* lastGammacalibrationDate;
    QCheckBox* gammaLCheck;
    QCheckBox* gammaRCheck;
    QCheckBox* gammaGCheck;
    QCheckBox* gammaBCheck;
    DataGraphView* graphView;
    QComboBox* doGammaCal;
};

}  // namespace tp
