#pragma once
// The trial design pane of the designer's method panel: the condition, variable and value tables,
// their add and remove buttons (with Control held, adding a condition or a variable duplicates the
// selected one), the trial counts of the selected variable, the selected condition, the block and
// the whole session with the block's repeats, and the reordering of conditions by drag and drop.
// Every rule is BlockDesignDataSource's: the pane shows it and forwards the user's actions to it.

#include "methods/editors/BlockDesignDataSource.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tp {

class BlockDesignTableModel;
class SheetBinder;
class ValueStepper;

class TrialDesignPane : public QWidget, public BlockDesignView {
    Q_OBJECT

public:
    explicit TrialDesignPane(QWidget* parent = nullptr);
    ~TrialDesignPane() override;

    // The editor the designer exchanges the design with ("BlockDesign", "BlockRepeat").
    BlockDesignDataSource& dataSource() { return logic; }
    // Shows the data source's tables, counts and repeats again.
    void showDataSource();
    // The property sheet's lock: while on, no cell can be edited.
    void setLocked(bool locked);

    // ---- BlockDesignView
    void reloadTable(Table table) override;
    void deselectAllRows(Table table) override;
    void selectAndEditRow(Table table, int row) override;
    void focusTable(Table table) override;

    QTableView* conditionTableView() const { return tables[0]; }
    QTableView* variableTableView() const { return tables[1]; }
    QTableView* valueTableView() const { return tables[2]; }
    QPushButton* addButton(Table table) const { return addButtons[index(table)]; }
    QPushButton* removeButton(Table table) const { return removeButtons[index(table)]; }
    QLabel* nbTrialsForVariable() const { return variableLabel; }
    QLabel* nbTrialsForCondition() const { return conditionLabel; }
    QLabel* nbTrialsForBlock() const { return blockLabel; }
    QLabel* nbTrialsTotal() const { return totalLabel; }
    QLineEdit* nbBlockRepeat() const { return repeatField; }
    ValueStepper* nbBlockRepeatStepper() const { return repeatStepper; }

private:
    static int index(Table table) { return table == Table::Condition ? 0 : table == Table::Variable ? 1 : 2; }
    QWidget* makeColumn(Table table, const QString& title, QLabel* countLabel);
    // The block repeats as a row of the pane's form: the field and its stepper, each telling the data
    // source of the user's change.
    QWidget* makeRepeats();
    void addRow(Table table);
    void removeRow(Table table);
    void selectionChanged(Table table);
    void showCounts();

    BlockDesignDataSource logic;
    SheetForm form;
    SheetSteppers steppers{form};
    SheetBinder* binder;
    QTableView* tables[3] = {};
    BlockDesignTableModel* models[3] = {};
    QPushButton* addButtons[3] = {};
    QPushButton* removeButtons[3] = {};
    QLabel* variableLabel;
    QLabel* conditionLabel;
    QLabel* blockLabel;
    QLabel* totalLabel;
    QLineEdit* repeatField;
    ValueStepper* repeatStepper;
    // Set while the data source changes the tables, whose selection changes then are its own.
    int driving = 0;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
