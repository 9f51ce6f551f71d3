/*
 * Turns the dates inside a calibration record into ages in days, and the ages into the expiry test
 * and the texts of the reminder. Two special ages carry the cases without a date: in a maximum,
 * kAbsentAge (-1) loses against any age from zero up, and kUndatedAge, the largest int, wins.
 * isRecordExpired() tests the oldest part only, while expiredPartsText() goes through the same
 * three ages to say which parts are due.
 */
#include "calibration/records/CalibrationRecord.h"

#include "model/values/ValueStrings.h"

#include <QStringList>

#include <algorithm>

namespace tp {

namespace {

// A missing date and a value of another type count alike as undated.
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

// "a", "a and b", "a, b and c".
QString joinedInProse(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// Some reading sets of the gamma part carry a date: it was measured, but not for every gun.
bool gammaPartlyMeasured(const Dictionary& record)
{
    bool dated = false;
    record.dictionaryValue(QLatin1String(calibration::kGamma))
        .dictionaryValue(QLatin1String(calibration::kReadingSets))
        .forEach([&](const QString&, const Value& set) {
            dated = dated || set.toDictionary().value(QLatin1String(calibration::kDate)).isDate();
        });
    return dated;
}

}  // namespace

int nbDaysSince(const QDateTime& date, const QDateTime& now)
{
    // The division truncates toward zero: 36 hours give 1 day, and a date 12 hours ahead gives 0.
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
    // Starting from the absent age makes an empty "ReadingSets" count as no gamma part. One
    // undated set or correction is enough to raise the result to kUndatedAge; sets of 10 and 45
    // days with a correction of 50 days give 50.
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
    // With a threshold of 30, an age of 30 is still in time and 31 is not. A record without parts
    // gives -1, which does not expire under a threshold of zero or more.
    return oldest > thresholdDays;
}

QString expiredCalibrationsLine(int count)
{
    return count == 1 ? QStringLiteral("Calibration reminder: 1 calibration has expired!")
                      : QStringLiteral("Calibration reminder: %1 calibrations have expired!").arg(count);
}

QString expiredPartsText(const Dictionary& record, int thresholdDays, const QDateTime& now)
{
    const struct {
        const char* title;
        int age;
    } parts[] = {{"geometry", geometryAge(record, now)},
                 {"gamma", gammaAge(record, now)},
                 {"colour", colorAge(record, now)}};
    // Undated parts are gathered in one phrase, which goes first; the others get a phrase each.
    // With a threshold of 30, geometry of 31 days, gamma dated for some guns only and colour
    // undated, the text is "colour not measured yet; geometry measured 31 days ago; gamma not
    // measured for every gun yet".
    QStringList never, said;
    for (const auto& part : parts) {
        if (part.age <= thresholdDays)
            continue;
        const QString title = QLatin1String(part.title);
        if (part.age != calibration::kUndatedAge)
            said << QStringLiteral("%1 measured %2 days ago").arg(title).arg(part.age);
        else if (title == QLatin1String("gamma") && gammaPartlyMeasured(record))
            said << QStringLiteral("gamma not measured for every gun yet");
        else
            never << title;
    }
    if (!never.isEmpty())
        said.prepend(joinedInProse(never) + QStringLiteral(" not measured yet"));
    return said.join(QStringLiteral("; "));
}

QString expiredCalibrationsExplanation(const QList<Dictionary>& records, int thresholdDays, const QDateTime& now)
{
    constexpr qsizetype kListed = 10;
    QStringList lines;
    // mid() stops at the end of a shorter list. The three texts go into one arg() call, so that a
    // "%2" inside a record's name is not taken for a place marker.
    for (const Dictionary& record : records.mid(0, kListed))
        lines << QStringLiteral("\u2022 %1 (%2): %3")
                     .arg(record.stringValue(QLatin1String(calibration::kName)),
                          displayTitle(record.intValue(QLatin1String(calibration::kDisplayIndex)),
                                       record.stringValue(QLatin1String(calibration::kResolution))),
                          expiredPartsText(record, thresholdDays, now));
    // Twelve records give ten lines and "and 2 more".
    if (records.size() > kListed)
        lines << QStringLiteral("\u2022 and %1 more").arg(records.size() - kListed);
    // A part never measured counts as expired, so a new calibration is reminded of at once: the
    // reader is told what ends the reminder and where.
    lines << QString()
          << QStringLiteral("The reminder comes at every start until each part of these calibrations has been "
                            "measured within the last %1 days (the limit is set in Preferences, Admin). In the "
                            "Calibration panel, the Geometry page takes the measured side of the square it shows, "
                            "the Color page the chromaticities of the display's primaries (a standard set, typed or "
                            "measured), and the Gamma page measures each gun with a photometer or colorimeter.")
                 .arg(thresholdDays);
    return lines.join(u'\n');
}

Dictionary freshGammaCalibration()
{
    // The sets have no date, so gammaAge() reports a new gamma part as undated. As the four sets
    // are one shared dictionary, a value written into one of them in place shows in all four.
    const Dictionary typedGamma{{"GammaValue", 2.0f}};
    return Dictionary{{calibration::kReadingSets, Dictionary{{"R", typedGamma}, {"G", typedGamma}, {"B", typedGamma},
                                                {"RGB", typedGamma}}}};
}

bool recordMatches(const Dictionary& record, int display, const QString& resolution)
{
    // Only the display and the exact resolution text are compared: records of one mode that differ
    // in name all match.
    return record.intValue(QLatin1String(calibration::kDisplayIndex)) == display
           && record.value(QLatin1String(calibration::kResolution)).toString() == resolution;
}

}  // namespace tp
