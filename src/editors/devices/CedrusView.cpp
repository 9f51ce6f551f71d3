/*
 * Holds one picture and paints it centred in the widget; setting a picture only asks for the
 * repaint that will draw it.
 */
#include "editors/devices/CedrusView.h"

#include <QPainter>

namespace tp {

CedrusView::CedrusView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cedrusDeviceImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CedrusView::setPicture(const QImage& picture)
{
    image = picture;
    update();
}

void CedrusView::paintEvent(QPaintEvent*)
{
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize shown = image.size().scaled(size(), Qt::KeepAspectRatio);
    // A 400x200 picture in a 300x300 view is shown at 300x150, 75 down from the top.
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawImage(target, image);
}

}  // namespace tp
