/*
 * Builds a pane's widgets from rows of plain data and leaves their values to the form. The add and
 * across calls walk the rows and lay out labels, while make has a row's control built by its kind
 * and wraps it in a holder when a stepper, dial, unit or width cap must sit with it. A control is
 * bound after its range and kind are set, because the binder shows the form's value at once.
 * Several slots hear the end of a field's editing, and Qt runs them in the order of connection:
 * range guard, binder, partners, the row's action.
 */
#include "widgets/forms/FormRows.h"
#include "model/files/ProgramFaults.h"
#include "widgets/controls/ControlSync.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/SmallControls.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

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
    // The value counts, not the spelling: "3.0" passes as whole, while "2.5" differs from its
    // floor 2 and is refused.
    if (integer && value != std::floor(value))
        return false;
    // Both ends belong to the range: with 0 to 10, "10" stays and "12" is refused.
    return !range || (value >= range->minimum && value <= range->maximum);
}

// Gives a field back the form's last accepted text when the user ends editing with a refused one,
// while the scope (the binder, which goes with the form) lives.
void refuseOutOfRange(QLineEdit* edit, QObject* scope, SheetForm& form, const QString& name, bool integer,
                      std::optional<NumberRange> range)
{
    auto accepted = std::make_shared<QString>(form.text(name));
    QObject::connect(&form, &SheetForm::controlChanged, edit, [&form, name, accepted](const QString& changed) {
        if (changed == name)
            *accepted = form.text(name);
    });
    // The binder writes typed text into the form as it comes. With a range of 0 to 10, a 4 changed
    // to 12 leaves 12 in the form too, and only this copy can bring the 4 back.
    QObject::connect(edit, &QLineEdit::editingFinished, scope, [edit, &form, name, integer, range, accepted] {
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
    // A plain holder takes no focus, so the field inside it serves instead. A read-only field
    // takes none either, but has no field within it and is returned as itself.
    if (control->focusPolicy() != Qt::NoFocus)
        return control;
    if (auto* field = control->findChild<QLineEdit*>())
        return field;
    return control;
}

// The label names its control, on the accessibility bus as for a reader of the form. The bus finds a
// label only beside its control: a field inside a row with a stepper is named here, unless its row
// named it.
void nameControl(QLabel* label, QWidget* control, QWidget* parent)
{
    QWidget* named = buddyOf(control);
    label->setBuddy(named);
    if (named->parentWidget() != parent && named->accessibleName().isEmpty())
        named->setAccessibleName(label->text());
}

bool isSpinBox(FieldKind kind)
{
    return kind == FieldKind::SpinBox || kind == FieldKind::IntegerSpinBox;
}

// The spin box's range, step and unit (after its number, inside it).
template <class Box, class Number>
void setUpSpinBox(Box* box, const FormRow& row)
{
    // A whole-number box drops the fractions of its limits: 0.5 to 9.9 becomes 0 to 9.
    if (row.range)
        box->setRange(Number(row.range->minimum), Number(row.range->maximum));
    box->setSingleStep(Number(row.step));
    if (row.unit)
        box->setSuffix(QLatin1Char(' ') + QString::fromUtf8(row.unit));
}

// A label's place in a grid whose rows line up in columns, and a partner's.
constexpr Qt::Alignment kColumnLabelAlignment = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kPartnerAlignment = Qt::AlignLeft | Qt::AlignVCenter;

}  // namespace

// Answers either the control itself or a holder around it, so a caller must not take the result
// for the named control. A field with a stepper and the unit "px" gives a holder of all three;
// with rows in columns it holds only field and "px", since place gives the stepper its own cell.
QWidget* FormRows::make(QWidget* parent, const FormRow& row)
{
    QWidget* control = makeControl(parent, row);
    if (row.tooltip)
        control->setToolTip(QString::fromUtf8(row.tooltip));
    if (row.accessibleName)
        buddyOf(control)->setAccessibleName(QString::fromUtf8(row.accessibleName));
    const bool unitAfter = row.unit && !isSpinBox(row.kind);
    const bool partnersBeside = !inColumns && (!row.stepper.isEmpty() || !row.dial.isEmpty());
    if (!partnersBeside && !unitAfter && row.maximumWidth == 0)
        return control;

    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    if (stepperSpacing >= 0)
        layout->setSpacing(stepperSpacing);
    control->setParent(holder);
    layout->addWidget(control);
    if (partnersBeside && !row.stepper.isEmpty())
        layout->addWidget(makeStepper(holder, row));
    if (partnersBeside && !row.dial.isEmpty())
        layout->addWidget(makeDial(holder, row));
    if (unitAfter)
        layout->addWidget(new QLabel(QString::fromUtf8(row.unit), holder));
    // The stretch must stay the holder's last item: add for form layouts puts a control beside the
    // field just before it.
    if (row.maximumWidth > 0)
        layout->addStretch();
    return holder;
}

// A stepper or a dial that its form cannot serve is a slip of the program: it is reported, and the
// row gets an inert control in its place, so the pane still opens.
ValueStepper* FormRows::makeStepper(QWidget* parent, const FormRow& row)
{
    if (!steppers) {
        reportProgramFault(QStringLiteral("FormRows"), QStringLiteral("the stepper %1 of %2 has no steppers to step it")
                                                           .arg(row.stepper, row.name));
        return new ValueStepper(parent);
    }
    // Defined before the binding below, which reads the range at once.
    if (row.steps)
        steppers->define(row.stepper, *row.steps);
    auto* stepper = new ValueStepper(parent);
    SheetBinder::Action clicked = row.stepped;
    // Names and actions are copied, because the row may be gone when the stepper is clicked. The
    // field follows first, so the row's own action finds it up to date.
    if (partners)
        clicked = [partners = partners, field = row.name, stepped = row.stepped] {
            partners->followStepper(field);
            if (stepped)
                stepped();
        };
    binder.stepper(stepper, *steppers, row.stepper, clicked);
    return stepper;
}

QWidget* FormRows::makeDial(QWidget* parent, const FormRow& row)
{
    auto* dial = new QDial(parent);
    if (!partners) {
        reportProgramFault(QStringLiteral("FormRows"),
                           QStringLiteral("the dial %1 of %2 has no partners to follow").arg(row.dial, row.name));
        return dial;
    }
    // The range comes before the binding, which shows the form's angle straight away: a new dial
    // runs from 0 to 99 and would stop a 270 at 99.
    setBearingRange(dial);
    dial->setNotchesVisible(false);
    dial->setFixedSize(36, 36);
    // It reports only when let go; a pane may let it report as it turns.
    dial->setTracking(false);
    binder.slider(dial, row.dial, [partners = partners, field = row.name, turned = row.turned] {
        partners->followDial(field);
        if (turned)
            turned();
    });
    return dial;
}

QWidget* FormRows::makeControl(QWidget* parent, const FormRow& row)
{
    switch (row.kind) {
    case FieldKind::Text:
    case FieldKind::Number:
    case FieldKind::Integer: return makeField(parent, row);
    case FieldKind::PopUp:
    case FieldKind::ComboBox: return makePopUp(parent, row);
    case FieldKind::Check: {
        auto* box = new QCheckBox(row.label ? QString::fromUtf8(row.label) : QString(), parent);
        binder.checkBox(box, row.name);
        // Qt sends clicked for the user's clicks, not when the form sets the box, and sends it
        // after the state change, so the form already holds the new state when the action runs.
        if (row.changed)
            QObject::connect(box, &QCheckBox::clicked, &binder, row.changed);
        return box;
    }
    case FieldKind::Colour: {
        auto* well = new QPushButton(parent);
        well->setFixedSize(48, 22);
        binder.colourWell(well, row.name, row.changed);
        return well;
    }
    case FieldKind::Custom: return row.custom(parent);
    case FieldKind::Lines: {
        auto* edit = new QPlainTextEdit(parent);
        if (row.height > 0)
            edit->setMaximumHeight(row.height);
        binder.plainTextEdit(edit, row.name, row.changed);
        return edit;
    }
    case FieldKind::SpinBox:
    case FieldKind::IntegerSpinBox:
    case FieldKind::Slider: return makeNumberControl(parent, row);
    }
    // Reached only by a value outside the enum. The callers use the control without testing for
    // null, so a new kind needs its own case above.
    return nullptr;
}

QWidget* FormRows::makeField(QWidget* parent, const FormRow& row)
{
    auto* edit = new QLineEdit(parent);
    if (row.fixedWidth)
        edit->setFixedWidth(row.width);
    else if (row.width > 0)
        edit->setMinimumWidth(row.width);
    if (row.maximumWidth > 0)
        edit->setMaximumWidth(row.maximumWidth);
    if (row.readOnly) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
    }
    if (row.validator)
        edit->setValidator(row.validator(edit));
    // Connected before the binder's slot for the same signal, so a refused text is put back before
    // the binder copies the field into the form. A text row without a range takes anything and
    // needs no guard.
    if (row.kind != FieldKind::Text || row.range)
        refuseOutOfRange(edit, &binder, binder.formModel(), row.name, row.kind == FieldKind::Integer, row.range);
    binder.lineEdit(edit, row.name);
    // The partners follow once the binder has stored the finished text; the row's action,
    // connected last, runs after both.
    if (hasPartners(row)) {
        partners->pair(row.name, {.stepper = row.stepper, .dial = row.dial, .wholeSteps = row.wholeSteps});
        QObject::connect(edit, &QLineEdit::editingFinished, &binder,
                         [partners = partners, field = row.name] { partners->followField(field); });
    }
    if (row.changed)
        QObject::connect(edit, &QLineEdit::editingFinished, &binder, row.changed);
    return edit;
}

