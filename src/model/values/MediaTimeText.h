#pragma once
// Times of movies and sounds as a count of units of a time scale (units per second), and their text
// form in sound lists: days, hours, minutes and seconds separated by colons, then the remaining
// units of the time scale and "/" the time scale: "0:00:01:02.300/600" is one minute, two seconds
// and 300/600 of a second; a negative time begins with "-". The reader also takes a colon before
// the units ("0:00:01:02:300/600").

#include <QString>

#include <cstdint>
#include <optional>

namespace tp {

struct QTTime {
    std::int64_t timeValue = 0;
    std::int32_t timeScale = 1;

    bool operator==(const QTTime&) const = default;
};

// The text of a time with a positive time scale; the units are written with as many digits as the
// largest unit count of the scale, so every time of one scale has the same width.
QString QTStringFromTime(const QTTime& time);

// The time of a text in the form above; nothing for any other text, a time scale that is not
// positive, or a time too large to count.
std::optional<QTTime> QTTimeFromString(const QString& text);

// The time in seconds.
double QTGetTimeInterval(const QTTime& time);

}  // namespace tp
