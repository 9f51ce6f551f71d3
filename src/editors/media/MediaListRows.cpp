/*
 * Builds the form rows that list panes share for presentation order and durations, and puts values
 * into them. The row functions prepare the pop-up items and stepper ranges and return or add the
 * rows; the show functions later find the same controls by name. User changes come back through
 * the rows' handlers, which hold references to the form and to the caller's frame or string, so
 * these must outlive the rows.
 */
#include "editors/media/MediaListRows_p.h"

#include "editors/base/BoundControl.h"
#include "editors/media/MediaListFrame_p.h"
#include "widgets/forms/FieldPartners.h"
#include "widgets/forms/FormRows.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tp {

namespace {

// Setup and show functions reach a control only through these names, so both must use the same
// constant.
constexpr const char* kListOrder = "presentationOrder";
constexpr const char* kListDuration = "listDuration";
constexpr const char* kListDurationStepper = "listDurationStepper";
constexpr const char* kFrameDuration = "frameDuration";
constexpr const char* kFrameDurationStepper = "frameDurationStepper";

}  // namespace

FormRow presentationRow(const char* label, SheetForm& form, QString& mode)
{
    for (const QString& title : MediaListFrame::presentationModes())
        form.addItem(QLatin1String(kListOrder), title);
    // Selects the first title in the form only; mode keeps the caller's value until the handler
    // runs.
    form.selectItemAtIndex(QLatin1String(kListOrder), 0);
    return {.label = label,
            .name = kListOrder,
            .kind = FieldKind::PopUp,
            .changed = [&form, &mode] { mode = form.titleOfSelectedItem(QLatin1String(kListOrder)); }};
}

// A mode that is not among the titles, such as "Random Selection", leaves the pop-up as it is.
void showOfferedPresentation(SheetForm& form, const QString& mode)
{
    if (form.items(QLatin1String(kListOrder)).contains(mode))
        form.selectItemWithTitle(QLatin1String(kListOrder), mode);
}

FormRow frameDurationRow(MediaListFrame& frame, SheetForm& form, SheetSteppers& steppers)
{
    steppers.define(QLatin1String(kFrameDurationStepper), {0.0, 100000.0, 0.1});
    // Matches the frame's initial durationStepper of 1.0.
    steppers.setValue(QLatin1String(kFrameDurationStepper), 1.0);
    // One handler serves the field and the stepper, and it takes the duration from the field's
    // text in both cases.
    const auto shown = [&frame, &form] { frame.showDuration(form.text(QLatin1String(kFrameDuration))); };
    return {.label = "Duration:", .name = kFrameDuration, .stepper = kFrameDurationStepper, .changed = shown,
            .stepped = shown};
}

void showFrameDuration(const MediaListFrame& frame, SheetForm& form, FieldPartners& partners)
{
    // The text is set first, so that the partner follows the new one.
    form.setText(QLatin1String(kFrameDuration), frame.durationText);
    partners.followField(QLatin1String(kFrameDuration));
}

// The buttons have no parent yet: they get one when the caller installs the returned layout in a
// widget.
QHBoxLayout* addAndRemoveButtons(QPushButton*& add, QPushButton*& remove)
{
    auto* buttons = new QHBoxLayout;
    add = new QPushButton(QStringLiteral("Add..."));
    remove = new QPushButton(QStringLiteral("Remove"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    return buttons;
}

void addOrderAndDuration(FormRows& rows, QFormLayout* layout, SheetBinder& binder, SheetSteppers& steppers,
                         QString& order)
{
    SheetForm& form = binder.formModel();
    steppers.define(QLatin1String(kListDurationStepper), {0, 100000, 0.1});
    // The list duration is for display: its stepper is disabled here and its field made read-only
    // below, once rows.add has run.
    form.setEnabled(QLatin1String(kListDurationStepper), false);
    rows.add(layout, {presentationRow("Order:", form, order),
                      {.label = "Duration (s):", .name = kListDuration, .stepper = kListDurationStepper}});
    boundControl<QLineEdit>(binder, QLatin1String(kListDuration))->setReadOnly(true);
}

// Text and stepper value are passed separately, and neither is derived from the other here.
void showOrderAndDuration(SheetForm& form, SheetSteppers& steppers, const QString& order,
                          const QString& durationText, double durationStepper)
{
    form.selectItemWithTitle(QLatin1String(kListOrder), order);
    form.setText(QLatin1String(kListDuration), durationText);
    steppers.setValue(QLatin1String(kListDurationStepper), durationStepper);
}

}  // namespace tp
