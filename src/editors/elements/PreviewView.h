#pragma once
// The layout preview of the element-list editors: zones of dot sets, the position grid of a field
// and the sampled elements of a shape, drawn white on black from preview items (dictionaries
// already scaled to view points), y upwards from the view's centre. The drawing goes into any
// QPainter, so it can be checked on an image.

#include "model/values/PropertyList.h"

#include <QWidget>

class QMenu;
class QPainter;

namespace tp {

namespace preview {

// Preview item kinds ("PreviewType").
constexpr int Zone = 1;
constexpr int Grid = 2;
constexpr int Elements = 3;

// Fills the view of the given size black and draws the items over it in list order. Items of an
// unknown kind or shape draw nothing.
void paintItems(QPainter& painter, QSizeF viewSize, const Array& items);

}  // namespace preview

class PreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    // Replaces the list by a new empty one.
    void resetPreview();
    // Appends an item; a null value is ignored.
    void addPreview(const Value& item);
    const Array& items() const { return list; }

    // The menu shown on a right click; the view does not own it.
    void setContextMenu(QMenu* menu) { contextMenu = menu; }
    QMenu* menu() const { return contextMenu; }

    QSize sizeHint() const override { return {200, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Array list;
    QMenu* contextMenu = nullptr;
};

}  // namespace tp
