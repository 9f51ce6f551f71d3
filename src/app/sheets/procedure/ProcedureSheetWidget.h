#pragma once
// The procedure sheet's window: the settings every kind shares above the tabs "nAFC", "Yes/No",
// "Disc", "Adjust" and "Examples", and the reaction-time view below them, over the procedure
// sheet's form model.

#include "app/sheets/CategorySheetDialog_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/FormRows.h"

#include <vector>

class QComboBox;
class QTableView;

namespace tp {

class ProcedureSheet;
enum class ProcedureFields;

class ProcedureSheetWidget : public CategorySheetDialog {
    Q_OBJECT

public:
    // The help button's tag in the designer's context help.
    static constexpr int helpTag = 4;

    explicit ProcedureSheetWidget(SheetsHost& designer, QWidget* parent = nullptr);
    ~ProcedureSheetWidget() override;

    void refresh() override;

    QTableView* yesNoTable() const { return yesNoVariables; }
    QTableView* discTable() const { return discVariables; }

private:
    QWidget* makeCommonSettings();
    QWidget* makeAFCTab();
    QWidget* makeYesNoTab();
    QWidget* makeDiscTab();
    QWidget* makeAdjustTab();
    QWidget* makeExamplesTab();
    // The response device's pop-up with the mark shown while the device is not on this workstation.
    QWidget* responseDeviceRow(QWidget* parent);
    // A field beside its stepper, the two kept equal; after runs after either changes.
    FormRow steppedRow(const FormRow& field, std::function<void()> after = {});
    std::vector<FormRow> steppedRows(ProcedureFields group);
    // The only field of the group.
    QWidget* steppedField(QWidget* parent, ProcedureFields group, std::function<void()> after = {});
    QWidget* choosingStepper(QWidget* parent, const char* stepper, std::function<void()> clicked);
    // The pop-ups, the editable input boxes and the check boxes that the tabs place themselves, made
    // by the form's builder like the rows.
    QComboBox* popUp(QWidget* parent, const char* name, std::function<void()> chosen = {});
    QComboBox* inputComboBox(QWidget* parent, const char* name, std::function<void()> chosen);
    QWidget* checkBox(QWidget* parent, const char* name, const char* title, std::function<void()> clicked = {});

    ProcedureSheet& sheet;
    QComboBox* devices = nullptr;
    QTableView* yesNoVariables = nullptr;
    QTableView* discVariables = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
