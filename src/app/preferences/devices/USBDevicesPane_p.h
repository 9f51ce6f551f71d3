#pragma once
// The USB devices pane of the device sheet: the table of the supported USB devices with their
// status marks and default flags, a page per device named by its product (the boards' pins views,
// the button box's page), the test toggle and the sheet's close button. It shows
// USBDevicesDataSource and hands it every action; going (the sheet or the preferences closed) ends
// a running test.

#include "model/services/ConnectionScope.h"

#include <QWidget>

class QGroupBox;
class QPushButton;
class QStackedWidget;

namespace tp {

class DeviceTableView;
class IOLabBoxPage;
class USBDevicesDataSource;

class USBDevicesPane : public QWidget {
    Q_OBJECT

public:
    explicit USBDevicesPane(USBDevicesDataSource& table, QWidget* parent = nullptr);
    ~USBDevicesPane() override;

    void showPanel();

    DeviceTableView* devicesTableView() const { return tableView; }
    QStackedWidget* devicesTabView() const { return pages; }
    // The page of a device, by its product name; null when the device is not offered.
    QWidget* page(const QString& product) const;
    IOLabBoxPage* buttonBoxPage() const { return boxPage; }
    QPushButton* testDeviceButton() const { return testButton; }
    QPushButton* closePanelButton() const { return closeButton; }

Q_SIGNALS:
    void closeRequested();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makePage(const QString& product);

    USBDevicesDataSource& table;
    DeviceTableView* tableView;
    QGroupBox* pageBox;
    QStackedWidget* pages;
    IOLabBoxPage* boxPage = nullptr;
    QPushButton* testButton;
    QPushButton* closeButton;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
