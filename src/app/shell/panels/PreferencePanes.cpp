/*
 * Makes the preferences window on first request and fills it with the application's own pages.
 * window() is the way in: it makes the window, ties it to the help and then has the pages made,
 * the device sheet among them. The device sheet in turn gets its panes, each working on one of the
 * shared device tables except the response pads' view. Later requests return the same objects.
 */
#include "app/shell/panels/PreferencePanes_p.h"

#include "app/devices/DeviceSheet_p.h"
#include "app/devices/IODevicesPage_p.h"
#include "app/devices/ResponsePage_p.h"
#include "app/display/DisplayPane_p.h"
#include "app/help/ApplicationHelp_p.h"
#include "app/preferences/devices/NetworkDevicesPane_p.h"
#include "app/preferences/devices/SerialDevicesPane_p.h"
#include "app/preferences/devices/USBDevicesPane_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/sound/SoundPage_p.h"
#include "devices/tables/DeviceTables.h"
#include "editors/devices/fORPView.h"
#include "presentation/input/InputDeviceTable.h"

#include <QFormLayout>
#include <QTableWidget>

namespace tp {

PreferencesWindow& PreferencePanes::window()
{
    // The member is set before makePages() runs, because the pages are added through it; a further
    // call then finds the window and makes nothing.
    if (!preferencesWindow) {
        preferencesWindow = new PreferencesWindow(parts.preferences, parts.mainWindow, parts.lock);
        parts.help.setPreferencesWindow(preferencesWindow);
        QObject::connect(preferencesWindow, &PreferencesWindow::helpRequested, preferencesWindow,
                         [help = &parts.help](int tag) { help->localhelp(tag); });
        makePages();
    }
    return *preferencesWindow;
}

DeviceSheet& PreferencePanes::deviceSheet()
{
    // Called for its side effect: the device sheet is made along with the window's pages, so
    // `devices` is null until then.
    window();
    return *devices;
}

void PreferencePanes::makePages()
{
    // The display page is one the window already has. The pane is added as a row of its form, and
    // left out if the page is missing or has another layout.
    if (QWidget* displayPage = preferencesWindow->page(QStringLiteral("Display")))
        if (auto* form = qobject_cast<QFormLayout*>(displayPage->layout()))
            form->addRow(new DisplayPane(parts.display, displayPage));
    auto* response = new ResponsePage(inputDeviceTable(), parts.preferences);
    preferencesWindow->insertPage(QStringLiteral("Response"), response, QStringLiteral("Reports"));
    auto* io = new IODevicesPage();
    preferencesWindow->insertPage(QStringLiteral("IO"), io, QStringLiteral("Reports"));
    // The sheet works with the input and output page, so that page is made first;
    // makeDevicePanes() below needs the sheet.
    devices = new DeviceSheet(*preferencesWindow, *io);
    devices->setNetworkSheetClosed(
        [tables = &parts.devices] { tables->network().testDevice(NetworkDevicesDataSource::Sender::None); });
    makeDevicePanes();
    QTableWidget* inputs = response->inputDevicesTableView();
    // An activated row reports its item, but the sheet's action takes the table. With the sheet as
    // context, the connection ends when the sheet goes.
    QObject::connect(inputs, &QTableWidget::itemActivated, devices,
                     [sheet = devices, inputs] { sheet->tableViewAction(inputs); });
    preferencesWindow->insertPage(QStringLiteral("Sound"), new SoundPage(parts.sound), QStringLiteral("Reports"));
}

void PreferencePanes::makeDevicePanes()
{
    devices->setPane(DeviceSheet::Pane::ResponsePads, new fORPView());
    auto* serial = new SerialDevicesPane(parts.devices.serial());
    auto* usb = new USBDevicesPane(parts.devices.usb());
    auto* network = new NetworkDevicesPane(parts.devices.network());
    // A pane's close button ends the sheet; the panes disable theirs while a test runs.
    QObject::connect(serial, &SerialDevicesPane::closeRequested, devices, &DeviceSheet::miscSheetOk);
    QObject::connect(usb, &USBDevicesPane::closeRequested, devices, &DeviceSheet::miscSheetOk);
    QObject::connect(network, &NetworkDevicesPane::closeRequested, devices, &DeviceSheet::miscSheetOk);
    // These three panes bring their own close button, connected above, and the sheet is told so;
    // the response pads' view has none connected here.
    devices->setPane(DeviceSheet::Pane::Serial, serial, DeviceSheet::Closing::OwnButton);
    devices->setPane(DeviceSheet::Pane::USB, usb, DeviceSheet::Closing::OwnButton);
    devices->setPane(DeviceSheet::Pane::Network, network, DeviceSheet::Closing::OwnButton);
}

}  // namespace tp
