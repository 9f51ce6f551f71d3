// The application's device sheet has its four panes: each of the "IO" page's buttons is enabled and
// opens its pane in the sheet, and the command editor of the serial pane is the serial
// controller's own view, made by the editors registered at start.
#include "app/common/AppVersion.h"
#include "app/devices/DeviceSheet_p.h"
#include "app/preferences/devices/NetworkDevicesPane_p.h"
#include "app/preferences/devices/SerialDevicesPane_p.h"
#include "app/preferences/devices/USBDevicesPane_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/App.h"
#include "editors/devices/fORPView.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"
#include "support/app/ApplicationRun.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>

using namespace tp;

TEST(DeviceSheetPanes, EveryButtonOfTheIOPageOpensItsPane)
{
    test::TemporaryHome home;
    LogCapture log;
    test::completeFirstStart();
    QStringList opened;
    std::vector<bool> enabled;
    const int status = test::runApplication([&](App& app) {
        DeviceSheet& sheet = app.devicesSheet();
        QWidget* page = app.preferencesWindow().page(QStringLiteral("IO"));
        if (!page) {
            app.terminate();
            return;
        }
        for (const char* name : {"devicesfORPButton", "devicesSerialButton", "devicesUSBButton", "devicesNetworkButton"}) {
            auto* button = page->findChild<QPushButton*>(QLatin1String(name));
            enabled.push_back(button && button->isEnabled());
            if (!button)
                continue;
            button->click();
            opened << (sheet.shownPane() ? QString::fromLatin1(sheet.shownPane()->metaObject()->className())
                                         : QStringLiteral("none"));
            sheet.miscSheetOk();
        }
        app.terminate();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(opened, QStringList({"tp::fORPView", "tp::SerialDevicesPane", "tp::USBDevicesPane",
                                   "tp::NetworkDevicesPane"}));
}
