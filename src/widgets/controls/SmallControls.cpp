/*
 * Builds a ready-set stepper and a warning icon label, each a child of the given parent.
 */
#include "widgets/controls/SmallControls.h"

#include "widgets/controls/ValueStepper.h"

#include <QLabel>
#include <QStyle>

namespace tp {

ValueStepper* stepper(QWidget* parent, double minimum, double maximum, double increment, int decimals, double value)
{
    auto* made = new ValueStepper(parent);
    // Decimals come first because a spin box rounds its range and value to them: at the default 3,
    // a minimum of 0.00125 would lose digits.
    made->setDecimals(decimals);
    made->setStepper(minimum, maximum, increment, value);
    return made;
}

QLabel* warningMark(QWidget* parent, const QString& why)
{
    auto* mark = new QLabel(parent);
    const int side = parent->style()->pixelMetric(QStyle::PM_SmallIconSize);
    mark->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    mark->setToolTip(why);
    return mark;
}

}  // namespace tp
