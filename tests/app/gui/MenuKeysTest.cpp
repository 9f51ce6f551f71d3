// The running application under the X server, its keys pressed as a user presses them: every key of
// every menu does what its item does (the designer's edit keys while the outline has the focus, the
// others anywhere in the main window), none is claimed twice, and each menu opens with Alt and its
// own letter.
#include "app/common/AppVersion.h"
#include "app/designer/DesignerPage_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>

using namespace tp;

TEST(MenuKeys, EachKeyOfEveryMenuRunsItsItem)
{
    test::TemporaryHome home;
    test::completeFirstStart();
    QStringList pressed, missed, claimedTwice;
    const int status = test::runApplication([&](App& app) {
        app.mainToolBar().showDesignerPanel();
        QMainWindow& window = app.mainWindow();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        OutlineView& outline = *app.designerPage()->outlineView();
        outline.clearSelection();
        QAction* quit = nullptr;
        std::map<QString, QString> owners;  // every key of every item, enabled or not
        for (QAction* title : window.menuBar()->actions()) {
            if (!title->menu() || !title->isVisible())
                continue;
            for (QAction* item : title->menu()->actions()) {
                for (const QKeySequence& keys : item->shortcuts())
                    if (!owners.emplace(keys.toString(), item->text()).second)
                        claimedTwice.append(keys.toString());
                // An experiment's item runs it: its key is checked for clashes only.
                if (!item->isEnabled() || item->shortcuts().isEmpty() || item->data().isValid())
                    continue;
                if (item->menuRole() == QAction::QuitRole) {
                    quit = item;
                    continue;
                }
                // The edit commands act where the outline (for Duplicate, also its name editor) has
                // the focus.
                const bool outlines = item->shortcutContext() == Qt::WidgetShortcut ||
                                      item->shortcutContext() == Qt::WidgetWithChildrenShortcut;
                QWidget* target = outlines ? static_cast<QWidget*>(&outline) : static_cast<QWidget*>(&window);
                target->setFocus();
                for (const QKeySequence& keys : item->shortcuts()) {
                    QSignalSpy triggered(item, &QAction::triggered);
                    QTest::keySequence(target, keys);
                    const QString name = item->text() + ' ' + keys.toString();
                    (triggered.count() == 1 ? pressed : missed).append(name);
                }
            }
        }
        ASSERT_TRUE(quit);
        QTest::keySequence(&window, quit->shortcut());
    });
    EXPECT_EQ(status, 0);  // the Quit key ended the session
    EXPECT_EQ(missed, QStringList());
    EXPECT_EQ(claimedTwice, QStringList());
    for (const char* expected : {"Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V", "Delete Del", "Delete Backspace",
                                 "Duplicate Ctrl+D"})
        EXPECT_TRUE(pressed.contains(QString::fromLatin1(expected))) << expected;
}

TEST(MenuKeys, EachMenuOpensWithAltAndItsOwnLetter)
{
    test::TemporaryHome home;
    test::completeFirstStart();
    QStringList opened, unopened;
    QString letters;
    const int status = test::runApplication([&](App& app) {
        app.mainToolBar().showDesignerPanel();
        QMainWindow& window = app.mainWindow();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        for (QAction* title : window.menuBar()->actions()) {
            if (!title->menu() || !title->isVisible())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(title->text());
            const QString name = QString(title->text()).remove(u'&');
            if (mnemonic.isEmpty()) {
                unopened.append(name + " (no letter)");
                continue;
            }
            letters += mnemonic.toString().back();
            // The last menu's popup must be gone and the window active again before the next key:
            // on a busy machine a fixed pause was not always enough.
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
            QTest::keySequence(&window, mnemonic);
            (QTest::qWaitFor([&] { return title->menu()->isVisible(); }, 2000) ? opened : unopened).append(name);
            title->menu()->close();
        }
        app.terminate();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(unopened, QStringList());
    EXPECT_EQ(opened.size(), 4) << opened.join(',').toStdString();
    QString unique = letters;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << letters.toStdString();
}
