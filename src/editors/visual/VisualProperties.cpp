/*
 * Shows and edits an event's duration, modulation, strength, colour and position, with the values
 * and rules kept in one logic object. An edit is first handed to the logic, and then the whole
 * pane is drawn again from it, so a change in one value can show up in others. Typed text takes a
 * separate path: it waits until editing ends or until the properties are read. The colour and
 * position views work on parts of the same logic and are refreshed together with the pane.
 */
#include "editors/visual/VisualProperties.h"

#include "editors/base/BoundControl.h"
#include "editors/base/DesignerServices.h"
#include "editors/visual/ColorSpaceView_p.h"
#include "editors/visual/CoordinateView_p.h"
#include "widgets/controls/ValueStepper.h"
#include "widgets/forms/FormRows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tp {
namespace {

const QString kDurationField = QStringLiteral("durationTextField");
const QString kDurationStepper = QStringLiteral("durationStepper");
const QString kModulationPopUp = QStringLiteral("modulationType");
const QString kStrengthField = QStringLiteral("modulationTextField");
const QString kStrengthStepper = QStringLiteral("modulationStepper");
const QString kOverflow = QStringLiteral("indicatorOverflow");
const QString kAddon = QStringLiteral("addonProperties");
const QString kResolutionLabel = QStringLiteral("csResolutionLabel");
const QString kResolution = QStringLiteral("csResolutionTextField");
const QString kBits = QStringLiteral("bitsResolutionTextField");

// Durations run from 0 to 3600 seconds in steps of 0.1. The strength's limits come from the
// logic's own constants, so the stepper and the logic cannot drift apart.
constexpr StepperRange kDurationRange{0.0, 3600.0, 0.1};
constexpr StepperRange kStrengthRange{VisualPropertiesModel::kStrengthMinimum, VisualPropertiesModel::kStrengthMaximum,
                                      1.0};

}  // namespace

// Both build steps must come before showModel, which uses the colour and position views and fills
// the resolution fields. The callback given to typing runs only for text the user typed.
VisualProperties::VisualProperties(DesignerServices& designer, QWidget* parent)
    : QWidget(parent), designer(designer), logic(designer), typing([this](const QString& field) { fieldEdited(field); })
{
    for (const QString& type : VisualPropertiesModel::allModulationTypes())
        form.addItem(kModulationPopUp, type);
    steppers.define(kDurationStepper, kDurationRange);
    steppers.define(kStrengthStepper, kStrengthRange);
    buildControls();
    buildAddonProperties();
    showModel();
    form.refuseUndeclaredNames();
}

void VisualProperties::buildControls()
{
    using Sender = VisualPropertiesModel::Sender;
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(fields);
    FormRows rows(binder, &steppers);
    rows.setStepperSpacing(2);
    // The duration row has an action for its stepper but none for its field, because a typed
    // duration arrives through typing and fieldEdited. The strength row works the same way.
    rows.add(fields, {{.label = "Duration:",
                     .name = kDurationField,
                     .kind = FieldKind::Text,
                     .stepper = kDurationStepper,
                     .stepped = [this] { parameterEdited(Sender::DurationStepper); },
                     .unit = "s"},
                    {.label = "Modulation:",
                     .name = kModulationPopUp,
                     .kind = FieldKind::PopUp,
                     .changed =
                         [this] {
                             // The pop-up does not keep the user's choice by itself: showModel
                             // selects the type the logic holds after the call.
                             logic.chooseModulationType(form.titleOfSelectedItem(kModulationPopUp));
                             showModel();
                         }},
                    {.label = "Strength:",
                     .kind = FieldKind::Custom,
                     .custom = [this](QWidget* parent) { return makeStrengthRow(parent); }}});
    addonButton = new QPushButton(tr("Resolution..."), this);
    colourView = new ColorSpaceView(logic.colorspaceView(), this);
    positionView = new CoordinateView(logic.coordinateView(), this);
    layout->addWidget(colourView);
    layout->addWidget(positionView);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(addonButton);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(addonButton, &QPushButton::clicked, this, &VisualProperties::toggleAttachedProperties);
    // A colour edit can affect more than the colour view, such as the overflow mark, so the whole
    // pane is shown again.
    connect(colourView, &ColorSpaceView::edited, this, &VisualProperties::showModel);
}

