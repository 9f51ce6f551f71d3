/*
 * Reads and writes a dictionary as a property list, and judges the names and paths given for such
 * files. read turns away unsuitable paths and sizes, then hands the bytes to fromData, which
 * parses them and insists on a dictionary at the root. Each refusal passes through failWith, which
 * gives the caller a sentence to show and a ReadFailure to branch on.
 */
#include "app/store/ExperimentsFile_p.h"

#include "model/files/Paths.h"
#include "model/values/PropertyListIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tp::experimentsfile {

namespace {

// Either pointer may be null when the caller does not want that answer.
bool failWith(QString* error, ReadFailure* failure, ReadFailure kind, const QString& reason)
{
    if (error)
        *error = reason;
    if (failure)
        *failure = kind;
    return false;
}

// Text that begins as an XML document does (after blanks and a byte-order mark).
bool looksLikeXml(const QByteArray& bytes)
{
    QByteArrayView start(bytes);
    // The byte-order mark is not white space, so it has to go before trimming, which would
    // otherwise stop at it.
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.sliced(3);
    start = start.trimmed();
    return start.startsWith("<?xml") || start.startsWith("<!DOCTYPE") || start.startsWith("<plist");
}

}  // namespace

std::optional<Dictionary> fromData(const QByteArray& bytes, QString* error, ReadFailure* failure)
{
    // Reset at the start so that success reports None. The error text is left untouched on
    // success.
    if (failure)
        *failure = ReadFailure::None;
    if (bytes.isEmpty()) {
        failWith(error, failure, ReadFailure::Empty, QStringLiteral("it is empty"));
        return std::nullopt;
    }
    // Exactly maximumSize bytes are still accepted.
    if (bytes.size() > maximumSize) {
        failWith(error, failure, ReadFailure::TooLarge, QStringLiteral("the file is larger than %1 bytes").arg(maximumSize));
        return std::nullopt;
    }
    QString reason;
    const std::optional<Value> value = plist::fromData(bytes, &reason);
    if (!value) {
        // The look at the text happens only after parsing has failed; it chooses the message and
        // never decides whether the data is accepted.
        const bool xml = looksLikeXml(bytes);
        // Data that does not look like XML gets the parser's reason unchanged. For XML, the
        // parser's general "not a property list" would add nothing and is dropped, while a more
        // exact reason is appended after the colon.
        failWith(error, failure, xml ? ReadFailure::DamagedXml : ReadFailure::NotPropertyList,
                 !xml ? reason
                 : reason == QLatin1String("not a property list") ? QStringLiteral("its XML is damaged")
                                                                  : QStringLiteral("its XML is damaged: %1").arg(reason));
        return std::nullopt;
    }
    if (!value->isDictionary()) {
        failWith(error, failure, ReadFailure::NotExperiments,
                 QStringLiteral("the root of the property list is not a dictionary"));
        return std::nullopt;
    }
    return value->toDictionary();
}

std::optional<Dictionary> read(const QString& path, QString* error, ReadFailure* failure)
{
    const QFileInfo info(path);
    // Folders are tested first because they exist too, and would otherwise be reported as not
    // being a regular file.
    if (info.isDir()) {
        failWith(error, failure, ReadFailure::Folder, QStringLiteral("it is a folder, not a file"));
        return std::nullopt;
    }
    QFile file(path);
    // exists() follows symbolic links, so a link whose target is gone is reported as missing.
    if (!info.exists()) {
        failWith(error, failure, ReadFailure::Missing, QStringLiteral("no such file"));
        return std::nullopt;
    }
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // errorString() means something only after a failed open, and open is tried only on a
        // regular file; hence the second test of isFile().
        failWith(error, failure, ReadFailure::NotOpened,
                 info.isFile() ? file.errorString() : QStringLiteral("it is not a regular file"));
        return std::nullopt;
    }
    // The size is checked before reading, so a huge file is never read into memory.
    if (file.size() > maximumSize) {
        failWith(error, failure, ReadFailure::TooLarge, QStringLiteral("the file is larger than %1 bytes").arg(maximumSize));
        return std::nullopt;
    }
    // One byte more than allowed is asked for, so a file that grew after the size check arrives
    // too long and fromData refuses it instead of parsing a cut-off part.
    return fromData(file.read(maximumSize + 1), error, failure);
}

bool write(const QString& path, const Dictionary& root, QString* error)
{
    return plist::writeFile(path, root, plist::Format::Xml, error);
}

QString expandTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return paths::home();
    // mid(1) keeps the slash, so "~/sets" becomes the home folder followed by "/sets". A form such
    // as "~name/sets" is returned unchanged.
    if (path.startsWith(QLatin1String("~/")))
        return paths::home() + path.mid(1);
    return path;
}

bool isValidSetName(const QString& name)
{
    // A name must be a single path component: "a/b" and ".." would lead to another folder, while
    // "a.b" is accepted.
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    // The canonical path has links and ".." resolved, and is empty when the folder does not exist;
    // that case is refused below.
    const QString base = QFileInfo(folder).canonicalFilePath();
    // A file not yet written is judged by its folder.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return false;  // a dangling link could still point anywhere once written through
    // For a new file the parent is resolved and the name put back: if /sets links to /data,
    // "/sets/new" becomes "/data/new".
    const QString resolved = info.exists()
                                 ? info.canonicalFilePath()
                                 : QFileInfo(info.absolutePath()).canonicalFilePath() + u'/' +
                                       info.fileName();
    if (base.isEmpty() || resolved.isEmpty())
        return false;
    // The added slash makes the match end at a whole component, so "/data/sets2/a" is not taken to
    // be inside "/data/sets". The folder itself counts as inside.
    return resolved == base || resolved.startsWith(base + u'/');
}

}  // namespace tp::experimentsfile
