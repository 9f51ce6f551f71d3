#pragma once
// The devices an experiment lists, opened for a run and closed after it: the HID devices (keyboard,
// mouse, keypad, game pad, joystick) are added to the stimulus window's list, every other device is
// opened through its controller when it has been enabled on this computer and is not missing, and a
// failure names the device. The video processor a chromatic mode needs must be among them. Also the
// trial state of the stimuli presented outside a procedure, which answers to the experiment's
// default response device.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tp {

class ExperimentDisplay;
class ExperimentLog;
class stimulusTrial;

class ExperimentDevices {
public:
    ExperimentDevices(ExperimentLog& log, ExperimentDisplay& display);

    // Opens the experiment's "Devices" entries in their order: 0, or deviceNotOpened (RunCodes) when
    // one cannot be attached or opened (the devices opened so far stay listed, so that closing them
    // undoes the set-up).
    int openExperimentDevices(const Array& devices);
    // Closes the experiment's non-HID devices that this run opened.
    void closeIODevices(const Dictionary& properties);
    // The names of the non-HID devices opened for the run.
    QStringList getIODevicesList() const { return IODevicesList; }
    void forgetOpenedDevices() { IODevicesList.clear(); }

    // A new trial state for the stimuli run outside a procedure: the window's frame duration and
    // the experiment's default response device ("IsDefault"), else the keyboard's space bar.
    std::unique_ptr<stimulusTrial> makeDefaultTrial(const Dictionary& properties);

private:
    int attachDevice(const QString& type, int windowIndex);
    int openOtherDevice(const QString& type, const QString& deviceName, const QString& label);
    void checkBitsSharpMode();

    ExperimentLog& log;
    ExperimentDisplay& display;
    QStringList IODevicesList;
    bool bitsSharpPresent = false;  // the video processor was opened for the run
};

}  // namespace tp
