#include "app/run/RunReactions_p.h"

#include "runner/session/RunCodes.h"

#include <QStringList>

#include <iterator>

namespace tp {

namespace {

using Way = SessionEnding::Way;
using L = RunReaction::Line;
using A = RunReaction::Alert;
using D = RunReaction::Database;

// A row's code: the run call's code for the ending (a set-up's step, or with or without warnings),
// or any.
constexpr int anyCode = -1;

struct ReactionRow {
    Way way;
    int code;
    L line;
    const char* text;
    A alert;
    // The alert's title; null: the line's text.
    const char* alertTitle;
    D database;
    // The entry's note with its data file in place (%1: its finished trials), and without it (then
    // followed by where its trials are).
    const char* noteWithDataFile;
    const char* noteWithoutDataFile;
    bool recheckTree;
};

constexpr const char* kFatalError = "The experiment aborted due to some fatal error";
constexpr const char* kStoppedOnError = "Ended early (stopped on an error) after %1.";
constexpr const char* kStoppedOnErrorWithoutDataFile = "Ended early (stopped on an error). Its data file could not "
                                                       "be written.";

constexpr ReactionRow reactions[] = {
    {Way::Ended, runcode::succeeded, L::None, "", A::None, nullptr, D::Save, nullptr, nullptr, false},
    {Way::Ended, runcode::warnings, L::Warning,
     "Be careful: Some warnings have been emitted while the experiment was running!", A::None, nullptr, D::Save,
     nullptr, nullptr, false},
    {Way::StoppedByUser, anyCode, L::Warning, "The experiment has been stopped by the user!", A::KeepSessionData,
     nullptr, D::AskKeep, "Ended early (stopped by the user) after %1.",
     "Ended early (stopped by the user). Its data file could not be written.", false},
    // A session that stopped because its trials could no longer be kept is told as a failed run.
    {Way::StoppedByJournal, anyCode, L::Error, kFatalError, A::RunFailed, nullptr, D::NoteOrDelete, kStoppedOnError,
     kStoppedOnErrorWithoutDataFile, true},
    // A session that ran to its end but could not write its data file did not stop: it ended.
    {Way::EndedWithoutDataFile, anyCode, L::Error, kFatalError, A::RunFailed,
     "The session ended, but its data file could not be written", D::NoteOrDelete, nullptr,
     "Ended after its last trial, but its data file could not be written.", true},
    {Way::FailedOnError, anyCode, L::Error, kFatalError, A::RunFailed, nullptr, D::NoteOrDelete, kStoppedOnError,
     kStoppedOnErrorWithoutDataFile, true},
    // Nothing of the session was kept and the tree is not at fault; the alert names the folder.
    {Way::Refused, anyCode, L::Error, "The session could not start: its files cannot be written", A::RunFailed,
     nullptr, D::NoteOrDelete, kStoppedOnError, kStoppedOnErrorWithoutDataFile, false},
    // The runner has logged the reason in the same log.
    {Way::SetUpFailed, runcode::displayModeInvalid, L::None, "", A::DisplayModeInvalid, "Experiment aborted",
     D::NoteOrDelete, kStoppedOnError, kStoppedOnErrorWithoutDataFile, false},
    {Way::SetUpFailed, anyCode, L::Error, "The experiment aborted due to a fatal error (code %1)", A::RunFailed,
     nullptr, D::NoteOrDelete, kStoppedOnError, kStoppedOnErrorWithoutDataFile, true},
};

const ReactionRow& reactionRowFor(const SessionEnding& ending)
{
    const int code = ending.code();
    for (const ReactionRow& row : reactions)
        if (row.way == ending.way && (row.code == anyCode || row.code == code))
            return row;
    return reactions[std::size(reactions) - 1];
}

// Where the trials of a session without its data file are: its journal, or its live events report.
QString whereTheTrialsAre(const SessionEnding& ending)
{
    if (!ending.journalNote.isEmpty())
        return ending.journalNote;
    if (!ending.eventsReportOnDisk.isEmpty())
        return QStringLiteral("Its events report '%1' keeps its trials.").arg(ending.eventsReportOnDisk);
    return QString();
}

QString finishedTrialsText(int trials)
{
    return QStringLiteral("%1 %2").arg(trials).arg(trials == 1 ? QStringLiteral("trial") : QStringLiteral("trials"));
}

QString entryNote(const ReactionRow& row, const SessionEnding& ending)
{
    if (ending.dataFileInPlace() && row.noteWithDataFile)
        return QString::fromLatin1(row.noteWithDataFile).arg(finishedTrialsText(ending.finishedTrials));
    const QString where = whereTheTrialsAre(ending);
    if (where.isEmpty() || !row.noteWithoutDataFile)
        return QString();
    return QString::fromLatin1(row.noteWithoutDataFile) + u' ' + where;
}

QString reactionAlertText(RunReaction::Alert alert, const SessionEnding& ending)
{
    switch (alert) {
    case A::None:
        return QString();
    case A::DisplayModeInvalid:
        return QStringLiteral("Requested display mode not valid: check that the correct display is properly "
                              "connected or change the experiment display settings!");
    case A::KeepSessionData: {
        const QString question = QStringLiteral("Would you like to keep the Session data?");
        if (ending.journalNote.isEmpty())
            return question;
        // The journal is kept for the file that could not be written: the data file, or its events report.
        const QString unwritten = ending.dataFileInPlace() ? QStringLiteral("Its events report could not be written.")
                                                           : QStringLiteral("Its data file could not be written.");
        return QStringLiteral("%1 %2\n\n%3").arg(unwritten, ending.journalNote, question);
    }
    case A::RunFailed: {
        // The run's first error (the one that stopped it, or the data file its close could not
        // write): the experimenter reads it without searching the log; then where the trials are
        // when the files could not all be written.
        QStringList told;
        if (const QString reason = ending.firstError.trimmed(); !reason.isEmpty())
            told.append(reason);
        if (!ending.journalNote.isEmpty())
            told.append(ending.journalNote);
        told.append(QStringLiteral("The designer log shows the run's messages."));
        return told.join(QStringLiteral("\n\n"));
    }
    }
    return QString();
}

}  // namespace

RunReaction runReaction(const SessionEnding& ending, bool recording)
{
    const ReactionRow& row = reactionRowFor(ending);
    RunReaction reaction;
    reaction.line = row.line;
    reaction.text = QString::fromLatin1(row.text);
    if (row.code == anyCode && ending.way == Way::SetUpFailed)
        reaction.text = reaction.text.arg(ending.code());
    reaction.alert = row.alert;
    // Without a session there is no data to keep or discard.
    if (!recording && reaction.alert == A::KeepSessionData)
        reaction.alert = A::None;
    if (reaction.alert != A::None) {
        reaction.alertTitle = row.alertTitle ? QString::fromLatin1(row.alertTitle) : reaction.text;
        reaction.alertText = reactionAlertText(reaction.alert, ending);
    }
    reaction.recheckTree = row.recheckTree;
    reaction.database = recording ? row.database : D::Save;
    if (reaction.database != D::Save)
        reaction.note = entryNote(row, ending);
    if (reaction.database == D::AskKeep && ending.dataFileInPlace())
        reaction.unansweredNote = reaction.note.chopped(1)
                                  + QStringLiteral("; its files are whole, but the program ended before the "
                                                   "question whether to keep it was answered.");
    return reaction;
}

}  // namespace tp
