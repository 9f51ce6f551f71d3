/*
 * Builds the page as a wrapped note above a column of buttons, one for each entry of
 * deviceButtons, in the array's order. The buttons are checkable but start disabled, and no click
 * is connected here.
 */
#include "app/devices/IODevicesPage_p.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tp {

namespace {

struct DeviceButton {
    const char* name;
    const char* title;
};
constexpr DeviceButton deviceButtons[] = {
    {"devicesfORPButton", "Response Pads…"},
    {"devicesSerialButton", "Serial Devices…"},
    {"devicesUSBButton", "USB Devices…"},
    {"devicesNetworkButton", "Network Devices…"},
};

}  // namespace

IODevicesPage::IODevicesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IODevicesPage"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("The devices that send triggers or take responses beside the "
                                           "keyboard, mouse and game pads."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    int i = 0;
    for (const DeviceButton& device : deviceButtons) {
        auto* button = new QPushButton(QString::fromUtf8(device.title), this);
        button->setObjectName(QLatin1String(device.name));
        button->setCheckable(true);
        button->setEnabled(false);
        // The position in deviceButtons is the index that button() takes, so 0 is the response
        // pads and 3 the network devices. buttons has four slots, so a fifth entry needs a larger
        // array.
        buttons[i++] = button;
        layout->addWidget(button);
    }
    layout->addStretch();
}

}  // namespace tp
