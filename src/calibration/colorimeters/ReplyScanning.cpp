/*
 * Scans instrument replies under a C locale that is switched in for the calling thread only and
 * put back before returning, leaving other threads' number formats alone.
 */
#include "calibration/colorimeters/ReplyScanning_p.h"

#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace tp {

int scanReply(const char* text, const char* pattern, ...)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t previous = uselocale(cLocale);
    std::va_list arguments;
    va_start(arguments, pattern);
    const int fields = std::vsscanf(text, pattern, arguments);
    va_end(arguments);
    uselocale(previous);
    return fields;
}

}  // namespace tp
