/*
 * Shows the stored reaction-time keys as a tick box, two radio buttons and two delay fields with
 * steppers, and turns them back into the same keys. Values go from the dictionary into the form
 * and its steppers, and reading back takes them from the form alone. An edit of a field or stepper
 * goes through one sync step that updates its partner. The tick and the enabled state of the
 * collect box together decide whether the delay controls can be used, so whatever changes either
 * must refresh them afterwards.
 */
#include "editors/visual/ReactionTimeView.h"

#include "editors/base/BoundControl.h"
#include "model/files/Log.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormRows.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLayoutItem>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tp {
namespace {

// The position here is both the radio row and the choice of stored text: row 1 is saved as
// "Gaussian". Loading and saving both count on exactly two entries.
constexpr const char* kDelayTypes[] = {"Uniform", "Gaussian"};
constexpr double kLongestDelay = 10.0;
constexpr double kDelayStep = 0.05;

// The form's controls.
const QString kCollectRT = QStringLiteral("collectRT");
const QString kDelayType = QStringLiteral("typedelayRT");
const QString kMeanDelay = QStringLiteral("meandelayRT");
const QString kMeanDelayStepper = QStringLiteral("meandelayRTStepper");
const QString kRangeDelay = QStringLiteral("rangedelayRT");
const QString kRangeDelayStepper = QStringLiteral("rangedelayRTStepper");

// Three decimals, as in the defaults: 0.25 becomes "0.250".
QString delayText(double seconds)
{
    return QString::asprintf("%.3f", seconds);
}

}  // namespace

