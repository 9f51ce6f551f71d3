/*
 * Draws a borrowed picture inside a thin frame and pops up a menu on request. showPicture only
 * stores the pointer and schedules a repaint, so the image is read later, in paintEvent.
 */
#include "editors/composed/PreviewPictureView_p.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace tp {

PreviewPictureView::PreviewPictureView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(96, 96);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PreviewPictureView::showPicture(const QImage* picture)
{
    shown = picture;
    update();
}

void PreviewPictureView::setContextMenu(QMenu* contextMenu)
{
    menu = contextMenu;
    // Passing the menu's own window flags keeps it a pop-up; setParent with the parent alone would
    // turn it into an embedded child widget.
    if (menu)
        menu->setParent(this, menu->windowFlags());
}

void PreviewPictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // The outline is drawn one pixel beyond the rectangle's width and height, so without the
    // adjustment its right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!shown || shown->isNull())
        return;
    const QRect inside = rect().adjusted(2, 2, -2, -2);
    QSize size = shown->size();
    if (size.width() > inside.width() || size.height() > inside.height())
        size.scale(inside.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(inside.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, *shown);
}

void PreviewPictureView::contextMenuEvent(QContextMenuEvent* event)
{
    if (menu)
        menu->popup(event->globalPos());
}

}  // namespace tp
