#include "editors/base/PaneForm_p.h"

#include "editors/base/NumberControl.h"
#include "widgets/controls/ValueStepper.h"

#include <QDial>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>

namespace tp {

// ---- Rows of keys ----

FormRows PaneForm::rows()
{
    FormRows made(binder, &steppers, &partners);
    made.alignInColumns();
    made.useGradientPopUps();
    return made;
}

FormRow PaneForm::field(const char* label, const char* key, const FieldPartnering& partnering) const
{
    FormRow row{.label = label, .name = QLatin1String(key), .kind = FieldKind::Number, .width = width};
    if (partnering.steps) {
        row.stepper = stepperOf(key);
        row.steps = partnering.steps;
        row.wholeSteps = partnering.whole;
    }
    if (partnering.dial)
        row.dial = dialOf(key);
    if (partnering.caption)
        row.caption = QLatin1String(partnering.caption);
    return row;
}

void PaneForm::offer(const char* key, const QStringList& titles)
{
    const QString name = QLatin1String(key);
    for (const QString& title : titles)
        form.addItem(name, title);
    form.selectItemAtIndex(name, 0);
}

void PaneForm::offer(const KeyedField& field)
{
    QStringList titles;
    for (const char* title : field.titles)
        titles.append(QString::fromUtf8(title));
    offer(field.key, titles);
}

FormRow PaneForm::choice(const char* label, const char* key, const QStringList& titles, int span)
{
    offer(key, titles);
    return {.label = label, .name = QLatin1String(key), .kind = FieldKind::PopUp, .span = span};
}

FormRow PaneForm::row(const KeyedField& field)
{
    if (field.titles.empty())
        return this->field(field.label, field.key, field.partnering);
    offer(field);
    return {.label = field.label, .name = QLatin1String(field.key), .kind = FieldKind::PopUp, .span = field.span};
}

std::vector<const KeyedField*> PaneForm::placed(int place) const
{
    std::vector<const KeyedField*> found;
    for (const KeyedField& field : table)
        if (field.place == place)
            found.push_back(&field);
    return found;
}

std::vector<FormRow> PaneForm::placedRows(int place)
{
    std::vector<FormRow> made;
    for (const KeyedField* field : placed(place))
        made.push_back(row(*field));
    return made;
}

int PaneForm::addPlaced(QGridLayout* grid, int place)
{
    FormRows made = rows();
    int line = 0;
    for (const KeyedField* field : placed(place))
        line = made.add(grid, line, 0, {row(*field)});
    return line;
}

void PaneForm::takeField(const char* key, QLineEdit*& field, ValueStepper** stepper, QDial** dial) const
{
    field = widget<QLineEdit>(QLatin1String(key));
    if (stepper)
        *stepper = widget<ValueStepper>(stepperOf(key));
    if (dial)
        *dial = widget<QDial>(dialOf(key));
}

void PaneForm::showValue(const char* key, const QString& value)
{
    const QString name = QLatin1String(key);
    if (!isChoice(key)) {
        form.setText(name, value);
        if (partners.isPaired(name))
            partners.followField(name);
    } else {
        select(key, value);
    }
}

bool PaneForm::select(const char* key, const QString& title)
{
    const QString name = QLatin1String(key);
    if (!form.items(name).contains(title))
        return false;
    form.selectItemWithTitle(name, title);
    return true;
}

void PaneForm::showDefaults()
{
    for (const KeyDefault& entry : keys)
        if (isBound(entry.key))
            showValue(entry.key, QString::fromUtf8(entry.value));
}

void PaneForm::show(const Dictionary& event)
{
    for (const KeyDefault& entry : keys)
        if (isBound(entry.key))
            showValue(entry.key, event.stringValue(QLatin1String(entry.key)));
}

void PaneForm::showFields(const Dictionary& event)
{
    for (const KeyDefault& entry : keys)
        if (isBound(entry.key) && !isChoice(entry.key))
            showValue(entry.key, event.stringValue(QLatin1String(entry.key)));
}

void PaneForm::write(Dictionary& event) const
{
    for (const bool choices : {false, true})
        for (const KeyDefault& entry : keys) {
            if (!isBound(entry.key) || isChoice(entry.key) != choices)
                continue;
            const QString name = QLatin1String(entry.key);
            event.setValue(name, choices ? form.titleOfSelectedItem(name) : form.text(name));
        }
}

// ---- Rows tied to a logic ----

QFormLayout* PaneForm::box(QWidget* parent, const QString& title, std::initializer_list<FormRow> rows)
{
    return box(parent, title, std::span<const FormRow>(rows.begin(), rows.size()));
}

QFormLayout* PaneForm::box(QWidget* parent, const QString& title, std::span<const FormRow> rows)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QFormLayout(box);
    add(layout, rows);
    return layout;
}

