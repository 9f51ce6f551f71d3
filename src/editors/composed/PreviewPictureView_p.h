#pragma once
// The view of an editor's preview picture: the picture drawn centred, shrunk to fit (never
// enlarged), on the window's background, with the view's context menu. Painting reads the picture
// handed last; handing one copies nothing (the owner keeps it alive until the next).

#include <QImage>
#include <QWidget>

class QMenu;

namespace tp {

class PreviewPictureView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPictureView(QWidget* parent = nullptr);

    // The picture to show, owned by the caller; null shows nothing.
    void showPicture(const QImage* picture);
    const QImage* picture() const { return shown; }
    // The menu shown on a right click (owned by the view).
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const { return menu; }

    QSize sizeHint() const override { return {140, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const QImage* shown = nullptr;
    QMenu* menu = nullptr;
};

}  // namespace tp