QWidget* FormRows::makePopUp(QWidget* parent, const FormRow& row)
{
    auto* box = gradientPopUps && row.kind == FieldKind::PopUp ? new MWGradientPopUpButton(parent)
                                                                : new QComboBox(parent);
    // The binder connects the inner line edit only if the box is editable when bound; made
    // editable later, its typed text would not reach the form. NoInsert keeps Return from adding
    // an item that the form's list lacks.
    if (row.kind == FieldKind::ComboBox) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    if (row.width > 0)
        box->setMinimumContentsLength(row.width);
    binder.comboBox(box, row.name, row.changed);
    return box;
}

QWidget* FormRows::makeNumberControl(QWidget* parent, const FormRow& row)
{
    if (row.kind == FieldKind::SpinBox) {
        auto* box = new QDoubleSpinBox(parent);
        box->setDecimals(row.decimals);
        setUpSpinBox<QDoubleSpinBox, double>(box, row);
        // Bound last, when decimals and range are final: before that, a form value of 250 would be
        // cut to Qt's default top of 99.99 and stay so after a wider range was set.
        binder.spinBox(box, row.name, row.changed);
        return box;
    }
    if (row.kind == FieldKind::IntegerSpinBox) {
        auto* box = new QSpinBox(parent);
        setUpSpinBox<QSpinBox, int>(box, row);
        binder.spinBox(box, row.name, row.changed);
        return box;
    }
    auto* slider = new QSlider(Qt::Horizontal, parent);
    if (row.range)
        slider->setRange(int(row.range->minimum), int(row.range->maximum));
    if (row.width > 0)
        slider->setMinimumWidth(row.width);
    binder.slider(slider, row.name, row.changed);
    return slider;
}

