/*
 * Drives two editing panes the way a user would, through selections, typed text, clicks and drops,
 * and checks what their tables and labels then show. In the trial design tests a block design goes
 * into the pane's data source, showDataSource() brings it to the widgets, and selections then go
 * from condition to variable to value, as the rows of one table depend on the selection in the one
 * before. The expected trial counts add up the values of a variable, multiply the variables of a
 * condition and add up the conditions of the block. The levels test takes one pane from uniform to
 * custom spacing and then locks it, so its later steps build on the list left by the earlier ones.
 */
#include "editors/methods/ConstantStimuliLevelsPane.h"
#include "editors/methods/TrialDesignPane.h"
#include "support/Pictures.h"
#include "widgets/controls/ValueStepper.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace tp {
namespace {

using Table = BlockDesignView::Table;

// Builds one variable whose values are named "1", "2" and so on in the order given. The counts
// stay text, as in the editor's cells: {"1", "2"} gives value "1" with one trial and value "2"
// with two.
Dictionary variable(const char* name, std::initializer_list<const char*> trials)
{
    Array values;
    int n = 0;
    for (const char* count : trials)
        values.append(Dictionary{{"ValuesName", QString::number(++n)}, {"TrialsName", count}});
    return Dictionary{{"VarName", name}, {"ValuesName", values}};
}

// Without variables the condition holds an empty array, which the pane counts as 0 trials.
Dictionary condition(const char* name, Array variables = {})
{
    return Dictionary{{"ConditionName", name}, {"VarName", variables}};
}

// Reads the display text through the table's model, so the result is in row order and does not
// depend on what is scrolled into view.
QStringList column(const QTableView* table, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts << table->model()->index(row, column).data().toString();
    return texts;
}

void selectRow(QTableView* table, int row)
{
    // Going through the selection model sends the same signals as a click, and the pane refills
    // its dependent tables from them. ClearAndSelect drops the earlier row, so one row is selected
    // afterwards.
    table->selectionModel()->select(table->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// A cell editor is open in the table.
bool isEditing(const QTableView* table)
{
    // Qt parents cell editors to the viewport. A closed editor can linger there until its deferred
    // deletion, so finding one is not enough and its visibility is checked too.
    for (const QLineEdit* editor : table->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return true;
    return false;
}

// The pane at its default size and at a small one, drawn for a look by eye.
void drawPane(QWidget& pane, const QString& name)
{
    pane.show();
    for (const QSize size : {pane.sizeHint(), pane.minimumSizeHint()})
        test::keepPictureAt(pane, name, size);
}

TEST(TrialDesignPane, LabelsFollowEachEdit)
{
    TrialDesignPane pane;
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // Condition A has 1 + 2 trials for size and 2 for contrast, so 3 x 2 = 6. B has no variables
    // and adds nothing, which leaves the block at 6.
    pane.dataSource().setBlockDesign(
        Array{condition("A", Array{variable("size", {"1", "2"}), variable("contrast", {"2"})}), condition("B")});
    pane.showDataSource();
    EXPECT_EQ(column(pane.conditionTableView()), (QStringList{"A", "B"}));
    EXPECT_EQ(pane.nbTrialsForBlock()->text(), "6 trials/block");

    selectRow(pane.conditionTableView(), 0);
    EXPECT_EQ(column(pane.variableTableView()), (QStringList{"size", "contrast"}));
    EXPECT_EQ(pane.nbTrialsForCondition()->text(), "6 trials");
    EXPECT_TRUE(pane.nbTrialsForCondition()->isVisibleTo(&pane));
    // No variable is selected yet, so its count stays hidden although the condition's is shown.
    EXPECT_FALSE(pane.nbTrialsForVariable()->isVisibleTo(&pane));
    selectRow(pane.variableTableView(), 1);
    EXPECT_EQ(pane.nbTrialsForVariable()->text(), "2 trials");
    EXPECT_EQ(column(pane.valueTableView(), 1), (QStringList{"2"}));

    // A value's count edited in its cell.
    pane.valueTableView()->model()->setData(pane.valueTableView()->model()->index(0, 1), "1");
    EXPECT_EQ(pane.nbTrialsForVariable()->text(), "1 trial");
    // The contrast now counts 1, so the block falls from 3 x 2 to 3 x 1.
    EXPECT_EQ(pane.nbTrialsForBlock()->text(), "3 trials/block");

    // Three repeats typed in the field; the stepper follows.
    pane.nbBlockRepeat()->setFocus();
    // Without the selection the typed 3 would join the text already in the field instead of
    // replacing it.
    pane.nbBlockRepeat()->selectAll();
    QTest::keyClicks(pane.nbBlockRepeat(), "3");
    QTest::keyClick(pane.nbBlockRepeat(), Qt::Key_Return);
    // Three repeats of a 3-trial block make 9; the step down below leaves two repeats and 6.
    EXPECT_EQ(pane.nbTrialsTotal()->text(), "Total: 9 trials");
    EXPECT_EQ(pane.nbBlockRepeatStepper()->value(), 3.0);
    pane.nbBlockRepeatStepper()->stepDown();
    EXPECT_EQ(pane.nbBlockRepeat()->text(), "2");
    EXPECT_EQ(pane.nbTrialsTotal()->text(), "Total: 6 trials");

    // A new condition counts 0 trials, singular, and is put into editing.
    QTest::mouseClick(pane.addButton(Table::Condition), Qt::LeftButton);
    EXPECT_EQ(column(pane.conditionTableView()), (QStringList{"A", "B", "unnamed condition"}));
    EXPECT_EQ(pane.nbTrialsForCondition()->text(), "0 trial");
    // The new condition is appended as row 2 and becomes the selected one, which is why the
    // condition's label above already reads its 0.
    EXPECT_EQ(pane.conditionTableView()->selectionModel()->selectedRows().value(0).row(), 2);
    EXPECT_TRUE(isEditing(pane.conditionTableView()));
    drawPane(pane, "TrialDesignPane");
}

TEST(TrialDesignPane, ControlHeldDuplicatesTheSelectedVariable)
{
    TrialDesignPane pane;
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.dataSource().setBlockDesign(Array{condition("A", Array{variable("size", {"1", "2", "3"})})});
    pane.showDataSource();
    selectRow(pane.conditionTableView(), 0);
    selectRow(pane.variableTableView(), 0);
    QTest::mouseClick(pane.addButton(Table::Variable), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(column(pane.variableTableView()), (QStringList{"size", "size"}));
    // The duplicate brings its own 1 + 2 + 3 = 6 trials, and the variables multiply: 6 x 6 = 36.
    EXPECT_EQ(pane.nbTrialsForCondition()->text(), "36 trials");
    // The same button without Control appends a fresh variable, even with one selected.
    QTest::mouseClick(pane.addButton(Table::Variable), Qt::LeftButton);
    EXPECT_EQ(column(pane.variableTableView()).last(), "unnamed variable");
}

TEST(TrialDesignPane, DraggingTheFirstConditionBelowTheLastReordersThem)
{
    TrialDesignPane pane;
    pane.dataSource().setBlockDesign(Array{condition("A"), condition("B"), condition("C")});
    pane.showDataSource();
    QAbstractItemModel* model = pane.conditionTableView()->model();
    EXPECT_TRUE(model->mimeTypes().contains("MyBlockDesignTableViewDataType"));
    // mimeData() hands the object to its caller, so the test has to delete it.
    const std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(0, 0)}));
    // Drop rows name the gap before a row: with three rows, 3 is the gap after the last.
    ASSERT_TRUE(model->canDropMimeData(dragged.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    // Below the last row is the end of the table.
    EXPECT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(column(pane.conditionTableView()), (QStringList{"B", "C", "A"}));
    // A now sits in row 2, so the way back needs a payload made from that row. Dropping it at row
    // 0 puts it before B.
    const std::unique_ptr<QMimeData> last(model->mimeData({model->index(2, 0)}));
    EXPECT_TRUE(model->dropMimeData(last.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_EQ(column(pane.conditionTableView()), (QStringList{"A", "B", "C"}));
    // The variable table takes no drops.
    QAbstractItemModel* variables = pane.variableTableView()->model();
    // The payload is one the condition table has just accepted, so the refusal comes from the
    // variable table.
    EXPECT_FALSE(variables->canDropMimeData(dragged.get(), Qt::MoveAction, 0, 0, QModelIndex()));
}

TEST(TrialDesignPane, TheLockForbidsCellEditing)
{
    TrialDesignPane pane;
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.dataSource().setBlockDesign(Array{condition("A", Array{variable("size", {"1"})})});
    pane.showDataSource();
    // Both selections are needed to give the variable and value tables a row 0; on an empty table
    // the index below would be invalid and the check would prove nothing.
    selectRow(pane.conditionTableView(), 0);
    selectRow(pane.variableTableView(), 0);
    pane.setLocked(true);
    for (QTableView* table : {pane.conditionTableView(), pane.variableTableView(), pane.valueTableView()}) {
        EXPECT_FALSE(table->model()->flags(table->model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
        // Asks the view itself for an editor, so the lock is checked in the widget as well as in
        // the model's flags.
        table->edit(table->model()->index(0, 0));
        EXPECT_FALSE(isEditing(table));
    }
    pane.setLocked(false);
    EXPECT_TRUE(pane.conditionTableView()->model()->flags(pane.conditionTableView()->model()->index(0, 0))
                    .testFlag(Qt::ItemIsEditable));
}

TEST(ConstantStimuliLevelsPane, OnlyCustomSpacingEditsTheList)
{
    ConstantStimuliLevelsPane pane;
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // Uniform from 0 to 1 in five levels.
    pane.nbLevels()->setFocus();
    pane.nbLevels()->selectAll();
    QTest::keyClicks(pane.nbLevels(), "5");
    QTest::keyClick(pane.nbLevels(), Qt::Key_Return);
    // Five levels leave four gaps, so the step is (1 - 0) / 4 = 0.25, written with six decimals.
    EXPECT_EQ(column(pane.levelsTableView()),
              (QStringList{"0.000000", "0.250000", "0.500000", "0.750000", "1.000000"}));
    EXPECT_FALSE(pane.addButton()->isEnabled());
    EXPECT_FALSE(pane.removeButton()->isEnabled());
    EXPECT_FALSE(pane.levelsTableView()->isEnabled());
    EXPECT_TRUE(pane.minLevel()->isEnabled());
    EXPECT_FALSE(pane.levelsTableView()->model()->flags(pane.levelsTableView()->model()->index(0, 0))
                     .testFlag(Qt::ItemIsEditable));

    // Custom: the list is kept and can be edited; the bounds are the list's.
    pane.selectionLevel()->setCurrentIndex(2);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the test sends it by hand.
    Q_EMIT pane.selectionLevel()->activated(2);
    EXPECT_TRUE(pane.addButton()->isEnabled());
    EXPECT_TRUE(pane.levelsTableView()->isEnabled());
    EXPECT_FALSE(pane.minLevel()->isEnabled());
    QTest::mouseClick(pane.addButton(), Qt::LeftButton);
    // The new level falls halfway between the first two: (0 + 0.25) / 2 = 0.125.
    EXPECT_EQ(column(pane.levelsTableView()).value(1), "0.125000");
    EXPECT_EQ(pane.nbLevels()->text(), "6");

    // Removals stop at four levels.
    for (int i = 0; i < 4; ++i) {
        // Six levels are left at the start, so the first two clicks remove 0 and 0.125 and the
        // other two change nothing. Row 0 is selected afresh each time, as the previous removal
        // took the selected row away.
        selectRow(pane.levelsTableView(), 0);
        QTest::mouseClick(pane.removeButton(), Qt::LeftButton);
    }
    EXPECT_EQ(pane.levelsTableView()->model()->rowCount(), 4);

    // An edited level re-sorts the list.
    QAbstractItemModel* model = pane.levelsTableView()->model();
    // The list is 0.25, 0.5, 0.75, 1 here, so 16 in the first row must move to the last.
    ASSERT_TRUE(model->setData(model->index(0, 0), "16"));
    // Lets pending events run before the order is read.
    QApplication::processEvents();
    EXPECT_EQ(column(pane.levelsTableView()).last(), "16");
    EXPECT_EQ(pane.maxLevel()->text(), "16");

    pane.setLocked(true);
    // Custom spacing allowed this edit a moment ago; the lock overrides it.
    EXPECT_FALSE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEditable));
    drawPane(pane, "ConstantStimuliLevelsPane");
}

}  // namespace
}  // namespace tp
