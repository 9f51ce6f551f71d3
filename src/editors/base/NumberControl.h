#pragma once
// A number field of a pane with its stepper, as its logic holds it.

#include <QString>

namespace tp {

// The text as typed (a number, a variable or an expression), the stepper's value, and whether the
// field takes input.
struct NumberControl {
    QString text;
    double stepper = 0.0;
    bool enabled = true;
};

}  // namespace tp
