#include "devices/serial/SerialDiagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tp {

void serialPrint(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

void serialPrintSystemError(const char* what)
{
    const int error = errno;
    serialPrint("%s - %s(%d).\n", what, std::strerror(error), error);
}

}  // namespace tp
