#pragma once
// Chooses an item of a pop-up by its title, as a click on it does: the pop-up shows it and tells of
// the choice.

#include <QComboBox>
#include <QCoreApplication>

namespace tp::test {

// False when the pop-up does not offer the title.
inline bool chooseItem(QComboBox* popUp, const QString& title)
{
    const int row = popUp ? popUp->findText(title) : -1;
    if (row < 0)
        return false;
    popUp->setCurrentIndex(row);
    Q_EMIT popUp->activated(row);
    Q_EMIT popUp->textActivated(title);
    QCoreApplication::processEvents();
    return true;
}

}  // namespace tp::test
