#pragma once
// The serial response pads: opening and identifying a pad, its clocks, its trial alarm and the
// polling of its key packets. A pad speaks short ASCII commands at 115200 baud and reports every
// press and release as a key packet (CedrusPackets_p.h); the held keys are kept as "Status" in the
// box information (DeviceKeys_p.h) that the controller made at its open.
//
// All traffic goes through serialComm on the pad's port; every pause goes through deviceWait, and
// host times are seconds since the program's start time. Diagnostics go to standard output. Nothing
// reads in the background: key packets wait in the port until a poll takes them.

#include "devices/pads/CedrusPackets_p.h"
#include "model/values/PropertyList.h"

namespace tp {

// Opens the port at the speed with "n,8,1" and no flow control, then discards what was waiting.
// A serial code.
int OpenDev(int port, int baud);
// Leaves the pad in its normal mode ("f7"), discards both queues and closes the port; the result
// of the close.
int CloseDev(int port);
// Writes a command; a serial code.
int WriteDev(int port, const char* text);

// Opens the pad at 115200 baud (switching it to 57600 first when asked), identifies it into the
// box information ("Status", "productID", "modelID", "modelNo", "Buttons", "VersionMajor",
// "VersionMinor", "Name", "ResetTime") and stops its trial alarm. 0, a serial code, or -1 when the
// pad answers neither the product nor the model query in ten tries (the port is then closed).
int CedrusResponseBox_Open(int port, bool switchBaud, bool unused, Dictionary& info);
int CedrusResponseBox_Close(int port);

// Sets the pad's base ("e1") or reaction-time ("e5") clock to zero; the host time of the reset (the
// midpoint of the write), -1.0 when the write failed. A write longer than 1 ms is reported.
double CedrusResponseBox_ResetBaseTimer(int port);
double CedrusResponseBox_ResetRTTimer(int port);
// The pad's base-clock time in seconds, and in hostTime the host time of the query (the midpoint of
// its round trip); -1.0 (hostTime untouched) when the answer is not a time packet or does not come
// within kCedrusAnswerTimeout.
double CedrusResponseBox_GetBaseTimer(int port, double* hostTime);
inline constexpr double kCedrusAnswerTimeout = 0.1;

// Starts the trial alarm: "e2" and the period in milliseconds (0 to 4294967295) as four bytes,
// least significant first; then waits 0.1 s. A serial code.
int CedrusResponseBox_StartTrialAlarm(int port, double period);
// Writes "e20000" and waits 0.1 s; a serial code.
int CedrusResponseBox_StopTrialAlarm(int port);
// Asks the period ("_e2") and logs a full answer; the write's serial code.
int CedrusResponseBox_GetTrialAlarmPeriod(int port);

// Reads out every pending packet, key packets updating the held keys. "Status" becomes the held
// keys when keepStatus, else 0; that value is returned.
long CedrusResponseBox_FlushEvents(int port, Dictionary& info, bool keepStatus);
// One poll: at most one key packet, then a 1 ms wait. An event updates "Status"; without one the
// time is -1.0.
cedrusEvent CedrusResponseBox_GetButtons(int port, Dictionary& info);
// Polls every millisecond until a key is pressed.
cedrusEvent CedrusResponseBox_WaitButtonPress(int port, Dictionary& info);
// Reads every millisecond until bytes arrive, then decodes them.
cedrusEvent CedrusResponseBox_WaitButtons(int port, Dictionary& info);

}  // namespace tp
