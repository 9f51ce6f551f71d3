#include "app/sheets/SheetControlBindings.h"

#include "app/designer/AppController.h"
#include "app/sheets/SheetForm.h"
#include "app/sheets/SheetObservers.h"
#include "app/sheets/SheetSteppers.h"
#include "app/structure/ExperimentVariables.h"
#include "widgets/ValueStepper.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tp {

namespace {

void showStates(QWidget* widget, const SheetForm& form, const QString& name)
{
    widget->setEnabled(form.isEnabled(name));
    widget->setVisible(form.isVisible(name));
}

}  // namespace

void bindStepper(ValueStepper* stepper, SheetSteppers& steppers, SheetForm& form, const QString& name,
                 std::function<void()> clicked)
{
    stepper->setObjectName(name);
    const auto show = [stepper, &steppers, &form, name] {
        const StepperRange range = steppers.range(name);
        stepper->setStepper(range.minimum, range.maximum, range.increment, steppers.value(name));
        showStates(stepper, form, name);
    };
    show();
    QObject::connect(&form, &SheetForm::controlChanged, stepper, [show, name](const QString& changed) {
        if (changed == name)
            show();
    });
    QObject::connect(stepper, &QDoubleSpinBox::valueChanged, stepper, [&steppers, name, clicked](double value) {
        steppers.setValue(name, value);
        if (clicked)
            clicked();
    });
}

QWidget* makeRadioMatrix(QWidget* parent, SheetForm& form, const QString& name, std::function<void()> chosen)
{
    auto* matrix = new QWidget(parent);
    matrix->setObjectName(name);
    auto* layout = new QVBoxLayout(matrix);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(matrix);
    const QStringList items = form.items(name);
    for (int row = 0; row < items.size(); ++row) {
        auto* button = new QRadioButton(items.at(row), matrix);
        group->addButton(button, row);
        layout->addWidget(button);
    }
    const auto show = [matrix, group, &form, name] {
        QAbstractButton* selected = group->button(form.indexOfSelectedItem(name));
        if (selected)
            selected->setChecked(true);
        showStates(matrix, form, name);
    };
    show();
    QObject::connect(&form, &SheetForm::controlChanged, matrix, [show, name](const QString& changed) {
        if (changed == name)
            show();
    });
    QObject::connect(group, &QButtonGroup::idClicked, matrix, [&form, name, chosen](int row) {
        form.selectItemAtIndex(name, row);
        if (chosen)
            chosen();
    });
    return matrix;
}

void bindVariableComboBox(QComboBox* box, AppController& designer, SheetForm& form, const QString& name)
{
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Wide enough for the placeholder and a usual variable name.
    box->setMinimumContentsLength(int(qstrlen(ExperimentVariables::placeholder)));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    designer.variables().registerComboBox(box);
    const auto show = [box, &form, name] {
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
        if (SheetObservers* observers = designer.sheetObservers())
            observers->textFieldDidEndEditing(form, name);
    };
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, ended);
    QObject::connect(box, &QComboBox::activated, box, [box, &form, name, ended](int index) {
        form.control(name).text = box->itemText(index);
        ended();
    });
}

}  // namespace tp
