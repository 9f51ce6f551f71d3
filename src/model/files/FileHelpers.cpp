#include "model/files/FileHelpers.h"

#include "model/files/Log.h"
#include "model/files/Paths.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace tp {

bool openLogsConsole()
{
    const QString log = paths::applicationLog();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(log))) {
        // The desktop hands files to their viewers through xdg-open.
        const QString why = QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
                                ? QStringLiteral("xdg-open, which hands a file to its viewer, is not installed")
                                : QStringLiteral("the desktop has no viewer for text files");
        logWarning(QStringLiteral("openLogsConsole"),
                   QStringLiteral("no viewer opened %1: %2; open the file with any text editor").arg(log, why));
        return false;
    }
    return true;
}

int SetCustomIconForFileOrFolder(const QString&, const QString&)
{
    return 0;
}

QString pathForCustomDataFile(const QString& fileName)
{
    const QString folder = paths::applicationSupport();
    if (!QDir().mkpath(folder))
        logWarning(QStringLiteral("pathForCustomDataFile"), "cannot create the folder " + folder);
    return folder + fileName;
}

QString safeFileName(const QString& text)
{
    QString name = text;
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    // Leading dots would make "." or "..", or hide the file; a leading ":" makes Qt read the path
    // as one of its resources.
    for (qsizetype i = 0; i < name.size() && (name[i] == u'.' || name[i] == u':'); ++i)
        name[i] = u'_';
    // Several components make one file name, which the file system bounds in bytes.
    while (name.toUtf8().size() > kSafeFileNameBytes)
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    return name.isEmpty() ? QStringLiteral("_") : name;
}

}  // namespace tp
