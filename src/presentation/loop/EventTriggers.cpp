/*
 * Decides for a frame whether an event's trigger is due and sends it to the controller of the
 * device that its dictionary names. PrepareTriggers has to run before the frames,
 * TriggerGenericEvent is called during them with the frame number and its time stamp, and
 * reportLostTriggerSends follows once they are over. Whether a TTL pulse is running is not stored
 * separately: a successful send turns the modes over in the command dictionaries, which the full
 * settings and the pulse-end dictionary share, and that mode tells the next send what to do.
 * Dynamic compositions apply the same scheme to the sub-events in their sequence.
 */
#include "presentation/loop/EventTriggers.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/services/IODeviceController.h"
#include "model/services/RunServices.h"
#include "presentation/drawing/EventDrawingRules_p.h"
#include "presentation/payloads/EventPayloads.h"

namespace tp {

namespace {

constexpr int kSent = 0;
constexpr int kNotSent = 1;
constexpr int kSendFailed = 4;
// A controller's own answer, which PerformTrigger turns into kSendFailed for its callers.
constexpr int kSendFailure = -2;  // sendEventData's failure answer

const QString& keyCommands()
{
    // Built on first use and then shared, so lookups during the frames do not create the key
    // again.
    static const QString key = QStringLiteral("Commands");
    return key;
}

const QString& keyMode()
{
    static const QString key = QStringLiteral("Mode");
    return key;
}

const QString& keyTime()
{
    static const QString key = QStringLiteral("Time");
    return key;
}

// Calls f with each command dictionary of a trigger dictionary, stopping when f answers true.
template <typename F>
bool anyCommand(const Dictionary& triggerinfo, F&& f)
{
    // Settings without a command array count as having no commands, and array entries that are not
    // dictionaries are passed over.
    const Value commands = triggerinfo.value(keyCommands());
    if (!commands.isArray())
        return false;
    for (const Value& v : commands.toArray())
        if (v.isDictionary() && f(v.toDictionary()))
            return true;
    return false;
}

bool isTTL(const Dictionary& command)
{
    return command.value(QStringLiteral("Command")).toString() == QLatin1String("TTL");
}

int pulseLength(const Dictionary& command)
{
    return command.value(QStringLiteral("Value")).toInt();
}

// Every TTL command's mode turned over, so the next send switches the line back.
void toggleModes(const Dictionary& triggerinfo)
{
    // The lambda receives a handle by value, yet setValue reaches the event's own settings because
    // the command dictionaries are shared. If they were deep copies, the line would never switch
    // back.
    anyCommand(triggerinfo, [](Dictionary command) {
        if (!isTTL(command))
            return false;
        const QString mode = command.value(keyMode()).toString();
        // A mode other than "On" or "Off" is left as it is.
        if (mode == QLatin1String("On"))
            command.setValue(keyMode(), QStringLiteral("Off"));
        else if (mode == QLatin1String("Off"))
            command.setValue(keyMode(), QStringLiteral("On"));
        // Answering false keeps anyCommand going, so that each TTL command is turned over and not
        // just the first.
        return false;
    });
}

// Whether a TTL pulse of the dictionary ends after this many frames of its event.
bool pulseEndsAfter(const Dictionary& triggerinfo, long frames)
{
    return anyCommand(triggerinfo,
                      [frames](const Dictionary& command) { return isTTL(command) && pulseLength(command) == frames; });
}

const Dictionary* triggerOf(const GenericEvent& event)
{
    return event.triggerinfo ? &*event.triggerinfo : nullptr;
}

// The trigger settings with only their TTL commands, which share their command dictionaries (and
// so their modes) with the settings.
Dictionary withTTLCommandsOnly(const Dictionary& triggerinfo)
{
    Dictionary pulseEnd;
    for (const QString& key : triggerinfo.keys())
        if (key != keyCommands())
            pulseEnd.setValue(key, triggerinfo.value(key));
    // A new array is filled, so the settings keep their full command list; only the dictionaries
    // inside are common to both.
    Array commands;
    anyCommand(triggerinfo, [&](const Dictionary& command) {
        if (isTTL(command))
            commands.append(command);
        return false;
    });
    pulseEnd.setValue(keyCommands(), commands);
    return pulseEnd;
}

// What the end of an event's pulse sends: the TTL commands alone, so that a code of another kind
// in the settings (a station's event, a serial byte) is sent once per onset.
int endPulse(const GenericEvent& event, unsigned int frame, MonotonicTime date)
{
    // The dictionary built by PrepareTriggers spares an allocation during the frames; the one
    // below serves events that were not prepared. Either way the event must have trigger settings,
    // since they are read without a test.
    if (event.pulseEndTrigger)
        return PerformTrigger(&*event.pulseEndTrigger, frame, date);
    const Dictionary pulseEnd = withTTLCommandsOnly(*event.triggerinfo);
    return PerformTrigger(&pulseEnd, frame, date);
}

// The sub-event at a position of a composition's sequence, or null when the value names none.
const GenericEvent* subEventAt(const DynamicSequenceInfo& p, std::uint32_t position)
{
    // The position itself is not checked, so callers keep it below nbSequence(); only the value
    // found there may name no event.
    const int k = subEventIndex(p.sequence[position]);
    return k >= 0 && static_cast<std::uint32_t>(k) < p.count() ? &p.events[static_cast<std::size_t>(k)] : nullptr;
}

bool isFlagged(const DynamicSequenceInfo& p, std::uint32_t position)
{
    // A flag list shorter than the sequence leaves the remaining positions unflagged.
    return position < p.triggerFlags.size() && p.triggerFlags[position] != 0;
}

// Ends the pulses of sub-events that started at earlier positions and have lasted their length.
int endSubEventPulses(const DynamicSequenceInfo& p, std::uint32_t i, unsigned int n, MonotonicTime date)
{
    int result = kSent;
    for (std::uint32_t j = 0; j < i; ++j) {
        if (!isFlagged(p, j))
            continue;
        const GenericEvent* s = subEventAt(p, j);
        if (!s || !s->triggerinfo)
            continue;
        // Each send turns the modes over, so a pulse that has ended is not ended again.
        anyCommand(*s->triggerinfo, [&](const Dictionary& command) {
            // "Off" as the next mode means that the line was switched on and its pulse still runs.
            // A pulse of 3 frames that started at position 2 is due at position 5, since 3 + 2 <=
            // 5; the <= also ends it later if position 5 was missed.
            if (isTTL(command) && command.value(keyMode()).toString() == QLatin1String("Off")
                && static_cast<long>(pulseLength(command)) + j <= i)
                result = endPulse(*s, n, date);
            return false;
        });
    }
    return result;
}

int triggerComposition(const GenericEvent& event, unsigned int n, MonotonicTime date)
{
    const auto* p = payloadOf<DynamicSequenceInfo>(event);
    if (!p)
        return kSent;
    // Unsigned on purpose of the test below: a frame before the event's first wraps to a huge
    // number and is rejected like one past the end. The empty sequence is tested first because 0 -
    // 1 would wrap as well.
    const std::uint32_t i = n - event.firstframe;
    if (p->nbSequence() == 0 || i > p->nbSequence() - 1)
        return kSent;
    // Running pulses end before a new sub-event starts on the same frame, so the "off" of one goes
    // out ahead of the "on" of the next.
    const int result = endSubEventPulses(*p, i, n, date);
    if (!isFlagged(*p, i))
        return result;
    const GenericEvent* s = subEventAt(*p, i);
    if (!s) {
        appLog(QStringLiteral("Error in TriggerGenericEvent: sequence value %1 at position %2 names no event")
                   .arg(p->sequence[i])
                   .arg(i));
        return kNotSent;
    }
    return PerformTrigger(triggerOf(*s), n, date);
}

}  // namespace

int PerformTrigger(const Dictionary* triggerinfo, unsigned int, MonotonicTime date)
{
    if (!triggerinfo)
        return kNotSent;
    Dictionary trigger = *triggerinfo;
    const Value name = trigger.value(QStringLiteral("Device"));
    // Settings without a device name end in the same answer as a device without a controller.
    IODeviceController* controller = name.isNull() ? nullptr : appServices().getControllerForDevice(name.toString());
    if (!controller || controller->getDeviceStatus() != 1) {
        appLog(QStringLiteral("triggerinfo could not be sent because device has not been initialized"));
        return kNotSent;
    }
    trigger.setValue(keyTime(), GetSecsSinceStartTimeForDate(date));
    // On failure the modes stay unturned, so the next send asks for the same line state again.
    if (controller->sendEventData(trigger) == kSendFailure)
        return kSendFailed;
    toggleModes(trigger);
    return kSent;
}

void PrepareTriggers(GenericEvent* events, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i) {
        GenericEvent& event = events[i];
        if (event.triggerinfo) {
            if (!event.triggerinfo->contains(keyTime()))
                event.triggerinfo->setValue(keyTime(), -1.0);
            // Built after "Time" has been entered, so the copy has that entry too.
            event.pulseEndTrigger = withTTLCommandsOnly(*event.triggerinfo);
        }
        if (auto* composition = payloadOf<DynamicSequenceInfo>(event))
            PrepareTriggers(composition->events.data(), composition->count());
    }
}

