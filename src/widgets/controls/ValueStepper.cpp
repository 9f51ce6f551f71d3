/*
 * Reduces a double spin box to its arrows by hiding its line edit and fixing its size to little
 * more than the arrow's width.
 */
#include "widgets/controls/ValueStepper.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace tp {

ValueStepper::ValueStepper(QWidget* parent) : QDoubleSpinBox(parent)
{
    lineEdit()->setVisible(false);
    setDecimals(3);
    setKeyboardTracking(false);
    // Clicking an arrow leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ValueStepper::setStepper(double minimum, double maximum, double increment, double value)
{
    // Blocks signals until the function returns, since a new range alone can already change the
    // value.
    const QSignalBlocker blocker(this);
    setRange(minimum, maximum);
    setSingleStep(increment);
    // Set after the range, because a value outside the current range is clamped.
    setValue(value);
}

QSize ValueStepper::sizeHint() const
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    const int height = QDoubleSpinBox::sizeHint().height();
    return {std::max(up.width(), 16) + 4, height};
}

}  // namespace tp
