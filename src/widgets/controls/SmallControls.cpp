#include "widgets/controls/SmallControls.h"

#include "widgets/controls/ValueStepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace tp {

QLineEdit* numberField(QWidget* parent, int minimumWidth)
{
    auto* field = new QLineEdit(parent);
    field->setMinimumWidth(minimumWidth);
    return field;
}

ValueStepper* stepper(QWidget* parent, double minimum, double maximum, double increment, int decimals, double value)
{
    auto* made = new ValueStepper(parent);
    made->setDecimals(decimals);
    made->setStepper(minimum, maximum, increment, value);
    return made;
}

QWidget* withStepper(QLineEdit* field, ValueStepper* stepper, QWidget* parent, const QString& unit)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(field, 1);
    row->addWidget(stepper);
    if (!unit.isEmpty())
        row->addWidget(new QLabel(unit, box));
    return box;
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
