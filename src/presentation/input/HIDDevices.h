#pragma once
// The HID devices of the machine as the response input sees them: a list built at start-up
// (RegisterHID) and released at shutdown or before a refresh (UnregisterHID). Keyboards, keypads and
// mice are read through the X server's core devices, game pads and joysticks through SDL2. Each
// device exposes its input elements by HID usage page and usage; reading an element gives its value
// at the device's last refresh, so one poll costs one read of the device however many elements it
// looks at.

#include <QString>

#include <memory>
#include <vector>

namespace tp {

// Generic Desktop usages of the device kinds, and the program's own code for response boxes.
namespace HIDUsage {
constexpr long Mouse = 2;
constexpr long Joystick = 4;
constexpr long GamePad = 5;
constexpr long Keyboard = 6;
constexpr long Keypad = 7;
constexpr long ButtonBox = 0xFF00;
}  // namespace HIDUsage

// Usage pages of elements.
namespace HIDPage {
constexpr long GenericDesktop = 1;
constexpr long Keyboard = 7;
constexpr long Button = 9;
}  // namespace HIDPage

// The live state of one device.
class HIDValueSource {
public:
    virtual ~HIDValueSource() = default;
    // Reads the device once; element values come from this reading until the next.
    virtual void refresh() = 0;
    virtual int value(int code) const = 0;
    // The pointer position of the last reading in global coordinates; false for non-pointers.
    virtual bool pointerLocation(float& x, float& y) const
    {
        (void)x;
        (void)y;
        return false;
    }
};

// One bound input element: the device's source and the element's code there. A default element is
// missing and reads as released.
struct HIDElement {
    HIDValueSource* source = nullptr;
    int code = 0;

    bool valid() const { return source != nullptr; }
    int read() const { return source ? source->value(code) : 0; }
};

struct HIDElementInfo {
    long usagePage = 0;
    long usage = 0;
    int code = 0;
};

// One device of the list, as HID reports it.
struct HIDDeviceRecord {
    long usagePage = HIDPage::GenericDesktop;
    long usage = 0;
    long vendorID = 0;
    long productID = 0;
    QString manufacturer;
    QString product;
    QString transport;
    unsigned long features = 0;
    unsigned long outputs = 0;
    unsigned long collections = 0;
    std::vector<HIDElementInfo> inputs;
    std::unique_ptr<HIDValueSource> source;

    HIDElement element(const HIDElementInfo& info) const { return {source.get(), info.code}; }
    // "product (manufacturer)", the name the application's device table and the runner use.
    QString productName() const;
};

// The name of a usage of the Generic Desktop page, as device tables store it ("Mouse", "Keyboard",
// "GamePad", ...); "Undefined" for others.
QString HIDGetUsageName(long usagePage, long usage);

bool isMisrecognizedKeypad(const HIDDeviceRecord& device);
bool isMisrecognizedGamepad(const HIDDeviceRecord& device);
// The usage corrected for devices that report the wrong one.
long GuessTrueDeviceUsage(const HIDDeviceRecord& device);
QString GuessTrueDeviceName(const HIDDeviceRecord& device);

// Discovers the devices and registers the usable ones with the application's input-device table;
// the number registered.
int RegisterHID();
// Releases the device list; records held by devices or the table are invalid afterwards.
void UnregisterHID();
// The current list (empty before RegisterHID).
const std::vector<std::unique_ptr<HIDDeviceRecord>>& HIDDeviceList();

}  // namespace tp
