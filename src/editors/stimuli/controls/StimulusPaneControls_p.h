#pragma once
// What the stimulus editors' panes build alike beyond the shared small controls: the width of their
// number fields, angle dials, the selection of a pop-up's title.

#include "widgets/controls/MWGradientPopUpButton.h"

#include <QDial>
#include <QString>
#include <QStringList>

namespace tp::stimuluspane {

// The width of the editors' number fields.
constexpr int fieldWidth = 60;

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
