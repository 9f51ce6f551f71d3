#pragma once
// The network devices pane of the device sheet: the table of the network devices (the recording
// station) with its status mark, default flag and the address and port the user types, the
// properties box showing the selected device's event editor, the connect toggle, the send button
// and the sheet's close button. It shows NetworkDevicesDataSource and hands it every action; going
// (the sheet or the preferences closed) disconnects a connected station, ending its recording.

#include "model/services/ConnectionScope.h"

#include <QWidget>

class QPushButton;

namespace tp {

class DevicePropertiesBox;
class DeviceTableView;
class NetworkDevicesDataSource;

class NetworkDevicesPane : public QWidget {
    Q_OBJECT

public:
    explicit NetworkDevicesPane(NetworkDevicesDataSource& table, QWidget* parent = nullptr);
    ~NetworkDevicesPane() override;

    void showPanel();

    DeviceTableView* devicesTableView() const { return tableView; }
    DevicePropertiesBox* propertiesBox() const { return box; }
    QPushButton* startDeviceButton() const { return connectButton; }
    QPushButton* sendDeviceButton() const { return sendButton; }
    QPushButton* closePanelButton() const { return closeButton; }

Q_SIGNALS:
    void closeRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    NetworkDevicesDataSource& table;
    DeviceTableView* tableView;
    DevicePropertiesBox* box;
    QPushButton* connectButton;
    QPushButton* sendButton;
    QPushButton* closeButton;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