// A caption wins over the label, and a check box without one gets no label here, as its title
// shows it. The control takes the column after the label's even when there is no label, so the
// rows keep in line.
int FormRows::place(QGridLayout* grid, int line, int column, const FormRow& row)
{
    QWidget* parent = grid->parentWidget();
    QLabel* label = nullptr;
    if (!row.caption.isEmpty()) {
        label = new QLabel(parent);
        binder.label(label, row.caption);
    } else if (row.kind != FieldKind::Check && row.label) {
        label = new QLabel(QString::fromUtf8(row.label), parent);
    }
    if (label)
        grid->addWidget(label, line, column, inColumns ? kColumnLabelAlignment : Qt::Alignment());
    QWidget* control = make(parent, row);
    if (label)
        nameControl(label, control, parent);
    grid->addWidget(control, line, column + 1, 1, row.span);
    // From column 0, a control spanning 2 fills columns 1 and 2; in columns its stepper then takes
    // 3, a control beside it 4, and the answer is 5.
    int next = column + 1 + row.span;
    if (inColumns && !row.stepper.isEmpty())
        grid->addWidget(makeStepper(parent, row), line, next++, kPartnerAlignment);
    if (inColumns && !row.dial.isEmpty())
        grid->addWidget(makeDial(parent, row), line, next++, kPartnerAlignment);
    if (row.beside)
        grid->addWidget(row.beside(parent), line, next++);
    return next;
}

