// The whole road to the companion device in the application offscreen, with its feature on: the
// toolbar's "iOS Device" item shows the panel, whose start button publishes the link's service and
// takes the companion.
#include "app/common/AppVersion.h"
#include "app/shell/App.h"
#include "app/shell/window/MainToolBar_p.h"
#include "calibration/remote/iOSIntegrationPanel.h"
#include "fakes/network/FakeCompanion.h"
#include "fakes/network/RecordingBonjourPublisher.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace tp;

TEST(iOSDevicePanel, TheToolbarItemShowsThePanelWhoseButtonTakesTheCompanion)
{
    test::TemporaryHome home;
    LogCapture log;
    {
        // The preferences are written and synchronized in a scope of their own, before the
        // application starts and reads them. The stored version equals the running one, so the
        // start meets no change of version.
        UserDefaults prefs;
        prefs.setObject(getAppFullVersion(), QLatin1String(App::versionKey));
        prefs.setObject(true, QStringLiteral("iOSFeature"));
        prefs.synchronize();
    }
    test::BonjourPublications publications;
    test::FakeCompanion companion;
    // Results are gathered in locals during the run and checked after it, so a failed check cannot
    // leave the application running.
    bool itemEnabled = false;
    iOSIntegrationPanel* panel = nullptr;
    QString windowTitle, waiting, connected;
    bool published = false, connectedInTime = false, buttonDisabled = false;
    const int status = test::runApplication([&](App& app) {
        // The recording publisher has to be in place before the button is clicked, because the
        // click is what publishes the service.
        app.setRemoteLinkPublishers(publications.factory());
        QAction* item = app.mainToolBar().itemForItemIdentifier(QStringLiteral("iOS Device"));
        itemEnabled = item->isEnabled();
        item->trigger();
        panel = qobject_cast<iOSIntegrationPanel*>(app.toolbarWindow());
        if (!panel) {
            // Without this the run would go on with no panel to drive.
            app.terminate();
            return;
        }
        windowTitle = app.mainWindow().windowTitle();
        QTest::mouseClick(panel->startButton(), Qt::LeftButton);
        waiting = panel->startButton()->text();
        const test::Publication* publication = publications.last();
        published = publication && publication->type == "_Tessaphorine._tcp." && publication->domain == "local";
        // The companion connects to the published port, and qWaitFor keeps events running for up
        // to 5000 ms so that the panel can take it.
        if (publication && companion.connectTo(publication->port))
            connectedInTime = QTest::qWaitFor([&] { return panel->startButton()->text() == "Connected"; }, 5000);
        // Text and state are read before the companion closes, as closing ends the connection they
        // describe.
        connected = panel->startButton()->text();
        buttonDisabled = !panel->startButton()->isEnabled();
        companion.close();
        app.terminate();
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(itemEnabled);
    // The pointer is only compared with null; the application has ended, so it must not be
    // dereferenced here.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(windowTitle, "iOS Integration");
    EXPECT_EQ(waiting, "Waiting...");
    EXPECT_TRUE(published);
    EXPECT_TRUE(connectedInTime);
    EXPECT_EQ(connected, "Connected");
    EXPECT_TRUE(buttonDisabled);
    EXPECT_TRUE(log.contains("iOS Device loaded"));
}
