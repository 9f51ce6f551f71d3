/*
 * Answers the document's resource requests from the report's own data addresses or the
 * application's resource folder, and builds the context menu. A request is recorded first, then
 * tried as a data address, then as a resource file; an empty answer means it was refused or could
 * not be read.
 */
#include "data/reports/ReportView.h"

#include "model/files/Paths.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>

namespace tp {

namespace {

// A file of the application's resources named by a relative or file address; empty for any other.
QString resourceFile(const QUrl& address)
{
    if (!address.scheme().isEmpty() && address.scheme() != QLatin1String("file"))
        return {};
    const QString folder = QFileInfo(paths::resources()).canonicalFilePath();
    const QString path = address.isRelative() ? QDir(folder).filePath(address.path()) : address.toLocalFile();
    // The canonical path resolves links and ".." steps, and is empty for a file that does not
    // exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The added slash keeps out a neighbouring folder whose name merely begins the same, such as
    // "resources2" beside "resources".
    if (folder.isEmpty() || canonical.isEmpty() || !canonical.startsWith(folder + u'/'))
        return {};
    return canonical;
}

}  // namespace

std::optional<QByteArray> dataAddressBytes(const QUrl& address)
{
    if (address.scheme() != QLatin1String("data"))
        return std::nullopt;
    // Skips the five characters of "data:". From "data:,a%20b" the header is then empty and the
    // payload "a b".
    const QByteArray text = address.toString(QUrl::FullyEncoded).toLatin1().mid(5);
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray header = text.left(comma);
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

ReportView::ReportView(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("reportView"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant ReportView::loadResource(int type, const QUrl& name)
{
    // Recorded before any decision, so refused requests are listed too.
    requests.append(name);
    if (const std::optional<QByteArray> bytes = dataAddressBytes(name)) {
        if (type == QTextDocument::ImageResource)
            return QImage::fromData(*bytes);
        return *bytes;
    }
    const QString file = resourceFile(name);
    if (file.isEmpty())
        return {};
    QFile resource(file);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = resource.readAll();
    return type == QTextDocument::ImageResource ? QVariant(QImage::fromData(bytes)) : QVariant(bytes);
}

QMenu* ReportView::contextMenuAt(const QPoint& position)
{
    // The standard menu reads its position in the document, the other queries in the viewport.
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QMenu* standard = createStandardContextMenu(position + scrolled);
    const QString anchor = anchorAt(position);
    // The handler is told the link's address, or the text of the paragraph under the pointer where
    // there is no link.
    const QString element = anchor.isEmpty() ? cursorForPosition(position).block().text() : anchor;
    return menuHandler ? menuHandler(standard, element) : standard;
}

void ReportView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = contextMenuAt(event->pos());
    if (!menu)
        return;
    // popup() returns at once, so the menu deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace tp
