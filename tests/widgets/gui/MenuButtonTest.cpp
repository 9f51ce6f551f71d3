/*
 * Checks the accessibility tree of a MenuButton by walking it through QAccessible interfaces, from
 * the button to its menu, to the menu's items, and on into a submenu. A second test checks that a
 * plain QPushButton keeps Qt's own interface.
 */
#include "widgets/controls/MenuButton.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenu>
#include <QPushButton>

using namespace tp;

namespace {

// A pop-up button as the wizard's: a first item, then a submenu of items.
struct PopUp {
    MenuButton button{QStringLiteral("None")};
    // Uses the button as parent, so button must stay declared first; the button then deletes the
    // menu.
    QMenu* menu = new QMenu(&button);
    QMenu* submenu = nullptr;

    PopUp()
    {
        menu->addAction(QStringLiteral("None"));
        submenu = menu->addMenu(QStringLiteral("Complex"));
        for (const char* item : {"Static", "Dynamic", "Timeline"})
            submenu->addAction(QString::fromLatin1(item));
        button.setMenu(menu);
    }
};

TEST(MenuButtonAccessible, ShowsItsMenuAndTheSubmenusItemsAsChildren)
{
    PopUp popUp;
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&popUp.button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("None"));
    EXPECT_TRUE(button->state().hasPopup);
    ASSERT_EQ(button->childCount(), 1);
    QAccessibleInterface* menu = button->child(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->object(), popUp.menu);
    EXPECT_EQ(button->indexOfChild(menu), 0);

    ASSERT_EQ(menu->childCount(), 2);
    QAccessibleInterface* complex = menu->child(1);
    EXPECT_EQ(complex->text(QAccessible::Name), QStringLiteral("Complex"));
    // The submenu hangs below its own item, not directly below the menu: "Complex" has one child,
    // and that child holds the three items.
    ASSERT_EQ(complex->childCount(), 1);
    QAccessibleInterface* submenu = complex->child(0);
    ASSERT_EQ(submenu->childCount(), 3);
    EXPECT_EQ(submenu->child(1)->text(QAccessible::Name), QStringLiteral("Dynamic"));
}

TEST(MenuButtonAccessible, LeavesOtherButtonsToQt)
{
    MenuButton first(QStringLiteral("None"));
    QPushButton plain(QStringLiteral("&Run"));
    // A null result from an accessible factory tells Qt to try the next one, which is how the
    // plain button gets Qt's interface below.
    EXPECT_EQ(menuButtonAccessible(QStringLiteral("QPushButton"), &plain), nullptr);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->childCount(), 0);
}

}  // namespace
