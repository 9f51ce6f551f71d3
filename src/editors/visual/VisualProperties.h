#pragma once
// The visual properties pane that every visual stimulus editor embeds: duration, position,
// modulation type, colour and strength, the overflow indicator and, in the designer's attached
// window, the colour resolution, as rows of one form. Its logic is VisualPropertiesModel: the pane
// fills the form from the model after every edit and hands it the user's changes. The stimulus
// editor drives it through model().

#include "editors/visual/TypedEdits_p.h"
#include "editors/visual/VisualPropertiesModel_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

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
    QLineEdit* durationTextField() const;
    ValueStepper* durationStepperControl() const;
    QComboBox* modulationTypePopUp() const;
    QLineEdit* modulationTextField() const;
    ValueStepper* modulationStepper() const;
    QToolButton* indicatorOverflow() const;
    QPushButton* attachedPropertiesButton() const { return addonButton; }
    QWidget* addonProperties() const { return addon; }
    ColorSpaceView* colorspaceView() const { return colourView; }
    CoordinateView* coordinateView() const { return positionView; }
    QLabel* resolutionLabel() const;
    QLineEdit* resolutionTextField() const;
    QLineEdit* bitsTextField() const;

private:
    void buildControls();
    QWidget* makeStrengthRow(QWidget* parent);
    void buildAddonProperties();
    // The end of the user's typing in a field: its text goes to the logic.
    void fieldEdited(const QString& name);
    void parameterEdited(VisualPropertiesModel::Sender sender);
    void toggleAttachedProperties();

    DesignerServices& designer;
    VisualPropertiesModel logic;
    SheetForm form;
    TypedEdits typing;
    SheetBinder binder{form, &typing};
    SheetSteppers steppers{form};
    QPushButton* addonButton;
    ColorSpaceView* colourView;
    CoordinateView* positionView;
    QWidget* addon;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
