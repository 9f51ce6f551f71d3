/*
 * Lists the serial ports, keeps their line settings and tests a port or response pad live. Scanned
 * rows are matched to stored ones by port path, and settings not yet stored are read as defaults
 * through settingOf. One shared SerialController serves the tests and, where possible, the lookups
 * by name; a row gets a controller of its own when its name is first looked up. The base class
 * times the test and calls the prepare, open and close steps here, which change the panel state.
 */
#include "devices/tables/SerialDevicesDataSource.h"

#include "devices/pads/CedrusModels_p.h"
#include "devices/serial/SerialPorts.h"
#include "model/files/Log.h"

namespace tp {

namespace {

constexpr long kPresent = 1;
constexpr long kDone = 2;
constexpr long kMissing = -1;
constexpr long kNoDriver = -3;
// In seconds, giving ten polls a second. A lit key is put out by a later poll, so this is also
// about how long it stays lit.
constexpr double kPadPollInterval = 0.1;

// The line settings, type and use of an entry with the values of a port never set up.
struct LineSetting {
    DeviceKey setting;
    const char* defaultText;  // null: the flag NO
};

// Read both for defaults and for the settings a merge takes from a stored entry, so a setting
// added here is covered by both.
constexpr std::array<LineSetting, 8> kLineSettings{{
    {DeviceKey::Speed, "19200"},
    {DeviceKey::DataBits, "8"},
    {DeviceKey::StopBits, "1"},
    {DeviceKey::Parity, "None"},
    {DeviceKey::Handshaking, "None"},
    {DeviceKey::LocalEcho, nullptr},
    {DeviceKey::DeviceType, "Remote PC"},
    {DeviceKey::DeviceUse, "Trigger Out"},
}};

// The pages of the pane, the first shown when no test runs.
constexpr std::array<const char*, 2> kPages{"Remote PC", "Cedrus"};

// Ties a control to the entry key it edits and the panel text that shows it. The member pointer
// lets one loop fill the text fields instead of a branch for each.
struct ControlSetting {
    SerialSettingControl control;
    DeviceKey setting;
    QString SerialPanelState::*shown;  // null: the check box
};

constexpr std::array<ControlSetting, 8> kControls{{
    {SerialSettingControl::Speed, DeviceKey::Speed, &SerialPanelState::speed},
    {SerialSettingControl::DataBits, DeviceKey::DataBits, &SerialPanelState::dataBits},
    {SerialSettingControl::StopBits, DeviceKey::StopBits, &SerialPanelState::stopBits},
    {SerialSettingControl::Parity, DeviceKey::Parity, &SerialPanelState::parity},
    {SerialSettingControl::Handshaking, DeviceKey::Handshaking, &SerialPanelState::handshaking},
    {SerialSettingControl::DeviceType, DeviceKey::DeviceType, &SerialPanelState::deviceType},
    {SerialSettingControl::DeviceUse, DeviceKey::DeviceUse, &SerialPanelState::deviceUse},
    {SerialSettingControl::LocalEcho, DeviceKey::LocalEcho, nullptr},
}};

const ControlSetting* controlSetting(SerialSettingControl control)
{
    for (const ControlSetting& c : kControls)
        if (c.control == control)
            return &c;
    return nullptr;
}

// The default applies when the key is absent, not when its value is empty. Freshly scanned ports
// have no line settings, so they are read this way until the user edits them or a merge fills them
// in.
Value settingOf(const Dictionary& entry, DeviceKey setting)
{
    return entry.contains(deviceKey(setting)) ? entry.value(deviceKey(setting))
                                              : SerialDevicesDataSource::defaultSetting(setting);
}

QString firstPage()
{
    return QLatin1String(kPages.front());
}

}  // namespace

SerialDevicesDataSource::SerialDevicesDataSource(std::unique_ptr<DeviceTestTimers> timers)
    : DeviceTable(std::move(timers)), serialDevice(std::make_shared<SerialController>())
{
}

// Speed gives the text "19200" and LocalEcho the flag false. A key outside the table gives an
// empty value.
Value SerialDevicesDataSource::defaultSetting(DeviceKey setting)
{
    for (const LineSetting& line : kLineSettings)
        if (line.setting == setting)
            return line.defaultText ? Value(line.defaultText) : Value(false);
    return {};
}

std::vector<DeviceRow> SerialDevicesDataSource::getScannedDevicesList()
{
    std::vector<DeviceRow> rows;
    const Array ports = GetSerialDevicesList();
    for (qsizetype i = 0; i < ports.count(); ++i) {
        const Dictionary port = ports.at(i).toDictionary();
        // The two-argument arg fills both places in one pass, so a "%2" inside a product name is
        // not taken for a placeholder.
        const QString product =
            QStringLiteral("%1 (%2)").arg(port.stringValue(QStringLiteral("ProductName")),
                                          port.stringValue(QStringLiteral("VendorName")));
        // The index counts from 0, while the controller's port number is compared as index + 1.
        // The row has no controller yet; getControllerForDevice makes it on demand.
        rows.push_back(DeviceRow{Dictionary{{deviceKey(DeviceKey::DeviceIndex), int(i)},
                                            {deviceKey(DeviceKey::DevicePort), port.value(QStringLiteral("Path"))},
                                            {deviceKey(DeviceKey::DeviceProduct), product},
                                            {deviceKey(DeviceKey::DeviceStatus), kPresent},
                                            {deviceKey(DeviceKey::DeviceDefault), false}},
                                 nullptr});
    }
    return rows;
}

void SerialDevicesDataSource::updateDevicesList(const Array& stored)
{
    // Matched by port path, since two adapters of the same make have the same product text.
    // Settings absent from the stored entry are written as defaults, so a merged row has the full
    // set.
    mergeStoredEntries(stored, DeviceKey::DevicePort, [](Dictionary& found, const Dictionary& storedEntry) {
        found.setValue(deviceKey(DeviceKey::DeviceStatus), kPresent);
        for (const LineSetting& line : kLineSettings)
            found.setValue(deviceKey(line.setting), settingOf(storedEntry, line.setting));
        found.setValue(deviceKey(DeviceKey::DeviceDefault), storedEntry.boolValue(deviceKey(DeviceKey::DeviceDefault)));
    });
}

// True when the shared controller must not be set up for this entry. If it is open on port 1, an
// entry with index 0 (0 + 1 = 1) may use it, but one with index 1 (1 + 1 = 2) may not, as that
// would change the settings under an open device.
bool SerialDevicesDataSource::keepsSharedControllerFrom(const Dictionary& entry) const
{
    // A missing device's port index is a stale one: it may be another device's port now.
    if (entry.intValue(deviceKey(DeviceKey::DeviceStatus)) == kMissing)
        return true;
    return serialDevice->isOpen() && serialDevice->port() != entry.intValue(deviceKey(DeviceKey::DeviceIndex)) + 1;
}

// Several rows may have the name. Each one reached gets its own controller if it lacks one, and
// the first whose settings the shared controller accepts returns the shared one. If none does, the
// last matching row's own controller is the answer; an unknown name gives null.
IODeviceController* SerialDevicesDataSource::getControllerForDevice(const QString& deviceName)
{
    DeviceRow* last = nullptr;
    for (DeviceRow& row : devicesList) {
        if (row.entry.stringValue(deviceKey(DeviceKey::DeviceProduct)) != deviceName)
            continue;
        last = &row;
        if (!row.controller)
            row.controller = SerialController::initWithSetting(row.entry);
        if (!keepsSharedControllerFrom(row.entry) && serialDevice->setSetting(row.entry))
            return serialDevice.get();
    }
    return last ? last->controller.get() : nullptr;
}

bool SerialDevicesDataSource::shouldSelectRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return false;
    const long status = devicesList[std::size_t(row)].entry.intValue(deviceKey(DeviceKey::DeviceStatus));
    // Only missing ports and ports without a driver are refused. A port whose test failed with
    // another status can still be selected and tested again.
    return status != kMissing && status != kNoDriver;
}

