#pragma once
// The results of a run: the events' report entries turned into the result records that the session
// data file keeps and the analysis side reads. Procedures give one record per set of trial variables
// with a column per measurement and the reaction times grouped by response; intervals give one
// selection column per stimulus, aligned with "NA"; methods give one record per instance with their
// per-trial columns, summaries, fits and the run's independent variables.
//
// A column is a dictionary whose "Data" array holds one value per trial, in the order of the entries.

#include "model/values/PropertyList.h"
#include "runner/events/EventList_p.h"

namespace tp {

class RunEvent;
class RunVariables;

class ExperimentResults {
public:
    explicit ExperimentResults(const RunVariables& variables);

    // Replaces the result records by those of the list's events (none for a null list).
    void collectResults(const EventList* events);
    // The records of the events and of the children of methods and adjustment procedures, appended.
    void createResults(const EventList& events);
    // Result records of a procedure's report entries, an interval's and a method's (or adjustment
    // procedure's), appended to the results.
    void collectRTs(const Array& reports);
    void collectSelection(const Array& reports, const RunEvent& withEvent);
    void collectData(const Array& reports, const RunEvent& withEvent);
    Array getResultsList() const { return resultsList; }
    void clear() { resultsList = Array(); }

private:
    // The run's independent variables and their values, for a method's record.
    Dictionary independentVariables(bool withInstance) const;
    // A constant-stimuli record equal in name and variables to one already listed completes that one.
    bool mergeConstantRecord(const Dictionary& record);

    const RunVariables& runVariables;
    Array resultsList;
};

}  // namespace tp
