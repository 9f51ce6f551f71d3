#pragma once
// The session's events table: one column per report-entry name, one row per entry ("NA" where an
// entry has no value), rows in the order of their start times. Made from the run's own entries at
// the end of a run, or read back from the events report file written beside the session data file.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>
#include <vector>

namespace tp {

// The events report file at a session's base path.
inline constexpr const char* kEventsReportExtension = "rtspx";
// The largest events report read: far above a long session's, short of exhausting memory.
inline constexpr qint64 kMaximumEventsReportSize = qint64(64) << 20;

// The columns of the entries: a column for every name holding neither an array nor a dictionary in
// some entry; every entry fills every column.
Dictionary generateReport(const Array& entries);

// The columns of the events report file at the base path; none when the file is missing, larger
// than kMaximumEventsReportSize or not UTF-8 text.
std::optional<Dictionary> reloadReport(const QString& basePath);

// The columns of an events report's text (the entries as their property-list text, one after the
// other). Values are kept as text; nested blocks ("ChildReport") are dropped, "PreFly" is read as
// "Prefly".
Dictionary reportFromText(const QString& text);

// The order of the rows by start time: the order a selection sort by exchanges gives (the leftmost
// smallest of the rest exchanged into each position, so equal times need not keep their order),
// found in n log n. Entry i of the result is the row that ends at position i.
std::vector<qsizetype> startTimeOrder(const std::vector<float>& startTimes);

// Puts the rows of the columns in the order of their "StartTime" values (read as numbers, a text
// that is no number as 0); without a "StartTime" column the rows stay as they are.
void orderByStartTime(Dictionary& columns);

}  // namespace tp
