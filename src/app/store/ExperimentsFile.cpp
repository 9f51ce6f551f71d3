#include "app/store/ExperimentsFile_p.h"

#include "model/files/Paths.h"
#include "model/values/PropertyListIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tp::experimentsfile {

std::optional<Dictionary> fromData(const QByteArray& bytes, QString* error)
{
    if (bytes.size() > maximumSize) {
        if (error)
            *error = QStringLiteral("the file is larger than %1 bytes").arg(maximumSize);
        return std::nullopt;
    }
    const std::optional<Value> value = plist::fromData(bytes, error);
    if (!value)
        return std::nullopt;
    if (!value->isDictionary()) {
        if (error)
            *error = QStringLiteral("the root of the property list is not a dictionary");
        return std::nullopt;
    }
    return value->toDictionary();
}

std::optional<Dictionary> read(const QString& path, QString* error)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.exists() ? file.errorString() : QStringLiteral("no such file");
        return std::nullopt;
    }
    // The size is checked before reading, so a huge file is never read into memory.
    if (file.size() > maximumSize) {
        if (error)
            *error = QStringLiteral("the file is larger than %1 bytes").arg(maximumSize);
        return std::nullopt;
    }
    return fromData(file.read(maximumSize + 1), error);
}

bool write(const QString& path, const Dictionary& root, QString* error)
{
    return plist::writeFile(path, root, plist::Format::Xml, error);
}

QString expandTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return paths::home();
    if (path.startsWith(QLatin1String("~/")))
        return paths::home() + path.mid(1);
    return path;
}

bool isValidSetName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    const QString base = QFileInfo(folder).canonicalFilePath();
    // A file not yet written is judged by its folder.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return false;  // a dangling link could still point anywhere once written through
    const QString resolved = info.exists()
                                 ? info.canonicalFilePath()
                                 : QFileInfo(info.absolutePath()).canonicalFilePath() + u'/' +
                                       info.fileName();
    if (base.isEmpty() || resolved.isEmpty())
        return false;
    return resolved == base || resolved.startsWith(base + u'/');
}

}  // namespace tp::experimentsfile
