#pragma once
// The ioLab button box as a response box: opening it into a known state, its clock, its trial alarm
// and its events in the common form. The box-information dictionary (see DeviceKeys_p.h) is filled
// here: "productID", "modelID", "Name", "Buttons", "VersionMajor", "VersionMinor", "ResetTime",
// "Mask" (read) and "Status" (the keys held and the heartbeat bit, as last seen).
//
// Diagnostics go to standard output.

#include "devices/buttonbox/IOLabBoxCommands.h"
#include "model/values/PropertyList.h"

namespace tp {

// Opens the box, clears its queue, reads its software version, stops its heartbeat, sets the masks
// of "Mask", resets its counter and reads the keys held. 0 with the open box in box; -1 with box empty
// when any step failed (the box is closed again).
int ioLabBox_Open(IOLabBoxHandle& box, Dictionary info);
// Prints "Closing ioLab..." and closes the box; 0.
int ioLabBox_Close(IOLabBoxHandle& box);

// The keys of the low byte and bits 10-11 of the high byte.
int ioLabBox_SetMask(IOLabBox* box, std::uint16_t mask);
// The heartbeat every period seconds (milliseconds truncated to 16 bits); the alarm's result.
int ioLabBox_StartTrialAlarm(IOLabBox* box, double period);
int ioLabBox_StopTrialAlarm(IOLabBox* box);
// Sets the box counter to zero: the host time of the reset (the middle of the command's round trip,
// seconds since the start time), -1.0 on failure. keys gets the keys held.
double ioLabBox_ResetRTTimer(IOLabBox* box, std::uint8_t* keys = nullptr);
// The keys held (0 when the box did not answer); counter gets the box counter in milliseconds.
std::uint8_t ioLabBox_GetButtonStatus(IOLabBox* box, std::uint32_t* counter = nullptr);

// One queue read without waiting, then a 1 ms pause; an event with a time stores its status as
// "Status". Without a message the event has time -1.0.
iolabEvent ioLabBox_GetButtons(IOLabBox* box, Dictionary info);
// Reads every 1 ms until a message comes, decodes it and stores "Status".
iolabEvent ioLabBox_WaitButtons(IOLabBox* box, Dictionary info);
// Reads every 1 ms, storing "Status" after each timed event, until an event with action 1.
iolabEvent ioLabBox_WaitButtonPress(IOLabBox* box, Dictionary info);
// From "Status" without the heartbeat bit: keeping, takes every queued message into the status
// (heartbeats set the bit, key events set or clear their key); not keeping, the status is 0 and the
// queue is left alone. Stores and returns the status.
long ioLabBox_FlushEvents(IOLabBox* box, Dictionary info, bool keep);

}  // namespace tp
