#pragma once
// A stepper: the up and down arrows of a spin box without its text, for a text field beside it
// that holds the value as typed (a number, a variable or an expression).

#include <QDoubleSpinBox>

namespace tp {

class ValueStepper : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit ValueStepper(QWidget* parent = nullptr);
    // Sets range, increment and value without emitting valueChanged.
    void setStepper(double minimum, double maximum, double increment, double value);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

}  // namespace tp
