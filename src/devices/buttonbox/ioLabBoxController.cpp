/*
 * Drives one ioLab button box from attachment check to close. The constructor records whether a
 * box is attached; openDevice builds the box information and opens the handle, after which the
 * run's calls drain the queue, reset the clock, start the alarm and poll for input. The box
 * information is the state these calls share: its presence admits the input calls, and "Status",
 * "Mask" and the alarm period in it carry facts from one call to the next. The panel matrices
 * mirror the mask and the keys held, and mask edits flow back through updateSettings to the box.
 */
#include "devices/buttonbox/ioLabBoxController.h"

#include "devices/buttonbox/IOLabResponseBox_p.h"
#include "devices/core/DeviceKeys_p.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"

namespace tp {

namespace {

// The mask used when the settings hold none: both bytes set, so the high-byte inputs are on as
// well as keys 1-8.
constexpr int kAllKeys = 0xFFFF;
constexpr int kKeyBits = 0xFF;
// Lies above the eight key bits, so the alarm can share one result with the keys without being
// taken for one.
constexpr int kTrialAlarmInput = 0x200;
constexpr int kMatrixRows = 4;
// The controller states of a box that is not ready.
constexpr long kIOLabNoDriver = 1;
constexpr long kIOLabNoBoard = 2;

// Bits 0-3 go to the first matrix and bits 4-7 to the second: 0x21 sets first[0] and second[1],
// which are keys 1 and 6. maskMatricesByte is the inverse.
void setMatrices(IOLabBoxPanelState::Matrix& first, IOLabBoxPanelState::Matrix& second, std::uint8_t bits)
{
    for (int row = 0; row < kMatrixRows; ++row) {
        first[std::size_t(row)] = (bits >> row) & 1;
        second[std::size_t(row)] = (bits >> (row + kMatrixRows)) & 1;
    }
}

}  // namespace

const QString ioLabBoxController::keys1to4MaskName = QStringLiteral("keys1to4Mask");
const QString ioLabBoxController::keys5to8MaskName = QStringLiteral("keys5to8Mask");

ioLabBoxController::ioLabBoxController() : DeviceController(StatusMapping::UsbDevice, 0, QStringLiteral("ioLabBox"))
{
    if (!resetDevice())
        appLog(QStringLiteral("ioLabBox init failed with error %1").arg(status));
}

ioLabBoxController::~ioLabBoxController()
{
    closeBox();
}

bool ioLabBoxController::resetDevice()
{
    // An open box keeps the status it has; the attachment count is taken only while none is open.
    if (iolabbox)
        return true;
    const int attached = ioLabBox_attached();
    // A positive count gives 0 (ready), zero gives 2 (no box) and a negative count gives 1 (the
    // devices could not be listed).
    status = attached > 0 ? 0 : attached == 0 ? kIOLabNoBoard : kIOLabNoDriver;
    return true;
}

long ioLabBoxController::testDevice()
{
    // Answers from the status last recorded by resetDevice or openDevice; the box itself is not
    // asked.
    return status == kIOLabNoDriver || status == kIOLabNoBoard ? -2 : 2;
}

long ioLabBoxController::openDevice(const Dictionary& entry)
{
    // A box still open (a panel test when a run starts) is closed first: two readers of one box
    // would share its messages.
    closeBox();
    // Starts afresh only after closeBox has looked for the old alarm period. A period carried over
    // would make initTrialAlarm skip starting the alarm on the newly opened box.
    deviceInfo = Dictionary();
    const Dictionary settings = entry.dictionaryValue(deviceKey(DeviceKey::DeviceSettings));
    const Dictionary chosen = settings.contains(deviceKey(DeviceKey::mask)) ? settings : *defaultSettings();
    const int mask = chosen.intValue(deviceKey(DeviceKey::mask), kAllKeys);
    // Must be stored before ioLabBox_Open, which reads it from here. "Mask" is the box
    // information's key; the settings use "mask", which differs only in case.
    deviceInfo->setValue(deviceKey(DeviceKey::Mask), mask);
    guiSetButtonsMask(std::uint8_t(mask & kKeyBits));
    const int result = ioLabBox_Open(iolabbox, *deviceInfo);
    appLog(QStringLiteral("ioLab Device Info: %1").arg(describe(*deviceInfo)));
    if (result != 0)
        return -2;
    // A successful open proves the box present, whatever the last attachment check recorded.
    status = 0;
    return 2;
}

long ioLabBoxController::openDevice(const Dictionary& entry, bool withGUIUpdate)
{
    // Set here because the one-argument overload leaves the flag alone; closeDevice clears it.
    guiUpdate = withGUIUpdate;
    return openDevice(entry);
}

long ioLabBoxController::closeDevice(const std::optional<Dictionary>&)
{
    guiUpdate = false;
    closeBox();
    // Dropped after closeBox, which needs the alarm period in it to know whether to stop the
    // heartbeat.
    deviceInfo.reset();
    return 2;
}

void ioLabBoxController::closeBox()
{
    if (!iolabbox)
        return;
    // The alarm lasts until the box is closed; a box left beating would flood the next open's queue.
    if (deviceInfo && deviceInfo->contains(deviceKey(DeviceKey::TrialAlarmPeriod)))
        ioLabBox_StopTrialAlarm(iolabbox.get());
    ioLabBox_Close(iolabbox);
}

void ioLabBoxController::flushInputEvents()
{
    if (!deviceInfo)
        return;
    ioLabBox_FlushEvents(iolabbox.get(), *deviceInfo, true);
    // The flush leaves the keys still held in "Status"; zero forgets them, so a poll that finds no
    // message reports no key.
    deviceInfo->setValue(deviceKey(DeviceKey::Status), 0);
}

double ioLabBoxController::initInputTimer()
{
    if (!deviceInfo)
        return -1.0;
    // Two passes are needed: the first empties the queue but keeps held keys in "Status", the
    // second sets "Status" to 0 without touching the queue. The clock is reset last, and the host
    // time of that reset is returned.
    ioLabBox_FlushEvents(iolabbox.get(), *deviceInfo, true);
    ioLabBox_FlushEvents(iolabbox.get(), *deviceInfo, false);
    return ioLabBox_ResetRTTimer(iolabbox.get());
}

void ioLabBoxController::initTrialAlarm(double period)
{
    // One alarm per opening: once a period is stored, later calls change nothing, even with
    // another period.
    if (!deviceInfo || deviceInfo->contains(deviceKey(DeviceKey::TrialAlarmPeriod)))
        return;
    ioLabBox_StartTrialAlarm(iolabbox.get(), period);
    // Also tells closeBox that there is a heartbeat to stop.
    deviceInfo->setValue(deviceKey(DeviceKey::TrialAlarmPeriod), period);
}

// Combines the held keys with the alarm: keys 1 and 3 down with the heartbeat bit set give 0x05 |
// 0x200 = 0x205. Without a message the event time is -1.0, so the caller's time stays unchanged.
int ioLabBoxController::getInputValue(int, double* time)
{
    if (!deviceInfo)
        return 0;
    const iolabEvent event = ioLabBox_GetButtons(iolabbox.get(), *deviceInfo);
    if (event.time >= 0.0 && time)
        *time = event.time;
    // The event's status is the "Status" now stored, whether or not a message came.
    return int(event.status & kKeyBits) | ((event.status & kIOLabHeartbeatBit) ? kTrialAlarmInput : 0);
}

int ioLabBoxController::testDeviceInput(long mode)
{
    if (status != 0)
        return -1;
    Dictionary info = deviceInfo.value_or(Dictionary());
    switch (mode) {
    case 0: {
        const iolabEvent event = ioLabBox_GetButtons(iolabbox.get(), info);
        return event.time >= 0.0 ? event.buttonID : 0;
    }
    case 1:
        // Each flush starts without the heartbeat bit but keeps held keys, so this does not return
        // while a key's release has yet to arrive.
        while (ioLabBox_FlushEvents(iolabbox.get(), info, true) != 0) {
        }
        return 0;
    case 2: {
        std::uint32_t counter = 0;
        const std::uint8_t held = ioLabBox_GetButtonStatus(iolabbox.get(), &counter);
        // Host seconds since the box counter was last zeroed, to be compared with the counter's
        // milliseconds.
        const double elapsed = GetSecsSinceStartTime() - info.doubleValue(deviceKey(DeviceKey::ResetTime));
        // Milliseconds gained per host second: a counter of 60030 after 60 s gives (60030 - 60000)
        // / 60 = 0.500 ms/s. A negative value means the box clock runs slow.
        panel.driftingClock = QString::asprintf("%1.3f ms/s (%d s)", (counter - 1000.0 * elapsed) / elapsed,
                                                int(elapsed));
        // Keys outside the mask are dropped before display: held 0x05 with mask 0x01 lights key 1
        // only.
        const auto masked = std::uint8_t(held & info.intValue(deviceKey(DeviceKey::Mask)));
        guiSetButtonsStatus(masked);
        return masked;
    }
    default:
        return 0;
    }
}

void ioLabBoxController::testPins(PinBoardPanel& pins)
{
    if (status == 0)
        setPinsConfiguration(pins.pinDirections());
}

void ioLabBoxController::bail(const QString& message)
{
    appLog(message);
}

std::optional<Dictionary> ioLabBoxController::defaultSettings()
{
    return Dictionary{{deviceKey(DeviceKey::mask), kAllKeys}};
}

void ioLabBoxController::updateSettings(Dictionary settings, const DeviceSettingsControl& control)
{
    // The control's name picks the matrix; a control with any other name changes nothing.
    IOLabBoxPanelState::Matrix* matrix = control.name == keys1to4MaskName   ? &panel.keys1to4Mask
                                         : control.name == keys5to8MaskName ? &panel.keys5to8Mask
                                                                            : nullptr;
    if (!matrix)
        return;
    // Bounded by both sizes, so a shorter list of cells leaves the remaining rows as they were.
    for (std::size_t row = 0; row < matrix->size() && row < control.cells.size(); ++row)
        (*matrix)[row] = control.cells[row];
    // Only the low byte comes from the matrices: 0xFFFF with keys 5-8 switched off becomes 0xFF00
    // | 0x0F = 0xFF0F.
    const int mask = (settings.intValue(deviceKey(DeviceKey::mask), kAllKeys) & ~kKeyBits) | maskMatricesByte();
    settings.setValue(deviceKey(DeviceKey::mask), mask);
    if (deviceInfo)
        deviceInfo->setValue(deviceKey(DeviceKey::Mask), mask);
    ioLabBox_SetMask(iolabbox.get(), std::uint16_t(mask));
}

std::uint8_t ioLabBoxController::maskMatricesByte() const
{
    int bits = 0;
    for (int row = 0; row < kMatrixRows; ++row) {
        bits |= panel.keys1to4Mask[std::size_t(row)] ? 1 << row : 0;
        bits |= panel.keys5to8Mask[std::size_t(row)] ? 1 << (row + kMatrixRows) : 0;
    }
    return std::uint8_t(bits);
}

void ioLabBoxController::guiSetButtonsMask(std::uint8_t mask)
{
    setMatrices(panel.keys1to4Mask, panel.keys5to8Mask, mask);
}

void ioLabBoxController::guiSetButtonsStatus(std::uint8_t held)
{
    setMatrices(panel.keys1to4Status, panel.keys5to8Status, held);
}

// Key numbers count from 1 and those outside 1-8 are ignored. Key 6 gives row (6 - 1) % 4 = 1 of
// the second matrix.
void ioLabBoxController::setStatusCell(int keyNumber, bool lit)
{
    if (keyNumber < 1 || keyNumber > 2 * kMatrixRows)
        return;
    const int row = (keyNumber - 1) % kMatrixRows;
    auto& matrix = keyNumber <= kMatrixRows ? panel.keys1to4Status : panel.keys5to8Status;
    matrix[std::size_t(row)] = lit;
}

void ioLabBoxController::guiSetButtonPress(int keyNumber)
{
    setStatusCell(keyNumber, true);
}

void ioLabBoxController::guiSetButtonRelease(int keyNumber)
{
    setStatusCell(keyNumber, false);
}

// Scans upwards, so with several keys lit the lowest number wins.
int ioLabBoxController::guiPressedButton() const
{
    for (int keyNumber = 1; keyNumber <= 2 * kMatrixRows; ++keyNumber) {
        const auto& matrix = keyNumber <= kMatrixRows ? panel.keys1to4Status : panel.keys5to8Status;
        if (matrix[std::size_t((keyNumber - 1) % kMatrixRows)])
            return keyNumber;
    }
    return 0;
}

}  // namespace tp
