#pragma once
// The report's view: a rich-text browser that shows the assembled report, becomes editable on
// request, and never reaches beyond the application. It loads only pictures written into the
// report itself (data addresses) and files of the application's resources; every other request is
// answered with nothing, and every request is recorded. Links are not followed.

#include <QList>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

class QMenu;

namespace tp {

class ReportView : public QTextBrowser {
    Q_OBJECT

public:
    // Given the view's standard context menu and a description of the element under the pointer,
    // returns the menu to show (the same one, changed) or null for none.
    using ContextMenuHandler = std::function<QMenu*(QMenu* standard, const QString& element)>;

    explicit ReportView(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
    // Every resource the document asked for, in order.
    const QList<QUrl>& requestedResources() const { return requests; }
    void clearRequestedResources() { requests.clear(); }

    void setContextMenuHandler(ContextMenuHandler handler) { menuHandler = std::move(handler); }
    // The menu the view shows at a point of its viewport; null when it shows none.
    QMenu* contextMenuAt(const QPoint& position);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<QUrl> requests;
    ContextMenuHandler menuHandler;
};

// The bytes of a data address ("data:[type][;base64],payload"); none for any other address.
std::optional<QByteArray> dataAddressBytes(const QUrl& address);

}  // namespace tp
