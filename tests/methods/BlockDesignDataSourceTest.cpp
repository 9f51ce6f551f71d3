// The trial design editor's logic: its tables and selections, the count labels, adding, duplicating
// and removing rows, the lock, conditions reordered by dragging, and a design edited and stored.

#include "methods/editors/BlockDesignDataSource.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QTemporaryDir>

namespace tp {
namespace {

using Table = BlockDesignDataSource::Table;

// What the editor asked of the panel, one line per request.
class RecordingView : public BlockDesignView {
public:
    // The number is the int value of the table. The expectations below count on 0 for conditions,
    // 1 for variables and 2 for values.
    void reloadTable(Table table) override { requests << QStringLiteral("reload %1").arg(int(table)); }
    void deselectAllRows(Table table) override { requests << QStringLiteral("deselect %1").arg(int(table)); }
    void selectAndEditRow(Table table, int row) override
    {
        requests << QStringLiteral("edit %1 row %2").arg(int(table)).arg(row);
    }
    void focusTable(Table table) override { requests << QStringLiteral("focus %1").arg(int(table)); }
    // Kept in the order of the calls, so a test can check the first and the last request. A test
    // that looks at one step only clears the list just before it.
    QStringList requests;
};

// The trial count is text like the value itself, which is how the design stores it. The comparison
// with a whole value dictionary further down depends on that.
Dictionary value(const QString& text, const QString& trials)
{
    return Dictionary{{"ValuesName", text}, {"TrialsName", trials}};
}

// A condition whose variables have values of the given trial counts.
Dictionary condition(const QString& name, std::initializer_list<std::initializer_list<int>> variables)
{
    Array list;
    int v = 0;
    for (const auto& counts : variables) {
        Array values;
        // Each name takes the count before its own append, so {1, 2} gives x0 with one trial and
        // x1 with two.
        for (int n : counts)
            values.append(value(QStringLiteral("x%1").arg(values.count()), QString::number(n)));
        // The variable counter runs on through the condition, giving V0, V1 and so on. With no
        // counts at all the condition has an empty variable list, which is enough for the dragging
        // test.
        list.append(Dictionary{{"VarName", QStringLiteral("V%1").arg(v++)}, {"ValuesName", values}});
    }
    return Dictionary{{"ConditionName", name}, {"VarName", list}};
}

// Reads the names through the table interface, row by row, so it checks the order the panel would
// show and not just the stored array.
QStringList conditionNames(const BlockDesignDataSource& editor)
{
    QStringList names;
    for (int row = 0; row < editor.numberOfRowsInTableView(Table::Condition); ++row)
        names << editor.objectValueForTableColumn(Table::Condition, "ConditionName", row).toString();
    return names;
}

// The editor is given a pointer to the view, so the view must be declared before it: members are
// built in this order and destroyed in reverse. The log comes first and so captures from before
// the editor is made.
class BlockDesignEditor : public ::testing::Test {
protected:
    LogCapture log;
    RecordingView view;
    BlockDesignDataSource editor{&view};
};

TEST_F(BlockDesignEditor, CountLabelsAreSingularForNoneAndOne)
{
    // The variable and condition labels hide while nothing is selected in their table. The block
    // label has no such condition and shows a zero count.
    EXPECT_FALSE(editor.nbTrialsForVariable().visible);
    EXPECT_FALSE(editor.nbTrialsForCondition().visible);
    EXPECT_EQ(editor.nbTrialsForBlock().text, "0 trial/block");
    // Set before there is any condition, so the first total is 3 times 0. The same repeat count
    // later turns the single trial of the new variable into 3.
    editor.updateBlockRepeat(BlockDesignDataSource::RepeatControl::Field, "3");
    EXPECT_EQ(editor.nbTrialsTotal().text, "Total: 0 trial");

    editor.addCondition();
    EXPECT_EQ(editor.selectedConditionIndex(), 0) << "the new row is selected";
    EXPECT_TRUE(editor.nbTrialsForCondition().visible);
    EXPECT_EQ(editor.nbTrialsForCondition().text, "0 trial");
    EXPECT_EQ(editor.objectValueForTableColumn(Table::Condition, "ConditionName", 0), Value("unnamed condition"));

    // Works on the condition that addCondition has just selected. The new variable becomes
    // selected in turn, which is why the value table can be read below without any selection call.
    editor.addVariable();
    EXPECT_EQ(editor.nbTrialsForVariable().text, "1 trial") << "a new variable has one value of one trial";
    EXPECT_EQ(editor.nbTrialsForCondition().text, "1 trial");
    EXPECT_EQ(editor.nbTrialsForBlock().text, "1 trial/block");
    EXPECT_EQ(editor.nbTrialsTotal().text, "Total: 3 trials");
    EXPECT_EQ(editor.objectValueForTableColumn(Table::Value, "TrialsName", 0), Value("1"));
    EXPECT_EQ(editor.objectValueForTableColumn(Table::Value, "ValuesName", 0), Value("unnamed value"));
}

TEST_F(BlockDesignEditor, ConditionsCountTheProductOfTheirVariablesAndTheBlockTheirSum)
{
    // "Six" has variables of 1 + 2 = 3 and 1 + 1 = 2 trials, so 3 times 2 = 6. "One" adds 1, and
    // the block has 7.
    editor.setBlockDesign(Array{condition("Six", {{1, 2}, {1, 1}}), condition("One", {{1}})});
    // The variable's index comes first, then the condition's. An index of -1, meaning no
    // selection, is answered with -1, which can't be mistaken for a count of zero.
    EXPECT_EQ(editor.computeNbTrialsForVariable(0, 0), 3);
    EXPECT_EQ(editor.computeNbTrialsForVariable(-1, 0), -1);
    EXPECT_EQ(editor.computeNbTrialsForCondition(0), 6);
    EXPECT_EQ(editor.computeNbTrialsForCondition(-1), -1);
    EXPECT_EQ(editor.computeNbTrialsForBlock(), 7);
    EXPECT_EQ(editor.nbTrialsForBlock().text, "7 trials/block");

    // The stepper hands over a number and the field hands over text. Whichever one is used, the
    // other must follow, so each update is checked through the opposite control.
    editor.updateBlockRepeat(BlockDesignDataSource::RepeatControl::Stepper, 3);
    EXPECT_EQ(editor.blockRepeatText(), "3");
    EXPECT_EQ(editor.nbTrialsTotal().text, "Total: 21 trials");
    editor.updateBlockRepeat(BlockDesignDataSource::RepeatControl::Field, "2");
    EXPECT_EQ(editor.blockRepeatStepperValue(), 2);
    EXPECT_EQ(editor.nbTrialsTotal().text, "Total: 14 trials");

    editor.tableViewSelectionDidChange(Table::Condition, 0);
    EXPECT_EQ(editor.nbTrialsForCondition().text, "6 trials");
    // Choosing a condition selects none of its variables, so this label stays hidden until the
    // next call picks one.
    EXPECT_FALSE(editor.nbTrialsForVariable().visible);
    editor.tableViewSelectionDidChange(Table::Variable, 0);
    EXPECT_EQ(editor.nbTrialsForVariable().text, "3 trials");
    // The second value goes from 2 to 4 trials: the variable has 1 + 4 = 5, the condition 5 times
    // 2 = 10 and the block 10 + 1 = 11. All three labels are computed from the edited design
    // without a new selection.
    editor.setObjectValue(Table::Value, "4", "TrialsName", 1);
    EXPECT_EQ(editor.nbTrialsForVariable().text, "5 trials");
    EXPECT_EQ(editor.nbTrialsForCondition().text, "10 trials");
    EXPECT_EQ(editor.nbTrialsForBlock().text, "11 trials/block");
}

TEST_F(BlockDesignEditor, SelectingAnotherConditionShowsItsVariablesWithNothingSelected)
{
    // The conditions differ in their number of variables, so the row count alone tells whose
    // variables the table shows.
    editor.setBlockDesign(Array{condition("A", {{1}, {2}}), condition("B", {{1}})});
    // The selections go from the outer table to the inner one, because choosing a condition clears
    // the variable and value selections beneath it.
    editor.tableViewSelectionDidChange(Table::Condition, 0);
    editor.tableViewSelectionDidChange(Table::Variable, 1);
    editor.tableViewSelectionDidChange(Table::Value, 0);
    EXPECT_EQ(editor.numberOfRowsInTableView(Table::Variable), 2);
    EXPECT_EQ(editor.selectedValueIndex(), 0);

    // Drops the requests of the three selections above, so the reload and deselect found below can
    // only come from the switch to the second condition.
    view.requests.clear();
    editor.tableViewSelectionDidChange(Table::Condition, 1);
    EXPECT_EQ(editor.selectedVariableIndex(), -1);
    EXPECT_EQ(editor.selectedValueIndex(), -1);
    EXPECT_EQ(editor.numberOfRowsInTableView(Table::Variable), 1);
    EXPECT_EQ(editor.numberOfRowsInTableView(Table::Value), 0);
    EXPECT_TRUE(view.requests.contains("reload 1") && view.requests.contains("deselect 1"));
    // Without a selected variable the value table has no rows, and asking for a cell anyway gives
    // a null value.
    EXPECT_TRUE(editor.objectValueForTableColumn(Table::Value, "ValuesName", 0).isNull());

    // A click beside the rows of the variable table forgets only its own selection.
    editor.tableViewSelectionDidChange(Table::Variable, 0);
    editor.tableViewAction(Table::Variable, -1);
    EXPECT_EQ(editor.selectedConditionIndex(), 1);
    EXPECT_EQ(editor.selectedVariableIndex(), -1);
    // Row -1 clears the selection itself. With no condition chosen the variable table has nothing
    // to list.
    editor.tableViewSelectionDidChange(Table::Condition, -1);
    EXPECT_EQ(editor.selectedConditionIndex(), -1);
    EXPECT_EQ(editor.numberOfRowsInTableView(Table::Variable), 0);

    EXPECT_TRUE(editor.objectValueForTableColumn(Table::Condition, "ConditionName", -1).isNull());
    EXPECT_TRUE(log.contains("rowIndex==-1"));
    // An edit in the variable table needs a selected condition to say where it goes. Here there is
    // none, so the call is reported in the log.
    editor.setObjectValue(Table::Variable, "X", "VarName", 0);
    EXPECT_TRUE(log.contains("Error selectedCondition==-1 in setObjectValue!!!"));
}

TEST_F(BlockDesignEditor, EditsGoIntoTheDesignAndSelectTheirRow)
{
    editor.setBlockDesign(Array{condition("A", {{1}}), condition("B", {{1, 1}})});
    // No selection call is made in this test: each edit selects the row it changed, and that
    // selection tells the next edit which condition or variable it belongs to. The three edits
    // therefore have to run from condition to variable to value.
    editor.setObjectValue(Table::Condition, "Near", "ConditionName", 1);
    EXPECT_EQ(editor.selectedConditionIndex(), 1);
    editor.setObjectValue(Table::Variable, "Size", "VarName", 0);
    EXPECT_EQ(editor.selectedVariableIndex(), 0);
    editor.setObjectValue(Table::Value, "0.5", "ValuesName", 1);
    EXPECT_EQ(editor.selectedValueIndex(), 1);
    const Dictionary edited = editor.getBlockDesign().at(1).toDictionary();
    EXPECT_EQ(edited.value("ConditionName"), Value("Near"));
    const Dictionary variable = edited.arrayValue("VarName").at(0).toDictionary();
    EXPECT_EQ(variable.value("VarName"), Value("Size"));
    // Only the edited column changes. The count is still the "1" the helper put there, so the
    // whole dictionary can be compared.
    EXPECT_EQ(variable.arrayValue("ValuesName").at(1), Value(value("0.5", "1")));
}

TEST_F(BlockDesignEditor, ADuplicateIsIndependentOfItsSource)
{
    editor.setBlockDesign(Array{condition("A", {{1, 2}})});
    editor.tableViewSelectionDidChange(Table::Condition, 0);
    // Passing true copies the selected condition instead of making an unnamed one. The copy comes
    // after its source and takes over the selection.
    editor.addCondition(true);
    EXPECT_EQ(conditionNames(editor), (QStringList{"A", "A"}));
    EXPECT_EQ(editor.selectedConditionIndex(), 1);
    editor.setObjectValue(Table::Condition, "Copy", "ConditionName", 1);
    editor.tableViewSelectionDidChange(Table::Variable, 0);
    // Goes to the copy, since row 1 is still the selected condition. The copy then counts 9 + 2 =
    // 11 while the source stays at 1 + 2 = 3; a shallow copy would have changed both.
    editor.setObjectValue(Table::Value, "9", "TrialsName", 0);
    EXPECT_EQ(editor.computeNbTrialsForCondition(0), 3) << "the source keeps its values";
    EXPECT_EQ(editor.computeNbTrialsForCondition(1), 11);
    EXPECT_EQ(conditionNames(editor), (QStringList{"A", "Copy"}));

    // A duplicated variable brings all its values along, apart from its source.
    editor.tableViewSelectionDidChange(Table::Variable, 0);
    editor.addVariable(true);
    EXPECT_EQ(editor.numberOfRowsInTableView(Table::Variable), 2);
    EXPECT_EQ(editor.selectedVariableIndex(), 1);
    EXPECT_EQ(editor.numberOfRowsInTableView(Table::Value), 2);
    // Lands in the duplicated variable, which is the selected one, and brings one trial: 11 + 1 =
    // 12. The variable it was copied from must stay at 11.
    editor.addValue();
    EXPECT_EQ(editor.computeNbTrialsForVariable(1, 1), 12);
    EXPECT_EQ(editor.computeNbTrialsForVariable(0, 1), 11);
    // Without Control a new variable is added.
    editor.addVariable();
    // The two existing variables hold rows 0 and 1, so the new one is found in row 2.
    EXPECT_EQ(editor.objectValueForTableColumn(Table::Variable, "VarName", 2), Value("unnamed variable"));
}

TEST_F(BlockDesignEditor, AddingAsksThePanelToEditTheNewRow)
{
    editor.addCondition();
    // The focus has to be asked for before the editing, so the order of the requests matters here
    // and not just their presence.
    EXPECT_EQ(view.requests.first(), "focus 0");
    EXPECT_EQ(view.requests.last(), "edit 0 row 0");
    view.requests.clear();
    // A new variable already has one value in row 0. The value added next is therefore in row 1,
    // as the last request shows.
    editor.addVariable();
    editor.addValue();
    // Looked for anywhere in the list, because the requests of addValue follow those of
    // addVariable.
    EXPECT_TRUE(view.requests.contains("edit 1 row 0"));
    EXPECT_EQ(view.requests.last(), "edit 2 row 1");
    EXPECT_EQ(editor.selectedValueIndex(), 1);
}

TEST_F(BlockDesignEditor, RemovingNeedsASelectionAndClearsIt)
{
    editor.setBlockDesign(Array{condition("A", {{1, 2}, {3}}), condition("B", {{1}})});
    // Both calls come before any selection and must leave the design as it is.
    editor.removeCondition();
    editor.removeValue();
    EXPECT_EQ(conditionNames(editor), (QStringList{"A", "B"})) << "nothing selected, nothing removed";

    editor.tableViewSelectionDidChange(Table::Condition, 0);
    editor.tableViewSelectionDidChange(Table::Variable, 0);
    editor.tableViewSelectionDidChange(Table::Value, 1);
    // Takes the value with 2 trials from the first variable, leaving 1. The condition then has 1
    // times 3 = 3 trials. Its own selection and that of the variable survive, which the next
    // removal relies on.
    editor.removeValue();
    EXPECT_EQ(editor.numberOfRowsInTableView(Table::Value), 1);
    EXPECT_EQ(editor.selectedValueIndex(), -1);
    EXPECT_EQ(editor.nbTrialsForCondition().text, "3 trials");
    // Removes the variable with the single trial. The remaining one has 3 trials, so the label
    // reads the same as before, now for one factor instead of two.
    editor.removeVariable();
    EXPECT_EQ(editor.numberOfRowsInTableView(Table::Variable), 1);
    EXPECT_EQ(editor.selectedVariableIndex(), -1);
    EXPECT_EQ(editor.nbTrialsForCondition().text, "3 trials");
    // The condition was selected before its value and variable were removed, and still is. What is
    // left is "B" with one trial.
    editor.removeCondition();
    EXPECT_EQ(conditionNames(editor), (QStringList{"B"}));
    EXPECT_EQ(editor.selectedConditionIndex(), -1);
    EXPECT_EQ(editor.nbTrialsForBlock().text, "1 trial/block");
}

TEST_F(BlockDesignEditor, NothingIsEditedWhileLocked)
{
    editor.setLocked(true);
    // The column name belongs to the condition table only, yet each of the three tables must
    // refuse it: while locked, the answer doesn't hang on the column.
    for (Table table : {Table::Condition, Table::Variable, Table::Value})
        EXPECT_FALSE(editor.shouldEditTableColumn(table, "ConditionName", 0));
    // The lock covers the design's own tables. A table outside them stays editable.
    EXPECT_TRUE(editor.shouldEditTableColumn(Table::Other, "Name", 0));
    editor.setLocked(false);
    EXPECT_TRUE(editor.shouldEditTableColumn(Table::Value, "TrialsName", 0));
}

TEST_F(BlockDesignEditor, DraggedConditionsLandAboveTheDropRow)
{
    struct Case {
        QList<int> dragged;
        // Counted in the list as it stands before the dragged rows are taken out, so a row count
        // of 3 means below the last one. For row 0 dropped at 2, removing A moves the target up by
        // one, and A ends between B and C.
        int row;
        QStringList result;
    };
    // The case with two dragged rows shows that they land side by side in their old order: A and C
    // go above B. The last case drops a row onto its own place, which is accepted and changes
    // nothing.
    const Case cases[] = {
        {{0}, 3, {"B", "C", "A"}},  // below the last row
        {{2}, 0, {"C", "A", "B"}},
        {{0}, 2, {"B", "A", "C"}},  // above C
        {{0, 2}, 1, {"A", "C", "B"}},
        {{1}, 1, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Each case starts from A, B, C again, since an accepted drop reorders the design being
        // edited.
        editor.setBlockDesign(Array{condition("A", {}), condition("B", {}), condition("C", {})});
        // Gives the drop a selection to clear. Row numbers change when conditions move, so an
        // index kept from before could point at another condition.
        editor.tableViewSelectionDidChange(Table::Condition, 1);
        QMimeData pasteboard;
        ASSERT_TRUE(editor.writeRowsWithIndexes(Table::Condition, c.dragged, &pasteboard));
        EXPECT_TRUE(pasteboard.hasFormat("MyBlockDesignTableViewDataType"));
        EXPECT_TRUE(editor.validateDrop(Table::Condition, c.row));
        EXPECT_TRUE(editor.acceptDrop(Table::Condition, &pasteboard, c.row));
        EXPECT_EQ(conditionNames(editor), c.result);
        EXPECT_EQ(editor.selectedConditionIndex(), -1);
    }

    editor.setBlockDesign(Array{condition("A", {}), condition("B", {})});
    QMimeData pasteboard;
    editor.writeRowsWithIndexes(Table::Condition, {1}, &pasteboard);
    // Row -1 is no place to drop. The next check uses the same valid data on the variable table,
    // which takes no drops.
    EXPECT_FALSE(editor.acceptDrop(Table::Condition, &pasteboard, -1));
    EXPECT_FALSE(editor.acceptDrop(Table::Variable, &pasteboard, 0));
    QMimeData foreign;
    // Carries the right format name with contents that can't be read as rows, so the format alone
    // must not be enough. The design has to keep its order after the refusals.
    foreign.setData("MyBlockDesignTableViewDataType", "not a list of rows");
    EXPECT_FALSE(editor.acceptDrop(Table::Condition, &foreign, 0));
    EXPECT_EQ(conditionNames(editor), (QStringList{"A", "B"}));
}

TEST_F(BlockDesignEditor, TheDesignIsCopiedInAndSharedOutAndRoundTripsThroughAFile)
{
    const Array given{condition("A", {{1, 2}}), condition("B", {{3}})};
    editor.setBlockDesign(given);
    // Identity is tested here, not equal contents: the editor must hold another array than the one
    // it was given.
    EXPECT_FALSE(editor.getBlockDesign().isIdenticalTo(given));
    // The array is const, but its elements are shared handles, so the dictionary inside it can
    // still be changed. Without a deep copy the new name would show up in the editor.
    given.at(0).toDictionary().setValue("ConditionName", "Changed outside");
    EXPECT_EQ(conditionNames(editor), (QStringList{"A", "B"})) << "a deep copy is edited";

    Array shared = editor.getBlockDesign();
    EXPECT_TRUE(shared.isIdenticalTo(editor.getBlockDesign())) << "the edited array itself";
    // Made after the array was handed out. Seeing it through that earlier handle proves that
    // getBlockDesign returns the edited array and not a snapshot.
    editor.setObjectValue(Table::Condition, "Edited", "ConditionName", 1);
    EXPECT_EQ(shared.at(1).toDictionary().value("ConditionName"), Value("Edited"));

    QTemporaryDir folder;
    const QString path = folder.filePath("design.plist");
    ASSERT_TRUE(plist::writeFile(path, Dictionary{{"BlockDesign", editor.getBlockDesign()}}));
    const std::optional<Value> read = plist::readFile(path);
    ASSERT_TRUE(read);
    const Array stored = read->toDictionary().arrayValue("BlockDesign");
    // Equality by content this time, as an array read from a file can't be the same object.
    EXPECT_EQ(stored, editor.getBlockDesign());
    // Made without a view, so setting and counting a design must work with no panel attached.
    BlockDesignDataSource other;
    other.setBlockDesign(stored);
    EXPECT_EQ(conditionNames(other), (QStringList{"A", "Edited"}));
    // "A" has 1 + 2 = 3 trials and the renamed condition has 3.
    EXPECT_EQ(other.computeNbTrialsForBlock(), 6);

    // The editor has to go over to another array here. Emptying the present one would also empty
    // it for whoever received it from getBlockDesign.
    editor.resetBlockDesign();
    EXPECT_EQ(editor.numberOfRowsInTableView(Table::Condition), 0);
    EXPECT_EQ(shared.count(), 2) << "the designer's array is left alone";
    // A value that is no container comes back equal to what was passed in.
    EXPECT_EQ(BlockDesignDataSource::makeBlockDesignCopy(Value("text")), Value("text"));
}

}  // namespace
}  // namespace tp
