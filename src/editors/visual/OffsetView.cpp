/*
 * Builds the controls that say how an event ends and converts between them and a dictionary. The
 * termination type drives the layout: showGroupsOfType shows or hides the device, events and
 * duration groups through the form. The chosen device drives the suggestions, which offerEvents
 * puts in the events box together with a text. Loading takes that text from the dictionary, while
 * a device chosen by the user replaces it with the first suggestion.
 */
#include "editors/visual/OffsetView.h"

#include "editors/base/BoundControl.h"
#include "editors/visual/DrawerTables.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/StringExtensions.h"
#include "widgets/forms/FormRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {
namespace {

const QString kType = QStringLiteral("typePopUpButton");
const QString kDevice = QStringLiteral("devicePopUpMenu");
const QString kEvents = QStringLiteral("eventsPopUpInput");
const QString kRelease = QStringLiteral("deviceRelease");
const QString kDurationGroup = QStringLiteral("durationBox");
const QString kDeviceGroup = QStringLiteral("deviceBox");
const QString kEventsGroup = QStringLiteral("eventsPopUpMenuBox");

}  // namespace

OffsetView::OffsetView(QWidget* parent) : QWidget(parent)
{
    for (const QString& type : stringListOf(kTerminationTypes))
        form.addItem(kType, type);
    // "Duration" is the first termination type, so a new view starts with it.
    form.selectItemAtIndex(kType, 0);
    FormRows rows(binder);
    auto* layout = new QVBoxLayout(this);
    auto* typeRow = new QFormLayout;
    layout->addLayout(typeRow);
    rows.add(typeRow, {{.label = "Ends with:", .name = kType, .kind = FieldKind::PopUp, .changed = [this] {
                            selectType();
                        }}});

    QGroupBox* duration = makeGroup(tr("Duration"), kDurationGroup);
    auto* durationText = new QLabel(tr("The event ends when its duration has elapsed."), duration);
    durationText->setWordWrap(true);
    (new QVBoxLayout(duration))->addWidget(durationText);

    QGroupBox* device = makeGroup(tr("Input device"), kDeviceGroup);
    rows.add(new QFormLayout(device),
             {{.label = "Device:", .name = kDevice, .kind = FieldKind::PopUp, .changed = [this] { selectDevice(); }},
              {.label = "Wait for release", .name = kRelease, .kind = FieldKind::Check, .indented = true}});

    QGroupBox* events = makeGroup(tr("Input events"), kEventsGroup);
    QWidget* input = rows.make(events, {.name = kEvents, .kind = FieldKind::ComboBox, .width = 12});
    (new QVBoxLayout(events))->addWidget(input);

    for (QWidget* group : {duration, device, events})
        layout->addWidget(group);
    layout->addStretch(1);

    // Measured before showGroupsOfType hides the device and events groups for the initial
    // "Duration", so that the default size is not taken from the reduced layout.
    createdSize = sizeHint();
    resize(createdSize);
    showGroupsOfType(form.titleOfSelectedItem(kType));
    form.refuseUndeclaredNames();
}

// The name given to the binder is what lets showGroupsOfType reach the box through
// form.setVisible.
QGroupBox* OffsetView::makeGroup(const QString& title, const QString& name)
{
    auto* group = new QGroupBox(title, this);
    binder.shownOnly(group, name);
    return group;
}

QComboBox* OffsetView::typePopUpButton() const
{
    return boundControl<QComboBox>(binder, kType);
}

QComboBox* OffsetView::devicePopUpMenu() const
{
    return boundControl<QComboBox>(binder, kDevice);
}

QComboBox* OffsetView::eventsPopUpInput() const
{
    return boundControl<QComboBox>(binder, kEvents);
}

QCheckBox* OffsetView::deviceReleaseBox() const
{
    return boundControl<QCheckBox>(binder, kRelease);
}

QGroupBox* OffsetView::deviceBox() const
{
    return boundControl<QGroupBox>(binder, kDeviceGroup);
}

QGroupBox* OffsetView::durationBox() const
{
    return boundControl<QGroupBox>(binder, kDurationGroup);
}

QGroupBox* OffsetView::eventsPopUpMenuBox() const
{
    return boundControl<QGroupBox>(binder, kEventsGroup);
}

