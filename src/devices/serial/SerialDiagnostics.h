#pragma once
// The serial layer's diagnostics. The serial layer and the drivers built on it report to standard
// output (the application log is standard error), one line per message.

namespace tp {

// Prints a formatted message to standard output and flushes it.
void serialPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "<what> - <system message>(<errno>).", for the system call that just failed.
void serialPrintSystemError(const char* what);

}  // namespace tp
