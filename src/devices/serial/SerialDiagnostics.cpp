#include "devices/serial/SerialDiagnostics.h"

#include "devices/core/DevicePrint_p.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace tp {

void serialPrint(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    devicePrintList(format, arguments);
    va_end(arguments);
}

void serialPrintSystemError(const char* what)
{
    const int error = errno;
    serialPrint("%s - %s(%d).\n", what, std::strerror(error), error);
}

}  // namespace tp
