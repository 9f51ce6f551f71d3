/*
 * Makes one new text file per node and collects the names of those that were written. The writer
 * asks for an open file each time round; the maker tries numbered names until the system grants
 * one, so finding a free name and taking it are a single step.
 */
#include "app/outline/PromisedFiles_p.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tp {

namespace {

// A folder without free numbers left is not worth searching further.
constexpr int lastSuffix = 100000;

}  // namespace

std::unique_ptr<QFile> NewFileHandleForWritingFile(const QString& folder, const QString& baseName,
                                                   const QString& extension, QString* fileName)
{
    for (int attempt = 0; attempt <= lastSuffix; ++attempt) {
        // With base "a" and extension "txt", attempt 0 gives "a.txt" and attempt 2 gives
        // "a-2.txt".
        const QString suffix = attempt == 0 ? QString() : QStringLiteral("-%1").arg(attempt);
        const QString name = QStringLiteral("%1%2.%3").arg(baseName, suffix, extension);
        const QString path = QStringLiteral("%1/%2").arg(folder, name);
        const int descriptor = ::open(QFile::encodeName(path).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        auto file = std::make_unique<QFile>(path);
        // QFile takes over the descriptor only when this open succeeds; until then it has to be
        // closed here.
        if (!file->open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            return nullptr;
        }
        if (fileName)
            *fileName = name;
        return file;
    }
    return nullptr;
}

QStringList namesOfPromisedFilesDroppedAtDestination(const QString& folder, const TreeNode::List& nodes)
{
    QStringList names;
    for (const TreeNode::Ptr& node : nodes) {
        QString name;
        std::unique_ptr<QFile> file =
            NewFileHandleForWritingFile(folder, QStringLiteral("PromiseTestFile"), QStringLiteral("txt"), &name);
        if (!file)
            continue;
        const QByteArray text = node->description().toUtf8();
        // The flush empties QFile's buffer, so a full disk shows before the name is reported.
        if (file->write(text) == text.size() && file->flush())
            names.append(name);
    }
    return names;
}

}  // namespace tp
