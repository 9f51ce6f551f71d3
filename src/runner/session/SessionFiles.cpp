/*
 * Names a session's files, writes them, moves them aside and builds the header shown with its
 * results. One path without an extension is derived from the session's dictionary, the extension
 * is added to it, and a matching test recognises such names among a folder's entries. Moving aside
 * relies on that test both to collect the session's files and to find a name still free in the
 * target folder. The data file goes through the write that reads its own bytes back. Writing and
 * moving report a failure through the caller's error string, which must not be null.
 */
#include "runner/session/SessionFiles.h"

#include "model/files/FileHelpers.h"
#include "model/files/Paths.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace tp {

QString sessionFilesBase(const Dictionary& session)
{
    const QString folder = session.stringValue(QStringLiteral("Path"));
    if (folder.isEmpty())
        return {};
    const QString subject = session.dictionaryValue(QStringLiteral("Subject")).stringValue(QStringLiteral("Name"));
    const QString number = session.value(QStringLiteral("Session")).toString();
    // Joined as text: the name is one component of the folder whatever it holds.
    QString path = QDir::cleanPath(paths::resolve(folder));
    // cleanPath drops a trailing slash except from the root, so "/data/" arrives as "/data" and
    // gets its slash here, while "/" does not become "//".
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + safeFileName(subject) + u'_' + safeFileName(number);
}

QString sessionFilePath(const Dictionary& session, const QString& extension)
{
    const QString base = sessionFilesBase(session);
    return base.isEmpty() ? QString() : base + u'.' + extension;
}

bool isSessionFileName(const QString& entry, const QString& stem)
{
    // The size is tested first so that at() stays inside the entry. It also asks for a character
    // after the dot: for the stem "ADA_1", "ADA_1." is refused and "ADA_1.txt" accepted.
    return entry.size() > stem.size() + 1 && entry.startsWith(stem) && entry.at(stem.size()) == u'.';
}

namespace {

// The first name, from the stem itself, that no entry of the folder uses for a session's files.
QString freeStemIn(const QStringList& entries, const QString& stem)
{
    const auto taken = [&](const QString& candidate) {
        // An entry equal to the candidate blocks it too, so a file or folder without an extension
        // also counts.
        for (const QString& entry : entries)
            if (entry == candidate || isSessionFileName(entry, candidate))
                return true;
        return false;
    };
    QString candidate = stem;
    // The plain stem stands for the first copy, so numbering starts at 2: beside "ADA_1.txt" and
    // "ADA_1 (2).txt" the answer is "ADA_1 (3)".
    for (int copy = 2; taken(candidate); ++copy)
        candidate = QStringLiteral("%1 (%2)").arg(stem).arg(copy);
    return candidate;
}

}  // namespace

std::optional<QStringList> moveDeclinedSessionFiles(const QString& base, QString* error)
{
    const QFileInfo baseInfo(base);
    const QDir folder = baseInfo.dir();
    const QString stem = baseInfo.fileName();
    QStringList files;
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (isSessionFileName(entry, stem))
            files.append(entry);
    // Answering before the target folder is made keeps a session without files from leaving an
    // empty folder behind.
    if (files.isEmpty())
        return QStringList();
    const QString aside = folder.filePath(QLatin1String(kDeclinedSessionsFolder));
    if (!QFileInfo(aside).isDir() && !folder.mkdir(QLatin1String(kDeclinedSessionsFolder))) {
        *error = QStringLiteral("the folder '%1' could not be made").arg(aside);
        return std::nullopt;
    }
    // One stem is chosen for the whole set before anything moves, so the files still share a name
    // afterwards.
    const QString newStem =
        freeStemIn(QDir(aside).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), stem);
    std::vector<std::pair<QString, QString>> moved;
    QStringList paths;
    for (const QString& name : files) {
        const QString from = folder.filePath(name);
        // mid() keeps the dot and the extension: with the new stem "ADA_1 (2)", "ADA_1.dtspx"
        // becomes "ADA_1 (2).dtspx".
        const QString to = QDir(aside).filePath(newStem + name.mid(stem.size()));
        // A rename never replaces a file that is there, and each file is whole in one of the two
        // places at every moment.
        if (!QFile::rename(from, to)) {
            *error = QStringLiteral("'%1' could not be moved to '%2'").arg(from, to);
            for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                QFile::rename(it->second, it->first);
            return std::nullopt;
        }
        moved.emplace_back(from, to);
        paths.append(to);
    }
    return paths;
}

bool writeSessionFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!plist::replaceFileWhole(path, bytes, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("it cannot be read back: %1").arg(file.errorString());
        return false;
    }
    const QByteArray found = file.readAll();
    // A read that ends early is caught here as well, since readAll returns just the bytes it got.
    if (found != bytes) {
        *error = found.size() == bytes.size()
                     ? QStringLiteral("the bytes read back are not those written")
                     : QStringLiteral("it reads back as %1 bytes, not the %2 written").arg(found.size()).arg(bytes.size());
        return false;
    }
    return true;
}

bool writeSessionDataFile(const QString& path, const std::shared_ptr<TreeNode>& experiment, const Array& results,
                          QString* error)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("the session names no folder");
        return false;
    }
    const Dictionary content{{"Experiment", arrayFromItems({experiment}).first()}, {"Data", results}};
    // writeSessionFileWhole needs the folder to exist, so it is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeSessionFileWhole(path, plist::toData(content), error);
}

Dictionary sessionHeader(const Dictionary& properties, const Value& session)
{
    Dictionary header;
    if (session.isDictionary()) {
        const Dictionary description = session.toDictionary();
        header.setValue(QStringLiteral("Subject"),
                        description.dictionaryValue(QStringLiteral("Subject")).value(QStringLiteral("Name")));
        header.setValue(QStringLiteral("Group"), description.value(QStringLiteral("Group")));
        header.setValue(QStringLiteral("Session"), description.value(QStringLiteral("Session")));
        header.setValue(QStringLiteral("Date"), description.value(QStringLiteral("Date")));
    } else {
        header.setValue(QStringLiteral("Subject"), QStringLiteral("Testing Mode"));
        header.setValue(QStringLiteral("Group"), QStringLiteral("None"));
        header.setValue(QStringLiteral("Session"), QStringLiteral("0"));
        header.setValue(QStringLiteral("Date"), QDateTime::currentDateTime());
    }
    header.setValue(QStringLiteral("ExpID"), properties.value(QStringLiteral("ExpID")));
    header.setValue(QStringLiteral("ExpTitle"), properties.value(QStringLiteral("ExpTitle")));
    return header;
}

}  // namespace tp
