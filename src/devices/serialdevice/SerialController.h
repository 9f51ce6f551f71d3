#pragma once
// The controller of one serial device: a plain serial line to another computer or instrument
// (DeviceType "Remote PC") or a serial response pad (DeviceType "Cedrus").
//
// As a trigger output it keeps, per event, a list of serial commands in its command editor,
// evaluates their values for each trial and sends them at stimulus onset (SerialTriggerEncoding_p.h).
// A pad is also a response box: its key packets are polled into the common button mask with the
// pad's own reaction-time clock (CedrusResponsePad_p.h). The serial devices table owns one controller
// and sets it up with setSetting for whichever serial device is asked for.
//
// Status: 1 after initWithSetting and after a successful reset, 0 after a successful open (and for
// the table's own controller from the start).

#include "devices/core/DeviceController_p.h"
#include "devices/core/DeviceViewMakers.h"
#include "devices/serialdevice/SerialCommandEditor_p.h"

#include <memory>

namespace tp {

class SerialController final : public DeviceController {
public:
    // The table's controller, ready (status 0) but set up for no device until setSetting.
    SerialController();
    // A controller set up for a device entry, status 1; null when the entry lacks a setting.
    static std::unique_ptr<SerialController> initWithSetting(const Dictionary& entry);

    // Takes the line settings, type and use of a device entry: false (nothing changed) when any of
    // "DeviceIndex", "Speed", "DataBits", "StopBits", "Parity", "Handshaking", "LocalEcho",
    // "DeviceProduct" is missing. The status is left as it was.
    bool setSetting(const Dictionary& entry);
    // 1 for a response pad, 0 for a plain line.
    long getDeviceType() const { return Type; }
    // Whether this controller holds its port open: from a successful open to the next close.
    bool isOpen() const { return portOpen; }

    Dictionary getEventProperties() override { return editor.getEventProperties(); }
    void setEventProperties(const Dictionary& settings) override { editor.setEventProperties(settings); }
    // The command editor's view, made once and kept; null without the editors.
    DevicePropertiesView* getPropertiesView() override { return keptView(deviceViewMakers().serial, *this); }

    long testDevice() override;
    bool resetDevice() override;
    // Opens the pad, or the line with the entry's speed, parity, data bits and stop bits and then its
    // handshaking; 2, or -2 with the status left as it was.
    long openDevice(const Dictionary& entry) override;
    long closeDevice(const std::optional<Dictionary>& entry) override;

    // Each command's value for this trial as text ("UNDEFINED", with a run warning, when it cannot
    // be evaluated); a TTL command's value is its pulse length in frames, with "Mode" "On", or
    // "OnOff" for an immediate pulse.
    std::optional<Dictionary> evaluateData(const Dictionary& settings, RunServices& run, TrialContext* trial,
                                           float duration, EventContext* event) override;
    // Sends the trigger information (without it, the test text "AT\r"); 2 sent, -2 not sent or not
    // open. Called at onset: the lines it logs are kept and written after the frame.
    int sendEventData(const std::optional<Dictionary>& eventData) override;
    // Sends the editor's settings as they stand, unevaluated, and logs whether they went out.
    void testDeviceSendData();

    // ---- response pad (a plain line does nothing, reads nothing and answers the host time)
    void flushInputEvents() override;
    double initInputTimer() override;
    void initTrialAlarm(double period) override;
    int getInputValue(int mask, double* time) override;
    std::optional<Dictionary> getDeviceInfo() override { return DeviceInfo; }
    // The device panel's live test of a pad used as a button box: mode 0 polls once (the code of an
    // event's key, else 0 after showing the clock drift), mode 1 waits until every key is released.
    // -1 when the pad is not open or not used as a button box.
    int testDeviceInput(long mode) override;

    // ---- the command editor
    SerialCommandEditor& commandEditor() { return editor; }
    void addData() { editor.addData(); }
    void removeData() { editor.removeData(); }
    void enableSeparator() { editor.enableSeparator(); }
    // The pad test's clock drift, "%1.3f ms/s (%d s)".
    const QString& clockDriftText() const { return cedrusDriftingClock; }

    int port() const { return Port; }
    int speed() const { return Speed; }
    int dataBits() const { return DataBits; }
    int stopBits() const { return StopBits; }
    char parity() const { return Parity; }
    char handshaking() const { return Handshaking; }
    bool localEcho() const { return LocalEcho; }
    long use() const { return Use; }

private:
    bool isPadOpen() const { return Type == 1 && DeviceInfo.has_value(); }
    int openLine();
    void showClockDrift(double padTime, double hostTime);

    SerialCommandEditor editor;
    QString cedrusDriftingClock;
    int Port = 0;
    int Speed = 0;
    int DataBits = 0;
    int StopBits = 0;
    char Parity = 'n';
    char Handshaking = 'n';
    bool LocalEcho = false;  // stored with the entry, not applied to the line
    long Type = 0;
    long Use = 0;
    bool portOpen = false;
    std::optional<Dictionary> DeviceInfo;  // the box information, from an open to the close
};

}  // namespace tp
