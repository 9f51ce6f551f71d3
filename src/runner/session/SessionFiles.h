#pragma once
// A session's files and what they hold. Where they go: the session folder (its "Path", "~"
// expanded) and the base name made of the subject's name and the session number
// ("<subject>_<session>"). Both parts of the name come from outside (typed in or imported), so each
// is reduced to a safe file name and the file always stays inside the folder.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tp {

class TreeNode;

// The path of the session's files without an extension ("<folder>/<subject>_<session>"), and the
// path of its file with the extension ("rtspx", "dtspx", "txt"); empty when the session names no
// folder.
QString sessionFilesBase(const Dictionary& session);
QString sessionFilePath(const Dictionary& session, const QString& extension);

// Whether a folder entry is one of the files of the session whose base name is the stem: the stem
// followed by an extension ("ADA_1.dtspx"; session 10's "ADA_10.dtspx" is no file of session 1).
bool isSessionFileName(const QString& entry, const QString& stem);

// The folder, inside a session's folder, that takes the files of the sessions the experimenter
// declined to keep: nothing is deleted, and the analysis window lists nothing from there.
inline constexpr char kDeclinedSessionsFolder[] = "Declined sessions";

// Moves every file of the session at the base path ("<folder>/<subject>_<session>" followed by an
// extension) into the declined-sessions folder of its folder, made when missing. Nothing there is
// replaced: when files of that name are there already, the moved ones are named "<subject>_<session>
// (2)", "(3)", ... Answers the files' new paths (none when the session had no file); nullopt with
// the reason when a file could not be moved, the files moved until then put back.
std::optional<QStringList> moveDeclinedSessionFiles(const QString& base, QString* error);

// Writes a session file whole in its folder, which must exist (the checked writer: nothing is put in
// place unless every byte was written and synced), then reads it back: true only when the file
// holds exactly the bytes. A session's journal is removed on nothing less.
bool writeSessionFileWhole(const QString& path, const QByteArray& bytes, QString* error);

// Writes the session data file {"Experiment": the experiment tree, "Data": the result records} as
// an XML property list at the path, whole and read back; false with the reason when the path is
// empty or the file cannot be written.
bool writeSessionDataFile(const QString& path, const std::shared_ptr<TreeNode>& experiment, const Array& results,
                          QString* error);

// The session as the results view heads it: {"Subject", "Group", "Session", "Date", "ExpID",
// "ExpTitle"}; a run without a session is the testing mode of today.
Dictionary sessionHeader(const Dictionary& properties, const Value& session);

}  // namespace tp
