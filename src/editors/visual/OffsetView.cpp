#include "editors/visual/OffsetView.h"

#include "editors/visual/DrawerTables.h"
#include "model/values/StringExtensions.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace tp {

OffsetView::OffsetView(QWidget* parent) : QWidget(parent)
{
    typePopUp = new QComboBox(this);
    typePopUp->setObjectName(QStringLiteral("typePopUpButton"));
    typePopUp->addItems(stringListOf(kTerminationTypes));

    durationGroup = new QGroupBox(tr("Duration"), this);
    durationGroup->setObjectName(QStringLiteral("durationBox"));
    auto* durationText = new QLabel(tr("The event ends when its duration has elapsed."), durationGroup);
    durationText->setWordWrap(true);
    (new QVBoxLayout(durationGroup))->addWidget(durationText);

    deviceGroup = new QGroupBox(tr("Input device"), this);
    deviceGroup->setObjectName(QStringLiteral("deviceBox"));
    devicePopUp = new QComboBox(deviceGroup);
    devicePopUp->setObjectName(QStringLiteral("devicePopUpMenu"));
    deviceRelease = new QCheckBox(tr("Wait for release"), deviceGroup);
    deviceRelease->setObjectName(QStringLiteral("deviceRelease"));
    auto* deviceLayout = new QFormLayout(deviceGroup);
    deviceLayout->addRow(tr("Device:"), devicePopUp);
    deviceLayout->addRow(QString(), deviceRelease);

    eventsGroup = new QGroupBox(tr("Input events"), this);
    eventsGroup->setObjectName(QStringLiteral("eventsPopUpMenuBox"));
    eventsInput = new QComboBox(eventsGroup);
    eventsInput->setObjectName(QStringLiteral("eventsPopUpInput"));
    eventsInput->setEditable(true);
    eventsInput->setInsertPolicy(QComboBox::NoInsert);
    eventsInput->setMinimumContentsLength(12);
    (new QVBoxLayout(eventsGroup))->addWidget(eventsInput);

    auto* typeRow = new QFormLayout;
    typeRow->addRow(tr("Ends with:"), typePopUp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(typeRow);
    layout->addWidget(durationGroup);
    layout->addWidget(deviceGroup);
    layout->addWidget(eventsGroup);
    layout->addStretch(1);

    connect(typePopUp, &QComboBox::activated, this, &OffsetView::selectType);
    connect(devicePopUp, &QComboBox::activated, this, &OffsetView::selectDevice);

    createdSize = sizeHint();
    resize(createdSize);
    showGroupsOfType(typePopUp->currentText());
}

void OffsetView::selectTitle(QComboBox* popUp, const QString& title)
{
    int index = popUp->findText(title);
    if (index < 0 && !title.isEmpty()) {
        popUp->addItem(title);
        index = popUp->count() - 1;
    }
    popUp->setCurrentIndex(index);
}

void OffsetView::showGroupsOfType(const QString& type)
{
    const TerminationGroups groups = groupsForTerminationType(type);
    deviceGroup->setVisible(groups.device);
    eventsGroup->setVisible(groups.events);
    durationGroup->setVisible(groups.duration);
}

void OffsetView::offerEvents(const QStringList& entries)
{
    const QString text = eventsInput->currentText();
    const QSignalBlocker blocker(eventsInput);
    eventsInput->clear();
    eventsInput->addItems(entries);
    eventsInput->setEditText(text);
}

void OffsetView::setViewWithProperties(const Dictionary& properties)
{
    devicePopUp->clear();
    devicePopUp->addItems(appServices().getValidInputDevicesList());
    // The run reads any other type as "Duration", so that is what an unknown type shows.
    const QString type = properties.stringValue(QStringLiteral("TerminationType"));
    typePopUp->setCurrentIndex(std::max(0, typePopUp->findText(type)));
    const QString device = properties.stringValue(QStringLiteral("TerminationDevice"));
    selectTitle(devicePopUp, device);
    showGroupsOfType(typePopUp->currentText());
    if (typePopUp->currentText() == QLatin1String("Duration"))
        return;
    offerEvents({});
    if (const std::optional<DeviceEvents> events = eventsForLoadedDevice(device)) {
        offerEvents(events->entries);
        eventsInput->setEditText(properties.stringValue(events->key));
    } else {
        appLog(QStringLiteral("Device '%1' not supported yet in OffsetView setViewWithProperties").arg(device));
    }
    eventsInput->setEditable(true);
    deviceRelease->setChecked(properties.boolValue(QStringLiteral("TerminationWaitRelease")));
}

Dictionary OffsetView::getViewProperties() const
{
    Dictionary properties{{"TerminationType", typePopUp->currentText()},
                          {"TerminationDevice", devicePopUp->currentText()},
                          {"TerminationWaitRelease", deviceRelease->isChecked()}};
    for (const char* key : kTerminationEventsKeys)
        properties.setValue(QLatin1String(key), eventsInput->currentText());
    return properties;
}

void OffsetView::selectType()
{
    const QString type = typePopUp->currentText();
    showGroupsOfType(type);
    if (type != QLatin1String("Duration"))
        deviceRelease->setChecked(false);
}

void OffsetView::selectDevice()
{
    const DeviceEvents events = eventsForChosenDevice(devicePopUp->currentText());
    eventsGroup->setVisible(true);
    offerEvents(events.entries);
    eventsInput->setEditText(events.entries.value(0));
}

}  // namespace tp
