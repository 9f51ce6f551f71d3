#pragma once
// The levels pane of a constant-stimuli method in the designer's method panel: the spacing pop-up
// (uniform, logarithmic, custom), the count field with its stepper, the minimum and maximum fields,
// and the one-column list of levels with its add and remove buttons, which take input only for
// custom spacing. Every rule is ConstantStimuliLevels's: the pane shows it and forwards the user's
// actions to it.

#include "methods/editors/ConstantStimuliLevels.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace tp {

class LevelsTableModel;
class SheetBinder;
class ValueStepper;

class ConstantStimuliLevelsPane : public QWidget {
    Q_OBJECT

public:
    explicit ConstantStimuliLevelsPane(QWidget* parent = nullptr);
    ~ConstantStimuliLevelsPane() override;

    // The editor the designer exchanges the levels with ("Values", "SelectionLevel", "NbLevels",
    // "MinLevel", "MaxLevel"); after changing it the designer calls showModel.
    ConstantStimuliLevels& model() { return logic; }
    void showModel();
    void setLocked(bool locked);

    QComboBox* selectionLevel() const { return spacingPopUp; }
    QLineEdit* nbLevels() const { return countField; }
    ValueStepper* nbLevelsStepper() const { return countStepper; }
    QLineEdit* minLevel() const { return minimumField; }
    QLineEdit* maxLevel() const { return maximumField; }
    QTableView* levelsTableView() const { return table; }
    QPushButton* addButton() const { return add; }
    QPushButton* removeButton() const { return remove; }

private:
    // The spacing, count and limits as rows of the pane's form; the list and its buttons beside.
    void makeRows(QFormLayout* rows);
    void makeList(QVBoxLayout* list);
    void connectList();
    void levelsChanged(LevelsSender sender);
    void showSelection();

    ConstantStimuliLevels logic;
    SheetForm form;
    SheetSteppers steppers{form};
    SheetBinder* binder;
    QComboBox* spacingPopUp;
    QLineEdit* countField;
    ValueStepper* countStepper;
    QLineEdit* minimumField;
    QLineEdit* maximumField;
    QTableView* table;
    LevelsTableModel* levelsModel;
    QPushButton* add;
    QPushButton* remove;
    bool showing = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
