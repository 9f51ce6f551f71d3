#pragma once
// A session's files and what they hold. Where they go: the session folder (its "Path", "~"
// expanded) and the base name made of the subject's name and the session number
// ("<subject>_<session>"). Both parts of the name come from outside (typed in or imported), so each
// is reduced to a safe file name and the file always stays inside the folder.

#include "model/values/PropertyList.h"

#include <QString>

#include <memory>

namespace tp {

class TreeNode;

// The path of the session's files without an extension ("<folder>/<subject>_<session>"), and the
// path of its file with the extension ("rtspx", "dtspx", "txt"); empty when the session names no
// folder.
QString sessionFilesBase(const Dictionary& session);
QString sessionFilePath(const Dictionary& session, const QString& extension);

// Writes the session data file {"Experiment": the experiment tree, "Data": the result records} as
// an XML property list at the path, whole; false with the reason when the path is empty or the
// file cannot be written.
bool writeSessionDataFile(const QString& path, const std::shared_ptr<TreeNode>& experiment, const Array& results,
                          QString* error);

// The session as the results view heads it: {"Subject", "Group", "Session", "Date", "ExpID",
// "ExpTitle"}; a run without a session is the testing mode of today.
Dictionary sessionHeader(const Dictionary& properties, const Value& session);

}  // namespace tp
