#pragma once
// What the designer does with the code a run returns: the line of the designer log, the question or
// alert, what becomes of the session's database entry and whether the experiment's tree is checked
// again. One table, read by the run hand-off.

#include <QString>

namespace tp {

struct RunReaction {
    enum class Line { None, Warning, Error };
    // RunFailed: the run stopped on an error, which the alert names.
    enum class Alert { None, DisplayModeInvalid, KeepSessionData, RunFailed };
    enum class Database { Save, Delete, AskKeep };

    Line line = Line::None;
    // The log line's text, with the code filled in where it names it.
    QString text;
    Alert alert = Alert::None;
    Database database = Database::Save;
    bool recheckTree = false;
};

// The runner's codes.
namespace runcode {
inline constexpr int succeeded = 0;
inline constexpr int warnings = 0xFF01;
inline constexpr int stoppedByUser = 0xFF00;
inline constexpr int failed = 0xFFFF;
inline constexpr int displayModeInvalid = 6;
// The session's journal could not be opened or written in its folder (Experiment::sessionFilesRefused):
// refused before its first trial.
inline constexpr int sessionFilesRefused = 10;
}  // namespace runcode

// The reaction to a code, for a recording run (with a session) or a test run. A test run has no
// session entry: its database is saved whatever the code.
RunReaction runReaction(int code, bool recording);

}  // namespace tp