// Unlike the base rule, an entry without a type counts as "Remote PC", its default type. A port
// never set up therefore competes for the default with configured ports of that type.
std::optional<QString> SerialDevicesDataSource::defaultGroup(const Dictionary& entry) const
{
    return settingOf(entry, DeviceKey::DeviceType).toString();
}

void SerialDevicesDataSource::showSettingsOf(const Dictionary* entry)
{
    // An empty dictionary holds no keys, so without a selection the loop below shows the default
    // for each control. It is a named local because shown may refer to it.
    const Dictionary none;
    const Dictionary& shown = entry ? *entry : none;
    for (const ControlSetting& c : kControls) {
        if (c.shown)
            state.*c.shown = settingOf(shown, c.setting).toString();
        else
            state.localEcho = settingOf(shown, c.setting).toBool();
    }
}

void SerialDevicesDataSource::tableViewAction()
{
    const DeviceRow* row = selectedDevice();
    enableSerialSettings(row != nullptr);
    state.testButtonEnabled = row != nullptr;
    showSettingsOf(row ? &row->entry : nullptr);
}

void SerialDevicesDataSource::updateSerialSettings(SerialSettingControl control, const Value& value)
{
    DeviceRow* row = selectedDevice();
    const ControlSetting* c = controlSetting(control);
    if (!row || !c)
        return;
    // Converted to text or a flag before storing, so the entry keeps the kind of value its control
    // shows. The panel is then refilled from the entry, which remains the source of what is shown.
    row->entry.setValue(deviceKey(c->setting), c->shown ? Value(value.toString()) : Value(value.toBool()));
    showSettingsOf(&row->entry);
}

