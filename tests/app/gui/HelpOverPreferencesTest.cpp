// Help asked for from the modal preferences, under the X server: its window takes the user's clicks
// while the preferences stay open.
#include "app/designer/DesignerPage_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

using namespace tp;

TEST(HelpOverPreferences, HelpFromThePreferencesCanBeUsedWhileTheyAreOpen)
{
    tp::test::TemporaryHome home;
    App app;
    app.mainToolBar().awakeFromNib();
    app.mainWindow().show();
    app.preferencesWindow().selectPage(QStringLiteral("Timing"));
    bool shown = false, scrolled = false;
    int scrollRange = 0;
    QTimer::singleShot(50, [&] {
        PreferencesWindow& preferences = app.preferencesWindow();
        const std::unique_ptr<PreferencesWindow, void (*)(PreferencesWindow*)> closing(
            &preferences, [](PreferencesWindow* window) { window->reject(); });
        auto* buttons = preferences.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Help)->click();
        ASSERT_NE(app.designerPage(), nullptr);
        QWidget* help = app.designerPage()->customHelpWindow();
        shown = QTest::qWaitForWindowExposed(help);
        // A click in the help window's scroll bar, as the window system delivers it: a window that
        // the modal preferences block never gets it.
        QScrollBar* bar = app.designerPage()->customHelpWebView()->verticalScrollBar();
        scrollRange = bar->maximum();
        const int before = bar->value();
        // The page opens at its anchor, so the click goes to the trough's top: a page back.
        QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {},
                          bar->mapTo(help, QPoint(bar->width() / 2, bar->width() + 4)));
        scrolled = bar->value() < before;
    });
    app.preferencesWindow().setupPreferences();
    EXPECT_TRUE(shown);
    ASSERT_GT(scrollRange, 0);
    EXPECT_TRUE(scrolled);
    // The help stays the designer's once the preferences are closed.
    EXPECT_EQ(app.designerPage()->customHelpWindow()->parentWidget(), app.designerPage());
}
