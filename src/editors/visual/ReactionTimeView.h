#pragma once
// The reaction-time view of the procedure panes: whether the procedure collects reaction times and
// the random pre-stimulus delay used for them (its distribution, mean and range, in seconds). Each
// delay field has a stepper; a typed delay comes back as the value its stepper can hold. Its
// controls are rows of one form, which holds what they show.

#include "model/values/PropertyList.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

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

    QCheckBox* collectRTBox() const;
    QLineEdit* meandelayRTField() const;
    ValueStepper* meandelayRTStepperControl() const;
    QLineEdit* rangedelayRTField() const;
    ValueStepper* rangedelayRTStepperControl() const;
    QRadioButton* typedelayRTRow(int row) const;

private:
    void syncDelay(const QString& field, const QString& stepper, bool fromStepper);

    SheetForm form;
    SheetSteppers steppers{form};
    SheetBinder binder{form, nullptr};
    QWidget* typedelayRT = nullptr;
};

}  // namespace tp
