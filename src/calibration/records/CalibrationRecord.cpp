#include "calibration/records/CalibrationRecord.h"

#include <algorithm>

namespace tp {

namespace {

int ageOfDate(const Value& date, const QDateTime& now)
{
    return date.isDate() ? nbDaysSince(date.toDateTime(), now) : calibration::kUndatedAge;
}

int datedPartAge(const Dictionary& record, const char* part, const QDateTime& now)
{
    if (!record.contains(QLatin1String(part)))
        return calibration::kAbsentAge;
    return ageOfDate(record.dictionaryValue(QLatin1String(part)).value(QLatin1String(calibration::kDate)), now);
}

}  // namespace

int nbDaysSince(const QDateTime& date, const QDateTime& now)
{
    return int(date.secsTo(now) / 86400);
}

int geometryAge(const Dictionary& record, const QDateTime& now)
{
    return datedPartAge(record, calibration::kGeometry, now);
}

int colorAge(const Dictionary& record, const QDateTime& now)
{
    return datedPartAge(record, calibration::kColor, now);
}

int gammaAge(const Dictionary& record, const QDateTime& now)
{
    const Dictionary gamma = record.dictionaryValue(QLatin1String(calibration::kGamma));
    if (!record.contains(QLatin1String(calibration::kGamma))
        || !gamma.contains(QLatin1String(calibration::kReadingSets)))
        return calibration::kAbsentAge;
    int age = calibration::kAbsentAge;
    gamma.dictionaryValue(QLatin1String(calibration::kReadingSets)).forEach([&](const QString&, const Value& value) {
        const Dictionary set = value.toDictionary();
        age = std::max(age, ageOfDate(set.value(QLatin1String(calibration::kDate)), now));
        if (set.contains(QLatin1String(calibration::kCorrection)))
            age = std::max(age, ageOfDate(set.dictionaryValue(QLatin1String(calibration::kCorrection))
                                              .value(QLatin1String(calibration::kDate)),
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
    return Dictionary{{calibration::kReadingSets, Dictionary{{"R", typedGamma}, {"G", typedGamma}, {"B", typedGamma},
                                                {"RGB", typedGamma}}}};
}

bool recordMatches(const Dictionary& record, int display, const QString& resolution)
{
    return record.intValue(QLatin1String(calibration::kDisplayIndex)) == display
           && record.value(QLatin1String(calibration::kResolution)).toString() == resolution;
}

}  // namespace tp
