/*
 * Runs the station's connection through start, event and stop: startstopConnection opens or ends
 * the recording, evaluateData turns a trigger's settings into an event, and sendEventData writes
 * that event into the open stream. These steps share the socket, the outbox and the status, and a
 * failed start, stop or write closes the socket, empties the outbox and sets status 1.
 * evaluateData touches none of the three, so an event can be prepared before its onset and sent
 * later.
 */
#include "devices/network/NetStationController.h"

#include "devices/core/DeviceKeys_p.h"
#include "devices/core/DeviceWait.h"
#include "model/files/Log.h"
#include "model/services/RunServices.h"

#include <utility>

namespace tp {

namespace {

// Two scales are in use: kDone and kFailed are what the methods answer, kConnected and
// kNotConnected are values of the status. The TriggerOutput mapping turns status 0 into device
// status 1 and status 1 into -2.
constexpr long kDone = 2;
constexpr long kFailed = -2;
constexpr long kConnected = 0;
constexpr long kNotConnected = 1;
// The pause that lets the station take the end of the recording before the connection closes.
constexpr double kEndOfRecordingPause = 1.0;

// Looks at the outer characters alone, so "[a] and [b]" counts as bracketed too and is evaluated
// as a whole.
bool isBracketed(const QString& text)
{
    return text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

QString evaluated(const Value& raw, RunServices& run, TrialContext* trial, float duration, EventContext* event)
{
    return run.evaluateVariableFormat(raw.toString(), trial, duration, event).toString();
}

}  // namespace

NetStationController::NetStationController()
    : DeviceController(StatusMapping::TriggerOutput, kNotConnected, QStringLiteral("NetStation")),
      createdAt(MonotonicClock::now())
{
    // A trigger's time is counted from the run's start time, which must exist to be converted.
    GetSecsSinceStartTime();
}

// Releases the socket without sending the end of the recording or waiting; a recording that should
// end properly needs closeDevice first.
NetStationController::~NetStationController()
{
    closeConnection(listenFd);
}

long NetStationController::testDevice()
{
    if (status == kConnected)
        return kDone;
    return resetDevice() ? kDone : kFailed;
}

bool NetStationController::resetDevice()
{
    // The status ends at 1 on both paths: failConnection sets it when the stop fails, and the
    // assignment below replaces the 0 that a successful stop leaves.
    status = kConnected;
    if (closeDevice(std::nullopt) != kDone)
        return false;
    status = kNotConnected;
    return true;
}

long NetStationController::openDevice(const Dictionary& entry)
{
    // Tests only that the keys exist. An empty address or port gets past this check and fails in
    // startstopConnection, where no connection is attempted for it.
    if (!entry.contains(deviceKey(DeviceKey::DeviceIP)) || !entry.contains(deviceKey(DeviceKey::DevicePort))) {
        status = kNotConnected;
        appLog(QStringLiteral("Failed to open NetStation Device: missing IP or port information"));
        return kFailed;
    }
    return startstopConnection(true, entry.stringValue(deviceKey(DeviceKey::DeviceIP)),
                               entry.value(deviceKey(DeviceKey::DevicePort)));
}

long NetStationController::closeDevice(const std::optional<Dictionary>&)
{
    return startstopConnection(false, QString(), Value());
}

// The common exit of a failed start or stop. The outbox is emptied with the socket so that bytes
// meant for this connection cannot open the stream of the next one.
long NetStationController::failConnection(const char* message)
{
    closeConnection(listenFd);
    outbox.clear();
    appLog(QString::fromLatin1(message));
    status = kNotConnected;
    return kFailed;
}

long NetStationController::startstopConnection(bool start, const QString& address, const Value& port)
{
    if (start) {
        // A connection left open (a panel test when a run starts) would stay behind unclosed.
        closeConnection(listenFd);
        outbox.clear();
        const QString portText = port.toString();
        if (!address.isEmpty() && !portText.isEmpty())
            listenFd = setupConnection(address, port.toInt());
        // Also catches an empty address or port: setupConnection was skipped then, and the test
        // relies on closeConnection having left listenFd negative.
        if (listenFd < 0)
            return failConnection("Connection with NetStation failed!!!");
        // The && chain keeps the commands in order and stops at the first failure. The clock is
        // read after initNetStation has returned, so the time spent there does not make the
        // synchronisation time stale.
        const bool announced = initNetStation(listenFd)
                            && syncNetStation(listenFd, netStationMilliseconds(createdAt, MonotonicClock::now()))
                            && beginrecordingNetStation(listenFd);
        if (!announced)
            return failConnection("Connection with NetStation failed!!!");
        status = kConnected;
        return kDone;
    }
    // Stopping without a socket counts as success and leaves the status alone, so the 1 of an
    // earlier failed start survives.
    if (listenFd < 0)
        return kDone;
    // The outbox is flushed first so that whatever it still holds goes out ahead of the end
    // command.
    if (!outbox.flush(listenFd) || !endrecordingNetStation(listenFd))
        return failConnection("Failed to end the NetStation recording: the connection is closed");
    deviceWait(kEndOfRecordingPause);
    closeConnection(listenFd);
    outbox.clear();
    status = kConnected;
    return kDone;
}

std::optional<Dictionary> NetStationController::evaluateData(const Dictionary& settings, RunServices& run,
                                                             TrialContext* trial, float duration,
                                                             EventContext* event)
{
    // Builds a new dictionary and leaves the settings as they are, so the same trigger can be
    // evaluated again for another trial.
    Dictionary info;
    // Without this entry netStationOnset falls back to the current time.
    if (settings.contains(deviceKey(DeviceKey::Time)))
        info.setValue(deviceKey(DeviceKey::Time), settings.value(deviceKey(DeviceKey::Time)));
    info.setValue(deviceKey(DeviceKey::Duration),
                  evaluated(settings.value(deviceKey(DeviceKey::Duration)), run, trial, duration, event));
    for (DeviceKey copied : {DeviceKey::Code, DeviceKey::Description})
        if (settings.contains(deviceKey(copied)))
            info.setValue(deviceKey(copied), settings.value(deviceKey(copied)));
    if (settings.contains(deviceKey(DeviceKey::Label))) {
        const Value label = settings.value(deviceKey(DeviceKey::Label));
        info.setValue(deviceKey(DeviceKey::Label), isBracketed(label.toString())
                                                  ? Value(evaluated(label, run, trial, duration, event))
                                                  : label);
    }

    Array keys;
    for (const Value& element : settings.arrayValue(deviceKey(DeviceKey::Keys))) {
        if (!element.isDictionary())
            continue;
        const Dictionary stored = element.toDictionary();
        const QString raw = stored.stringValue(deviceKey(DeviceKey::Value));
        const Value value = run.evaluateVariableFormat(raw, trial, duration, event);
        QString text = value.toString();
        // The key stays in the event with a placeholder text, so a failed evaluation does not
        // change which keys the event carries. The warning quotes the unevaluated text, which is
        // what the user can look up.
        if (value.isNull()) {
            text = QStringLiteral("UNDEFINED");
            run.LogWarning(QStringLiteral("Failed to evaluate NetStation message '%1 = %2'")
                               .arg(stored.stringValue(deviceKey(DeviceKey::Name)), raw));
        }
        keys.append(Dictionary{{deviceKey(DeviceKey::Name), stored.value(deviceKey(DeviceKey::Name))},
                               {deviceKey(DeviceKey::Type), stored.value(deviceKey(DeviceKey::Type))},
                               {deviceKey(DeviceKey::Value), text}});
    }
    info.setValue(deviceKey(DeviceKey::Keys), keys);
    return info;
}

int NetStationController::sendEventData(const std::optional<Dictionary>& eventData)
{
    // Both tests are needed: a clean stop also leaves status 0, but with no socket to write to.
    if (status != kConnected || listenFd < 0) {
        keepLogLine("sendEventData Error: %ld", status);
        return int(kFailed);
    }
    NetStationSend sent = NetStationSend::Failed;
    if (eventData) {
        sent = sendataNetStation(listenFd, outbox, *eventData, createdAt);
    } else {
        Dictionary event = editor.getEventProperties();
        // Counted from the run's start like a trigger's "Time", so both kinds of event take the
        // same conversion to the station's times.
        event.setValue(deviceKey(DeviceKey::Time), GetSecsSinceStartTime());
        sent = sendataNetStation(listenFd, outbox, event, createdAt);
    }
    if (sent == NetStationSend::Sent)
        return int(kDone);
    if (sent == NetStationSend::Dropped) {
        // The recording goes on without this mark; the run reports the loss after its frames.
        ++lostSends;
        return int(kDone);
    }
    if (sent == NetStationSend::Failed) {
        // Part of the event may be in the stream: nothing more can be framed on this connection.
        closeConnection(listenFd);
        outbox.clear();
        status = kNotConnected;
    }
    // A result other than Failed, as for an event too long for one message, also ends here, but
    // with socket and status untouched, so the next event can still be sent.
    return int(kFailed);
}

unsigned NetStationController::takeLostSends()
{
    // Reading resets the count, so a loss is reported once.
    return std::exchange(lostSends, 0u);
}

}  // namespace tp
