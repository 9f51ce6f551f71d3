#pragma once
// Crash reports. On Linux a crashed process leaves its core to the system's own crash handling
// (systemd-coredump, apport), which asks the user itself; the application keeps no crash log of its
// own, so none is ever pending and there is nothing to submit.

namespace tp::CrashReporter {

// Whether a crash log written since the last submission waits to be sent.
bool newCrashLogExists();
// Submits the pending report; with none pending this does nothing.
void submitCrashReport();

}  // namespace tp::CrashReporter
