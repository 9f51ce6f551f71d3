#pragma once
// A subject's age as the subjects panel and the session sheet show it.

#include <QDateTime>
#include <QString>

namespace tp {

// The age at `now` of a subject born at `birth`, in 365-day years: below 3 years the months rounded
// to the nearest whole ("30 m"), from 3 years on the whole years ("35 y"). Empty without a birth
// date.
QString subjectAgeText(const QDateTime& birth, const QDateTime& now);

}  // namespace tp
