#include "presentation/input/HIDDevices.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "presentation/clock/HostClock.h"
#include "presentation/gl/PresentationState_p.h"
#include "presentation/input/InputDeviceTable.h"
#include "presentation/input/X11Input.h"
#include "platform/libraries/SDLLibrary.h"

#include <hidapi/hidapi.h>

#include <chrono>

#include <QLoggingCategory>
#include <QStringList>

namespace tp {
namespace {

Q_LOGGING_CATEGORY(inputDeviceDetail, "tessaphorine.input.devices", QtInfoMsg)

std::vector<std::unique_ptr<HIDDeviceRecord>>& deviceList()
{
    return presentationState.input.deviceList;
}

struct VendorProduct {
    long vendor;
    long product;
};
// Keypads that call themselves keyboards, and a game pad that calls itself something else.
constexpr VendorProduct misrecognizedKeypads[] = {{0x05A4, 0x9840}, {0x099A, 0x5321}};
constexpr VendorProduct misrecognizedGamepads[] = {{0x046D, 0xC216}};

template <std::size_t N>
bool listed(const VendorProduct (&table)[N], const HIDDeviceRecord& device)
{
    for (const VendorProduct& entry : table)
        if (entry.vendor == device.vendorID && entry.product == device.productID)
            return true;
    return false;
}

struct UsageName {
    long usage;
    const char* name;
};
constexpr UsageName genericDesktopNames[] = {
    {1, "Pointer"},  {2, "Mouse"},  {4, "Joystick"}, {5, "GamePad"}, {6, "Keyboard"},
    {7, "Keypad"},   {8, "Multi-Axis Controller"},   {0x30, "X"},    {0x31, "Y"},
    {0x32, "Z"},     {0x38, "Wheel"}, {0x36, "Slider"},
};

// Keyboard-page usages a response device may bind.
constexpr int boundKeyUsages[] = {
    4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,  21,  22,  23,  24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,  42,  44,  55,  79,
    80, 81, 82, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 224, 225, 226, 227, 228, 229,
    230, 231,
};

// Readings this close follow one another in a watch of the keyboard (a wait, the frames of a
// presentation, the steps between them); a reading after a longer pause starts a new watch.
constexpr double kWatchGap = 2.0;

// The keyboard as a run reads it: the keys down at each reading and, within a watch, those pressed
// since the reading before, even when already let go. A subject's quick tap that falls between two
// readings (a presentation's end and the wait for its answer, say) is read once instead of lost; a
// key pressed while nothing watched (in the designer, before a run) is not carried into the next.
class X11KeyboardSource : public HIDValueSource {
public:
    void refresh() override
    {
        if (!x11input::queryKeymap(keys)) {
            keys.fill(0);
            return;
        }
        x11input::PressCounts now;
        if (!x11input::countKeyPresses(now))
            return;
        const MonotonicTime date = hostClock().now();
        if (watched && std::chrono::duration<double>(date - lastReading).count() <= kWatchGap)
            x11input::addPressesSince(keys, counts, now);
        counts = now;
        lastReading = date;
        watched = true;
    }
    int value(int code) const override { return x11input::isKeyDown(keys, unsigned(code)) ? 1 : 0; }

private:
    x11input::Keymap keys{};
    x11input::PressCounts counts{};
    MonotonicTime lastReading{};
    bool watched = false;
};

class X11PointerSource : public HIDValueSource {
public:
    void refresh() override
    {
        if (!x11input::queryPointer(state))
            state = {};
    }
    int value(int code) const override
    {
        return code >= 1 && code <= 5 ? int((state.buttons >> (code - 1)) & 1u) : 0;
    }
    bool pointerLocation(float& x, float& y) const override
    {
        x = state.x;
        y = state.y;
        return true;
    }

private:
    x11input::PointerState state;
};

// Axis codes are offset so that they never meet a button index.
constexpr int kAxisCode = 0x10000;

class SDLJoystickSource : public HIDValueSource {
public:
    explicit SDLJoystickSource(SDL_Joystick* joystick) : joystick(joystick) {}
    ~SDLJoystickSource() override { sdl().SDL_JoystickClose(joystick); }
    void refresh() override { sdl().SDL_JoystickUpdate(); }
    int value(int code) const override
    {
        if (code >= kAxisCode)
            return sdl().SDL_JoystickGetAxis(joystick, code - kAxisCode);
        return sdl().SDL_JoystickGetButton(joystick, code);
    }

private:
    SDL_Joystick* joystick;
};

void addKeyboardElements(HIDDeviceRecord& device)
{
    for (int usage : boundKeyUsages)
        if (unsigned code = x11input::keycodeForUsage(usage))
            device.inputs.push_back({HIDPage::Keyboard, usage, int(code)});
}

// One of the X server's core devices, under the name the server gives it.
std::unique_ptr<HIDDeviceRecord> coreDevice(long usage, const char* product,
                                            std::unique_ptr<HIDValueSource> source)
{
    auto device = std::make_unique<HIDDeviceRecord>();
    device->usage = usage;
    device->manufacturer = QString::fromLocal8Bit(x11input::serverVendor());
    device->product = QString::fromLatin1(product);
    device->transport = QStringLiteral("X11");
    device->source = std::move(source);
    return device;
}

std::unique_ptr<HIDDeviceRecord> coreKeyboard()
{
    auto device = coreDevice(HIDUsage::Keyboard, "Virtual core keyboard", std::make_unique<X11KeyboardSource>());
    addKeyboardElements(*device);
    return device;
}

std::unique_ptr<HIDDeviceRecord> corePointer()
{
    auto device = coreDevice(HIDUsage::Mouse, "Virtual core pointer", std::make_unique<X11PointerSource>());
    device->inputs = {{HIDPage::GenericDesktop, 0x30, 0}, {HIDPage::GenericDesktop, 0x31, 0}};
    for (int button = 1; button <= 5; ++button)
        device->inputs.push_back({HIDPage::Button, button, button});
    return device;
}

// Keypads are HID devices whose keys reach the X server's core keyboard; they are read there.
void addKeypads()
{
    if (!x11input::available() || hid_init() != 0)
        return;
    hid_device_info* all = hid_enumerate(0, 0);
    for (hid_device_info* info = all; info; info = info->next) {
        if (info->usage_page != HIDPage::GenericDesktop
            || (info->usage != HIDUsage::Keyboard && info->usage != HIDUsage::Keypad))
            continue;
        auto device = std::make_unique<HIDDeviceRecord>();
        device->usage = info->usage;
        device->vendorID = info->vendor_id;
        device->productID = info->product_id;
        if (GuessTrueDeviceUsage(*device) != HIDUsage::Keypad)
            continue;
        device->manufacturer = QString::fromWCharArray(info->manufacturer_string ? info->manufacturer_string : L"");
        device->product = QString::fromWCharArray(info->product_string ? info->product_string : L"");
        device->transport = QStringLiteral("USB");
        device->source = std::make_unique<X11KeyboardSource>();
        addKeyboardElements(*device);
        deviceList().push_back(std::move(device));
    }
    hid_free_enumeration(all);
}

bool initSDLJoysticks()
{
    if (!sdl().loaded)
        return false;
    if (sdl().SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return true;
    // Response devices are read without any window of SDL's own.
    sdl().SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The application's own handlers end it through its ordered shutdown; SDL's would swallow
    // Ctrl+C as an event nobody reads.
    sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return sdl().SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
}

void addJoysticks()
{
    if (!initSDLJoysticks())
        return;
    sdl().SDL_JoystickUpdate();
    const int count = sdl().SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        SDL_Joystick* joystick = sdl().SDL_JoystickOpen(i);
        if (!joystick)
            continue;
        auto device = std::make_unique<HIDDeviceRecord>();
        device->usage = sdl().SDL_IsGameController(i) ? HIDUsage::GamePad : HIDUsage::Joystick;
        device->vendorID = sdl().SDL_JoystickGetVendor(joystick);
        device->productID = sdl().SDL_JoystickGetProduct(joystick);
        const char* name = sdl().SDL_JoystickName(joystick);
        device->product = QString::fromUtf8(name ? name : "");
        device->manufacturer = QStringLiteral("Vendor 0x%1").arg(device->vendorID, 4, 16, QLatin1Char('0'));
        device->transport = QStringLiteral("SDL");
        const int axes = sdl().SDL_JoystickNumAxes(joystick);
        if (axes > 0)
            device->inputs.push_back({HIDPage::GenericDesktop, 0x30, kAxisCode});
        if (axes > 1)
            device->inputs.push_back({HIDPage::GenericDesktop, 0x31, kAxisCode + 1});
        const int buttons = sdl().SDL_JoystickNumButtons(joystick);
        for (int b = 0; b < buttons; ++b)
            device->inputs.push_back({HIDPage::Button, b + 1, b});
        device->source = std::make_unique<SDLJoystickSource>(joystick);
        deviceList().push_back(std::move(device));
    }
}

// One line per device at every start; the element counts only at the input devices' own detail
// level (QT_LOGGING_RULES="tessaphorine.input.devices.debug=true").
void logDevice(unsigned long number, const HIDDeviceRecord& device)
{
    appLog(QStringLiteral("Device #%1: %2, %3 (%4; vendor 0x%5, product 0x%6)")
               .arg(number)
               .arg(GuessTrueDeviceName(device), device.product, device.transport)
               .arg(device.vendorID, 0, 16)
               .arg(device.productID, 0, 16));
    qCDebug(inputDeviceDetail).noquote()
        << QStringLiteral("Device #%1 %2: %3 elements (features %4, inputs %5, outputs %6, collections %7)")
               .arg(number)
               .arg(device.manufacturer)
               .arg(device.inputs.size() + device.features + device.outputs + device.collections)
               .arg(device.features)
               .arg(device.inputs.size())
               .arg(device.outputs)
               .arg(device.collections);
}

bool isResponseUsage(long usage)
{
    return usage == HIDUsage::Mouse || usage == HIDUsage::Joystick || usage == HIDUsage::GamePad
           || usage == HIDUsage::Keyboard || usage == HIDUsage::Keypad;
}

}  // namespace

QString HIDDeviceRecord::productName() const
{
    return QStringLiteral("%1 (%2)").arg(product, manufacturer);
}

QString HIDGetUsageName(long usagePage, long usage)
{
    if (usagePage == HIDPage::GenericDesktop)
        for (const UsageName& entry : genericDesktopNames)
            if (entry.usage == usage)
                return QString::fromLatin1(entry.name);
    return QStringLiteral("Undefined");
}

bool isMisrecognizedKeypad(const HIDDeviceRecord& device)
{
    return listed(misrecognizedKeypads, device);
}

bool isMisrecognizedGamepad(const HIDDeviceRecord& device)
{
    return listed(misrecognizedGamepads, device);
}

long GuessTrueDeviceUsage(const HIDDeviceRecord& device)
{
    return isMisrecognizedKeypad(device) ? HIDUsage::Keypad : device.usage;
}

QString GuessTrueDeviceName(const HIDDeviceRecord& device)
{
    return isMisrecognizedKeypad(device) ? QStringLiteral("Keypad")
                                         : HIDGetUsageName(device.usagePage, device.usage);
}

int RegisterHID()
{
    UnregisterHID();
    inputDeviceTable().setSavedDevices(appServices().getSavedInputDevices());
    if (x11input::available()) {
        x11input::updateMainDisplayBounds();
        deviceList().push_back(coreKeyboard());
        deviceList().push_back(corePointer());
        addKeypads();
    }
    addJoysticks();
    int registered = 0;
    const std::vector<std::unique_ptr<HIDDeviceRecord>>& devices = deviceList();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        HIDDeviceRecord& device = *devices[i];
        logDevice(i, device);
        if (!isResponseUsage(device.usage))
            continue;
        if (inputDeviceTable().addInputDevice(GuessTrueDeviceName(device), device.productName(), &device))
            ++registered;
    }
    return registered;
}

void UnregisterHID()
{
    inputDeviceTable().clear();
    deviceList().clear();
}

const std::vector<std::unique_ptr<HIDDeviceRecord>>& HIDDeviceList()
{
    return deviceList();
}

}  // namespace tp
