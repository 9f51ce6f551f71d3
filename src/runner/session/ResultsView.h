#pragma once
// What the runner needs of the analysis side's results view, which receives a session's report
// entries and results when the run closes. The analysis window implements it and the designer
// attaches it to the run (Experiment::attachResultsTableView); a run without one keeps its results.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

class ResultsView {
public:
    virtual ~ResultsView() = default;

    // The report entries collected from the run's events, depth first, made into the session's
    // events table: entry name -> one value per entry ("NA" where an entry has none), the rows
    // ordered by "StartTime".
    virtual Dictionary generateReport(const Array& reports) = 0;
    // Adds the finished session to the analysis view: its result records, the header {"Subject",
    // "Group", "Session", "Date", "ExpID", "ExpTitle"} and the events table generateReport made. A
    // session whose data file was written also gives "SessionPath", its files' path without an
    // extension.
    virtual void setResultsListWith(const Array& results, const Dictionary& withHeaderInfo,
                                    const Dictionary& withReports) = 0;
    // Writes the selected session's data as a text table to the path.
    virtual void saveSessionDataForPath(const QString& path) = 0;
    // The session whose files are at the base path ("SessionPath") is no longer listed, now or at
    // the next start: the experimenter declined to keep it.
    virtual void removeSession(const QString& basePath) = 0;
};

}  // namespace tp