// An empty title adds nothing and leaves the selection to the form. A stored device missing from
// the valid list is appended, so getViewProperties can return it unchanged.
void OffsetView::selectTitle(const QString& name, const QString& title)
{
    if (!form.selectItemWithTitle(name, title) && !title.isEmpty()) {
        form.addItem(name, title);
        form.selectItemWithTitle(name, title);
    }
}

void OffsetView::showGroupsOfType(const QString& type)
{
    const TerminationGroups groups = groupsForTerminationType(type);
    form.setVisible(kDeviceGroup, groups.device);
    form.setVisible(kEventsGroup, groups.events);
    form.setVisible(kDurationGroup, groups.duration);
}

// Replaces the suggestions of the previous device completely. With no entries the selection is -1,
// meaning none, and the field still gets the text.
void OffsetView::offerEvents(const QStringList& entries, const QString& text)
{
    FormControl& events = form.control(kEvents);
    events.items = entries;
    events.marks.clear();
    // As a pop-up given items shows its first, the text then typed over it.
    events.selected = entries.isEmpty() ? -1 : 0;
    form.setText(kEvents, text);
}

void OffsetView::setViewWithProperties(const Dictionary& properties)
{
    // Emptying the list first also drops a title that selectTitle appended for an earlier event.
    form.removeAllItems(kDevice);
    for (const QString& device : appServices().getValidInputDevicesList())
        form.addItem(kDevice, device);
    // The run reads any other type as "Duration", so that is what an unknown type shows.
    const QString type = properties.stringValue(QStringLiteral("TerminationType"));
    // indexOf gives -1 for a type not in the list, and the maximum with 0 turns that into the
    // first item.
    form.selectItemAtIndex(kType, std::max(0, int(form.items(kType).indexOf(type))));
    const QString device = properties.stringValue(QStringLiteral("TerminationDevice"));
    selectTitle(kDevice, device);
    showGroupsOfType(form.titleOfSelectedItem(kType));
    // The events and release controls are hidden for this type, so their keys are not read and the
    // controls keep what they held.
    if (form.titleOfSelectedItem(kType) == QLatin1String("Duration"))
        return;
    if (const std::optional<DeviceEvents> events = eventsForLoadedDevice(device)) {
        // The key depends on the device: "Mouse" reads "TerminationMouseEvents", while "Keyboard"
        // and "Keypad" both read "TerminationKeyboardEvents".
        offerEvents(events->entries, properties.stringValue(events->key));
    } else {
        // A device without a list, an empty name included, loses the suggestions but keeps the
        // text already in the field.
        offerEvents({}, form.text(kEvents));
        appLog(QStringLiteral("Device '%1' not supported yet in OffsetView setViewWithProperties").arg(device));
    }
    form.setChecked(kRelease, properties.boolValue(QStringLiteral("TerminationWaitRelease")));
}

Dictionary OffsetView::getViewProperties() const
{
    Dictionary properties{{"TerminationType", form.titleOfSelectedItem(kType)},
                          {"TerminationDevice", form.titleOfSelectedItem(kDevice)},
                          {"TerminationWaitRelease", form.isChecked(kRelease)}};
    // Loading reads just the one key that belongs to the device. Writing the text under all four
    // means it is found again whichever device is stored, without looking the device up here.
    for (const char* key : kTerminationEventsKeys)
        properties.setValue(QLatin1String(key), form.text(kEvents));
    return properties;
}

void OffsetView::selectType()
{
    const QString type = form.titleOfSelectedItem(kType);
    showGroupsOfType(type);
    // Each choice of an input-based type clears the box, even a move from "Subject Input" to
    // "First that occurs". Loading sets the box from the dictionary instead.
    if (type != QLatin1String("Duration"))
        form.setChecked(kRelease, false);
}

// Choosing a device overwrites the events text with the first entry: "Mouse" gives "Right Button"
// and "Gamepad" gives "Button 1". It uses the lookup that always returns a list, so "Keypad" gets
// the keyboard's and starts with "a,z".
void OffsetView::selectDevice()
{
    const DeviceEvents events = eventsForChosenDevice(form.titleOfSelectedItem(kDevice));
    form.setVisible(kEventsGroup, true);
    // value(0) would give an empty string for an empty list, where indexing would be out of range.
    offerEvents(events.entries, events.entries.value(0));
}

}  // namespace tp
