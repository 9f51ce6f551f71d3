/*
 * Formats driver messages to standard output, flushing each one so that it appears at once even
 * when output is buffered.
 */
#include "devices/core/DevicePrint_p.h"

#include <cstdio>

namespace tp {

void devicePrint(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    devicePrintList(format, arguments);
    va_end(arguments);
}

void devicePrintList(const char* format, std::va_list arguments)
{
    std::vprintf(format, arguments);
    std::fflush(stdout);
}

}  // namespace tp
