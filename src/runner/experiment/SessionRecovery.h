#pragma once
// Recovery of the sessions whose run ended without its close: their journals (SessionJournal.h) are
// read back, whatever follows the last trial mark is dropped (a record cut short included), and the
// session's events report and data file are written from the whole trials, when missing. The data
// file's "Data" holds the records the results step makes from report entries alone (the procedures'
// reaction times and responses). A method's records are not made up: the close makes them from the
// method's state (its instances' variables, the trials it counted, the run's final variables), which
// no entry holds. The file says it was recovered under "Recovered", whose "Absent Records" names the
// methods whose records are missing. Everything written goes beside the journal, named after it:
// nothing outside the session's folder is touched.

#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tp {

// What a journal holds up to its last trial mark.
struct JournalContents {
    Dictionary session;        // the experiment's "Session" dictionary
    Dictionary header;         // {"Subject", "Group", "Session", "Date", "ExpID", "ExpTitle"}
    Value experiment;          // the experiment tree, as the data file keeps it
    bool entriesInReport = false;  // the entries are in the live events report, not the journal
    Array entries;             // the entries of the whole trials (none when in the report)
    int trials = 0;            // the trial marks kept
    qsizetype reportEntries = 0;  // the entries the last mark counts
    std::vector<qsizetype> countedAtMarks;  // the entries each mark counts, in order
};

// Nullopt when the bytes are not a journal (empty, cut before its header, or another file).
std::optional<JournalContents> readSessionJournal(const QByteArray& bytes);

// The records of an events report's text, in order; a record cut short at the end is dropped.
Array readEventsReport(const QByteArray& bytes);

// The session data file's "Data" made from report entries alone.
Array recoveredResults(const Array& entries);

// What recovery finds at the name of each file the journal feeds (the events report, when the journal
// holds its entries, and the data file): a whole file is taken as it is; nothing, or an empty file,
// is written from the journal; a file that is not whole is set aside beside itself, as found, and
// written anew; a folder or anything else that is not a file is left alone and keeps the journal.
// The journal is removed only once both files are whole in place, read back after they are written.
struct RecoveredSession {
    enum class Status {
        Recovered,    // the files are whole in place and the journal removed
        Empty,        // no trial had ended: the journal was removed, nothing written
        FolderGone,   // the journal's folder does not exist: left alone
        Unreadable,   // not a journal: left alone
        NotWritten,   // a file is not in place: the journal is kept for the next start (error says why)
    };
    Status status = Status::Unreadable;
    QString journalPath;
    QString dataPath;
    QString reportPath;
    QString subject;
    QString group;
    QString expid;
    QString experiment;
    QString session;
    int trials = 0;          // the trials whose entries the files hold
    int trialsFinished = 0;  // the trials the journal marks finished (more only when a live report lost some)
    QString error;
    // What was found at a file's name and not taken as written, one sentence each: an empty file
    // written over, a file set aside (with its new path).
    QStringList found;
    // Why a file is not in place, one sentence each; error joins them.
    QStringList problems;
};

// Recovers the session of one journal; the outcome is also written to the application log.
RecoveredSession recoverSessionJournal(const QString& journalPath);

// The journals in the folder and in its subfolders down to the depth (a data folder keeps a session's
// files in "Exp_<id>/Subject_<name>/"), in name order; symbolic links are not followed.
QStringList findSessionJournals(const QString& folder, int depth);

}  // namespace tp
