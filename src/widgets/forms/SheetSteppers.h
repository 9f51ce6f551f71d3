#pragma once
// The steppers of a property sheet: each holds a number within its own minimum and maximum and
// moves by its increment. A stepper is a control of the sheet's form model whose text is its value;
// this table keeps each stepper's range and increment, so the sheets' rules (a field and its
// stepper kept equal, a maximum that follows a count) run on the form model without a widget.

#include <QHash>
#include <QString>

namespace tp {

class SheetForm;

struct StepperRange {
    double minimum = 0.0;
    double maximum = 100.0;
    double increment = 1.0;
    int decimals = 3;  // the decimals its widget keeps of a value
};

class SheetSteppers {
public:
    explicit SheetSteppers(SheetForm& form) : form(form) {}

    // A stepper of the form (declared in it) with its range; its value starts at the minimum.
    void define(const QString& name, StepperRange range);
    bool isStepper(const QString& name) const { return ranges.contains(name); }
    StepperRange range(const QString& name) const { return ranges.value(name); }
    void setMaximum(const QString& name, double maximum);
    // The stepper's range, its value kept within it.
    void setRange(const QString& name, double minimum, double maximum);
    void setIncrement(const QString& name, double increment);

    double value(const QString& name) const;
    // The value kept within the stepper's range, shown as the stepper's text.
    void setValue(const QString& name, double value);
    // One click up (+1) or down (-1).
    void step(const QString& name, int direction);

    // The text a stepper shows for a value.
    static QString textOf(double value);

private:
    SheetForm& form;
    QHash<QString, StepperRange> ranges;
};

}  // namespace tp
