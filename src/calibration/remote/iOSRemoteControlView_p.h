#pragma once
// The widget of one button layout: it draws an iOSRemoteControl (white ground; "Default" buttons
// white with a dashed black outline, "Disk" and "Square" in their shape colour, the symbol centred
// in its colour in the application's default font at half the diameter) and hands it the mouse,
// the widget's points (origin top left) converted once to the layout's (origin bottom left). The
// context menu adds, duplicates, removes and edits the button under the right click; the
// properties sheet is modal to the window that holds the view.

#include "model/services/ConnectionScope.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;

namespace tp {

class iOSButtonPropertiesSheet;
class iOSRemoteControl;

class iOSRemoteControlView final : public QWidget {
    Q_OBJECT

public:
    // The layout is not owned; the view takes its size as the layout's.
    explicit iOSRemoteControlView(iOSRemoteControl& layout, QWidget* parent = nullptr);
    ~iOSRemoteControlView() override;

    iOSRemoteControl& remoteControl() const { return layout; }
    // The layout's point of a point of the widget.
    QPointF layoutPoint(const QPointF& widgetPoint) const;

    // The context menu's actions: "Add Button", "Duplicate Button", "Remove Button" and
    // "Button Properties...", each applied at the point of the last right click.
    QMenu* contextMenu() const { return menu; }
    QAction* addButtonAction() const { return addAction; }
    QAction* duplicateButtonAction() const { return duplicateAction; }
    QAction* removeButtonAction() const { return removeAction; }
    QAction* propertiesAction() const { return propertiesSheetAction; }

    // Opens the properties sheet of the button under the last right click (nothing when none is
    // there); it ends in buttonPropertiesSheetDidEnd.
    void openButtonPropertiesSheet();
    // The sheet while it is open.
    iOSButtonPropertiesSheet* propertiesSheet() const;

Q_SIGNALS:
    // The properties sheet opened or closed.
    void propertiesSheetShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Keeps the point the menu's actions apply to; the actions that need a button there are
    // offered only when one is.
    void rightMouseDown(const QPointF& point);
    void buttonPropertiesSheetDidEnd(int returnCode);
    const QFont& defaultSymbolFont();

    iOSRemoteControl& layout;
    QMenu* menu;
    QAction* addAction;
    QAction* duplicateAction;
    QAction* removeAction;
    QAction* propertiesSheetAction;
    QPointer<iOSButtonPropertiesSheet> sheet;
    QString symbolFontText;
    QFont symbolFont;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