// The strength's field and stepper, then the mark of a strength beyond the display's range, as
// close as the stepper; a click on the mark lowers the strength to the largest that fits.
QWidget* VisualProperties::makeStrengthRow(QWidget* parent)
{
    using Sender = VisualPropertiesModel::Sender;
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FormRows rows(binder, &steppers);
    rows.setStepperSpacing(2);
    layout->addWidget(rows.make(row, {.name = kStrengthField,
                                      .kind = FieldKind::Text,
                                      .stepper = kStrengthStepper,
                                      .stepped = [this] { parameterEdited(Sender::StrengthStepper); }}),
                      1);
    auto* overflow = new QToolButton(row);
    overflow->setText(QStringLiteral("\u26A0"));
    overflow->setToolTip(tr("The colour exceeds the display's range: lower the strength to the largest that fits"));
    overflow->setStyleSheet(QStringLiteral("color: #c62828; font-weight: bold;"));
    // The mark's text never changes, so there is nothing to do when it is shown; binding it lets
    // the form control its visibility and enabled state by name.
    binder.custom(overflow, kOverflow, [](const FormControl&) {});
    // The connection is tied to lambdaScope and ends when that object is destroyed, so the lambda
    // cannot run after it.
    connect(overflow, &QToolButton::clicked, &lambdaScope, [this] {
        logic.fixOverflow();
        showModel();
    });
    layout->addWidget(overflow);
    return row;
}

// Builds the resolution panel as a hidden child of the pane; toggleAttachedProperties later hands
// it to the designer together with its button.
void VisualProperties::buildAddonProperties()
{
    addon = new QWidget(this);
    addon->setObjectName(kAddon);
    addon->hide();
    auto* resolutionLabel = new QLabel(addon);
    binder.label(resolutionLabel, kResolutionLabel);
    auto* layout = new QFormLayout(addon);
    FormRows rows(binder);
    layout->addRow(resolutionLabel, rows.make(addon, {.name = kResolution, .kind = FieldKind::Text}));
    rows.add(layout, {{.label = "Bits:", .name = kBits, .kind = FieldKind::Text}});
    // Runs after both rows exist, so it reaches the resolution and the bits field alike. Both only
    // display what the logic reports.
    for (QLineEdit* field : addon->findChildren<QLineEdit*>())
        field->setReadOnly(true);
}

QLineEdit* VisualProperties::durationTextField() const
{
    return boundControl<QLineEdit>(binder, kDurationField);
}

ValueStepper* VisualProperties::durationStepperControl() const
{
    return boundControl<ValueStepper>(binder, kDurationStepper);
}

QComboBox* VisualProperties::modulationTypePopUp() const
{
    return boundControl<QComboBox>(binder, kModulationPopUp);
}

QLineEdit* VisualProperties::modulationTextField() const
{
    return boundControl<QLineEdit>(binder, kStrengthField);
}

ValueStepper* VisualProperties::modulationStepper() const
{
    return boundControl<ValueStepper>(binder, kStrengthStepper);
}

QToolButton* VisualProperties::indicatorOverflow() const
{
    return boundControl<QToolButton>(binder, kOverflow);
}

QLabel* VisualProperties::resolutionLabel() const
{
    return boundControl<QLabel>(binder, kResolutionLabel);
}

QLineEdit* VisualProperties::resolutionTextField() const
{
    return boundControl<QLineEdit>(binder, kResolution);
}

QLineEdit* VisualProperties::bitsTextField() const
{
    return boundControl<QLineEdit>(binder, kBits);
}

