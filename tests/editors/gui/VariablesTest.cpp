/*
 * Checks how variables are offered in edit fields and how the list of variables is edited in a
 * table. An editor object installed on a line edit builds a menu from the designer's variable
 * names, puts the chosen one into the field, or opens the designer's math editor on the field's
 * text. The table tests join the two: a delegate gives the cell editors the same menu, and the
 * data source holds the rows. The recording designer is the shared state; tests change its names,
 * lock or math editor and expect the next request to follow.
 */
#include "editors/variables/CustomFieldEditorForVariables.h"
#include "editors/variables/MathEditorPanel.h"
#include "editors/variables/VariableFieldDelegate.h"
#include "editors/variables/VariableListDataSource.h"

#include "support/editors/RecordingDesignerServices.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace tp {
namespace {

// The menu's items as texts, a separator as "-".
QStringList itemsOf(const QMenu& menu)
{
    QStringList items;
    for (const QAction* action : menu.actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

// Each test gets its own designer, so variable names, the lock and a pointer to a test's local
// math panel don't carry over to another.
class VariablesTest : public ::testing::Test {
protected:
    test::RecordingDesignerServices designer;
};

TEST_F(VariablesTest, TheMenuListsSystemThenUserVariablesBetweenSeparators)
{
    designer.systemVariables = {"TIME", "DURATION"};
    QLineEdit field;
    CustomFieldEditorForVariables* editor = CustomFieldEditorForVariables::install(designer, &field);
    EXPECT_EQ(CustomFieldEditorForVariables::of(&field), editor);
    // Installing twice on one field returns the editor already there, so a field doesn't gather
    // several of them.
    EXPECT_EQ(CustomFieldEditorForVariables::install(designer, &field), editor);

    std::unique_ptr<QMenu> menu = editor->menuForEvent();
    EXPECT_EQ(menu->title(), "Variables");
    EXPECT_EQ(itemsOf(*menu), (QStringList{"Editor", "-", "TIME", "DURATION", "-"}));
    // Rebuilt at each request: variables the experiment gained since are there.
    designer.variables = {"contrast", "size"};
    EXPECT_EQ(itemsOf(*editor->menuForEvent()),
              (QStringList{"Editor", "-", "TIME", "DURATION", "-", "contrast", "size"}));
    designer.systemVariables.clear();
    // The separators stay even when a group is empty, which here leaves two in a row.
    EXPECT_EQ(itemsOf(*editor->menuForEvent()), (QStringList{"Editor", "-", "-", "contrast", "size"}));
}

TEST_F(VariablesTest, AChosenVariableReplacesTheSelection)
{
    QLineEdit field("sin(2*pi*t)");
    auto* editor = CustomFieldEditorForVariables::install(designer, &field);
    // Position 9 is the "t" in "sin(2*pi*t)". The variable replaces just this character and
    // arrives in brackets, although the menu lists it without them.
    field.setSelection(9, 1);
    std::unique_ptr<QMenu> menu = editor->menuForEvent();
    for (QAction* action : menu->actions())
        if (action->text() == "TIME")
            action->trigger();
    EXPECT_EQ(field.text(), "sin(2*pi*[TIME])");
}

TEST_F(VariablesTest, EditorOpensTheDesignersMathEditorOnTheField)
{
    MathEditorPanel panel;
    designer.mathEditor = &panel;
    designer.eventDuration = "1";
    QLineEdit field("a=2;a*[TIME]");
    field.setPlaceholderText("Contrast (%)");
    auto* editor = CustomFieldEditorForVariables::install(designer, &field);
    std::unique_ptr<QMenu> menu = editor->menuForEvent();
    // The first item is "Editor", ahead of the first separator. The panel shows the field's
    // semicolons as line breaks and takes its axis label from the placeholder text.
    menu->actions().first()->trigger();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.equationField()->toPlainText(), "a=2\na*[TIME]");
    EXPECT_EQ(panel.yLabel(), "Contrast (%)");
    EXPECT_EQ(editor->getEventDuration(), "1");
}

TEST_F(VariablesTest, TableCellsEditWithTheMenuAndTheTableAsControl)
{
    VariableListDataSource rows(designer);
    QTableView table;
    table.setModel(&rows);
    // A view doesn't take ownership of its delegate, so the delegate is made a child of the table
    // to be deleted with it.
    table.setItemDelegate(new VariableFieldDelegate(designer, &table));
    rows.addVariable(&table);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Opens the value cell, column 1. The delegate's line edit becomes a child of the viewport,
    // which is where the next line looks for it.
    table.edit(rows.index(0, 1));
    auto* line = table.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    CustomFieldEditorForVariables* editor = CustomFieldEditorForVariables::of(line);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->delegate(), &table);

    // The math editor names its axis after the row's variable.
    MathEditorPanel panel;
    designer.mathEditor = &panel;
    // The name changes while the value cell is already being edited, and the axis still shows the
    // new name: it is looked up when the panel opens, not when the cell editor is created.
    rows.setData(rows.index(0, 0), "contrast");
    editor->showEditorPalette();
    EXPECT_EQ(panel.yLabel(), "contrast");
}

TEST_F(VariablesTest, RowsAreAddedRemovedAndLockedAgainstEditing)
{
    VariableListDataSource rows(designer);
    QTableView yesNo;
    yesNo.setModel(&rows);
    rows.addVariable(&yesNo);
    rows.addVariable(&yesNo);
    ASSERT_EQ(rows.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(rows.index(row, 0).data().toString(), "unnamed");
        EXPECT_EQ(rows.index(row, 1).data().toString(), "undefined");
    }
    // Adding a row leaves that row as the sole selection: after two additions it is row 1, the one
    // removeVariable takes away further down.
    const QModelIndexList selected = yesNo.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 1);

