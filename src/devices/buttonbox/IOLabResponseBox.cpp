/*
 * Builds the response box's opening, masking, alarm, timer and event calls from single box
 * commands and queued messages. Opening follows a fixed order: clear the queue, configure, clear
 * again, then read the keys held and reset the counter. Event calls decode each message against
 * the "Status" entry of info and store the new status there, so the next message builds on it.
 * Commands take their replies from the same queue as the events, so one sent between event calls
 * can use up events.
 */
#include "devices/buttonbox/IOLabResponseBox_p.h"

#include "devices/core/DeviceKeys_p.h"
#include "devices/core/DevicePrint_p.h"
#include "devices/core/DeviceWait.h"
#include "model/timing/Timing.h"

namespace tp {

namespace {

constexpr double kPollPause = 0.001;
// A reset taking longer than this is reported, as the moment of the counter's zero is then known
// less exactly.
constexpr double kSlowResetSeconds = 0.001;
constexpr int kBoxButtons = 8;
constexpr std::uint16_t kAllKeysMask = 0xFFFF;

long storedStatus(const Dictionary& info)
{
    return info.longLongValue(deviceKey(DeviceKey::Status));
}

void storeStatus(Dictionary& info, long status)
{
    info.setValue(deviceKey(DeviceKey::Status), status);
}

// Takes one queued message without waiting and decodes it into event; a timed event's status becomes
// "Status". False when nothing was queued.
bool takeEvent(IOLabBox* box, Dictionary& info, iolabEvent& event)
{
    IOLabMessage message{};
    if (ioLabBox_read(box, message, 0) != 0)
        return false;
    event = ioLabBox_NextEventFromMessage(box, message, storedStatus(info));
    // A message that is no event has time -1.0 and leaves the stored status alone.
    if (event.time >= 0.0)
        storeStatus(info, event.status);
    return true;
}

// Takes events every poll pause until one is done.
template <typename Done>
iolabEvent waitForEvent(IOLabBox* box, Dictionary& info, Done&& done)
{
    // Starting from the stored status lets a null box return the keys last known, with time -1.0.
    iolabEvent event{.status = storedStatus(info)};
    // A missing box never sends a message.
    if (!box)
        return event;
    // There is no time-out: the loop ends only when done accepts an event. The pause also follows
    // each rejected event, so a backlog is worked off at no more than about one event per
    // millisecond.
    while (!takeEvent(box, info, event) || !done(event))
        deviceWait(kPollPause);
    return event;
}

// Closes the box and passes the error through, so a failing step can leave in one statement.
int failOpen(IOLabBoxHandle& box, int error)
{
    ioLabBox_close(box);
    return error;
}

// Opening steps 3 to 6: version, heartbeat, masks, counter.
int configure(IOLabBox* box, Dictionary& info)
{
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    if (get_software_version(box, &major, &minor) != 0) {
        devicePrint("ioLabBox Error: failed to get software version!\n");
        return -1;
    }
    info.setValue(deviceKey(DeviceKey::VersionMajor), int(major));
    info.setValue(deviceKey(DeviceKey::VersionMinor), int(minor));
    if (const int error = ioLabBox_StopTrialAlarm(box); error != 0) {
        devicePrint("ioLabBox Error (%d): failed to set heartbeat!\n", error);
        return -1;
    }
    // Only the low 16 bits of the setting count: the low byte for the keys, the high byte for the
    // second port.
    const auto mask = std::uint16_t(info.intValue(deviceKey(DeviceKey::Mask), kAllKeysMask));
    if (const int error = ioLabBox_SetMask(box, mask); error != 0) {
        devicePrint("ioLabBox Error (%d): failed to set mask!\n", error);
        return -1;
    }
    if (reset_realtime_counter(box) != 0) {
        devicePrint("ioLabBox Error: failed to reset realtime counter!\n");
        return -1;
    }
    return 0;
}

}  // namespace

int ioLabBox_Open(IOLabBoxHandle& out, Dictionary info)
{
    devicePrint("Opening ioLab...\n");
    IOLabBoxHandle box = ioLabBox_open();
    if (!box) {
        devicePrint("ioLabBox Error: could not find device!\n");
        return -1;
    }
    clear_queued_messages(box.get());
    const QString name = QStringLiteral("ioLabBox");
    info.setValue(deviceKey(DeviceKey::productID), name);
    info.setValue(deviceKey(DeviceKey::modelID), name);
    info.setValue(deviceKey(DeviceKey::Name), name);
    info.setValue(deviceKey(DeviceKey::Buttons), kBoxButtons);
    if (configure(box.get(), info) != 0)
        return failOpen(box, -1);

    // Drops events that came in during configuration, so they cannot pass for later responses. The
    // keys held are then asked for directly, since their earlier press events are gone.
    clear_queued_messages(box.get());
    std::uint8_t keys = 0;
    const int status = get_inputport_status(box.get(), &keys);
    // A box that stops answering here is not handed out half-open.
    if (status != 0)
        return failOpen(box, status);
    // Unlike the reset in configure, this one is timed: "ResetTime" is the computer's time at
    // which the box counter was zero, or -1.0 when the reset failed. Its reply also refreshes
    // keys; after a failure the value read just before stays.
    info.setValue(deviceKey(DeviceKey::ResetTime), ioLabBox_ResetRTTimer(box.get(), &keys));
    storeStatus(info, keys);
    // The caller's handle changes only here, so a failed opening leaves it as it was.
    out = std::move(box);
    return 0;
}

int ioLabBox_Close(IOLabBoxHandle& box)
{
    devicePrint("Closing ioLab...\n");
    ioLabBox_close(box);
    return 0;
}

int ioLabBox_SetMask(IOLabBox* box, std::uint16_t mask)
{
    // Of the high byte only bits 2 and 3 pass: 0xFFFF becomes 0xFF for the keys and 0x0C for the
    // second port.
    return set_inputport_masks(box, std::uint8_t(mask & 0xFF), std::uint8_t((mask >> 8) & 0x0C));
}

int ioLabBox_StartTrialAlarm(IOLabBox* box, double period)
{
    // Seconds become whole milliseconds, cut off: 0.25 gives 250, and less than 0.001 gives 0,
    // which stops the alarm. The 16-bit field holds periods up to 65.535 s.
    return set_heartbeat_rate(box, std::uint16_t(static_cast<long>(period * 1000.0)));
}

int ioLabBox_StopTrialAlarm(IOLabBox* box)
{
    return set_heartbeat_rate(box, 0);
}

double ioLabBox_ResetRTTimer(IOLabBox* box, std::uint8_t* keys)
{
    const double before = GetSecsSinceStartTime();
    std::uint32_t counter = 0;
    const int error = reset_realtime_counter(box, keys, nullptr, &counter);
    const double after = GetSecsSinceStartTime();
    if (error != 0)
        return -1.0;
    if (after - before > kSlowResetSeconds)
        devicePrint("Warning: ioLabBox Timer Reset slow: %f > 1 ms with RTC: %d\n", (after - before) * 1000.0,
                    int(counter));
    // The reset happened somewhere between the two readings, so the midpoint is off by at most
    // half their distance: 10.0002 and 10.0008 give 10.0005, within 0.0003 s.
    return (before + after) / 2.0;
}

std::uint8_t ioLabBox_GetButtonStatus(IOLabBox* box, std::uint32_t* counter)
{
    std::uint8_t keys = 0;
    // A failed request returns 0, the same as no key held, and leaves counter unwritten.
    return get_inputport_status(box, &keys, nullptr, counter) == 0 ? keys : 0;
}

iolabEvent ioLabBox_GetButtons(IOLabBox* box, Dictionary info)
{
    iolabEvent event{.status = storedStatus(info)};
    takeEvent(box, info, event);
    // Paces callers that poll in a loop. At most one event is taken per call, and a time of -1.0
    // means there was none.
    deviceWait(kPollPause);
    return event;
}

iolabEvent ioLabBox_WaitButtons(IOLabBox* box, Dictionary info)
{
    // Accepts whatever message comes first, a release or an undecoded one included.
    return waitForEvent(box, info, [](const iolabEvent&) { return true; });
}

iolabEvent ioLabBox_WaitButtonPress(IOLabBox* box, Dictionary info)
{
    // Heartbeats and input lines going down also have action 1, so a caller interested in keys
    // alone must check the port.
    return waitForEvent(box, info, [](const iolabEvent& event) { return event.action == 1; });
}

long ioLabBox_FlushEvents(IOLabBox* box, Dictionary info, bool keep)
{
    // The alarm bit starts cleared, so with keep it is set in the result only if a heartbeat was
    // among the messages drained.
    long status = storedStatus(info) & ~kIOLabHeartbeatBit;
    if (keep) {
        IOLabMessage message{};
        while (ioLabBox_read(box, message, 0) == 0) {
            const std::uint8_t kind = message[0];
            if (kind == IOLabKind::Heartbeat) {
                status |= kIOLabHeartbeatBit;
            } else if ((kind == IOLabKind::Down || kind == IOLabKind::Up) && message[3] < kBoxButtons) {
                // Messages are applied in order, so the last one for a key decides: key 3 down and
                // then up leaves bit 2 clear.
                const long bit = 1L << message[3];
                status = kind == IOLabKind::Down ? status | bit : status & ~bit;
            }
        }
    } else {
        status = 0;
    }
    storeStatus(info, status);
    return status;
}

}  // namespace tp
