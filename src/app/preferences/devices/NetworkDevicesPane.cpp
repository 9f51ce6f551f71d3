/*
 * Lays out the device table, the event box and the buttons, and redraws them from the table's
 * panel state. Both action buttons call testDevice with a value telling which was pressed, then
 * showPanel reads the state that results. Reloads of the table view lead to the same showPanel.
 * The pane keeps no connection state of its own, and ends the device test when it is hidden or
 * destroyed.
 */
#include "app/preferences/devices/NetworkDevicesPane_p.h"

#include "app/preferences/devices/DeviceTableView_p.h"
#include "devices/network/NetStationController.h"
#include "devices/tables/NetworkDevicesDataSource.h"
#include "editors/devices/DevicePropertiesBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

NetworkDevicesPane::NetworkDevicesPane(NetworkDevicesDataSource& table, QWidget* parent)
    : QWidget(parent), table(table)
{
    setObjectName(QStringLiteral("NetworkDevicesPane"));
    tableView = new DeviceTableView(
        table,
        {{QStringLiteral("DeviceDefault"), QStringLiteral("Default"), DataSourceColumn::Kind::Check, true},
         {QStringLiteral("DeviceProduct"), QStringLiteral("Device")},
         {QStringLiteral("DeviceIP"), QStringLiteral("Address"), DataSourceColumn::Kind::Text, true, 15},
         {QStringLiteral("DevicePort"), QStringLiteral("Port"), DataSourceColumn::Kind::Text, true, 5}},
        this);
    auto* properties = new QGroupBox(QStringLiteral("Event"), this);
    box = new DevicePropertiesBox(properties);
    auto* propertiesLayout = new QVBoxLayout(properties);
    propertiesLayout->setContentsMargins(4, 4, 4, 4);
    propertiesLayout->addWidget(box);

    // Made without a text: showPanel gives it the title, check and enabled state, so the
    // constructor has to call that before it ends.
    connectButton = new QPushButton(this);
    connectButton->setObjectName(QStringLiteral("startDeviceButton"));
    connectButton->setCheckable(true);
    sendButton = new QPushButton(QStringLiteral("Send"), this);
    sendButton->setObjectName(QStringLiteral("sendDeviceButton"));
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closePanelButton"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(connectButton);
    buttons->addWidget(sendButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableView);
    layout->addWidget(properties, 1);
    layout->addLayout(buttons);

    connect(tableView, &DeviceTableView::reloaded, this, &NetworkDevicesPane::showPanel);
    // The toggle flips itself on the click. Showing the panel afterwards sets it to the state's
    // connectButtonOn, so it follows the table even where that differs from the click.
    connect(connectButton, &QPushButton::clicked, &lambdaScope, [this] {
        this->table.testDevice(NetworkDevicesDataSource::Sender::ConnectButton);
        showPanel();
    });
    connect(sendButton, &QPushButton::clicked, &lambdaScope, [this] {
        this->table.testDevice(NetworkDevicesDataSource::Sender::SendButton);
        showPanel();
    });
    connect(closeButton, &QPushButton::clicked, this, &NetworkDevicesPane::closeRequested);
    showPanel();
}

// Once this body is done, a hide from QWidget's own destructor no longer reaches the hideEvent
// below, so the test is ended here too.
NetworkDevicesPane::~NetworkDevicesPane()
{
    table.endDeviceTest();
}

void NetworkDevicesPane::showPanel()
{
    const NetworkPanelState& state = table.panel();
    connectButton->setEnabled(state.connectButtonEnabled);
    connectButton->setChecked(state.connectButtonOn);
    connectButton->setText(state.connectButtonTitle);
    sendButton->setEnabled(state.sendButtonEnabled);
    // The event editor belongs to the station's controller and is only lent to the box; a state
    // without properties passes null in its place.
    box->setContentView(state.showsPropertiesView ? table.netStation().getPropertiesView() : nullptr);
}

void NetworkDevicesPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and leaves
    // the station connected. Any other hide ends the test, and the controls are redrawn so that
    // they are right when the pane is shown again.
    if (!event->spontaneous()) {
        table.endDeviceTest();
        showPanel();
    }
}

}  // namespace tp