namespace {

void collectTriggerDevices(const GenericEvent* events, unsigned int count, QStringList& names)
{
    for (unsigned int i = 0; i < count; ++i) {
        const GenericEvent& event = events[i];
        if (event.triggerinfo) {
            const QString name = event.triggerinfo->stringValue(QStringLiteral("Device"));
            // Each device is listed once, however many events use it, so that its controller is
            // asked for its losses a single time.
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        if (const auto* composition = payloadOf<DynamicSequenceInfo>(event))
            collectTriggerDevices(composition->events.data(), composition->count(), names);
    }
}

}  // namespace

void reportLostTriggerSends(RunServices& run, const GenericEvent* events, unsigned int count)
{
    QStringList names;
    collectTriggerDevices(events, count, names);
    for (const QString& name : names) {
        IODeviceController* controller = appServices().getControllerForDevice(name);
        const unsigned lost = controller ? controller->takeLostSends() : 0;
        if (lost > 0)
            run.LogWarning(QStringLiteral("Warning: %1 trigger events were not sent to device '%2': it did not take "
                                          "them in time")
                               .arg(lost)
                               .arg(name));
    }
}

int TriggerGenericEvent(const GenericEvent& event, unsigned int n, MonotonicTime date)
{
    if (event.triggerinfo) {
        // The first frame is the onset and sends the full settings; later frames can only end a
        // pulse. With first frame 10 and a pulse length of 3, the pulse ends at frame 13.
        if (n == event.firstframe)
            return PerformTrigger(triggerOf(event), n, date);
        if (pulseEndsAfter(*event.triggerinfo, static_cast<long>(n) - static_cast<long>(event.firstframe)))
            return endPulse(event, n, date);
    }
    if (event.eventype == EventType::DynamicComposition)
        return triggerComposition(event, n, date);
    return kSent;
}

}  // namespace tp
