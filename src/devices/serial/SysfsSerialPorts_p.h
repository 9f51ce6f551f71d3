#pragma once
// The serial ports of the machine as sysfs lists them under class/tty: USB adaptors (ttyUSB*),
// USB modems and CDC devices (ttyACM*) and the built-in ports (ttyS*) that have a UART behind them
// (the kernel creates ttyS entries for every possible port; "type" 0 means none is there).
//
// Ports come in natural order of their names (ttyACM0, ttyS0, ttyS1, ttyS10, ttyUSB0). A USB port
// takes the "product" and "manufacturer" texts of the USB device it hangs from, the nearest parent
// folder of its device that has an "idVendor".

#include "devices/serial/SerialPortProvider.h"

namespace tp {

class SysfsSerialPorts final : public SerialPortProvider {
public:
    // sysfsRoot is the folder mounted at /sys; device paths are made in deviceFolder. Tests lay a
    // small tree in a temporary folder and scan it.
    explicit SysfsSerialPorts(QString sysfsRoot = QStringLiteral("/sys"),
                              QString deviceFolder = QStringLiteral("/dev"));

    bool listPorts(std::vector<SerialPortDescription>& ports) const override;

private:
    SerialPortDescription describe(const QString& name, const QString& baseName) const;
    bool hasUart(const QString& name) const;

    QString sysfsRoot;
    QString deviceFolder;
};

}  // namespace tp