// A type without a page of its own is logged and leaves the page shown before.
void SerialDevicesDataSource::updateSerialType()
{
    for (const char* page : kPages) {
        if (state.deviceType == QLatin1String(page)) {
            state.shownPage = state.deviceType;
            return;
        }
    }
    appLog(QStringLiteral("tab '%1' not found").arg(state.deviceType));
}

void SerialDevicesDataSource::enableSerialSettings(bool enable)
{
    state.settingsEnabled = enable;
}

// The panel state is a member and so outlives the delayed steps, which reach it through the
// pointer the base class keeps.
void SerialDevicesDataSource::testSerialDevice(bool buttonOn)
{
    state.remotePCPropertiesPlaced = true;
    toggleDeviceTest(buttonOn, state);
}

// Runs as soon as the button is switched on: the page for the device type appears and the settings
// are locked before the delayed open.
void SerialDevicesDataSource::prepareDeviceTest()
{
    updateSerialType();
    enableSerialSettings(false);
}

// The settings must be accepted before the port is opened, and a failure of either step ends the
// test. After that a device of type 1 is polled for input, while another type gets one event and
// an enabled send button. A failed first send is only logged, and the test goes on.
void SerialDevicesDataSource::performDeviceTestOpen(const Dictionary& entry)
{
    appLog(QStringLiteral("testSerialDevice = %1").arg(describe(entry)));
    if (!serialDevice->setSetting(entry)) {
        appLog(QStringLiteral("Failed to create the serial device controller during device test!!!"));
        endFailedTest(entry, 0);
        return;
    }
    const long result = serialDevice->openDevice(entry);
    if (result != kDone) {
        appLog(QStringLiteral("serialDevice openDevice failed"));
        endFailedTest(entry, result);
        return;
    }
    if (serialDevice->getDeviceType() == 1) {
        showPad();
        // The handle is kept for performDeviceTestClose, which has to stop the polling.
        cedrusDeviceTimer = timers->scheduledTimer(kPadPollInterval, [this] {
            performDeviceTestInput();
            panelChanged();
        });
        return;
    }
    state.sendButtonEnabled = true;
    if (serialDevice->sendEventData(std::nullopt) != kDone)
        appLog(QStringLiteral("serialDevice sendEventData failed"));
}

