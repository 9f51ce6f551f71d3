#pragma once
// What a user does to a pane's controls: chooses a pop-up item by its title, as a click on it does
// (the pop-up shows it and tells of the choice), and replaces a field's text by typing, confirmed
// with Return.

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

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

inline void typeInto(QLineEdit* field, const QString& text)
{
    ASSERT_TRUE(field);
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
}

}  // namespace tp::test
