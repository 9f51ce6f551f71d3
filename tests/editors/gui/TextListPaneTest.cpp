// The text-list pane as a user works it: a text typed into a cell, a colour chosen, and the lock
// stopping cell edits.

#include "editors/media/MediaListTable.h"
#include "editors/media/TextListPane.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(TextListPane, ATypedTextAndAChosenColourAreStoredInTheEntry)
{
    test::RecordingDesignerServices designer;
    TextListPane pane(designer);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QTest::mouseClick(pane.addButton(), Qt::LeftButton);
    QTest::mouseClick(pane.addButton(), Qt::LeftButton);
    ASSERT_EQ(pane.dataSource().numberOfRows(), 2);

    MediaListTable* table = pane.tableView();
    const QModelIndex cell = table->model()->index(0, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    table->edit(cell);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Hello");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits a finished edit on the next turn of the event loop.
    QCoreApplication::processEvents();
    const Dictionary first = pane.dataSource().items().at(0).toDictionary();
    EXPECT_EQ(first.stringValue("textName"), QStringLiteral("Hello"));
    EXPECT_EQ(pane.dataSource().preview().text, QStringLiteral("Hello"));

    pane.colourChosen(QColor(255, 0, 0));
    EXPECT_EQ(first.stringValue("TextColor"), QStringLiteral("1.000000;0.000000;0.000000;1.000000"));
    EXPECT_EQ(pane.dataSource().items().at(1).toDictionary().stringValue("TextColor"),
              QStringLiteral("1.000000;1.000000;1.000000;1.000000"));

    QTest::mouseClick(pane.lockButton(), Qt::LeftButton);
    EXPECT_FALSE(table->model()->flags(cell).testFlag(Qt::ItemIsEditable));

    test::keepPicture(pane, "text-list-default");
    pane.resize(420, 300);
    test::keepPicture(pane, "text-list-small");
}

}  // namespace
}  // namespace tp
