#pragma once
// Where the serial layer learns which serial ports exist. Port n of the serial layer is the n-th
// port of this list, so the list has one fixed order. The real provider scans sysfs
// (SysfsSerialPorts); tests register a list of pseudo-terminals.

#include <QString>

#include <vector>

namespace tp {

struct SerialPortDescription {
    QString path;         // the device to open, "/dev/ttyUSB0"
    QString name;         // the terminal's name, "ttyUSB0"
    QString baseName;     // the name without its number, "ttyUSB"
    QString productName;  // the USB product text, else the terminal's name
    QString vendorName;   // the USB manufacturer text, else "Unknown Vendor"
};

class SerialPortProvider {
public:
    virtual ~SerialPortProvider() = default;
    // Fills ports in their fixed order; false (errno set) when the ports could not be listed.
    virtual bool listPorts(std::vector<SerialPortDescription>& ports) const = 0;
};

// The registered provider, or the scan of "/sys" when none is registered.
const SerialPortProvider& serialPortProvider();
// Registers a provider (not owned); null restores the scan of "/sys".
void setSerialPortProvider(const SerialPortProvider* provider);

}  // namespace tp