void SerialDevicesDataSource::showPad()
{
    const Dictionary info = serialDevice->getDeviceInfo().value_or(Dictionary());
    const QString model = info.stringValue(deviceKey(DeviceKey::modelID));
    if (model.isEmpty()) {
        state.cedrusLabel = QStringLiteral("Unknown Response Box");
        state.cedrusImage.clear();
    } else {
        // "LSC-400" becomes "LSC-400 Controller" with the image "CedrusLSC-400"; another model is
        // called a response pad.
        state.cedrusLabel = (model == QLatin1String("LSC-400") ? QStringLiteral("%1 Controller")
                                                               : QStringLiteral("%1 Response Pad"))
                                .arg(model);
        state.cedrusImage = QStringLiteral("Cedrus%1").arg(model);
    }
    // The keys are shown only for a port used as a button box. Otherwise the cells are left
    // untouched.
    state.keyMatrixVisible = state.deviceUse == QLatin1String("Button Box");
    if (!state.keyMatrixVisible)
        return;
    const long modelNo = info.intValue(deviceKey(DeviceKey::modelNo));
    for (std::size_t cell = 0; cell < state.keyCells.size(); ++cell) {
        // Cells count from 0 and buttons from 1, so cell 0 asks for button 1. A button the model
        // lacks shows "na" with its flag off. The cells are set unlit, which clears a press left
        // from an earlier test.
        const char* label = CedrusResponseBox_ButtonLabel(int(cell) + 1, modelNo);
        state.keyCells[cell] = {label ? QString::fromLatin1(label) : QStringLiteral("na"), label != nullptr, false};
    }
}

// One tick does one thing: it puts out a lit cell, or, when none is lit, asks for a new press.
// Code 3 lights cell 2, and the next tick puts it out without reading a new code.
void SerialDevicesDataSource::performDeviceTestInput()
{
    for (SerialPanelState::KeyCell& cell : state.keyCells) {
        if (cell.lit) {
            serialDevice->testDeviceInput(1);
            cell.lit = false;
            return;
        }
    }
    const int code = serialDevice->testDeviceInput(0);
    // Codes of 0 or less, or beyond the last cell, are ignored; the check also keeps the index
    // code - 1 within the array.
    if (code > 0 && code <= int(state.keyCells.size()))
        state.keyCells[std::size_t(code - 1)].lit = true;
}

void SerialDevicesDataSource::endFailedTest(const Dictionary& entry, long result)
{
    state.shownPage = firstPage();
    setDeviceStatus(entry, result);
    state.testButtonTitle = QStringLiteral("Start Test");
    // openTestedDevice reads this flag after the open and, finding it off, drops the tested entry.
    // Leaving it on would let a failed test count as running.
    state.testButtonOn = false;
    enableSerialSettings(true);
    state.closeButtonEnabled = true;
    state.sendButtonEnabled = false;
}

void SerialDevicesDataSource::performDeviceTestClose(const Dictionary& entry)
{
    // Polling stops before the device is closed, so no tick reads a closed port. A test without a
    // pad has the handle -1, which invalidate ignores.
    timers->invalidate(cedrusDeviceTimer);
    cedrusDeviceTimer = -1;
    const long result = serialDevice->closeDevice(entry);
    if (result != kDone)
        appLog(QStringLiteral("serialDevice closeDevice failed 2"));
    // The panel returns to its resting state even if the close failed; the failure shows in the
    // log and the status. The test button is not touched, as the toggle or endDeviceTest has
    // already reset its title.
    state.shownPage = firstPage();
    setDeviceStatus(entry, result);
    enableSerialSettings(true);
    state.closeButtonEnabled = true;
    state.sendButtonEnabled = false;
}

}  // namespace tp
