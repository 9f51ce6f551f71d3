#pragma once
// One calibration record: a mutable dictionary of a display index, a resolution text and a name,
// with its geometry, gamma and colour parts (the keys below). Its ages are whole days since the
// parts' dates; a part without a date is as old as it can be, an absent part has no age.

#include "model/values/PropertyList.h"

#include <QDateTime>

namespace tp {

namespace calibration {
inline constexpr const char* kName = "Name";
inline constexpr const char* kDisplayIndex = "DisplayIndex";
inline constexpr const char* kResolution = "Resolution";
inline constexpr const char* kDisplayName = "DisplayName";
inline constexpr const char* kType = "Type";
inline constexpr const char* kGeometry = "GeometryCalibration";
inline constexpr const char* kGamma = "GammaCalibration";
inline constexpr const char* kColor = "ColorCalibration";
inline constexpr const char* kReadingSets = "ReadingSets";
inline constexpr const char* kCorrection = "Correction";
inline constexpr const char* kDate = "Date";

// The age of a part that has no date, and of a part the record lacks.
inline constexpr int kUndatedAge = 2147483647;
inline constexpr int kAbsentAge = -1;
}  // namespace calibration

// Whole days from a date to now (seconds / 86400, truncated).
int nbDaysSince(const QDateTime& date, const QDateTime& now);

// The ages of a record's parts, in whole days at the given time.
int geometryAge(const Dictionary& record, const QDateTime& now);
int colorAge(const Dictionary& record, const QDateTime& now);
// The oldest of the reading sets' dates and of their corrections' dates.
int gammaAge(const Dictionary& record, const QDateTime& now);
// True when the oldest part is strictly older than the threshold in days.
bool isRecordExpired(const Dictionary& record, int thresholdDays, const QDateTime& now);

// The start-up reminder's line, in agreement with the count: "Calibration reminder: 1 calibration
// has expired!", "... 2 calibrations have expired!".
QString expiredCalibrationsLine(int count);
// What has made a record expired: its parts never measured and those measured too long ago
// ("geometry and colour not measured yet; gamma measured 45 days ago").
QString expiredPartsText(const Dictionary& record, int thresholdDays, const QDateTime& now);
// What the reminder means, for its reader: each expired record (at most ten, then how many more)
// with its display and what made it expire, then what ends the reminder and where.
QString expiredCalibrationsExplanation(const QList<Dictionary>& records, int thresholdDays, const QDateTime& now);

// The gamma part of a new record: reading sets "R", "G", "B" and "RGB" sharing one dictionary
// {"GammaValue": 2.0}.
Dictionary freshGammaCalibration();

// Whether a record belongs to this display, resolution and (when given) name.
bool recordMatches(const Dictionary& record, int display, const QString& resolution);

}  // namespace tp