void PaneForm::add(QFormLayout* layout, std::span<const FormRow> rows)
{
    FormRows made(binder, &steppers);
    made.setStepperSpacing(2);
    for (const FormRow& row : rows)
        made.add(layout, {row});
}

QWidget* PaneForm::make(QWidget* parent, const FormRow& row)
{
    FormRows made(binder, &steppers, &partners);
    return made.make(parent, row);
}

std::function<void()> PaneForm::thenShown(std::function<void()> action)
{
    if (!action)
        return {};
    return [alive = QPointer<QObject>(&scope), this, action = std::move(action)] {
        if (!alive)
            return;
        action();
        if (shown)
            shown();
    };
}

FormRow PaneForm::tie(FormRow row, std::function<void()> show)
{
    row.changed = thenShown(std::move(row.changed));
    row.stepped = thenShown(std::move(row.stepped));
    row.turned = thenShown(std::move(row.turned));
    shows.push_back(std::move(show));
    return row;
}

void PaneForm::showTied()
{
    for (const std::function<void()>& show : shows)
        show();
}

FormRow PaneForm::number(const char* label, const char* name, NumberControl& control, StepperRange range,
                         std::function<void(bool stepped)> edited, const bool* stepperEnabled)
{
    const QString field = QLatin1String(name);
    const QString stepper = stepperOf(name);
    steppers.define(stepper, range);
    return tie({.label = label,
                .name = field,
                .kind = FieldKind::Number,
                .width = 70,
                .stepper = stepper,
                .changed =
                    [this, field, &control, edited] {
                        control.text = form.text(field);
                        edited(false);
                    },
                .stepped =
                    [this, stepper, &control, edited] {
                        control.stepper = steppers.value(stepper);
                        edited(true);
                    }},
               [this, field, stepper, &control, stepperEnabled] {
                   form.setText(field, control.text);
                   form.setEnabled(field, control.enabled);
                   steppers.setValue(stepper, control.stepper);
                   form.setEnabled(stepper, stepperEnabled ? *stepperEnabled : control.enabled);
               });
}

FormRow PaneForm::field(const char* label, const char* name, NumberControl& control, std::function<void()> edited)
{
    const QString field = QLatin1String(name);
    return tie({.label = label,
                .name = field,
                .kind = FieldKind::Number,
                .width = 70,
                .changed =
                    [this, field, &control, edited] {
                        control.text = form.text(field);
                        edited();
                    }},
               [this, field, &control] {
                   form.setText(field, control.text);
                   form.setEnabled(field, control.enabled);
               });
}

FormRow PaneForm::field(const char* label, const char* name, QString& text, std::function<void()> edited,
                        const char* tooltip)
{
    FormRow row = this->text(label, name, text, std::move(edited));
    row.kind = FieldKind::Number;
    row.width = 70;
    row.tooltip = tooltip;
    return row;
}

FormRow PaneForm::text(const char* label, const char* name, QString& text, std::function<void()> edited)
{
    const QString field = QLatin1String(name);
    return tie({.label = label,
                .name = field,
                .changed =
                    [this, field, &text, edited] {
                        text = form.text(field);
                        if (edited)
                            edited();
                    }},
               [this, field, &text] { form.setText(field, text); });
}

FormRow PaneForm::popUp(const char* label, const char* name, QString& title, const QStringList& titles,
                        std::function<void()> chosen, const bool* enabled)
{
    const QString popUp = QLatin1String(name);
    for (const QString& item : titles)
        form.addItem(popUp, item);
    return tie({.label = label,
                .name = popUp,
                .kind = FieldKind::PopUp,
                .changed =
                    [this, popUp, &title, chosen] {
                        title = form.titleOfSelectedItem(popUp);
                        chosen();
                    },
                .indented = !label},
               [this, popUp, &title, enabled] {
                   form.selectItemWithTitle(popUp, title);
                   if (enabled)
                       form.setEnabled(popUp, *enabled);
               });
}

}  // namespace tp