    // The designer's array is the rows themselves: an edit shows in it at once.
    const Array shared = rows.getVarList();
    EXPECT_TRUE(rows.setData(rows.index(1, 0), "speed"));
    EXPECT_EQ(shared.at(1).toDictionary().stringValue("varName"), "speed");
    EXPECT_EQ(rows.headerData(0, Qt::Horizontal, VariableListDataSource::ColumnIdentifierRole), "varName");
    EXPECT_EQ(rows.headerData(1, Qt::Horizontal, VariableListDataSource::ColumnIdentifierRole), "valueName");

    designer.locked = true;
    // The lock is read when flags are asked for, so setting it needs no call on the model. Without
    // the editable flag the view opens no line edit, as the search of the viewport confirms.
    EXPECT_FALSE(rows.flags(rows.index(0, 0)).testFlag(Qt::ItemIsEditable));
    yesNo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&yesNo));
    yesNo.edit(rows.index(0, 0));
    EXPECT_EQ(yesNo.viewport()->findChild<QLineEdit*>(), nullptr);
    // Adding and removing still work while locked.
    rows.removeVariable(&yesNo);
    EXPECT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.index(0, 0).data().toString(), "unnamed");
    yesNo.clearSelection();
    rows.removeVariable(&yesNo);
    EXPECT_EQ(rows.rowCount(), 1);

    // Replaces the whole list, also while the lock is still set; passing no list leaves the table
    // empty.
    rows.setVarList(Array{Dictionary{{"varName", "a"}, {"valueName", "1"}}}, &yesNo);
    EXPECT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.index(0, 0).data().toString(), "a");
    rows.setVarList(std::nullopt, &yesNo);
    EXPECT_EQ(rows.rowCount(), 0);

    designer.locked = false;
    // The list is empty at this point, so the picture shows two new rows with their default texts.
    rows.addVariable(&yesNo);
    rows.addVariable(&yesNo);
    test::keepPictureAt(yesNo, QStringLiteral("VariableList"), QSize(320, 140));
}

}  // namespace
}  // namespace tp
