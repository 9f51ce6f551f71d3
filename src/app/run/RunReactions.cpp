#include "app/run/RunReactions_p.h"

namespace tp {

namespace {

struct ReactionRow {
    int code;
    RunReaction::Line line;
    const char* text;
    RunReaction::Alert alert;
    RunReaction::Database database;
    bool recheckTree;
};

using L = RunReaction::Line;
using A = RunReaction::Alert;
using D = RunReaction::Database;

constexpr ReactionRow reactions[] = {
    {runcode::succeeded, L::None, "", A::None, D::Save, false},
    {runcode::warnings, L::Warning, "Be careful: Some warnings have been emitted while the experiment was running!",
     A::None, D::Save, false},
    {runcode::stoppedByUser, L::Warning, "The experiment has been stopped by the user!", A::KeepSessionData,
     D::AskKeep, false},
    {runcode::failed, L::Error, "The experiment aborted due to some fatal error", A::RunFailed, D::Delete, true},
    // The runner has logged the reason in the same log.
    {runcode::displayModeInvalid, L::None, "", A::DisplayModeInvalid, D::Delete, false},
    // Nothing of the session was kept and the tree is not at fault; the alert names the folder.
    {runcode::sessionFilesRefused, L::Error, "The session could not start: its files cannot be written", A::RunFailed,
     D::Delete, false},
};

// Any other code: a set-up that failed.
constexpr ReactionRow otherCode{0, L::Error, "The experiment aborted due to a fatal error (code %1)", A::RunFailed,
                                D::Delete, true};

}  // namespace

RunReaction runReaction(int code, bool recording)
{
    const ReactionRow* row = &otherCode;
    for (const ReactionRow& candidate : reactions)
        if (candidate.code == code)
            row = &candidate;
    RunReaction reaction;
    reaction.line = row->line;
    reaction.text = QString::fromLatin1(row->text);
    if (row == &otherCode)
        reaction.text = reaction.text.arg(code);
    reaction.alert = row->alert;
    reaction.recheckTree = row->recheckTree;
    reaction.database = recording ? row->database : D::Save;
    // Without a session there is no data to keep or discard.
    if (!recording && reaction.alert == A::KeepSessionData)
        reaction.alert = A::None;
    return reaction;
}

}  // namespace tp
