#pragma once
// What a user does with the designer's widgets, step by step: types a name into the name editor a
// new node opened, chooses a kind from the pop-up of a row's kind cell, types into a field and
// confirms it with Return, finds a button by its title.

#include "app/outline/ExperimentTreeModel.h"
#include "app/outline/OutlineView_p.h"
#include "support/UserEdits.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tp::test {

// Types a name into the name editor that a new node opened, as the user does.
inline void typeName(OutlineView& view, const QString& name)
{
    QLineEdit* editor = nullptr;
    for (QLineEdit* candidate : view.viewport()->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            editor = candidate;
    ASSERT_TRUE(editor);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the item delegate commits on the next turn of the loop
}

// A click on the node's kind cell, then the kind chosen in the pop-up it opened: the category's
// item, or the sub-kind's item of the category's submenu. False when either is not offered.
inline bool chooseKind(OutlineView& view, const TreeNode::Ptr& node, const QString& category,
                       const QString& subKind = {})
{
    const QModelIndex cell = view.treeModel().indexForNode(node, ExperimentTreeModel::NodeKindColumn);
    view.scrollTo(cell);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(cell).center());
    QMenu* popUp = nullptr;
    for (QMenu* menu : view.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (menu->isVisible())
            popUp = menu;
    if (!popUp)
        return false;
    QAction* chosen = nullptr;
    for (QAction* item : popUp->actions())
        if (item->text() == category)
            chosen = item;
    if (chosen && !subKind.isEmpty()) {
        QAction* inner = nullptr;
        if (chosen->menu())
            for (QAction* item : chosen->menu()->actions())
                if (item->text() == subKind)
                    inner = item;
        chosen = inner;
    }
    if (chosen)
        chosen->trigger();
    popUp->close();
    QCoreApplication::processEvents();
    return chosen != nullptr;
}

// Picks an item of a submenu of a button's pop-up menu once the menu is up, as a click would. The
// menu is watched until it shows: on a loaded machine it may come up later than any fixed delay.
inline void chooseFromPopUp(QPushButton* popUp, const QString& submenu, const QString& item)
{
    auto done = std::make_shared<bool>(false);
    auto* watch = new QTimer(popUp);
    QObject::connect(watch, &QTimer::timeout, popUp, [watch, popUp, submenu, item, done] {
        QMenu* menu = popUp->menu();
        if (!menu->isVisible())
            return;
        watch->stop();
        watch->deleteLater();
        for (QAction* action : menu->actions())
            if (action->menu() && action->text() == submenu)
                for (QAction* choice : action->menu()->actions())
                    if (choice->text() == item)
                        choice->trigger();
        menu->close();
        *done = true;
    });
    watch->start(10);
    QTest::mouseClick(popUp, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&done] { return *done; }, 10000)) << "the pop-up menu never showed";
}

inline QPushButton* buttonTitled(const QWidget* window, const QString& title)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == title)
            return button;
    return nullptr;
}

}  // namespace tp::test
