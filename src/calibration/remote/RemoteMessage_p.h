#pragma once
// The messages of the link to the companion device: a dictionary {"command", "sender", "value"},
// "value" absent when a command has none. The command codes are the companion's and cannot change.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

enum RemoteCommand : int {
    kRemoteNoCommand = -1,  // a message without "command"
    // Sent by the companion.
    kRemoteGreeting = 0,  // also the desktop's greeting and its answer to one
    kRemoteDeviceInformation = 1,  // {"Model", "Name", "Resolution", "Brightness"}
    kRemoteGammaRequest = 2,  // the channel: "All", "White", "Red", "Green" or "Blue"
    kRemoteRequestWithoutMeasurement = 3,
    kRemoteColourRequest = 4,  // the channel, as for 2
    // Sent by the desktop.
    kRemoteInitCalibration = 5,
    kRemoteResetCalibration = 6,
    kRemoteStimulus = 7,  // {"R", "G", "B"}, 0 to 1
    kRemoteColorCal = 8,  // {"Phosphor", "Data": x, y, Y of red, green, blue, white}
    kRemoteGammaCal = 9,  // {"Phosphor", "Data": the luminances}
};

// The code sent for a command name: "Stimulus" 7, "ColorCal" 8, "GammaCal" 9, "Init Calibration" 5,
// "Reset Calibration" 6, any other name (or none) 0.
int remoteCommandCode(const QString& name);

// The message {"sender", "command"}, with "value" when one is given.
Dictionary remoteMessage(int sender, int command, const std::optional<Value>& value = std::nullopt);

// A message's "command"; kRemoteNoCommand when it has none.
int remoteCommandOf(const Dictionary& message);

// Why a message from the companion cannot be taken as a request: "command" present but not an
// integer, or a "value" not of its command's kind (a dictionary for 1, a text for 2 and 4), told so
// as to follow "a message whose" ("value for command 1 is not a dictionary: ..."). Nothing for a
// message that may be handled.
std::optional<QString> remoteMessageFault(const Dictionary& message);

}  // namespace tp
