/*
 * Ties an editable combo box to one text control of a form model and to the experiment's
 * variables. The model's text decides what the box shows: changes of the control or of the
 * variables' list refresh the box, and typing goes into the model at once. The end of an edit then
 * reaches the designer's observers, which read the text from the model.
 */
#include "app/sheets/SheetControlBindings_p.h"

#include "app/sheets/SheetObservers_p.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/structure/ExperimentVariables.h"
#include "widgets/forms/SheetForm.h"

#include <QComboBox>
#include <QLineEdit>

namespace tp {

namespace {

void showStates(QWidget* widget, const SheetForm& form, const QString& name)
{
    widget->setEnabled(form.isEnabled(name));
    widget->setVisible(form.isVisible(name));
}

}  // namespace

void bindVariableComboBox(QComboBox* box, SheetsHost& designer, SheetForm& form, const QString& name)
{
    box->setObjectName(name);
    form.declare(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Wide enough for the placeholder and a usual variable name.
    box->setMinimumContentsLength(int(qstrlen(ExperimentVariables::placeholder)));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    designer.variables().registerComboBox(box);
    const auto show = [box, &form, name] {
        // Equal text is not set again, since that would move the cursor to the end while the user
        // types.
        if (box->currentText() != form.text(name))
            box->setEditText(form.text(name));
        showStates(box, form, name);
    };
    show();
    QObject::connect(&form, &SheetForm::controlChanged, box, [show, name](const QString& changed) {
        if (changed == name)
            show();
    });
    QObject::connect(&designer.variables(), &QAbstractItemModel::modelReset, box, show);
    QObject::connect(&designer.variables(), &QAbstractItemModel::rowsInserted, box, show);
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box,
                     [&form, name](const QString& text) { form.control(name).text = text; });
    const auto ended = [&designer, &form, name] {
        // Looked up at each end of edit, not at binding, because the observers may not exist yet.
        if (SheetObservers* observers = designer.sheetObservers())
            observers->textFieldDidEndEditing(form, name);
    };
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, ended);
    // A pick must be stored before ended runs, as the observer reads the control and not the box.
    QObject::connect(box, &QComboBox::activated, box, [box, &form, name, ended](int index) {
        form.control(name).text = box->itemText(index);
        ended();
    });
}

std::function<QWidget*(QWidget* parent)> variableComboBoxMaker(SheetsHost& designer, SheetForm& form,
                                                               const char* name)
{
    return [&designer, &form, name](QWidget* parent) {
        auto* box = new QComboBox(parent);
        bindVariableComboBox(box, designer, form, QLatin1String(name));
        return box;
    };
}

}  // namespace tp
