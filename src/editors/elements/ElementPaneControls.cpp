#include "editors/elements/ElementPaneControls_p.h"

#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include <climits>

namespace tp::elementpane {

namespace {

// Where a row of a time keeps its values, and how the user changes them.
template <class Stepper>
struct TimePart {
    const char* label;
    const char* suffix;  // of the control's name
    QString TimeControls::*text;
    Stepper TimeControls::*stepper;
    bool TimeControls::*enabled;
    bool TimeControls::*stepperEnabled;
    TimeSender typed;
    TimeSender stepped;
    StepperRange range;
    bool stepsByFrame;  // the stepper's increment is the frame duration
};
constexpr TimePart<double> kSecondsRow{"Seconds:",
                                    "Secs",
                                    &TimeControls::secsText,
                                    &TimeControls::secsStepper,
                                    &TimeControls::secsEnabled,
                                    &TimeControls::secsStepperEnabled,
                                    TimeSender::SecsField,
                                    TimeSender::SecsStepper,
                                    {0, 100000, 1.0 / 60.0},
                                    true};
constexpr TimePart<long> kFramesRow{"Frames:",
                                 "Frames",
                                 &TimeControls::framesText,
                                 &TimeControls::framesStepper,
                                 &TimeControls::framesEnabled,
                                 &TimeControls::framesStepperEnabled,
                                 TimeSender::FramesField,
                                 TimeSender::FramesStepper,
                                 {0, INT_MAX, 1},
                                 false};

// The seconds or the frames of the list's lifetime or duration, with their stepper.
template <class Stepper>
FormRow elementTimeRow(PaneForm& fields, ElementListFrame& list, bool lifetime, const TimePart<Stepper>& part,
                       const char* prefix)
{
    const QString name = QLatin1String(prefix) + QLatin1String(part.suffix);
    const QString stepper = name + QLatin1String("Stepper");
    SheetForm& form = fields.model();
    SheetSteppers& steppers = fields.stepperTable();
    steppers.define(stepper, part.range);
    const auto time = [&list, lifetime]() -> TimeControls& { return lifetime ? list.lifetime : list.duration; };
    const auto update = [&list, lifetime](TimeSender sender) {
        if (lifetime)
            list.updateLifetime(sender);
        else
            list.updateDuration(sender);
    };
    return fields.tie(
        {.label = part.label,
         .name = name,
         .kind = FieldKind::Number,
         .width = 70,
         .stepper = stepper,
         .changed =
             [&form, &part, name, time, update] {
                 time().*part.text = form.text(name);
                 update(part.typed);
             },
         .stepped =
             [&steppers, &part, stepper, time, update] {
                 time().*part.stepper = Stepper(steppers.value(stepper));
                 update(part.stepped);
             }},
        [&form, &steppers, &list, &part, name, stepper, time] {
            const TimeControls& shown = time();
            form.setText(name, shown.*part.text);
            form.setEnabled(name, shown.*part.enabled);
            if (part.stepsByFrame)
                steppers.setIncrement(stepper, list.frameDuration());
            steppers.setValue(stepper, double(shown.*part.stepper));
            form.setEnabled(stepper, shown.*part.stepperEnabled);
        });
}

QGroupBox* groupBoxOf(QFormLayout* layout)
{
    return qobject_cast<QGroupBox*>(layout->parentWidget());
}

}  // namespace

QFormLayout* PaneForm::box(QWidget* parent, const QString& title, std::initializer_list<FormRow> rows)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QFormLayout(box);
    add(layout, rows);
    return layout;
}

void PaneForm::add(QFormLayout* layout, std::initializer_list<FormRow> rows)
{
    FormRows made(binder, &steppers);
    made.setStepperSpacing(2);
    made.add(layout, rows);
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

void PaneForm::show()
{
    for (const std::function<void()>& shown : shows)
        shown();
}

FormRow PaneForm::number(const char* label, const char* name, NumberControl& control, StepperRange range,
                         std::function<void(bool stepped)> edited, const bool* stepperEnabled)
{
    const QString field = QLatin1String(name);
    const QString stepper = field + QLatin1String("Stepper");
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

QGroupBox* lifetimeBox(PaneForm& fields, QWidget* parent, ElementListFrame& list, const QStringList& modes,
                       const QStringList& dynamicModes, std::function<void()> modeChosen,
                       std::function<void()> dynamicModeChosen)
{
    return groupBoxOf(fields.box(
        parent, QStringLiteral("Lifetime"),
        {elementTimeRow(fields, list, true, kSecondsRow, "Lifetime"),
         elementTimeRow(fields, list, true, kFramesRow, "Lifetime"),
         fields.popUp("Lifetime mode:", "LifetimeMode", list.lifetimeModeTitle, modes, std::move(modeChosen),
                      &list.lifetimeModeEnabled),
         fields.popUp("Dynamic mode:", "DynamicMode", list.dynamicModeTitle, dynamicModes,
                      std::move(dynamicModeChosen))}));
}

QGroupBox* durationBox(PaneForm& fields, QWidget* parent, ElementListFrame& list)
{
    return groupBoxOf(fields.box(parent, QStringLiteral("Duration"),
                            {elementTimeRow(fields, list, false, kSecondsRow, "Duration"),
                             elementTimeRow(fields, list, false, kFramesRow, "Duration")}));
}

void showText(QLineEdit* field, const QString& text, bool enabled)
{
    if (field->text() != text)
        field->setText(text);
    field->setEnabled(enabled);
}

void selectTitle(QComboBox* popUp, const QString& title)
{
    const QSignalBlocker block(popUp);
    popUp->setCurrentIndex(popUp->findText(title));
}

void watchPosition(QObject* owner, CoordinateView* view, std::function<void()> shown)
{
    QObject::connect(view->positionCoordinates(), &QComboBox::activated, owner, shown);
    for (int entry = 0; entry < 2; ++entry) {
        QObject::connect(view->positionField(entry), &QLineEdit::editingFinished, owner, shown);
        QObject::connect(view->positionStepper(entry), &ValueStepper::valueChanged, owner, shown);
    }
}

}  // namespace tp::elementpane