ReactionTimeView::ReactionTimeView(QWidget* parent) : QWidget(parent)
{
    for (const char* type : kDelayTypes)
        form.addItem(kDelayType, tr(type));
    steppers.define(kMeanDelayStepper, {0.0, kLongestDelay, kDelayStep});
    steppers.define(kRangeDelayStepper, {0.0, kLongestDelay, kDelayStep});
    FormRows rows(binder, &steppers);
    rows.setStepperSpacing(2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rows.make(this, {.label = "Collect reaction times",
                                       .name = kCollectRT,
                                       .kind = FieldKind::Check,
                                       .changed = [this] { updateView(); }}));
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // The inner actions copy the two names, because the references given to this helper do not
    // outlive the call.
    const auto delayRow = [this](const char* label, const QString& field, const QString& stepper) {
        return FormRow{.label = label,
                       .name = field,
                       .kind = FieldKind::Number,
                       .stepper = stepper,
                       .changed = [this, field, stepper] { syncDelay(field, stepper, false); },
                       .stepped = [this, field, stepper] { syncDelay(field, stepper, true); }};
    };
    rows.add(grid, 0, 0,
             {{.label = "Delay:", .kind = FieldKind::Custom, .custom = [this](QWidget* parent) {
                   typedelayRT = binder.radioMatrix(parent, kDelayType);
                   return typedelayRT;
               }},
              delayRow("Mean (s):", kMeanDelay, kMeanDelayStepper),
              delayRow("Range (s):", kRangeDelay, kRangeDelayStepper)});
    // The label of the column of types stands by its first.
    grid->itemAtPosition(0, 0)->setAlignment(Qt::AlignTop);
    grid->setContentsMargins(20, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    layout->addStretch(1);
    // An empty dictionary brings up the defaults: unticked, "Uniform", "0.500" and "0.250". This
    // has to follow the rows, since it also settles which controls are enabled.
    setViewWithProperties(Dictionary{});
    form.refuseUndeclaredNames();
}

QCheckBox* ReactionTimeView::collectRTBox() const
{
    return boundControl<QCheckBox>(binder, kCollectRT);
}

QLineEdit* ReactionTimeView::meandelayRTField() const
{
    return boundControl<QLineEdit>(binder, kMeanDelay);
}

ValueStepper* ReactionTimeView::meandelayRTStepperControl() const
{
    return boundControl<ValueStepper>(binder, kMeanDelayStepper);
}

QLineEdit* ReactionTimeView::rangedelayRTField() const
{
    return boundControl<QLineEdit>(binder, kRangeDelay);
}

ValueStepper* ReactionTimeView::rangedelayRTStepperControl() const
{
    return boundControl<ValueStepper>(binder, kRangeDelayStepper);
}

// Rows count from 0 in the order of the child buttons; a row out of range gives null.
QRadioButton* ReactionTimeView::typedelayRTRow(int row) const
{
    const QList<QRadioButton*> buttons = typedelayRT->findChildren<QRadioButton*>();
    return row >= 0 && row < buttons.size() ? buttons.at(row) : nullptr;
}

Dictionary ReactionTimeView::getViewDefaultProperties()
{
    return Dictionary{{"CollectRT", "No"}, {"RTdelayType", "Uniform"}, {"RTdelayMean", "0.500"},
                      {"RTdelayRange", "0.250"}};
}

// Fields show the stored text unchanged, so "0.5" is not rewritten as "0.500"; the steppers get
// the number read from it. The tick is set before updateView, which reads it.
void ReactionTimeView::setViewWithProperties(const Dictionary& properties)
{
    const Dictionary defaults = getViewDefaultProperties();
    const auto text = [&](const char* key) {
        const QString name = QLatin1String(key);
        return properties.stringValue(name, defaults.stringValue(name));
    };
    // Any other type leaves the one shown.
    const QString type = text("RTdelayType");
    for (int row = 0; row < 2; ++row)
        if (type == QLatin1String(kDelayTypes[row]))
            form.selectItemAtIndex(kDelayType, row);
    form.setText(kMeanDelay, text("RTdelayMean"));
    steppers.setValue(kMeanDelayStepper, form.text(kMeanDelay).toDouble());
    form.setText(kRangeDelay, text("RTdelayRange"));
    steppers.setValue(kRangeDelayStepper, form.text(kRangeDelay).toDouble());
    // Only the exact text "Yes" ticks the box; any other value unticks it.
    form.setChecked(kCollectRT, text("CollectRT") == QLatin1String("Yes"));
    updateView();
}

// A state that has no stored text, such as a partly ticked box or no selected type, is logged and
// its key is left out of the result.
Dictionary ReactionTimeView::getViewProperties() const
{
    Dictionary properties;
    const Qt::CheckState collect = form.isPartlyChecked(kCollectRT) ? Qt::PartiallyChecked
                                   : form.isChecked(kCollectRT)     ? Qt::Checked
                                                                    : Qt::Unchecked;
    switch (collect) {
    case Qt::Unchecked: properties.setValue(QStringLiteral("CollectRT"), "No"); break;
    case Qt::Checked: properties.setValue(QStringLiteral("CollectRT"), "Yes"); break;
    default:
        appLog(QStringLiteral("Error in Selected CollectRT in [ReactionTimeView getViewProperties]: %1 does not exist!")
                   .arg(int(collect)));
    }
    const int row = form.indexOfSelectedItem(kDelayType);
    if (row == 0 || row == 1)
        properties.setValue(QStringLiteral("RTdelayType"), QString::fromLatin1(kDelayTypes[row]));
    else
        appLog(QStringLiteral("Error in Selected RTdelayType in [ReactionTimeView getViewProperties]: %1 does not exist!")
                   .arg(row));
    // The delays are saved as the form's text, not as the stepper's number, and also when the
    // collect box is off.
    properties.setValue(QStringLiteral("RTdelayMean"), form.text(kMeanDelay));
    properties.setValue(QStringLiteral("RTdelayRange"), form.text(kRangeDelay));
    return properties;
}

void ReactionTimeView::updateView()
{
    const bool on = form.isChecked(kCollectRT) && form.isEnabled(kCollectRT);
    for (const QString& control : {kDelayType, kMeanDelay, kMeanDelayStepper, kRangeDelay, kRangeDelayStepper})
        form.setEnabled(control, on);
}

void ReactionTimeView::setCollectEnabled(bool enabled)
{
    form.setEnabled(kCollectRT, enabled);
    updateView();
}

// A locked view keeps its tick: (true, true) disables the box and with it the delay controls, but
// changes no value. Turning the view on again does not bring back a tick that turning it off
// removed.
void ReactionTimeView::setEnabled(bool enabled, bool withLockStatus)
{
    if (!enabled)
        form.setChecked(kCollectRT, false);
    setCollectEnabled(enabled && !withLockStatus);
}

// The sender is known by its object name, which must be one of the four delay names; null or any
// other widget is ignored.
void ReactionTimeView::syncTextStepper(QWidget* sender)
{
    const QString name = sender ? sender->objectName() : QString();
    const bool mean = name == kMeanDelay || name == kMeanDelayStepper;
    if (!mean && name != kRangeDelay && name != kRangeDelayStepper)
        return;
    const bool fromStepper = name == kMeanDelayStepper || name == kRangeDelayStepper;
    // A field's text set without its editing ending is the form's first.
    if (auto* field = qobject_cast<QLineEdit*>(sender))
        form.control(name).text = field->text();
    syncDelay(mean ? kMeanDelay : kRangeDelay, mean ? kMeanDelayStepper : kRangeDelayStepper, fromStepper);
}

// A stepper's move always rewrites the field, in three decimals. A typed value moves the stepper
// and is itself rewritten only when outside 0 to 10: 0.75 stays as typed, while 12 is replaced by
// the value the stepper then holds.
void ReactionTimeView::syncDelay(const QString& field, const QString& stepper, bool fromStepper)
{
    if (fromStepper) {
        form.setText(field, delayText(steppers.value(stepper)));
        return;
    }
    // Text that is not a number reads as 0 here.
    const double typed = form.text(field).toDouble();
    steppers.setValue(stepper, typed);
    // The stepper keeps three decimals; only a value outside its limits sends the field back.
    const StepperRange range = steppers.range(stepper);
    if (typed < range.minimum || typed > range.maximum)
        form.setText(field, delayText(steppers.value(stepper)));
}

}  // namespace tp
