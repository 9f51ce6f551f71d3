#pragma once
// Where a session's files go: the session folder (its "Path", "~" expanded) and the base name made
// of the subject's name and the session number ("<subject>_<session>"). Both parts of the name come
// from outside (typed in or imported), so each is reduced to a safe file name and the file always
// stays inside the folder.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

// The path of the session's file with the extension ("rtspx", "dtspx", "txt"); empty when the
// session names no folder.
QString sessionFilePath(const Dictionary& session, const QString& extension);

}  // namespace tp
