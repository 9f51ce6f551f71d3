#pragma once
// The reaction-time view of the procedure panes: whether the procedure collects reaction times and
// the random pre-stimulus delay used for them (its distribution, mean and range, in seconds). Each
// delay field has a stepper; a typed delay comes back as the value its stepper can hold. It holds
// nothing besides its controls.

#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace tp {

class ValueStepper;

class ReactionTimeView : public QWidget {
    Q_OBJECT

public:
    explicit ReactionTimeView(QWidget* parent = nullptr);

    // "CollectRT" ("Yes"/"No"), "RTdelayType" ("Uniform"/"Gaussian"), "RTdelayMean" and
    // "RTdelayRange" (seconds as text); a missing key shows its default.
    void setViewWithProperties(const Dictionary& properties);
    Dictionary getViewProperties() const;
    static Dictionary getViewDefaultProperties();

    // The delay controls are enabled exactly when the collect box is ticked and enabled.
    void updateView();
    // Enables the collect box, then the delay controls with it.
    void setCollectEnabled(bool enabled);
    // Off unticks the collect box; the box is then enabled only when on and not locked.
    void setEnabled(bool enabled, bool withLockStatus);
    using QWidget::setEnabled;
    // Keeps a delay field and its stepper in step, from whichever of the two the sender is.
    void syncTextStepper(QWidget* sender);

    QCheckBox* collectRTBox() const { return collectRT; }
    QLineEdit* meandelayRTField() const { return meandelayRT; }
    ValueStepper* meandelayRTStepperControl() const { return meandelayRTStepper; }
    QLineEdit* rangedelayRTField() const { return rangedelayRT; }
    ValueStepper* rangedelayRTStepperControl() const { return rangedelayRTStepper; }
    QRadioButton* typedelayRTRow(int row) const;

private:
    QCheckBox* collectRT;
    QLineEdit* meandelayRT;
    ValueStepper* meandelayRTStepper;
    QLineEdit* rangedelayRT;
    ValueStepper* rangedelayRTStepper;
    QButtonGroup* typedelayRT;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
