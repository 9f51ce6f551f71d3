#pragma once
// What the designer does once a run has ended, read off the run's ending alone (SessionEnding): the
// line of the designer log, the question or alert with its texts, what becomes of the session's
// database entry and the note it keeps, and whether the experiment's tree is checked again. One
// table, read by the run hand-off.

#include "runner/session/SessionEnding.h"

#include <QString>

namespace tp {

struct RunReaction {
    enum class Line { None, Warning, Error };
    // RunFailed: the run stopped on an error, which the alert names.
    enum class Alert { None, DisplayModeInvalid, KeepSessionData, RunFailed };
    // Save: the database is saved as it is. AskKeep: the user is asked whether to keep the session,
    // and a kept entry takes the note. NoteOrDelete: the entry takes the note while trials of the
    // session are on disk, and is deleted when there is no note.
    enum class Database { Save, AskKeep, NoteOrDelete };

    Line line = Line::None;
    // The log line's text, with the code filled in where it names it.
    QString text;
    Alert alert = Alert::None;
    QString alertTitle;
    QString alertText;
    Database database = Database::Save;
    // The session entry's note when it is kept: how the session ended and where its trials are;
    // empty when none of them is on disk.
    QString note;
    // AskKeep, when its files are whole: the entry's note while the question is still shown.
    QString unansweredNote;
    bool recheckTree = false;
};

// The reaction to an ending, for a recording run (with a session) or a test run. A test run has no
// session entry: its database is saved whatever the ending.
RunReaction runReaction(const SessionEnding& ending, bool recording);

}  // namespace tp
