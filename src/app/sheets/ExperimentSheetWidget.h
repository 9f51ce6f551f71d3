#pragma once
// The experiment sheet's window: four tabs over the experiment sheet's form model, the parameter
// and device tables, the help and lock buttons, Cancel and OK. It opens window-modal over the
// designer window; its buttons call the property-sheet framework.

#include "model/services/ConnectionScope.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTabWidget;
class QTableView;

namespace tp {

class SheetsHost;
class ExperimentParametersModel;
class ExperimentSheet;
class InputOutputDataSource;
class InputOutputTableModel;
class SheetBinder;

class ExperimentSheetWidget : public QDialog {
    Q_OBJECT

public:
    // The help button's tag in the designer's context help.
    static constexpr int helpTag = 2;

    // The device table is shown when a device source is given (not owned).
    ExperimentSheetWidget(SheetsHost& designer, InputOutputDataSource* devices, QWidget* parent = nullptr);
    ~ExperimentSheetWidget() override;

    // The designer's context help with the tag and the selected tab.
    void setHelp(std::function<void(int, const QString&)> help) { localhelp = std::move(help); }
    // Shows the form as it stands (after a fill).
    void refresh();

    QTabWidget* tabView() const { return tabs; }
    QPushButton* lockButton() const { return lock; }
    QTableView* parametersTable() const { return parameters; }

    // Escape and the window's close button cancel the sheet.
    void reject() override;

private:
    // The lock button's state and title; while locked the sections can be looked through but not
    // edited, as on the other sheets.
    void showLock();
    QWidget* makeAuthorshipTab();
    QWidget* makeDisplayTab();
    QWidget* makeDisplaySetup(QWidget* page);
    QWidget* makeViewingGeometry(QWidget* page);
    QWidget* makeColourAndRendering(QWidget* page);
    QWidget* makeControlTab();
    QWidget* makeFixationMarks(QWidget* page);
    QWidget* makeFeedbackSounds(QWidget* page);
    QWidget* makeNextTrial(QWidget* page);
    QWidget* makeParametersTable(QWidget* page);
    QWidget* makeIOTab();
    void addParameter();
    void removeParameter();

    SheetsHost& designer;
    ExperimentSheet& sheet;
    InputOutputDataSource* devices;
    SheetBinder* binder;
    QTabWidget* tabs;
    QPushButton* lock;
    QTableView* parameters;
    ExperimentParametersModel* parametersModel;
    InputOutputTableModel* devicesModel = nullptr;
    std::function<void(int, const QString&)> localhelp;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
