#include "runner/session/LogToFile.h"

#include <QFile>

namespace tp {

bool LogToFile(QIODevice* file, const QString& text)
{
    if (!file || !file->isOpen())
        return false;
    const QByteArray line = text.toUtf8() + '\n';
    if (file->write(line) != line.size())
        return false;
    // A live report keeps every record on disk as soon as it is written.
    if (auto* plain = qobject_cast<QFile*>(file))
        return plain->flush();
    return true;
}

}  // namespace tp
