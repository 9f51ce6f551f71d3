/*
 * Judges a calibration record at one moment and turns it into the titles, marks, button states and
 * percentage that the panel shows. updateCompletionLevel starts from a new CompletionLevel and
 * takes geometry, gamma and colour in turn; the parts don't depend on each other and the record is
 * only read. Geometry and colour each hang on a single date, while gamma walks the stored reading
 * sets and counts up to eight sub-steps.
 */
#include "calibration/panel/CalibrationCompletion_p.h"

#include "calibration/records/CalibrationRecord.h"

namespace tp {

namespace {

constexpr float kThird = 33.333332f;
constexpr double kColorThird = 100.0 / 3.0;
constexpr double kGammaStep = 100.0 / 24.0;

struct PartTitles {
    const char* upToDate;
    const char* expired;
    const char* notDone;
};

constexpr PartTitles kGeometryTitles{"Geometry calibration completed and up-to-date",
                                     "Geometry calibration completed but expired!",
                                     "Geometry calibration NOT completed yet!"};
constexpr PartTitles kGammaTitles{"Gamma calibration completed and up-to-date",
                                  "Gamma calibration completed but expired!", "Gamma calibration NOT completed yet!"};
constexpr PartTitles kColorTitles{"Color calibration completed and up-to-date",
                                  "Color calibration completed but expired!", "Color calibration NOT completed yet!"};

// The reading-set keys examined, with their measured sub-step (the checked one is four further).
struct GammaKey {
    const char* key;
    CompletionLevel::SubStep measured;
};
constexpr GammaKey kGammaKeys[] = {{"RGB", CompletionLevel::MeasuredW},
                                   {"R", CompletionLevel::MeasuredR},
                                   {"G", CompletionLevel::MeasuredG},
                                   {"B", CompletionLevel::MeasuredB}};

PartStatus notDone(const PartTitles& titles)
{
    return {QLatin1String(titles.notDone), QStringLiteral("ErrorMark"), false, true};
}

// A fresh part is on with its button disabled. An expired one is off and enabled, just like a part
// not done, and differs from it only in title and mark.
PartStatus done(const PartTitles& titles, bool upToDate)
{
    if (upToDate)
        return {QLatin1String(titles.upToDate), QStringLiteral("OkCheckMark"), true, false};
    return {QLatin1String(titles.expired), QStringLiteral("TmpCheckMark"), false, true};
}

bool isFresh(const Value& date, int thresholdDays, const QDateTime& now)
{
    // A missing date counts as stale. The limit itself is still fresh: with a threshold of 30, an
    // age of 30 days passes and 31 does not.
    return date.isDate() && nbDaysSince(date.toDateTime(), now) <= thresholdDays;
}

// Geometry and colour: a dated part counts whether fresh or not.
bool datedPart(const Dictionary& record, const char* key, const PartTitles& titles, int thresholdDays,
               const QDateTime& now, PartStatus& status)
{
    const Value date = record.dictionaryValue(QLatin1String(key)).value(QLatin1String(calibration::kDate));
    if (!record.contains(QLatin1String(key)) || !date.isDate()) {
        status = notDone(titles);
        return false;
    }
    status = done(titles, isFresh(date, thresholdDays, now));
    return true;
}

void gammaPart(const Dictionary& record, int thresholdDays, const QDateTime& now, CompletionLevel& completion)
{
    const Dictionary gamma = record.dictionaryValue(QLatin1String(calibration::kGamma));
    if (!record.contains(QLatin1String(calibration::kGamma))
        || !gamma.contains(QLatin1String(calibration::kReadingSets))) {
        completion.gamma = notDone(kGammaTitles);
        return;
    }
    // Each sub-step starts on and enabled and a fresh one is switched off below, so those left on
    // are missing or expired. A record without reading sets returns earlier and keeps the
    // defaults, off and enabled.
    for (GammaSubStep& step : completion.gammaSteps)
        step = {true, true};
    const Dictionary sets = gamma.dictionaryValue(QLatin1String(calibration::kReadingSets));
    int count = 0;
    bool upToDate = true;
    // An expired step is counted but adds nothing to the level, and it makes the whole part
    // expired. A missing step is not counted at all.
    const auto countStep = [&](const Dictionary& dated, int step) {
        ++count;
        if (isFresh(dated.value(QLatin1String(calibration::kDate)), thresholdDays, now)) {
            completion.gammaSteps[size_t(step)] = {false, false};
            completion.level = float(double(completion.level) + kGammaStep);
        } else {
            upToDate = false;
        }
    };
    for (const QString& key : sets.keys()) {
        for (const GammaKey& known : kGammaKeys) {
            if (key != QLatin1String(known.key) || !sets.value(key).isDictionary())
                continue;
            const Dictionary set = sets.dictionaryValue(key);
            countStep(set, known.measured);
            // The checked step is dated by the correction inside the measured set, so red checked
            // (1 + 4 = 5) can count only together with red measured (1).
            if (set.contains(QLatin1String(calibration::kCorrection)))
                countStep(set.dictionaryValue(QLatin1String(calibration::kCorrection)), known.measured + 4);
        }
    }
    // Eight means that all four sets are there, each with its correction; sets under other keys
    // were passed over.
    if (count == 8) {
        completion.gamma = done(kGammaTitles, upToDate);
    } else {
        completion.gamma = notDone(kGammaTitles);
        // With a fresh white set alone, count is 1 and upToDate is still true; without this reset
        // the state set below would show an unfinished part as done.
        upToDate = false;
    }
    completion.gamma.state = upToDate;
    completion.gamma.enabled = !upToDate;
}

}  // namespace

QString CompletionLevel::text() const
{
    // Rounds where indicator() truncates: geometry and colour alone give about 66.67, which reads
    // 67 here and 66 on the indicator.
    return QString::asprintf("%.0f %% Completed", double(level));
}

CompletionLevel updateCompletionLevel(const Dictionary& record, int thresholdDays, const QDateTime& now)
{
    CompletionLevel completion;
    if (datedPart(record, calibration::kGeometry, kGeometryTitles, thresholdDays, now, completion.geometry))
        completion.level += kThird;
    gammaPart(record, thresholdDays, now, completion);
    if (datedPart(record, calibration::kColor, kColorTitles, thresholdDays, now, completion.color))
        completion.level = float(double(completion.level) + kColorThird);
    return completion;
}

}  // namespace tp
