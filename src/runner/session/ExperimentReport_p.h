#pragma once
// The events report: one record per report entry of the run's events, in the property-list text
// form, written live (mode 1, each record on disk as soon as it is written) or in one pass when the
// run closes (mode 0, the file written whole, then put in place), as the application's preference
// says. A report that cannot be written is never lost silently: one run-log warning names the file.

#include "model/values/PropertyList.h"
#include "runner/events/EventList_p.h"

#include <QString>

#include <memory>

class QFileDevice;
class QIODevice;

namespace tp {

class ExperimentLog;
class RunEvent;

class ExperimentReport {
public:
    explicit ExperimentReport(ExperimentLog& log);
    ~ExperimentReport();
    ExperimentReport(const ExperimentReport&) = delete;
    ExperimentReport& operator=(const ExperimentReport&) = delete;

    // Set-up of a session's report (session: the experiment's "Session" dictionary, or null for a
    // run without one): takes the mode from the application's preference and, in mode 1, opens the
    // file for writing at once. A file that cannot be opened gives a run-log warning naming it.
    void initEventsReport(const Value& session);
    // 1 live, 0 at the end of the run, other values no report file.
    int whenToCreateEventsReport() const { return whenCreateEventsReport; }
    // The open report file: in mode 1 from set-up to close (mode 0 writes its file in one step).
    QIODevice* getEventReportFile() const;
    // What every event's LogReport does: the entry's record goes to the open report file in mode 1,
    // otherwise "Report: <entry>" goes to the application log.
    void LogReport(const Dictionary& entry);
    // All report entries of the events and their descendants, in tree order (an event's own entries
    // before its children's); with saveToFile each is also written to the open report file.
    Array createReport(const EventList& events, bool saveToFile);
    // Whether entries go to a live report file now, and how many records it holds.
    bool isWritingLive() const { return whenCreateEventsReport == 1 && file; }
    qsizetype liveRecordCount() const { return liveRecords; }
    // Makes the live report's records durable (once per trial).
    void syncLiveReport();
    // False once a record or the file could not be written.
    bool isWhole() const { return !failureLogged; }
    // Closes the live report file, when one is open; one that holds no record is removed.
    void closeLiveEventsReport();
    // The report step of closing a run: with a session, mode 0 writes every entry of the list to the
    // report file (none: no file), whole and read back, mode 1 closes the live file; the collected
    // entries are returned in every case.
    // The list may be null.
    Array closeEventsReport(const EventList* events);

private:
    bool writeReportRecord(const Dictionary& entry);
    void reportNotWritten(const QString& applicationLogLine);
    void collectReport(const RunEvent& event, bool saveToFile, Array& entries);

    ExperimentLog& log;
    std::unique_ptr<QFileDevice> file;
    int whenCreateEventsReport = 0;
    QString path;  // empty for a run without a session
    bool failureLogged = false;
    qsizetype liveRecords = 0;
};

}  // namespace tp
