#pragma once
// A box that shows a controller's editor view (the designer's trigger tab, the device panes). The
// controller owns the view: the box only lends it a place, and gives it back unparented when it
// shows another view or goes, so that neither deletes what the other still holds. A view lent to a
// second box leaves the first.

#include <QPointer>
#include <QWidget>

namespace tp {

class DevicePropertiesView;

class DevicePropertiesBox : public QWidget {
    Q_OBJECT

public:
    explicit DevicePropertiesBox(QWidget* parent = nullptr);
    ~DevicePropertiesBox() override;

    // Shows the view from the box's top-left corner plus the offset, filling the rest of the box,
    // which is kept at least as large as the view's default size; null empties the box.
    void setContentView(DevicePropertiesView* view, QPoint offset = {});
    QWidget* contentView() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void giveBack();
    void placeContent();

    QPointer<QWidget> shown;
    QSize shownSize;
    QPoint shownOffset;
};

}  // namespace tp
