#pragma once
// The contract every input/output device controller answers (serial devices, response pads, the
// EEG recording-station link, USB button boxes, I/O boards). The runner opens, closes and evaluates
// triggers through it, the presentation engine sends triggers and reads response boxes through it,
// and the designer edits trigger settings through it; the device subsystem implements it. A kind
// without an ability answers with the defaults below. All calls are made on the thread that runs the
// experiment.

#include "model/values/PropertyList.h"

#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace tp {

class EventContext;
class RunServices;
class TrialContext;

// The editor of a controller's trigger settings, shown in the designer's trigger tab; the editors
// implement it. The model only passes it on. The controller that made the view owns it: whoever
// shows it gives it back (unparented) before going.
class DevicePropertiesView {
public:
    virtual ~DevicePropertiesView() = default;
    // The size the view was made with, at which the trigger tab shows it.
    virtual QSize defaultSize() const = 0;
    // The view itself, to be placed in a box.
    virtual QWidget* widget() = 0;
};

class IODeviceController {
public:
    virtual ~IODeviceController() = default;

    // Trigger settings shown in (and loaded into) the controller's editor; empty for the USB kinds.
    virtual Dictionary getEventProperties() { return {}; }
    virtual void setEventProperties(const Dictionary& settings) { (void)settings; }
    // The editor the designer shows in its trigger tab, or none.
    virtual DevicePropertiesView* getPropertiesView() { return nullptr; }

    // 1 when the device is open and ready; -1 missing, -2 failed to open, -3 no driver.
    virtual int getDeviceStatus() = 0;
    // The device name used in messages.
    virtual QString nameDevice() const { return {}; }
    // 2 when the device is usable, else -2.
    virtual long testDevice() { return -2; }
    // Re-initialises the device; true on success.
    virtual bool resetDevice() { return false; }
    // Prepares the device for a run with its device entry: 2 success, -2 failure.
    virtual long openDevice(const Dictionary& entry) { (void)entry; return -2; }
    // Ends the device's use after a run (entry may be absent): 2 success, -2 failure.
    virtual long closeDevice(const std::optional<Dictionary>& entry) { (void)entry; return -2; }

    // Trigger outputs: the trigger information of one trial, each data text evaluated through the
    // run (RunServices::evaluateVariableFormat); nothing when the kind sends no trigger.
    virtual std::optional<Dictionary> evaluateData(const Dictionary& settings, RunServices& run,
                                                   TrialContext* trial, float duration, EventContext* event)
    {
        (void)settings, (void)run, (void)trial, (void)duration, (void)event;
        return std::nullopt;
    }
    // Sends an evaluated trigger dictionary ("Time" holds the onset's time); 2 sent, -2 not sent.
    // Without a dictionary a device sends its own test data (a serial line writes "AT\r"), which
    // is how the device panels check a line.
    virtual int sendEventData(const std::optional<Dictionary>& eventData) = 0;
    // The sends a peer did not take in time since the last call (they were dropped so that a
    // frame never waits for it), counted from 0 again; 0 for devices that never drop one.
    virtual unsigned takeLostSends() { return 0; }

    // Response boxes discard their pending button events and set their "Status" to 0; other devices
    // do nothing.
    virtual void flushInputEvents() = 0;
    // Response boxes reset their reaction-time clock and return the host time of the reset (seconds
    // since the start time), -1.0 when the reset failed; other devices return the current seconds
    // since the start time.
    virtual double initInputTimer() = 0;
    // Response boxes start their trial alarm with this period (seconds) once; others do nothing.
    virtual void initTrialAlarm(double period) = 0;
    // The inputs held now as the common bit mask ("Key 1" = 1 ... "Key 8" = 0x80, TTL 0x100, trial
    // alarm 0x200). When an event was read, its time on the box's reaction-time clock is written to
    // time; otherwise time is left alone. Plain devices return 0.
    virtual int getInputValue(int mask, double* time) = 0;
    // The box-information record of an opened box ("modelID", ...), or nothing.
    virtual std::optional<Dictionary> getDeviceInfo() = 0;
    // The device panels' live test of a response box.
    virtual int testDeviceInput(long mode) { (void)mode; return 0; }
};

}  // namespace tp
