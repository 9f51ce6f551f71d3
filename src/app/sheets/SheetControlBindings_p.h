#pragma once
// The binding of a sheet's window that needs the designer: a combo box listing the experiment's
// variables. It shows its control whenever the model changes and hands the user's choice back to
// it. Main thread only.

#include <QString>

#include <functional>

class QComboBox;
class QWidget;

namespace tp {

class SheetsHost;
class SheetForm;

// An editable combo box offering the experiment's variables, showing the control's text; the end of
// an edit reaches the designer's observers.
void bindVariableComboBox(QComboBox* box, SheetsHost& designer, SheetForm& form, const QString& name);
// The maker of such a combo box, for a form's custom row.
std::function<QWidget*(QWidget* parent)> variableComboBoxMaker(SheetsHost& designer, SheetForm& form,
                                                               const char* name);

}  // namespace tp
