/*
 * Finds help pages by file name in the help folder, and anchors by reading the pages one after
 * another. Nothing is cached, so a changed folder shows at the next call.
 */
#include "app/help/HelpPages_p.h"

#include "app/common/AppVersion.h"
#include "model/files/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tp {

QString helpFolder()
{
    return paths::resource(helpBookName());
}

QString helpPagePath(const QString& page)
{
    // A slash would let the name reach into another folder.
    if (page.isEmpty() || page.contains(u'/'))
        return {};
    const QString path = QDir(helpFolder()).filePath(page + QStringLiteral(".html"));
    return QFileInfo(path).isFile() ? path : QString();
}

QStringList helpPageNames()
{
    QStringList pages;
    // completeBaseName() drops only the last suffix, so "a.b.html" gives "a.b", which
    // helpPagePath() turns back into the same file.
    for (const QFileInfo& file : QDir(helpFolder()).entryInfoList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
        pages << file.completeBaseName();
    if (pages.removeOne(QStringLiteral("index")))
        pages.prepend(QStringLiteral("index"));
    return pages;
}

QString helpPageHoldingAnchor(const QString& anchor)
{
    if (anchor.isEmpty())
        return {};
    // Escaped, so that the dot in "a.b" matches only a dot; the value must stand in double quotes.
    const QRegularExpression definition(
        QStringLiteral("\\b(?:id|name)\\s*=\\s*\"%1\"").arg(QRegularExpression::escape(anchor)));
    for (const QString& page : helpPageNames()) {
        QFile file(helpPagePath(page));
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(definition))
            return page;
    }
    return {};
}

QUrl helpPageAddress(const QString& path, const QString& anchor)
{
    QUrl address = QUrl::fromLocalFile(path);
    if (!anchor.isEmpty())
        address.setFragment(anchor);
    return address;
}

}  // namespace tp
