#pragma once
// The experiment sheet's window: the property sheets' window with four tabs over the experiment
// sheet's form model and the parameter and device tables. Its tabs are sections of one sheet.

#include "app/sheets/CategorySheetDialog_p.h"
#include "model/services/ConnectionScope.h"

class QTableView;

namespace tp {

class SheetsHost;
class ExperimentParametersModel;
class ExperimentSheet;
class InputOutputDataSource;
class InputOutputTableModel;

class ExperimentSheetWidget : public CategorySheetDialog {
    Q_OBJECT

public:
    // The help button's tag in the designer's context help.
    static constexpr int helpTag = 2;

    // The device table is shown when a device source is given (not owned).
    ExperimentSheetWidget(SheetsHost& designer, InputOutputDataSource* devices, QWidget* parent = nullptr);
    ~ExperimentSheetWidget() override;

    // Shows the form and the parameter table as they stand (after a fill).
    void refresh() override;

    QTableView* parametersTable() const { return parameters; }

protected:
    // The tabs are sections of one sheet: choosing one changes nothing to show again.
    void tabChosen() override {}

private:
    QWidget* makeAuthorshipTab();
    QWidget* makeDisplayTab();
    QWidget* makeDisplaySetup(QWidget* page);
    QWidget* makeViewingGeometry(QWidget* page);
    QWidget* makeColourAndRendering(QWidget* page);
    QWidget* makeControlTab();
    QWidget* makeFixationMarks(QWidget* page);
    QWidget* makeFeedbackSounds(QWidget* page);
    QWidget* makeNextTrial(QWidget* page);
    // The next trial's input: an editable combo box whose entries typed and ended with Return join its items.
    QWidget* typedKeysComboBox(QWidget* parent);
    QWidget* makeParametersTable(QWidget* page);
    QWidget* makeIOTab();
    void addParameter();
    void removeParameter();

    ExperimentSheet& sheet;
    InputOutputDataSource* devices;
    QTableView* parameters;
    ExperimentParametersModel* parametersModel;
    InputOutputTableModel* devicesModel = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
