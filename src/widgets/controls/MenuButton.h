#pragma once
// A push button that opens a menu, shown to a screen reader with that menu as its one child, as a
// menu bar shows its menus. Qt's own interface for a push button has no children, and a pop-up is
// not among the application's windows on the accessibility bus, so such a menu and its submenus
// could be reached by keyboard only.

#include <QPushButton>

class QAccessibleInterface;

namespace tp {

class MenuButton : public QPushButton {
    Q_OBJECT

public:
    explicit MenuButton(const QString& title, QWidget* parent = nullptr);
};

// The interface of a MenuButton; nothing for any other object, which keeps the interface Qt gives it.
QAccessibleInterface* menuButtonAccessible(const QString& className, QObject* object);

}  // namespace tp
