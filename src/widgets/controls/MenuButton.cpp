#include "widgets/controls/MenuButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QPushButton>

namespace tp {

namespace {

class MenuButtonInterface : public QAccessibleWidget {
public:
    explicit MenuButtonInterface(MenuButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    MenuButton* button() const { return static_cast<MenuButton*>(object()); }

    int childCount() const override { return button()->menu() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override
    {
        QMenu* menu = button()->menu();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && button()->menu() && child->object() == button()->menu() ? 0 : -1;
    }

    // The button's title as it reads, without the marks of its mnemonic.
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !button()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        QString title = button()->text();
        title.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        title.remove(QLatin1Char('&'));
        return title.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }

    // The menu runs its own event loop: it opens once the bus has had its answer, as a click would
    // open it, so that the screen reader is not kept waiting until the menu closes.
    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == showMenuAction())
            QMetaObject::invokeMethod(button(), &QPushButton::showMenu, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

}  // namespace

// The interface is asked for as soon as a button is made (a form row's label names it): the
// factory is there before the first one.
MenuButton::MenuButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    QAccessible::installFactory(&menuButtonAccessible);
}

QAccessibleInterface* menuButtonAccessible(const QString& className, QObject* object)
{
    auto* button = qobject_cast<MenuButton*>(object);
    if (className != QLatin1String(MenuButton::staticMetaObject.className()) || !button)
        return nullptr;
    return new MenuButtonInterface(button);
}

}  // namespace tp
