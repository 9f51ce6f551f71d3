/*
 * Edits a trial design held as nested arrays and dictionaries: conditions contain variables, which
 * contain values with trial counts. Three selection indexes decide which rows the variable and
 * value tables show. Editing actions and table callbacks change the arrays in place through the
 * handles the lookup helpers return, then have the view reload and the count labels recomputed. An
 * index must be set before the tables that depend on it reload, because a view that reads its rows
 * back gets them through that index.
 */
#include "methods/editors/BlockDesignDataSource.h"

#include "model/files/Log.h"
#include "model/tree/CollectionExtensions.h"
#include "model/values/PropertyListIO.h"

#include <QMimeData>

namespace tp {
namespace {

const QString kConditionName = QStringLiteral("ConditionName");
// The key has two uses: in a condition it holds the array of variables, in a variable it holds
// that variable's name. "ValuesName" is doubled the same way, as a variable's array of values and
// as a value's name.
const QString kVarName = QStringLiteral("VarName");
const QString kValuesName = QStringLiteral("ValuesName");
const QString kTrialsName = QStringLiteral("TrialsName");

Dictionary newValue()
{
    // The trial count is stored as text, as an edited cell would give it, and is read as an
    // integer only when trials are summed.
    return Dictionary{{kValuesName, QStringLiteral("unnamed value")}, {kTrialsName, QStringLiteral("1")}};
}

Dictionary newVariable()
{
    // A new variable starts with one value of one trial, so its sum is 1 and adding it to a
    // condition of 6 trials leaves the product at 6.
    return Dictionary{{kVarName, QStringLiteral("unnamed variable")}, {kValuesName, Array{newValue()}}};
}

Dictionary newCondition()
{
    return Dictionary{{kConditionName, QStringLiteral("unnamed condition")}, {kVarName, Array()}};
}

// "%d trial" for 0 and 1, else the plural.
QString trialsText(int n, const char* singular, const char* plural)
{
    // Each format passed in must hold exactly one %d, since n is the only argument.
    return QString::asprintf(n == 0 || n == 1 ? singular : plural, n);
}

// A count label of a variable or a condition: hidden for -1.
void showCount(BlockDesignDataSource::CountLabel& label, int n)
{
    label.visible = n != -1;
    if (label.visible)
        label.text = trialsText(n, "%d trial", "%d trials");
}

bool isEditorTable(BlockDesignView::Table table) { return table != BlockDesignView::Table::Other; }

}  // namespace

BlockDesignDataSource::BlockDesignDataSource(BlockDesignView* view) : view(view)
{
    // With no conditions and no selection this hides the variable and condition labels and shows
    // "0 trial/block" and "Total: 0 trial".
    updateAllNbTrials();
}

void BlockDesignDataSource::notify(void (BlockDesignView::*change)(Table), Table table)
{
    if (view)
        (view->*change)(table);
}

// ---- Exchange with the designer

Value BlockDesignDataSource::makeBlockDesignCopy(const Value& object)
{
    return object.deepMutableCopy();
}

void BlockDesignDataSource::setBlockDesign(const std::optional<Array>& design)
{
    // The copy keeps edits away from the caller's array, which would otherwise change while the
    // user types.
    conditions = design ? makeBlockDesignCopy(*design).toArray() : Array();
    // The indexes are dropped before the reloads below, so a view reading back finds no variables
    // or values instead of rows picked by the old selection.
    selectedCondition = selectedVariable = selectedValue = kNoSelection;
    for (Table table : {Table::Condition, Table::Variable, Table::Value})
        clearTable(table);
    updateAllNbTrials();
}

void BlockDesignDataSource::resetBlockDesign()
{
    setBlockDesign(Array());
}

void BlockDesignDataSource::applicationWillTerminate()
{
    // Assigns a new array instead of emptying the old one, so an array obtained earlier from
    // getBlockDesign keeps its conditions.
    conditions = Array();
}

// ---- Counts and labels

Dictionary BlockDesignDataSource::conditionAt(int index) const
{
    // An index outside the list, -1 included, gives a fresh dictionary that belongs to no
    // condition, so anything stored in it would not reach the design.
    return index >= 0 && index < conditions.count() ? conditions.at(index).toDictionary() : Dictionary();
}

Array BlockDesignDataSource::variablesOf(int condition) const
{
    return condition >= 0 && condition < conditions.count() ? conditionAt(condition).arrayValue(kVarName) : Array();
}

Dictionary BlockDesignDataSource::variableAt(int condition, int variable) const
{
    const Array variables = variablesOf(condition);
    return variable >= 0 && variable < variables.count() ? variables.at(variable).toDictionary() : Dictionary();
}

Array BlockDesignDataSource::valuesOf(int condition, int variable) const
{
    const Array variables = variablesOf(condition);
    return variable >= 0 && variable < variables.count() ? variableAt(condition, variable).arrayValue(kValuesName)
                                                          : Array();
}

int BlockDesignDataSource::computeNbTrialsForVariable(int variable, int forCondition) const
{
    // Returns -1 here, not 0, so that showCount hides the label; a selected variable without
    // values sums to 0 and shows "0 trial".
    if (variable == kNoSelection)
        return -1;
    int sum = 0;
    for (const Value& value : valuesOf(forCondition, variable))
        sum += value.toDictionary().intValue(kTrialsName);
    return sum;
}

int BlockDesignDataSource::computeNbTrialsForCondition(int condition) const
{
    if (condition == kNoSelection)
        return -1;
    const Array variables = variablesOf(condition);
    // Needed because the product below starts at 1: a condition without variables would otherwise
    // count as one trial.
    if (variables.isEmpty())
        return 0;
    // Variables are fully crossed: sums of 2 and 3 give 6 trials. A variable without values
    // contributes 0 and brings the whole condition to 0.
    int product = 1;
    for (qsizetype v = 0; v < variables.count(); ++v)
        product *= computeNbTrialsForVariable(int(v), condition);
    return product;
}

int BlockDesignDataSource::computeNbTrialsForBlock() const
{
    int sum = 0;
    // Conditions add up where variables multiply: conditions of 6 and 4 trials make a block of 10.
    // The index is never -1 here, so the "hidden" marker cannot enter the sum.
    for (qsizetype c = 0; c < conditions.count(); ++c)
        sum += computeNbTrialsForCondition(int(c));
    return sum;
}

void BlockDesignDataSource::updateNbTrialsForVariable(int n)
{
    showCount(variableLabel, n);
}

void BlockDesignDataSource::updateNbTrialsForCondition(int n)
{
    showCount(conditionLabel, n);
}

void BlockDesignDataSource::updateNbTrialsForBlock(int n)
{
    blockLabel.text = trialsText(n, "%d trial/block", "%d trials/block");
    blockLabel.visible = true;
    // The repeat count is read from the field's text, not from the stepper: "3" with 4 trials per
    // block gives "Total: 12 trials".
    totalLabel.text = trialsText(intValueOf(nbBlockRepeat) * n, "Total: %d trial", "Total: %d trials");
    totalLabel.visible = true;
}

void BlockDesignDataSource::updateAllNbTrials()
{
    // The condition is tested first because tableViewAction can clear it and leave a variable
    // index behind; the sum would then be 0 and the label would show instead of hiding.
    updateNbTrialsForVariable(selectedCondition == kNoSelection
                                  ? -1
                                  : computeNbTrialsForVariable(selectedVariable, selectedCondition));
    updateNbTrialsForCondition(computeNbTrialsForCondition(selectedCondition));
    updateNbTrialsForBlock(computeNbTrialsForBlock());
}

void BlockDesignDataSource::updateBlockRepeat(RepeatControl sender, const Value& value)
{
    stepperValue = value.toInt();
    // A stepper change rewrites the field from the integer, while a field change keeps the text as
    // typed and only the stepper takes its integer.
    nbBlockRepeat = sender == RepeatControl::Stepper ? QString::number(stepperValue) : value.toString();
    updateNbTrialsForBlock(computeNbTrialsForBlock());
}

// ---- Editing actions

void BlockDesignDataSource::addCondition(bool controlHeld)
{
    notify(&BlockDesignView::focusTable, Table::Condition);
    if (controlHeld && selectedCondition != kNoSelection) {
        // The copy must be deep: a shared variables array would make every later edit of one
        // condition show up in the other.
        conditions.append(makeBlockDesignCopy(conditionAt(selectedCondition)));
        notify(&BlockDesignView::reloadTable, Table::Variable);
        notify(&BlockDesignView::reloadTable, Table::Value);
        updateAllNbTrials();
    } else {
        conditions.append(newCondition());
    }
    // The table reloads before the selection moves, so the new last row exists when the view is
    // asked to select and edit it.
    notify(&BlockDesignView::reloadTable, Table::Condition);
    const int last = int(conditions.count()) - 1;
    selectCondition(last);
    if (view)
        view->selectAndEditRow(Table::Condition, last);
}

void BlockDesignDataSource::addVariable(bool controlHeld)
{
    // The focus moves even if the check below then leaves the design unchanged.
    notify(&BlockDesignView::focusTable, Table::Variable);
    if (selectedCondition == kNoSelection)
        return;
    // This is a handle on the selected condition's own array, so the append below changes the
    // design without storing anything back.
    Array variables = variablesOf(selectedCondition);
    if (controlHeld && selectedVariable != kNoSelection) {
        variables.append(makeBlockDesignCopy(variableAt(selectedCondition, selectedVariable)));
        notify(&BlockDesignView::reloadTable, Table::Value);
        updateAllNbTrials();
    } else {
        variables.append(newVariable());
    }
    notify(&BlockDesignView::reloadTable, Table::Variable);
    const int last = int(variables.count()) - 1;
    selectVariable(last);
    if (view)
        view->selectAndEditRow(Table::Variable, last);
}

void BlockDesignDataSource::addValue()
{
    notify(&BlockDesignView::focusTable, Table::Value);
    if (selectedCondition == kNoSelection || selectedVariable == kNoSelection)
        return;
    Array values = valuesOf(selectedCondition, selectedVariable);
    values.append(newValue());
    notify(&BlockDesignView::reloadTable, Table::Value);
    // Set directly, without a select helper, because no other table depends on the selected value.
    selectedValue = int(values.count()) - 1;
    if (view)
        view->selectAndEditRow(Table::Value, selectedValue);
    // One more trial in a variable scales the whole condition: sums of 2 and 3 give 6, and after
    // adding a value to the first, 3 times 3 gives 9.
    updateAllNbTrials();
}

void BlockDesignDataSource::removeCondition()
{
    notify(&BlockDesignView::focusTable, Table::Condition);
    if (selectedCondition < 0 || selectedCondition >= conditions.count())
        return;
    selectedVariable = selectedValue = kNoSelection;
    conditions.removeAt(selectedCondition);
    clearTable(Table::Condition);
    // Reset before the dependent tables reload; otherwise they would show the condition that has
    // moved up into the removed one's index.
    selectedCondition = kNoSelection;
    notify(&BlockDesignView::reloadTable, Table::Variable);
    notify(&BlockDesignView::reloadTable, Table::Value);
    updateAllNbTrials();
}

void BlockDesignDataSource::removeVariable()
{
    notify(&BlockDesignView::focusTable, Table::Variable);
    if (selectedVariable == kNoSelection)
        return;
    // A variable index can outlive its condition when a click clears only the condition's
    // selection, so this state is logged and nothing is removed.
    if (selectedCondition == kNoSelection) {
        appLog(QStringLiteral("Error selectedCondition==-1 !!!"));
        return;
    }
    Array variables = variablesOf(selectedCondition);
    if (selectedVariable >= variables.count())
        return;
    selectedValue = kNoSelection;
    variables.removeAt(selectedVariable);
    clearTable(Table::Variable);
    // Cleared before the value table reloads, so that table comes up empty instead of listing the
    // values of the next variable.
    selectedVariable = kNoSelection;
    notify(&BlockDesignView::reloadTable, Table::Value);
    updateAllNbTrials();
}

void BlockDesignDataSource::removeValue()
{
    notify(&BlockDesignView::focusTable, Table::Value);
    if (selectedValue == kNoSelection)
        return;
    if (selectedVariable == kNoSelection) {
        appLog(QStringLiteral("Error selectedVariable==-1 !!!"));
        return;
    }
    Array values = valuesOf(selectedCondition, selectedVariable);
    // Also covers a missing condition: valuesOf then returns an empty list, and an index of 0 or
    // more lies past its end.
    if (selectedValue >= values.count())
        return;
    values.removeAt(selectedValue);
    selectedValue = kNoSelection;
    clearTable(Table::Value);
    updateAllNbTrials();
}

// ---- Table data source and delegate

Array BlockDesignDataSource::rowsOf(Table table) const
{
    switch (table) {
    case Table::Condition:
        return conditions;
    case Table::Variable:
        return variablesOf(selectedCondition);
    case Table::Value:
        return valuesOf(selectedCondition, selectedVariable);
    case Table::Other:
        break;
    }
    return Array();
}

int BlockDesignDataSource::numberOfRowsInTableView(Table table) const
{
    return int(rowsOf(table).count());
}

Value BlockDesignDataSource::objectValueForTableColumn(Table table, const QString& column, int row) const
{
    if (row == -1) {
        appLog(table == Table::Condition ? QStringLiteral("rowIndex==-1")
                                         : QStringLiteral("rowIndex==-1  in objectValueForTableColumn"));
        return Value();
    }
    const Array rows = rowsOf(table);
    if (row < 0 || row >= rows.count())
        return Value();
    // Column identifiers are also the dictionary keys, so one lookup serves the name columns and
    // the trial count column alike.
    return rows.at(row).toDictionary().value(column);
}

void BlockDesignDataSource::setObjectValue(Table table, const Value& object, const QString& column, int row)
{
    switch (table) {
    case Table::Condition:
        if (row == -1) {
            appLog(QStringLiteral("rowIndex==-1  in setObjectValue"));
            return;
        }
        if (row < conditions.count()) {
            // The column is ignored and the name key is fixed. The dictionary returned is a handle
            // on the stored one, so setting a value on this temporary changes the design.
            conditionAt(row).setValue(kConditionName, object);
            // Drops the variable and value selections, even if this row was already the selected
            // one.
            selectCondition(row);
        }
        return;
    case Table::Variable:
        if (selectedCondition == kNoSelection) {
            appLog(QStringLiteral("Error selectedCondition==-1 in setObjectValue!!!"));
            return;
        }
        if (row >= 0 && row < variablesOf(selectedCondition).count()) {
            variableAt(selectedCondition, row).setValue(kVarName, object);
            selectVariable(row);
        }
        return;
    case Table::Value: {
        if (selectedCondition == kNoSelection || selectedVariable == kNoSelection) {
            appLog(QStringLiteral("Error selectedVariable==-1 in setObjectValue!!!"));
            return;
        }
        const Array values = valuesOf(selectedCondition, selectedVariable);
        if (row >= 0 && row < values.count()) {
            // Here the column does choose the key, since a value row has both a name and a trial
            // count.
            values.at(row).toDictionary().setValue(column, object);
            selectedValue = row;
            // An edited trial count changes the sums at every level, from variable to total.
            updateAllNbTrials();
        }
        return;
    }
    case Table::Other:
        return;
    }
}

bool BlockDesignDataSource::shouldEditTableColumn(Table table, const QString&, int) const
{
    // The lock covers the three editor tables only; Table::Other stays editable.
    return !isEditorTable(table) || !lockingButton;
}

// Touches the view only; callers reset the matching index themselves.
void BlockDesignDataSource::clearTable(Table table)
{
    notify(&BlockDesignView::reloadTable, table);
    notify(&BlockDesignView::deselectAllRows, table);
}

void BlockDesignDataSource::selectCondition(int row)
{
    // Set first because the variable table reads its rows through it. The variable index is
    // likewise cleared before the value table reloads, which leaves that table empty.
    selectedCondition = row;
    clearTable(Table::Variable);
    selectedVariable = kNoSelection;
    clearTable(Table::Value);
    selectedValue = kNoSelection;
    updateAllNbTrials();
}

void BlockDesignDataSource::selectVariable(int row)
{
    selectedVariable = row;
    clearTable(Table::Value);
    selectedValue = kNoSelection;
    updateAllNbTrials();
}

void BlockDesignDataSource::tableViewSelectionDidChange(Table table, int row)
{
    if (row == kNoSelection) {
        // Losing a selection also drops those below it: without a condition there is no variable
        // or value, while losing the value affects nothing else.
        if (table == Table::Condition)
            selectedCondition = selectedVariable = selectedValue = kNoSelection;
        else if (table == Table::Variable)
            selectedVariable = selectedValue = kNoSelection;
        else if (table == Table::Value)
            selectedValue = kNoSelection;
        notify(&BlockDesignView::reloadTable, Table::Variable);
        notify(&BlockDesignView::reloadTable, Table::Value);
        updateAllNbTrials();
        return;
    }
    if (table == Table::Condition)
        selectCondition(row);
    else if (table == Table::Variable)
        selectVariable(row);
    else if (table == Table::Value)
        selectedValue = row;
}

void BlockDesignDataSource::tableViewAction(Table table, int row)
{
    // A click on a row acts as a selection change. A click on no row clears that table's index
    // alone; deeper indexes stay, and the lookups return empty lists when the condition is
    // missing.
    if (row != kNoSelection) {
        tableViewSelectionDidChange(table, row);
        return;
    }
    if (table == Table::Condition)
        selectedCondition = kNoSelection;
    else if (table == Table::Variable)
        selectedVariable = kNoSelection;
    else if (table == Table::Value)
        selectedValue = kNoSelection;
    notify(&BlockDesignView::reloadTable, Table::Variable);
    notify(&BlockDesignView::reloadTable, Table::Value);
    updateAllNbTrials();
}

// ---- Drag and drop of conditions

bool BlockDesignDataSource::writeRowsWithIndexes(Table, const QList<int>& rows, QMimeData* pasteboard) const
{
    Array indexes;
    for (int row : rows)
        indexes.append(row);
    // The rows travel as a property list of integers, the form acceptDrop checks for and reads
    // back.
    pasteboard->setData(QString::fromLatin1(kDragType), plist::toData(indexes, plist::Format::Binary));
    return true;
}

bool BlockDesignDataSource::validateDrop(Table, int) const
{
    return true;
}

bool BlockDesignDataSource::acceptDrop(Table table, const QMimeData* pasteboard, int row)
{
    if (table != Table::Condition || row == -1 || !pasteboard)
        return false;
    // The pasteboard may come from elsewhere: only a list of row numbers is taken.
    const std::optional<Value> dragged = plist::fromData(pasteboard->data(QString::fromLatin1(kDragType)));
    if (!dragged || !dragged->isArray())
        return false;
    QList<int> rows;
    // Entries that are not integers are skipped, and the remaining row numbers are still used.
    for (const Value& index : dragged->toArray())
        if (index.isInteger())
            rows.append(index.toInt());
    // Reorders the design in place. With conditions A B C D, dropping rows 0 and 2 at row 4 gives
    // B D A C.
    if (!moveObjectsToRow(conditions, rows, row))
        return false;
    clearTable(Table::Condition);
    // After the move the old index may stand for another condition, so the selection is dropped.
    selectedCondition = kNoSelection;
    return true;
}

}  // namespace tp
