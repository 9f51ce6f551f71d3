#pragma once
// The logic of the trial design's editor in the designer's method panel: three linked tables (the
// conditions; the variables of the selected condition; the values of the selected variable with
// their trial counts), labels with the number of trials of the selected variable, of the selected
// condition, of the block and in all, the block-repeat field and its stepper, a lock that forbids
// editing, and the reordering of conditions by drag and drop. The panel's widgets show what this
// class holds and forward their actions to it; it reaches them through BlockDesignView.
//
// The design is edited in the format of BlockDesignMethod.h. The designer hands it the node's
// "BlockDesign" when the node is shown (setBlockDesign, a deep copy), clears it for a new method
// (resetBlockDesign) and reads it back when the properties are saved (getBlockDesign: the edited
// array itself).

#include "model/values/PropertyList.h"

#include <QString>

class QMimeData;

namespace tp {

// What the editor asks of the panel's widgets; the defaults do nothing.
class BlockDesignView {
public:
    enum class Table { Condition, Variable, Value, Other };

    virtual ~BlockDesignView() = default;
    // The table's rows changed: read them again.
    virtual void reloadTable(Table) {}
    virtual void deselectAllRows(Table) {}
    // Selects the row and starts editing its first column.
    virtual void selectAndEditRow(Table, int /*row*/) {}
    // The table becomes the window's first responder.
    virtual void focusTable(Table) {}
};

class BlockDesignDataSource {
public:
    using Table = BlockDesignView::Table;

    static constexpr int kNoSelection = -1;
    // The pasteboard type of dragged condition rows.
    static constexpr char kDragType[] = "MyBlockDesignTableViewDataType";

    // An empty design, nothing selected, the counts shown. The view (may be null) must outlive the
    // editor.
    explicit BlockDesignDataSource(BlockDesignView* view = nullptr);

    // ---- Exchange with the designer
    // Edits a deep copy of the design (an empty one for none); nothing selected.
    void setBlockDesign(const std::optional<Array>& design);
    void resetBlockDesign();
    // The edited array itself, shared with the editor until the next setBlockDesign.
    Array getBlockDesign() const { return conditions; }
    // A deep copy: arrays and dictionaries new and editable all the way down, anything else as is.
    static Value makeBlockDesignCopy(const Value& object);
    // The application is going away: the design is let go.
    void applicationWillTerminate();

    // ---- Counts and labels
    // The sum of the trial counts of a variable's values; -1 for a variable index of -1.
    int computeNbTrialsForVariable(int variable, int forCondition) const;
    // The product of the variables' sums (the condition's trials at run time): -1 for -1, 0 for a
    // condition without variables.
    int computeNbTrialsForCondition(int condition) const;
    int computeNbTrialsForBlock() const;
    // -1 hides the label; otherwise "%d trial" for 0 and 1, "%d trials" above.
    void updateNbTrialsForVariable(int n);
    void updateNbTrialsForCondition(int n);
    // "%d trial/block" or "%d trials/block", and the total "Total: %d trial(s)" of the repeats.
    void updateNbTrialsForBlock(int n);
    void updateAllNbTrials();

    struct CountLabel {
        QString text;
        bool visible = false;
    };
    const CountLabel& nbTrialsForVariable() const { return variableLabel; }
    const CountLabel& nbTrialsForCondition() const { return conditionLabel; }
    const CountLabel& nbTrialsForBlock() const { return blockLabel; }
    const CountLabel& nbTrialsTotal() const { return totalLabel; }

    // ---- Block repeats: the field's text and the stepper's value follow each other.
    enum class RepeatControl { Field, Stepper };
    // The control that changed shows the value given (the stepper's integer, the field's text); the
    // other follows with its integer, then the block and total labels are refreshed.
    void updateBlockRepeat(RepeatControl sender, const Value& value);
    // The field's text as the designer sets and reads it ("BlockRepeat"), without refreshing.
    void setBlockRepeatText(const QString& text) { nbBlockRepeat = text; }
    QString blockRepeatText() const { return nbBlockRepeat; }
    int blockRepeatStepperValue() const { return stepperValue; }

    // ---- The lock: while it is on, no cell of the three tables is edited.
    void setLocked(bool locked) { lockingButton = locked; }
    bool isLocked() const { return lockingButton; }

    // ---- Editing actions. With the Control key held, adding a condition or a variable duplicates
    // the selected one (deeply: the duplicate is independent of its source).
    void addCondition(bool controlHeld = false);
    void addVariable(bool controlHeld = false);
    void addValue();
    void removeCondition();
    void removeVariable();
    void removeValue();

    // ---- Table data source and delegate
    int numberOfRowsInTableView(Table table) const;
    // The row's entry under the column identifier ("ConditionName", "VarName", "ValuesName",
    // "TrialsName"); null without the selection the table needs.
    Value objectValueForTableColumn(Table table, const QString& column, int row) const;
    // Stores the edited text under the column identifier, selects the row and refreshes what depends
    // on it.
    void setObjectValue(Table table, const Value& object, const QString& column, int row);
    bool shouldEditTableColumn(Table table, const QString& column, int row) const;
    // The table's selection became row (kNoSelection for none).
    void tableViewSelectionDidChange(Table table, int row);
    // A click in the table, whose selection is row.
    void tableViewAction(Table table, int row);

    int selectedConditionIndex() const { return selectedCondition; }
    int selectedVariableIndex() const { return selectedVariable; }
    int selectedValueIndex() const { return selectedValue; }

    // ---- Drag and drop of conditions
    // Puts the dragged rows on the pasteboard under kDragType; true.
    bool writeRowsWithIndexes(Table table, const QList<int>& rows, QMimeData* pasteboard) const;
    // Every drop is accepted where it is proposed.
    bool validateDrop(Table table, int proposedRow) const;
    // Moves the dragged conditions, in their order, to stand above the drop row (at the end for the
    // row count); false off the condition table, for row -1, or without rows on the pasteboard.
    bool acceptDrop(Table table, const QMimeData* pasteboard, int row);

private:
    Dictionary conditionAt(int index) const;
    Array variablesOf(int condition) const;
    Dictionary variableAt(int condition, int variable) const;
    Array valuesOf(int condition, int variable) const;
    // The array a table shows (empty without the selection it needs).
    Array rowsOf(Table table) const;
    // The selection changed in a table: the dependent tables reloaded and cleared, counts refreshed.
    void selectCondition(int row);
    void selectVariable(int row);
    void clearTable(Table table);
    void notify(void (BlockDesignView::*change)(Table), Table table);

    BlockDesignView* view;
    bool lockingButton = false;
    Array conditions;
    int selectedCondition = kNoSelection;
    int selectedVariable = kNoSelection;
    int selectedValue = kNoSelection;
    CountLabel variableLabel, conditionLabel, blockLabel, totalLabel;
    QString nbBlockRepeat;
    int stepperValue = 0;
};

}  // namespace tp
