/*
 * Builds the form rows that edit a time as seconds or as frames, groups them into boxes, and lets
 * a pane follow a position view. One template makes all four time rows: the part picks seconds or
 * frames, and the lifetime flag picks which of the list's two times is meant. An edit is written
 * into that time's controls and the list is told which control sent it; the row's showing function
 * later copies the list's values back to the form.
 */
#include "editors/elements/ElementPaneControls_p.h"

#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>

#include <climits>

namespace tp::elementpane {

namespace {

// Where a row of a time keeps its values, and how the user changes them.
template <class Stepper>
struct TimePart {
    const char* label;
    const char* suffix;  // of the control's name
    // Pointers to members name a value without naming its object, so one table of parts serves
    // both the lifetime and the duration.
    QString TimeControls::*text;
    Stepper TimeControls::*stepper;
    bool TimeControls::*enabled;
    bool TimeControls::*stepperEnabled;
    TimeSender typed;
    TimeSender stepped;
    StepperRange range;
    bool stepsByFrame;  // the stepper's increment is the frame duration
};
// The rows' callbacks keep a reference to this part, so it needs static storage. The step of 1/60
// is only a start: each showing replaces it with the list's frame duration.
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
    SheetForm& form = fields.form;
    SheetSteppers& steppers = fields.steppers;
    steppers.define(stepper, part.range);
    // The time is looked up at each call through a reference to the list, which must therefore
    // outlive the form's callbacks.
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
                 // The text is stored first because the update receives only the sender, not the
                 // value.
                 time().*part.text = form.text(name);
                 update(part.typed);
             },
         .stepped =
             [&steppers, &part, stepper, time, update] {
                 // The stepper works in doubles; for the frames row this conversion to long drops
                 // any fraction.
                 time().*part.stepper = Stepper(steppers.value(stepper));
                 update(part.stepped);
             }},
        [&form, &steppers, &list, &part, name, stepper, time] {
            const TimeControls& shown = time();
            form.setText(name, shown.*part.text);
            form.setEnabled(name, shown.*part.enabled);
            // The step is refreshed at each showing, so it follows a change of frame rate: with a
            // frame duration of 0.02, one click moves the seconds by 0.02. Frames keep their step
            // of 1.
            if (part.stepsByFrame)
                steppers.setIncrement(stepper, list.frameDuration());
            steppers.setValue(stepper, double(shown.*part.stepper));
            form.setEnabled(stepper, shown.*part.stepperEnabled);
        });
}

QGroupBox* groupBoxOf(QFormLayout* layout)
{
    // Gives null if the widget the layout is installed on is not a group box.
    return qobject_cast<QGroupBox*>(layout->parentWidget());
}

}  // namespace

QGroupBox* lifetimeBox(PaneForm& fields, QWidget* parent, ElementListFrame& list, std::span<const FormRow> modes)
{
    std::vector<FormRow> rows{elementTimeRow(fields, list, true, kSecondsRow, "Lifetime"),
                              elementTimeRow(fields, list, true, kFramesRow, "Lifetime")};
    rows.insert(rows.end(), modes.begin(), modes.end());
    return groupBoxOf(fields.box(parent, QStringLiteral("Lifetime"), rows));
}

QGroupBox* durationBox(PaneForm& fields, QWidget* parent, ElementListFrame& list)
{
    return groupBoxOf(fields.box(parent, QStringLiteral("Duration"),
                            {elementTimeRow(fields, list, false, kSecondsRow, "Duration"),
                             elementTimeRow(fields, list, false, kFramesRow, "Duration")}));
}

void watchPosition(QObject* owner, CoordinateView* view, std::function<void()> shown)
{
    // The signal activated comes only from a user's choice, so setting the combo box from code
    // does not call shown. The owner is the context object, so these connections end with it.
    QObject::connect(view->positionCoordinates(), &QComboBox::activated, owner, shown);
    for (int entry = 0; entry < 2; ++entry) {
        QObject::connect(view->positionField(entry), &QLineEdit::editingFinished, owner, shown);
        QObject::connect(view->positionStepper(entry), &ValueStepper::valueChanged, owner, shown);
    }
}

}  // namespace tp::elementpane
