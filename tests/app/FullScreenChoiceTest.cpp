// The designer's display mode chosen in one session is the mode of the next: the application run
// twice in the test's process, in one home, quit the first time by the menu's Quit or by Ctrl+C
// (SIGINT through the ordered shutdown), and read back in the second.
#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/preferences/Preferences_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/shell/App.h"
#include "model/settings/UserDefaults.h"
#include "model/timing/TerminationRequest.h"
#include "support/app/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QPushButton>

#include <csignal>

using namespace tp;

namespace {

enum class Quit { ByMenu, ByCtrlC };

void quit(App& app, Quit how)
{
    if (how == Quit::ByCtrlC) {
        std::raise(SIGINT);
        return;
    }
    for (QAction* item : app.mainWindow().findChildren<QAction*>())
        if (item->text() == QLatin1String("Quit")) {
            item->trigger();
            return;
        }
    ADD_FAILURE() << "no Quit item in the menus";
    app.terminate();
}

struct ModeShown {
    bool windowed = true;
    QString title;
    bool fullScreenRuns = false;  // what the run hand-off takes
};

ModeShown modeOf(App& app)
{
    const QPushButton* button = app.designerPage()->presentationModeButton();
    return {button->isChecked(), button->text(), !app.getAppController()->runHandOff().getPresentationMode()};
}

// The preferences file, as the next start reads it.
bool storedFullScreen()
{
    const Value stored = UserDefaults().objectForKey(QStringLiteral("presentationMode"));
    return !stored.isNull() && !stored.toBool();
}

}  // namespace

TEST(FullScreenChoice, SurvivesAQuitByTheMenuAndByCtrlC)
{
    for (const Quit how : {Quit::ByMenu, Quit::ByCtrlC}) {
        SCOPED_TRACE(how == Quit::ByMenu ? "Quit in the menu" : "Ctrl+C");
        test::StartedHome home;
        ModeShown first, next;
        ASSERT_EQ(test::runApplication([&](App& app) {
                      first = modeOf(app);
                      app.designerPage()->presentationModeButton()->click();
                      quit(app, how);
                  }),
                  0);
        clearTerminationRequest();
        EXPECT_TRUE(first.windowed);  // a new account's runs are windowed tests
        EXPECT_TRUE(storedFullScreen());

        ASSERT_EQ(test::runApplication([&](App& app) {
                      next = modeOf(app);
                      app.terminate();
                  }),
                  0);
        EXPECT_FALSE(next.windowed);
        EXPECT_EQ(next.title, QStringLiteral("Full Screen"));
        EXPECT_TRUE(next.fullScreenRuns);
        // And saved as it is shown: the start after is full screen again.
        EXPECT_TRUE(storedFullScreen());
    }
}

TEST(FullScreenChoice, TheButtonFollowsAReset)
{
    test::StartedHome home;
    {
        UserDefaults stored;
        stored.setObject(false, QStringLiteral("presentationMode"));
        stored.synchronize();
    }
    bool fullScreenAtStart = false, windowedAfterReset = false;
    ASSERT_EQ(test::runApplication([&](App& app) {
                  fullScreenAtStart = !modeOf(app).windowed;
                  app.preferences().resetPrefs();
                  app.preferences().setDefaultPrefs();
                  windowedAfterReset = modeOf(app).windowed && modeOf(app).title == QLatin1String("Windowed");
                  app.terminate();
              }),
              0);
    EXPECT_TRUE(fullScreenAtStart);
    EXPECT_TRUE(windowedAfterReset);
}