// The span borrows the list for this call only, which is enough: the widgets are made before it
// returns, and their connections copy what they need from the row.
int FormRows::add(QGridLayout* grid, int first, int column, std::initializer_list<FormRow> rows)
{
    return add(grid, first, column, std::span<const FormRow>(rows.begin(), rows.size()));
}

int FormRows::add(QGridLayout* grid, int first, int column, std::span<const FormRow> rows)
{
    int at = first;
    for (const FormRow& row : rows)
        place(grid, at++, column, row);
    return at;
}

int FormRows::across(QGridLayout* grid, int line, int first, std::initializer_list<FormRow> rows)
{
    return across(grid, line, first, std::span<const FormRow>(rows.begin(), rows.size()));
}

int FormRows::across(QGridLayout* grid, int line, int first, std::span<const FormRow> rows)
{
    // The column one row ends at is where the next begins: two plain rows from column 0 take 0 and
    // 1, then 2 and 3, and the answer is 4.
    int at = first;
    for (const FormRow& row : rows)
        at = place(grid, line, at, row);
    return at;
}

void FormRows::add(QFormLayout* form, std::initializer_list<FormRow> rows)
{
    add(form, std::span<const FormRow>(rows.begin(), rows.size()));
}

void FormRows::add(QFormLayout* form, std::span<const FormRow> rows)
{
    QWidget* parent = form->parentWidget();
    if (!parent) {
        reportProgramFault(QStringLiteral("FormRows"),
                           QStringLiteral("a form layout set on no widget cannot hold rows"));
        return;
    }
    for (const FormRow& row : rows) {
        QWidget* control = make(parent, row);
        QWidget* field = control;
        // With a width cap, make returns a holder whose QHBoxLayout ends in a stretch, and both
        // the cast and the insertion rely on that. Field, stepper and stretch count 3, so the new
        // control goes in at 2.
        if (row.beside && row.maximumWidth > 0) {
            // Before the room that keeps the field at the left.
            auto* layout = static_cast<QHBoxLayout*>(control->layout());
            layout->insertWidget(layout->count() - 1, row.beside(control));
        } else if (row.beside) {
            field = new QWidget(parent);
            auto* layout = new QHBoxLayout(field);
            layout->setContentsMargins(0, 0, 0, 0);
            control->setParent(field);
            layout->addWidget(control, 1);
            layout->addWidget(row.beside(field));
        }
        // The empty label fills the label column, so the control stands under the fields.
        if (row.indented && (row.kind == FieldKind::Check || !row.label)) {
            form->addRow(new QLabel(parent), field);
        } else if (row.kind == FieldKind::Check || !row.label) {
            form->addRow(field);
        } else {
            auto* label = new QLabel(QString::fromUtf8(row.label), parent);
            // The control is passed, not the field around it: from a wrapper, the search for what
            // to name could end at the wrapper or at a neighbour's field.
            nameControl(label, control, parent);
            form->addRow(label, field);
        }
    }
}

}  // namespace tp
