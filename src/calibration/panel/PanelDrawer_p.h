#pragma once
// A drawer of the calibration panel: its content sits beside the panel's pages, or, when the user
// default "DetachDrawers" is on, in a window of its own. The content is moved between the two
// places when the drawer opens, so one view serves both.

#include <QObject>
#include <QPointer>

class QBoxLayout;
class QWidget;

namespace tp {

class PanelDrawer : public QObject {
    Q_OBJECT

public:
    // The content is shown in the slot (a layout of the panel) or in its own window titled title.
    PanelDrawer(QWidget* content, QBoxLayout* slot, const QString& title, QObject* parent = nullptr);
    ~PanelDrawer() override;

    static bool detachDrawers();

    void open();
    void close();
    void toggle();
    bool isOpen() const;
    // Whether the content is in its own window now.
    bool isDetached() const;

Q_SIGNALS:
    void openChanged(bool open);

private:
    void moveInto(bool detached);

    QWidget* content;
    QBoxLayout* slot;
    QPointer<QWidget> detachedWindow;
};

}  // namespace tp
