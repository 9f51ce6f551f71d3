#include "calibration/runs/TypedReading_p.h"

#include <charconv>

namespace tp {

void TypedReading::clear()
{
    buffer[0] = ' ';
    buffer[1] = '\0';
    length = 1;
}

bool TypedReading::append(char c)
{
    if (length >= kCapacity - 1)
        return false;
    buffer[length++] = c;
    buffer[length] = '\0';
    return true;
}

void TypedReading::deleteLast()
{
    if (length > 1)
        buffer[--length] = '\0';
}

float TypedReading::value() const
{
    // Independent of the process's locale: the period is always the decimal point.
    float result = 0.0f;
    (void)std::from_chars(buffer + 1, buffer + length, result, std::chars_format::fixed);
    return result;
}

}  // namespace tp
