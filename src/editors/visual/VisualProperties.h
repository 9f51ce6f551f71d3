#pragma once
// The visual properties pane that every visual stimulus editor embeds: duration, position,
// modulation type, colour and strength, the overflow indicator and, in the designer's attached
// window, the colour resolution. Its logic is VisualPropertiesModel; the pane shows the model after
// every edit and hands it the user's changes. The stimulus editor drives it through model().

#include "editors/visual/VisualPropertiesModel_p.h"
#include "model/services/ConnectionScope.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tp {

class ColorSpaceView;
class CoordinateView;
class DesignerServices;
class ValueStepper;

class VisualProperties : public QWidget {
    Q_OBJECT

public:
    explicit VisualProperties(DesignerServices& designer, QWidget* parent = nullptr);

    VisualPropertiesModel& model() { return logic; }
    // Shows the model in every control; the editor calls it after driving the model.
    void showModel();

    // ---- What the editors call, shown at once ----
    void setViewWithProperties(Dictionary& event, const std::optional<QStringList>& enabledModulationTypes,
                               StimulusController* controller);
    void getViewProperties(Dictionary& event);
    void setOverflowIndicator(bool shown);

    // ---- The controls, for the tests ----
    QLineEdit* durationTextField() const { return durationField; }
    ValueStepper* durationStepperControl() const { return durationStepper; }
    QComboBox* modulationTypePopUp() const { return modulationType; }
    QLineEdit* modulationTextField() const { return strengthField; }
    ValueStepper* modulationStepper() const { return strengthStepper; }
    QToolButton* indicatorOverflow() const { return overflow; }
    QPushButton* attachedPropertiesButton() const { return addonButton; }
    QWidget* addonProperties() const { return addon; }
    ColorSpaceView* colorspaceView() const { return colourView; }
    CoordinateView* coordinateView() const { return positionView; }
    QLabel* resolutionLabel() const { return csResolutionLabel; }
    QLineEdit* resolutionTextField() const { return csResolutionTextField; }
    QLineEdit* bitsTextField() const { return bitsResolutionTextField; }

private:
    void buildControls();
    // What each control's edit hands to the logic, and what is shown again after it.
    void connectControls();
    void buildAddonProperties();
    void parameterEdited(VisualPropertiesModel::Sender sender);
    void toggleAttachedProperties();

    DesignerServices& designer;
    VisualPropertiesModel logic;
    QLineEdit* durationField;
    ValueStepper* durationStepper;
    QComboBox* modulationType;
    QLineEdit* strengthField;
    ValueStepper* strengthStepper;
    QToolButton* overflow;
    QPushButton* addonButton;
    ColorSpaceView* colourView;
    CoordinateView* positionView;
    QWidget* addon;
    QLabel* csResolutionLabel;
    QLineEdit* csResolutionTextField;
    QLineEdit* bitsResolutionTextField;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
