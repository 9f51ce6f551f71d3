#include "calibration/records/CalibrationRecord.h"

#include <algorithm>

namespace tp {

using namespace calibration;

namespace {

int ageOfDate(const Value& date, const QDateTime& now)
{
    return date.isDate() ? nbDaysSince(date.toDateTime(), now) : kUndatedAge;
}

int datedPartAge(const Dictionary& record, const char* part, const QDateTime& now)
{
    if (!record.contains(QLatin1String(part)))
        return kAbsentAge;
    return ageOfDate(record.dictionaryValue(QLatin1String(part)).value(QLatin1String(kDate)), now);
}

}  // namespace

int nbDaysSince(const QDateTime& date, const QDateTime& now)
{
    return int(date.secsTo(now) / 86400);
}

int geometryAge(const Dictionary& record, const QDateTime& now)
{
    return datedPartAge(record, kGeometry, now);
}

int colorAge(const Dictionary& record, const QDateTime& now)
{
    return datedPartAge(record, kColor, now);
}

int gammaAge(const Dictionary& record, const QDateTime& now)
{
    const Dictionary gamma = record.dictionaryValue(QLatin1String(kGamma));
    if (!record.contains(QLatin1String(kGamma)) || !gamma.contains(QLatin1String(kReadingSets)))
        return kAbsentAge;
    int age = kAbsentAge;
    gamma.dictionaryValue(QLatin1String(kReadingSets)).forEach([&](const QString&, const Value& value) {
        const Dictionary set = value.toDictionary();
        age = std::max(age, ageOfDate(set.value(QLatin1String(kDate)), now));
        if (set.contains(QLatin1String(kCorrection)))
            age = std::max(age, ageOfDate(set.dictionaryValue(QLatin1String(kCorrection))
                                              .value(QLatin1String(kDate)),
                                          now));
    });
    return age;
}

bool isRecordExpired(const Dictionary& record, int thresholdDays, const QDateTime& now)
{
    const int oldest = std::max({geometryAge(record, now), gammaAge(record, now), colorAge(record, now)});
    return oldest > thresholdDays;
}

QString expiredCalibrationsLine(int count)
{
    return count == 1 ? QStringLiteral("Calibration reminder: 1 calibration has expired!")
                      : QStringLiteral("Calibration reminder: %1 calibrations have expired!").arg(count);
}

QString expiredCalibrationsExplanation(const QStringList& names, int thresholdDays)
{
    constexpr qsizetype kNamesShown = 10;
    QString listed = names.mid(0, kNamesShown).join(QStringLiteral(", "));
    if (names.size() > kNamesShown)
        listed += QStringLiteral(" and %1 more").arg(names.size() - kNamesShown);
    // A part never measured counts as expired too, which a fresh calibration would not suggest.
    return QStringLiteral("Expired: %1.\nA calibration has expired when its geometry, gamma or colour part has "
                          "not been measured yet, or was measured more than %2 days ago (the limit is set in "
                          "Preferences, Admin).")
        .arg(listed)
        .arg(thresholdDays);
}

Dictionary freshGammaCalibration()
{
    const Dictionary typedGamma{{"GammaValue", 2.0f}};
    return Dictionary{{kReadingSets, Dictionary{{"R", typedGamma}, {"G", typedGamma}, {"B", typedGamma},
                                                {"RGB", typedGamma}}}};
}

bool recordMatches(const Dictionary& record, int display, const QString& resolution)
{
    return record.intValue(QLatin1String(kDisplayIndex)) == display
           && record.value(QLatin1String(kResolution)).toString() == resolution;
}

}  // namespace tp
