#pragma once
// The widgets of the calibration panel's "Gamma" page below its measurement type and chromatic
// mode: the run's settings, the gun, the typed gamma, the bit counts and ages, the plot with its
// four check boxes and the do-calibration pop-up. Its controls are rows of the panel's form: the
// panel fills the form from GammaPageModel, and each row hands the user's change to the page's
// values and model.

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tp {

class DataGraphView;
class GammaPageModel;
struct FormRow;
class SheetBinder;
struct GammaPageControls;

// What the page's controls change, and how the panel shows the change.
struct GammaTabLogic {
    GammaPageModel& model;
    std::function<void()> refresh;                        // the page shown again
    std::function<void()> plot;                           // the plot drawn again
    std::function<void(const QString& action)> calibrate;  // an action of the do-calibration pop-up
};

class GammaCalibrationTab : public QWidget {
    Q_OBJECT

public:
    // The do-calibration pop-up's title item, then its actions.
    static constexpr const char* kDoCalibrationTitle = "Calibrate";
    static constexpr const char* kGammaMeasurement = "Gamma Measurement";

    GammaCalibrationTab(SheetBinder& binder, GammaTabLogic logic, QWidget* parent = nullptr);

    // Enables the guns, ticks the boxes and fills the labels from the page's controls.
    void show(const GammaPageControls& controls, bool locked);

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

private:
    void makeSettings(QVBoxLayout* page, const GammaTabLogic& logic);
    FormRow gammaStepperRow(const GammaTabLogic& logic);
    QWidget* makeBottomRow(const GammaTabLogic& logic);

    SheetBinder& binder;
};

}  // namespace tp
