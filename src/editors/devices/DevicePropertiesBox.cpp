/*
 * Lends a place to one view at a time: setContentView takes the view's widget as a child,
 * placeContent sizes it at each resize, and giveBack lets it go unparented.
 */
#include "editors/devices/DevicePropertiesBox.h"

#include "model/services/IODeviceController.h"

namespace tp {

DevicePropertiesBox::DevicePropertiesBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("propertiesBox"));
}

DevicePropertiesBox::~DevicePropertiesBox()
{
    giveBack();
}

void DevicePropertiesBox::giveBack()
{
    // A widget that has since moved to another parent is no longer this box's to hide or unparent;
    // only the pointer is dropped.
    if (shown && shown->parentWidget() == this) {
        shown->hide();
        shown->setParent(nullptr);
    }
    shown = nullptr;
}

void DevicePropertiesBox::setContentView(DevicePropertiesView* view, QPoint offset)
{
    QWidget* widget = view ? view->widget() : nullptr;
    if (widget != shown)
        giveBack();
    if (!widget) {
        updateGeometry();
        return;
    }
    shown = widget;
    shownSize = view->defaultSize();
    shownOffset = offset;
    widget->setParent(this);
    placeContent();
    widget->show();
    updateGeometry();
}

void DevicePropertiesBox::placeContent()
{
    // In a 300x200 box with offset (10, 10) and a default size of 350x100, the rest is 290x190 and
    // the union 350x190, so the widget is clipped rather than squeezed.
    if (QWidget* widget = contentView())
        widget->setGeometry(QRect(shownOffset, size() - QSize(shownOffset.x(), shownOffset.y())).united(
            QRect(shownOffset, shownSize)));
}

void DevicePropertiesBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

QWidget* DevicePropertiesBox::contentView() const
{
    return shown && shown->parentWidget() == this ? shown.data() : nullptr;
}

QSize DevicePropertiesBox::sizeHint() const
{
    if (!contentView())
        return {0, 0};
    return {shownOffset.x() + shownSize.width(), shownOffset.y() + shownSize.height()};
}

}  // namespace tp
