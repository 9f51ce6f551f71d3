/*
 * Turns the seconds between two moments into a short age label.
 */
#include "data/database/SubjectAge_p.h"

#include <cmath>

namespace tp {

QString subjectAgeText(const QDateTime& birth, const QDateTime& now)
{
    if (!birth.isValid())
        return {};
    constexpr double secondsPerYear = 31536000.0;
    const double years = double(birth.secsTo(now)) / secondsPerYear;
    // At 1090 days (2.99 years) this gives "36 m"; at 1095 days, "3 y".
    if (years < 3.0)
        return QStringLiteral("%1 m").arg(int(std::lround(years * 12.0)));
    return QStringLiteral("%1 y").arg(int(years));
}

}  // namespace tp
