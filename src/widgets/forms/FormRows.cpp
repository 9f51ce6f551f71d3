#include "widgets/forms/FormRows.h"

#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

namespace tp {

namespace {

// Whether a typed text may stay: anything but a plain number is kept (a variable or an expression
// is read later); a plain number must be whole for an integer field and within the range.
bool isAccepted(const QString& text, bool integer, const std::optional<NumberRange>& range)
{
    bool isNumber = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &isNumber);
    if (!isNumber)
        return true;
    if (integer && value != std::floor(value))
        return false;
    return !range || (value >= range->minimum && value <= range->maximum);
}

// Gives a field back the form's last accepted text when the user ends editing with a refused one.
void refuseOutOfRange(QLineEdit* edit, SheetForm& form, const QString& name, bool integer,
                      std::optional<NumberRange> range)
{
    auto accepted = std::make_shared<QString>(form.text(name));
    QObject::connect(&form, &SheetForm::controlChanged, edit, [&form, name, accepted](const QString& changed) {
        if (changed == name)
            *accepted = form.text(name);
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, &form, name, integer, range, accepted] {
        if (isAccepted(edit->text(), integer, range)) {
            *accepted = edit->text();
            return;
        }
        QApplication::beep();
        form.setText(name, *accepted);
    });
}

// The control a label names: the row's own control, or the field inside a row with a stepper.
QWidget* buddyOf(QWidget* control)
{
    if (control->focusPolicy() != Qt::NoFocus)
        return control;
    if (auto* field = control->findChild<QLineEdit*>())
        return field;
    return control;
}

}  // namespace

QWidget* FormRows::make(QWidget* parent, const FormRow& row)
{
    const QString& name = row.name;
    QWidget* control = nullptr;
    switch (row.kind) {
    case FieldKind::Text:
    case FieldKind::Number:
    case FieldKind::Integer: {
        auto* edit = new QLineEdit(parent);
        if (row.width > 0)
            edit->setMinimumWidth(row.width);
        if (row.maximumWidth > 0)
            edit->setMaximumWidth(row.maximumWidth);
        if (row.kind != FieldKind::Text || row.range)
            refuseOutOfRange(edit, binder.formModel(), name, row.kind == FieldKind::Integer, row.range);
        binder.lineEdit(edit, name);
        if (row.changed)
            QObject::connect(edit, &QLineEdit::editingFinished, edit, row.changed);
        control = edit;
        break;
    }
    case FieldKind::PopUp:
    case FieldKind::ComboBox: {
        auto* box = new QComboBox(parent);
        if (row.kind == FieldKind::ComboBox) {
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
        }
        if (row.width > 0)
            box->setMinimumContentsLength(row.width);
        binder.comboBox(box, name, row.changed);
        control = box;
        break;
    }
    case FieldKind::Check: {
        auto* box = new QCheckBox(row.label ? QString::fromUtf8(row.label) : QString(), parent);
        binder.checkBox(box, name);
        if (row.changed)
            QObject::connect(box, &QCheckBox::clicked, box, row.changed);
        control = box;
        break;
    }
    case FieldKind::Colour: {
        auto* well = new QPushButton(parent);
        well->setFixedSize(48, 22);
        binder.colourWell(well, name, row.changed);
        control = well;
        break;
    }
    case FieldKind::Custom:
        control = row.custom(parent);
        break;
    }
    if (row.tooltip)
        control->setToolTip(QString::fromUtf8(row.tooltip));
    if (row.stepper.isEmpty() && !row.unit && row.maximumWidth == 0)
        return control;

    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    control->setParent(holder);
    layout->addWidget(control);
    if (!row.stepper.isEmpty()) {
        Q_ASSERT(steppers);
        auto* stepper = new ValueStepper(holder);
        binder.stepper(stepper, *steppers, row.stepper, row.stepped);
        layout->addWidget(stepper);
    }
    if (row.unit)
        layout->addWidget(new QLabel(QString::fromUtf8(row.unit), holder));
    if (row.maximumWidth > 0)
        layout->addStretch();
    return holder;
}

int FormRows::add(QGridLayout* grid, int first, int column, std::initializer_list<FormRow> rows)
{
    QWidget* parent = grid->parentWidget();
    int at = first;
    for (const FormRow& row : rows) {
        QLabel* label = nullptr;
        if (row.kind != FieldKind::Check && row.label) {
            label = new QLabel(QString::fromUtf8(row.label), parent);
            grid->addWidget(label, at, column);
        }
        QWidget* control = make(parent, row);
        // The label names its control, on the accessibility bus as for a reader of the form. The bus
        // finds a label only beside its control: a field inside a row with a stepper is named here.
        if (label) {
            QWidget* named = buddyOf(control);
            label->setBuddy(named);
            if (named->parentWidget() != parent)
                named->setAccessibleName(label->text());
        }
        grid->addWidget(control, at, column + 1);
        if (row.beside)
            grid->addWidget(row.beside(parent), at, column + 2);
        ++at;
    }
    return at;
}

}  // namespace tp
