#pragma once
// The controller of the EEG recording station ("NetStation"): a run marks its stimuli in the
// station's recording. Opening connects over TCP, announces the byte order, synchronises the
// station's clock with this controller's and starts the recording; every stimulus onset sends one
// event with its code, label, description, duration and typed keys; closing ends the recording.
//
// Times sent to the station are milliseconds since the controller was made, measured on the
// monotonic clock; a trigger's "Time" (seconds since the run's start time) is converted to them.
// The network devices table owns the controller and holds the station's address and port.
//
// Status: 1 not connected (after creation, after a failed connection or a failed send), 0 after a
// successful start or stop.

#include "devices/core/DeviceController_p.h"
#include "devices/core/DeviceViewMakers.h"
#include "devices/network/NetStationEventEditor_p.h"
#include "devices/network/NetStationLink_p.h"
#include "model/timing/Timing.h"

namespace tp {

class NetStationController final : public DeviceController {
public:
    NetStationController();
    ~NetStationController() override;
    NetStationController(const NetStationController&) = delete;
    NetStationController& operator=(const NetStationController&) = delete;

    Dictionary getEventProperties() override { return editor.getEventProperties(); }
    void setEventProperties(const Dictionary& settings) override { editor.setEventProperties(settings); }
    // The event editor's view, made once and kept; null without the editors.
    DevicePropertiesView* getPropertiesView() override { return keptView(deviceViewMakers().netStation, *this); }

    // 2 when connected, else the reset's answer as 2 or -2.
    long testDevice() override;
    // Stops the connection; true, with status 1, when that succeeded.
    bool resetDevice() override;
    // Connects to the entry's "DeviceIP" and "DevicePort"; -2 without touching the network when
    // either is missing.
    long openDevice(const Dictionary& entry) override;
    long closeDevice(const std::optional<Dictionary>& entry) override;

    // Start: connects (closing a connection still open first), then "QNTEL", "A", "T" with the
    // time and "B"; 2, or -2 with status 1 and "Connection with NetStation failed!!!" logged.
    // Stop: "E", one second for the station to take it, then the connection closed; 2 at once
    // without a connection, -2 (status 1) when "E" could not be written.
    long startstopConnection(bool start, const QString& address, const Value& port);

    // The trigger information of one trial: "Duration" evaluated as text, "Code" and
    // "Description" copied, "Label" evaluated only when written in square brackets, each key's
    // "Value" evaluated ("UNDEFINED", with a run warning, when it gives nothing), and "Time" when
    // the settings hold one.
    std::optional<Dictionary> evaluateData(const Dictionary& settings, RunServices& run, TrialContext* trial,
                                           float duration, EventContext* event) override;
    // Sends one event (without a dictionary, the editor's event stamped now): 2 sent, or dropped
    // and counted when the station is not taking what it is sent; -2 when not connected, when the
    // event is too long for one message, or when the write failed, which closes the connection and
    // leaves status 1. Sent at onset: allocates, waits and logs nothing (its lines are kept).
    int sendEventData(const std::optional<Dictionary>& eventData) override;
    // Events the station did not take in time: they were dropped, the presentation went on.
    unsigned takeLostSends() override;

    // ---- the event editor
    NetStationEventEditor& eventEditor() { return editor; }
    void addKey() { editor.addKey(); }
    void removeKey() { editor.removeKey(); }

    // The zero of the times sent to the station.
    MonotonicTime startTime() const { return createdAt; }
    bool isConnected() const { return listenFd >= 0; }

private:
    long failConnection(const char* message);

    NetStationEventEditor editor;
    MonotonicTime createdAt;
    int listenFd = -1;  // the connection's socket, -1 without one
    NetStationOutbox outbox;
    unsigned lostSends = 0;
};

}  // namespace tp
