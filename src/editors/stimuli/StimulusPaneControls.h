#pragma once
// The controls the stimulus editors' panes build alike: number fields, their steppers and angle
// dials, pop-ups of titles, and the default of a key read from a pane's table of defaults.

#include "editors/visual/ValueStepper.h"
#include "widgets/MWGradientPopUpButton.h"

#include <QDial>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace tp::stimuluspane {

// The default of key in a table of rows {key, value}; empty when the table has none.
template <class Row, std::size_t N>
QString defaultOf(const Row (&rows)[N], const char* key)
{
    for (const Row& row : rows)
        if (qstrcmp(row.key, key) == 0)
            return QString::fromLatin1(row.value);
    return QString();
}

inline QLineEdit* numberField(QWidget* parent, int minimumWidth = 60)
{
    auto* field = new QLineEdit(parent);
    field->setMinimumWidth(minimumWidth);
    return field;
}

inline ValueStepper* stepper(QWidget* parent, double minimum, double maximum, double increment, int decimals)
{
    auto* made = new ValueStepper(parent);
    made->setDecimals(decimals);
    made->setStepper(minimum, maximum, increment, 0.0);
    return made;
}

// A dial of whole degrees that wraps round and reports only when let go.
inline QDial* angleDial(QWidget* parent)
{
    auto* dial = new QDial(parent);
    dial->setRange(0, 359);
    dial->setWrapping(true);
    dial->setNotchesVisible(false);
    dial->setFixedSize(36, 36);
    dial->setTracking(false);
    return dial;
}

inline MWGradientPopUpButton* popUp(QWidget* parent, const QStringList& titles)
{
    auto* made = new MWGradientPopUpButton(parent);
    made->addItems(titles);
    return made;
}

// Selects the title; false, keeping the selection, when no item has it.
inline bool selectTitle(MWGradientPopUpButton* popUp, const QString& title)
{
    const int item = popUp->findText(title);
    if (item < 0)
        return false;
    popUp->setCurrentIndex(item);
    return true;
}

}  // namespace tp::stimuluspane
