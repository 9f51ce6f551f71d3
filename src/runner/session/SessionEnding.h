#pragma once
// How a run ended, as the runner leaves it for whoever tells it: the stimulus screen's closing
// message, the run call's code, and the designer's log line, alert and the session entry's note all
// read this one record. The runner fills it as the run goes: the way the trials ended before the
// closing message, then what the close wrote.

#include <QString>

namespace tp {

struct SessionEnding {
    enum class Way {
        // The trials ran to their end (or never started: Escape was not pressed in time), and the
        // close wrote what it had to write.
        Ended,
        StoppedByUser,
        // A trial could no longer be kept in the session's journal: the session stopped there.
        StoppedByJournal,
        // The trials ran to their end, but the close could not write the data file: every trial
        // waits in the journal for the next start.
        EndedWithoutDataFile,
        // An error stopped the trials, the events could not be built, or the close logged one.
        FailedOnError,
        // The session's files cannot be written in its folder: refused before its first trial.
        Refused,
        // Another set-up step failed (setUpCode); nothing was built.
        SetUpFailed,
    };

    Way way = Way::Ended;
    int setUpCode = 0;
    // Warnings were logged (a run that ended with them answers the warnings code).
    bool warned = false;
    // The session's data file after the close: none to write (no session, or no data), put in
    // place, or not written.
    enum class DataFile { None, InPlace, Unwritten };
    DataFile dataFile = DataFile::None;
    // The trials the run finished: those the trial loop ended, less the one a stop cut short.
    int finishedTrials = 0;
    // Where the session's journal keeps its finished trials, one sentence for the user; empty when
    // the journal was removed (or there was none).
    QString journalNote;
    // The session's events report, when the close left it on disk holding records; empty otherwise.
    QString eventsReportOnDisk;
    // The run's first error, the one that stopped it (or the file its close could not write).
    QString firstError;

    // The run call's answer for this ending (RunCodes).
    int code() const;
    bool dataFileInPlace() const { return dataFile == DataFile::InPlace; }
};

// What the stimulus screen says when the trials are over, before the close: "Experiment ended.",
// "Experiment aborted." or that the trials could no longer be saved, each asking for Escape; null
// for a run that never reached its trials.
const char* closingMessage(SessionEnding::Way way);

}  // namespace tp
