#pragma once
// The small controls that panes build alike: a pop-up of titles, a stepper, and the warning mark
// shown beside a choice that does not fit this workstation.

#include <QComboBox>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace tp {

class ValueStepper;

// A pop-up (a combo box, or a kind of one) holding the titles.
template <class PopUp = QComboBox>
PopUp* popUp(QWidget* parent, const QStringList& titles)
{
    auto* made = new PopUp(parent);
    made->addItems(titles);
    return made;
}

// A stepper from minimum to maximum by increment, showing decimals, at value.
ValueStepper* stepper(QWidget* parent, double minimum, double maximum, double increment, int decimals,
                      double value = 0.0);
// The style's warning icon at the small icon size, saying why in its tooltip.
QLabel* warningMark(QWidget* parent, const QString& why);

}  // namespace tp
