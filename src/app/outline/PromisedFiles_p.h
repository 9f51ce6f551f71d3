#pragma once
// Text files made for dragged nodes in a folder: one new file per node, never over an existing one.
// X11 drag and drop has no file promises, so the outline's outward drags carry text only; these
// functions write the files where a caller names the folder.

#include "model/tree/TreeNode.h"

#include <QString>
#include <QStringList>

#include <memory>

class QFile;

namespace tp {

// Creates "<base>.<ext>" in the folder, or "<base>-1.<ext>", "<base>-2.<ext>"… while the name is
// taken, exclusively and with the permissions 0666 less the file-creation mask. The open file and
// its name; null on any error other than a taken name.
std::unique_ptr<QFile> NewFileHandleForWritingFile(const QString& folder, const QString& baseName,
                                                   const QString& extension, QString* fileName);

// For each node a file "PromiseTestFile….txt" in the folder holding its description (its name in
// braces) in UTF-8. The names of the files made; a node whose file cannot be made gets none.
QStringList namesOfPromisedFilesDroppedAtDestination(const QString& folder, const TreeNode::List& nodes);

}  // namespace tp
