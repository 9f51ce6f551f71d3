#pragma once
// The device drivers' diagnostics. The serial layer and the drivers of the response boxes report to
// standard output (the application log is standard error), one line per message.

#include <cstdarg>

namespace tp {

// Prints a formatted message to standard output and flushes it.
void devicePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void devicePrintList(const char* format, std::va_list arguments) __attribute__((format(printf, 1, 0)));

}  // namespace tp
