#pragma once
// The key names of the device dictionaries, in one table: the device entry (one row of a device
// table, stored with the preferences), the trigger settings (what an event stores for its trigger
// device), the trigger information (the settings evaluated for one trial) and the box information
// (what an open response box reports about itself).
//
// Controllers never travel inside these dictionaries: the value model holds no live objects, so a
// device table keeps each controller beside its entry (see DeviceRows_p.h) and the run keeps the
// controller beside the trigger information it evaluated.

#include <QString>

namespace tp {

enum class DeviceKey {
    // Device entry.
    DeviceProduct,   // the device name by which the runner and the designer find the device
    DeviceUse,       // "Trigger Out", "Trigger In", "Button Box"
    DeviceType,      // "Remote PC", "Cedrus"
    DeviceStatus,    // -3 no driver, -2 failed test, -1 missing, 0 no result, 1 present, 2 tested
    DeviceIndex,     // position of the device in the scan
    DeviceDefault,   // used by runs on this setup
    DevicePort,      // serial: the device path; network: the TCP port as text
    DeviceIP,        // the recording station's address
    DeviceSettings,  // the controller's own settings (a button box's {"mask": number})
    Speed,
    DataBits,
    StopBits,
    Parity,
    Handshaking,
    LocalEcho,
    RunTime,  // "Yes" on the entries a full-screen run opened
    // The identifier of the device tables' status column (not a key of the entry).
    DeviceEnabled,

    // Trigger settings, as an event stores them beside its trigger device.
    TriggerProperties,
    TriggerDevice,
    Commands,  // serial: array of {"Command", "Type", "Value"}
    Command,   // "write", "send", "TTL"
    Type,
    Value,
    ConcatenateData,
    ConcatenateSeparator,
    Endianness,  // "Little", else big-endian
    Duration,    // recording station: milliseconds
    Code,        // recording station: four characters
    Label,
    Description,
    Keys,  // recording station: array of {"Name", "Type", "Value"}
    Name,  // also the box information's name text

    // Trigger information: the evaluated settings plus these.
    Mode,    // TTL commands: "On", "OnOff", "Off"
    Device,  // the device name
    Time,    // the onset, set just before sending

    // Box information of an open response box.
    productID,
    modelID,
    modelNo,
    Buttons,
    VersionMajor,
    VersionMinor,
    ResetTime,
    Status,  // the buttons held down as last seen
    Mask,
    TrialAlarmPeriod,
    // A button box's settings.
    mask,
};

// The name of a key, exactly as stored.
const QString& deviceKey(DeviceKey key);

}  // namespace tp
