#pragma once
// The help pages: HTML files named after their page in the folder "Tessaphorine Help" of the
// program's resources. Each window of the program brings the page that documents it.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace tp {

QString helpFolder();
// The file of a page, or empty when the folder does not hold it.
QString helpPagePath(const QString& page);
// The pages of the folder, "index" first.
QStringList helpPageNames();
// The page that defines an anchor (an element with that id or name), or empty.
QString helpPageHoldingAnchor(const QString& anchor);
// The address of a page file at an anchor (none when empty).
QUrl helpPageAddress(const QString& path, const QString& anchor);

}  // namespace tp
