/*
 * Builds a session file's path from the session's dictionary, giving an empty string before any
 * name is made when the folder is missing.
 */
#include "runner/experiment/SessionFiles.h"

#include "model/files/FileHelpers.h"
#include "model/files/Paths.h"

#include <QDir>

namespace tp {

QString sessionFilePath(const Dictionary& session, const QString& extension)
{
    const QString folder = session.stringValue(QStringLiteral("Path"));
    if (folder.isEmpty())
        return {};
    const QString subject = session.dictionaryValue(QStringLiteral("Subject")).stringValue(QStringLiteral("Name"));
    const QString number = session.value(QStringLiteral("Session")).toString();
    // Only the subject and number are cleaned; the extension is appended as given.
    const QString name = safeFileName(subject) + u'_' + safeFileName(number) + u'.' + extension;
    return QDir(paths::resolve(folder)).filePath(name);
}

}  // namespace tp
