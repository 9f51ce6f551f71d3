/*
 * Converts a count of time units to its text and back, and to seconds. Writing splits the count
 * into days, hours, minutes, seconds and leftover units; reading cuts the text at its separators
 * and multiplies the parts together again. The sign is set aside in both directions, so the
 * splitting and joining work on magnitudes.
 */
#include "model/values/MediaTimeText.h"

#include <QStringList>

#include <cstdlib>
#include <limits>

namespace tp {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Digits of the largest unit count of a scale: 3 for 600, 5 for 44100.
int unitDigits(std::int32_t scale)
{
    // Counts run from 0 to scale - 1, so 1000 needs three digits, not four; scale 1 still takes
    // one, for the lone 0.
    return int(QString::number(std::max<std::int32_t>(scale - 1, 0)).size());
}

std::optional<std::int64_t> field(const QString& text)
{
    // Only plain digits pass, because toLongLong alone would also take a sign. A number beyond 64
    // bits leaves ok false.
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

}  // namespace

QString QTStringFromTime(const QTTime& time)
{
    const std::int64_t scale = std::max<std::int32_t>(time.timeScale, 1);
    const bool negative = time.timeValue < 0;
    // Remainders of a negative count would be negative too. For -37500 at scale 600, 37500 / 600
    // is 62 with 300 left: -0:00:01:02.300/600.
    const std::int64_t value = negative ? -time.timeValue : time.timeValue;
    std::int64_t seconds = value / scale;
    const std::int64_t units = value % scale;
    const std::int64_t days = seconds / kSecondsPerDay;
    seconds %= kSecondsPerDay;
    return QStringLiteral("%1%2:%3:%4:%5.%6/%7")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(days)
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(units, unitDigits(std::int32_t(scale)), 10, QLatin1Char('0'))
        .arg(scale);
}

std::optional<QTTime> QTTimeFromString(const QString& text)
{
    QString body = text.trimmed();
    const bool negative = body.startsWith(QLatin1Char('-'));
    if (negative)
        body.remove(0, 1);
    const QStringList halves = body.split(QLatin1Char('/'));
    if (halves.size() != 2)
        return std::nullopt;
    const std::optional<std::int64_t> scale = field(halves[1]);
    if (!scale || *scale <= 0 || *scale > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    QStringList parts = halves[0].split(QLatin1Char(':'));
    // The units follow the seconds after a period or a colon.
    if (parts.size() == 4) {
        // Four parts mean that the last still holds both, as in 02.300; the colon form already has
        // five.
        const QStringList seconds = parts.takeLast().split(QLatin1Char('.'));
        if (seconds.size() != 2)
            return std::nullopt;
        parts.append(seconds);
    }
    if (parts.size() != 5)
        return std::nullopt;
    std::int64_t fields[5];
    for (int i = 0; i < 5; ++i) {
        const std::optional<std::int64_t> value = field(parts[i]);
        if (!value)
            return std::nullopt;
        fields[i] = *value;
    }
    // Counted in floating point first, so that no sum can wrap.
    const double seconds = ((double(fields[0]) * 24.0 + double(fields[1])) * 60.0 + double(fields[2])) * 60.0
                           + double(fields[3]);
    // The terms are zero or more and the scale at least 1, so bounding the total bounds each
    // integer step below. The limit stays under the 64-bit maximum of about 9.22e18, which leaves
    // room for rounding.
    if (seconds * double(*scale) + double(fields[4]) > 9.0e18)
        return std::nullopt;
    const std::int64_t wholeSeconds = ((fields[0] * 24 + fields[1]) * 60 + fields[2]) * 60 + fields[3];
    const std::int64_t value = wholeSeconds * *scale + fields[4];
    return QTTime{negative ? -value : value, std::int32_t(*scale)};
}

double QTGetTimeInterval(const QTTime& time)
{
    return time.timeScale > 0 ? double(time.timeValue) / double(time.timeScale) : 0.0;
}

}  // namespace tp
