#include "runner/session/LogToFile.h"

#include <QFile>
#include <QSaveFile>

namespace tp {

bool LogToFile(QIODevice* file, const QString& text)
{
    if (!file || !file->isOpen())
        return false;
    const QByteArray line = text.toUtf8() + '\n';
    if (file->write(line) != line.size())
        return false;
    // A live report keeps every record on disk as soon as it is written; a file being saved whole
    // is put in place at once by its commit.
    if (auto* plain = qobject_cast<QFile*>(file))
        return plain->flush();
    return true;
}

}  // namespace tp