// A field's edit is taken once: the preview it redraws reads the properties back, which must not
// take the same typing again.
void VisualProperties::fieldEdited(const QString& name)
{
    using Sender = VisualPropertiesModel::Sender;
    // The text is stored before the update, because parameterEdited passes on only which control
    // was used. Names other than these two are ignored.
    if (name == kDurationField) {
        logic.setDurationFieldText(form.text(name));
        parameterEdited(Sender::DurationField);
    } else if (name == kStrengthField) {
        logic.setStrengthFieldText(form.text(name));
        parameterEdited(Sender::StrengthField);
    }
}

// A stepper's value is fetched here, while a field's text was already stored by fieldEdited. If
// the duration stepper moves from 0.5 to 0.6, the logic receives 0.6, updates for that sender, and
// showModel then writes the logic's text into the field.
void VisualProperties::parameterEdited(VisualPropertiesModel::Sender sender)
{
    using Sender = VisualPropertiesModel::Sender;
    if (sender == Sender::DurationStepper)
        logic.setDurationStepperValue(steppers.value(kDurationStepper));
    else if (sender == Sender::StrengthStepper)
        logic.setStrengthStepperValue(steppers.value(kStrengthStepper));
    logic.updateStimulusParameter(sender);
    showModel();
}

// The logic is told after the designer has toggled the panel, and the pane is shown last so that
// it reflects the result.
void VisualProperties::toggleAttachedProperties()
{
    designer.toggleAttachedProperties(addonButton, addon);
    logic.attachedPropertiesToggled();
    showModel();
}

// Showing the new event also drops typing that had not ended, so text meant for the previous event
// is not taken as an edit of this one.
void VisualProperties::setViewWithProperties(Dictionary& event, const std::optional<QStringList>& enabledTypes,
                                             StimulusController* controller)
{
    logic.setViewWithProperties(event, enabledTypes, controller);
    showModel();
}

// Not const, since ending the typing can change the logic and redraw the pane. It must come before
// the logic fills the event, or the typed text would be missing from it.
void VisualProperties::getViewProperties(Dictionary& event)
{
    // A field still being typed in counts.
    typing.endTyping();
    logic.getViewProperties(event);
}

void VisualProperties::setOverflowIndicator(bool shown)
{
    logic.setOverflowIndicator(shown);
    showModel();
}

// Rewrites every control from the logic and takes nothing from them, so an edit must be in the
// logic before this is called.
void VisualProperties::showModel()
{
    // The texts set below replace what was typed. Without this, the end of editing would report
    // the logic's own text as a user's edit.
    typing.forget();
    const QStringList types = form.items(kModulationPopUp);
    // Availability is asked again each time, since it may change with the logic's state; a type
    // that does not pass stays in the list, marked unavailable.
    for (int i = 0; i < types.size(); ++i)
        form.setMark(kModulationPopUp, i, logic.validateMenuItem(types[i]) ? ItemMark::Plain : ItemMark::Unavailable);
    form.selectItemWithTitle(kModulationPopUp, logic.getContrastLuminanceType());
    form.setText(kDurationField, logic.durationFieldText());
    steppers.setValue(kDurationStepper, logic.durationStepperValue());
    form.control(kStrengthField).placeholder = logic.strengthPlaceholder();
    form.setText(kStrengthField, logic.strengthFieldText());
    steppers.setValue(kStrengthStepper, logic.strengthStepperValue());
    // Field and stepper take the same answer, so the strength is never editable through just one
    // of them.
    form.setEnabled(kStrengthField, logic.strengthEnabled());
    form.setEnabled(kStrengthStepper, logic.strengthEnabled());
    form.setVisible(kOverflow, logic.isOverflowShown());
    form.setEnabled(kOverflow, logic.isOverflowShown());
    form.setText(kResolutionLabel, logic.resolutionLabel());
    form.setText(kResolution, logic.resolutionText());
    form.setText(kBits, logic.bitsText());
    colourView->showModel();
    positionView->showModel();
}

}  // namespace tp
