/*
 * Shows the input-device table with one row per entry and sends ticked boxes back to it. The
 * widget is never the source of truth: after an edit or a rescan, reloadData rebuilds all cells
 * from the entries and stores them as the preference. This keeps screen, device table and
 * preference in step.
 */
#include "app/devices/ResponsePage_p.h"

#include "app/preferences/Preferences_p.h"
#include "model/files/Log.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tp {

namespace {

// The table's columns, identified by the entry keys.
constexpr const char* columns[] = {"DeviceIndex", "DeviceType", "DeviceProduct", "DeviceEnabled", "DeviceDefault"};
// Runs parallel to columns, so a column must be added at the same place in both.
constexpr const char* responseColumnTitles[] = {"#", "Type", "Device", "Enabled", "Default"};
// Columns 0 to 2 are read-only text; 3 and 4 are check boxes. The filling and the edit handling
// both split on this number, so flags must stay last.
constexpr int firstFlagColumn = 3;

}  // namespace

ResponsePage::ResponsePage(InputDeviceTable& devices, Preferences& preferences, QWidget* parent)
    : QWidget(parent), devices(devices), preferences(preferences)
{
    setObjectName(QStringLiteral("ResponsePage"));
    table = new QTableWidget(0, int(std::size(columns)), this);
    table->setObjectName(QStringLiteral("inputDevicesTableView"));
    QStringList headers;
    for (const char* title : responseColumnTitles)
        headers << QLatin1String(title);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    // Column 2 is the product name, which takes the width the others leave.
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(table, &QTableWidget::cellChanged, this, &ResponsePage::cellChanged);

    auto* rescan = new QPushButton(QStringLiteral("Update Devices"), this);
    rescan->setObjectName(QStringLiteral("updateInputDevices"));
    connect(rescan, &QPushButton::clicked, this, &ResponsePage::updateInputDevices);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(rescan);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(buttons);
    // The first fill already writes the preference, before any edit.
    reloadData();
}

void ResponsePage::reloadData()
{
    // Filling cells makes the table emit cellChanged, which would lead back into reloadData.
    // Blocking the widget's signals for the whole fill prevents that loop.
    const QSignalBlocker block(table);
    const Array& entries = devices.entries();
    table->setRowCount(int(entries.count()));
    for (int row = 0; row < entries.count(); ++row) {
        const Dictionary entry = entries.at(row).toDictionary();
        for (int column = 0; column < int(std::size(columns)); ++column) {
            auto* item = new QTableWidgetItem();
            const Value value = entry.value(QLatin1String(columns[column]));
            if (column >= firstFlagColumn) {
                item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setText(value.toString());
            }
            // The table owns the item from here on and deletes the one it replaces, so items from
            // an earlier fill need no cleanup.
            table->setItem(row, column, item);
        }
    }
    table->resizeColumnsToContents();
    preferences.setControlValue("inputDevices", entries);
}

// Only the position of the edited box matters; its new state is read from the item. The page then
// shows what the device table holds after the call, not what was clicked, so a state the table
// changes or refuses is corrected on screen.
void ResponsePage::cellChanged(int row, int column)
{
    if (column < firstFlagColumn)
        return;
    const bool on = table->item(row, column)->checkState() == Qt::Checked;
    devices.setObjectValue(on, QLatin1String(columns[column]), row);
    reloadData();
}

void ResponsePage::updateInputDevices()
{
    // The old registration is released before the new one is made. The entries are read only after
    // both calls, so the log line and the reloaded table describe the result of the rescan.
    UnregisterHID();
    RegisterHID();
    QStringList found;
    for (const Value& entry : devices.entries()) {
        const Dictionary device = entry.toDictionary();
        QString facts = device.boolValue(QStringLiteral("DeviceEnabled")) ? QStringLiteral("enabled")
                                                                           : QStringLiteral("disabled");
        if (device.boolValue(QStringLiteral("DeviceDefault")))
            facts += QStringLiteral(", default");
        // A line reads like #1 Mouse 'Pad' (enabled, default). The four texts go in with one arg
        // call, so a percent sign and digit in a product name is not taken for a placeholder.
        found << QStringLiteral("#%1 %2 '%3' (%4)")
                     .arg(device.stringValue(QStringLiteral("DeviceIndex")),
                          device.stringValue(QStringLiteral("DeviceType")),
                          device.stringValue(QStringLiteral("DeviceProduct")), facts);
    }
    appLog(QStringLiteral("inputDevices = %1")
               .arg(found.isEmpty() ? QStringLiteral("none") : found.join(QStringLiteral("; "))));
    reloadData();
}

}  // namespace tp
