#pragma once
// The session journal: what a session has finished, kept on disk as it goes, so that a run that
// ends without its close (a crash, a power cut, the process killed) loses no finished trial. It lives
// beside the session's files ("<subject>_<session>.journal") and is removed only once the data file
// and the events report are both whole in place, read back after they were written.
//
// The file is a sequence of framed records, each a tag line and, for the tags that carry text, the
// text's byte count on the tag line followed by the text and a line feed:
//   "Tessaphorine session journal 1"      the first line
//   "header <n>"                          an XML property list {"Session", "Header", "Experiment",
//                                         "EntriesInReport"}
//   "entry <n>"                           one events-report entry in the report's text form
//   "trial <trial> <entries>"             a trial has ended; <entries> counts the entries written so
//                                         far (to the journal, or to the live events report when the
//                                         report is written as the session runs)
// A record cut short by the end of the file is no record, and only what a trial mark closes counts.
//
// Entries made during a presentation wait, by reference, in storage reserved when the journal opens;
// they are written, with the trial mark, when the trial loop ends a trial, which also makes the file
// durable (one fdatasync per trial). A journal that cannot be opened refuses the session before its
// first trial (the runner says so); a trial whose mark cannot be written is a run-log error naming
// the journal, the system's error and the trials it keeps, which ends the session at that trial.

#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace tp {

class ExperimentLog;
class TreeNode;

class SessionJournal {
public:
    static constexpr const char* extension = "journal";
    static constexpr const char* firstLine = "Tessaphorine session journal 1";
    // Entries a trial may make before the pending storage grows (outside any presentation in
    // practice: a trial of many presentations reports far fewer entries).
    static constexpr std::size_t reservedEntries = 1024;

    explicit SessionJournal(ExperimentLog& log);
    ~SessionJournal();
    SessionJournal(const SessionJournal&) = delete;
    SessionJournal& operator=(const SessionJournal&) = delete;

    // Starts the journal of a session (its "Session" dictionary) with the session header and the
    // experiment tree, made durable. With entriesInReport the entries go to the live events report
    // and the journal keeps the trial marks only. False when the file cannot be made or written
    // (failure() says why); nothing is logged to the run log: the runner refuses the session.
    bool open(const Dictionary& session, const Dictionary& header, const std::shared_ptr<TreeNode>& experiment,
              bool entriesInReport);
    bool isOpen() const { return descriptor >= 0; }
    // The journal's file while it is open or after it failed (empty after close).
    QString path() const { return filePath; }
    // The system's error of the last failure to open or write ("No space left on device"), empty
    // while the journal is sound.
    const QString& failure() const { return failureText; }
    // The trials whose marks are durable in the journal.
    int trialsKept() const { return marks; }
    // True once a trial's mark could not be written: the session stopped at that trial.
    bool failedDuringSession() const { return failureLogged; }
    // After a close that left the journal on disk with trials in it: where it is and what it keeps,
    // one sentence for the user; empty otherwise.
    const QString& keptNote() const { return kept; }
    // That sentence for a journal at the path keeping the trials.
    static QString keptSentence(int trials, const QString& path);
    // Notes (a session's entry's) without any such sentence: once its journal is gone, it is no
    // longer true.
    static QString withoutKeptSentence(const QString& notes);

    // Keeps the entry for the next trial mark: no write, no allocation within the reserved storage.
    void append(const Dictionary& entry);
    // Writes the pending entries and the mark of the trial, then makes the file durable.
    // reportEntries counts the live report's records when the entries go there.
    void endTrial(int trial, qsizetype reportEntries);
    // Closes the file; with removeFile the journal is deleted (the session's files are in place, or
    // the session was refused), otherwise it stays on disk for the next start to recover.
    void close(bool removeFile);

private:
    bool writeAll(const QByteArray& bytes);
    bool writeText(const char* tag, const QByteArray& text);
    void failed(const char* operation);
    void writeFailed(int trial);

    ExperimentLog& log;
    QString filePath;
    int descriptor = -1;
    bool entriesInReport = false;
    bool failureLogged = false;
    QString failureText;
    QString kept;
    int marks = 0;
    qsizetype entriesWritten = 0;
    std::vector<Dictionary> pending;
    QByteArray buffer;
};

}  // namespace tp
