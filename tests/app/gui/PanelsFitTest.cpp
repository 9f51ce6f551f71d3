// Every main panel, the preferences with each of their panes and the device sheets, shown in the real
// application at the two screen sizes a laboratory meets most, 1366 x 768 and 1920 x 1080: each
// must fit whole, its window no larger than the screen. Each is also drawn to a picture to be looked
// at.
#include "app/designer/DesignerPage_p.h"
#include "app/devices/DeviceSheet_p.h"
#include "app/devices/IODevicesPage_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/shell/App.h"
#include "app/shell/start/FirstWindow_p.h"
#include "app/shell/window/MainToolBar_p.h"
#include "support/app/ApplicationRun.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace tp;

namespace {

// Each window is tried at the smaller size first, then at the larger one.
const QSize screenSizes[] = {{1366, 768}, {1920, 1080}};

// Gives, for example, 1366x768. It goes into the picture names and keeps the two sizes of one
// panel apart.
QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The window shown at the screen's size: its smallest layout fits, and it takes that size.
void expectFits(QWidget& window, QSize screen, const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    // The larger width and the larger height are taken separately: a hint of 900 x 700 with a set
    // minimum of 1000 x 600 gives 1000 x 700. The set minimum alone would be zero for a window
    // that relies on its layout.
    const QSize smallest = window.minimumSizeHint().expandedTo(window.minimumSize());
    EXPECT_LE(smallest.width(), screen.width());
    EXPECT_LE(smallest.height(), screen.height());
    // Qt does not shrink a window below its minimum, so the size is read back after the request.
    // Handling the events first lets the layout settle before the measurement and the picture.
    window.resize(screen);
    QCoreApplication::processEvents();
    EXPECT_LE(window.width(), screen.width());
    EXPECT_LE(window.height(), screen.height());
    test::keepPicture(window, name);
}

}  // namespace

// One session goes through the main panels, then the preferences, then the device sheets opened
// from the preferences' IO page. The preferences therefore stay open until the last device sheet
// is closed.
TEST(PanelsFit, EveryPanelFitsAtBothScreenSizes)
{
    test::StartedHome home;
    const int status = test::runApplication([](App& app) {
        QMainWindow& window = app.mainWindow();
        MainToolBar& toolbar = app.mainToolBar();
        using Show = void (MainToolBar::*)();
        // The table pairs a picture name with the toolbar method that shows the panel, so that one
        // loop can serve them all.
        const struct {
            const char* name;
            Show show;
        } panels[] = {{"designer", &MainToolBar::showDesignerPanel},
                      {"calibration", &MainToolBar::showCalibrationPanel},
                      {"subjects", &MainToolBar::showSubjectsPanel},
                      {"analysis", &MainToolBar::showPlotterPanel},
                      {"help", &MainToolBar::showHelpPanel}};
        for (const auto& panel : panels) {
            (toolbar.*panel.show)();
            // The outline is looked at open, its rows' lock and check images showing.
            if (app.designerPage())
                app.designerPage()->outlineView()->expandAll();
            // A panel with pages is looked at on each.
            auto* pages = toolbar.currentWindow()->findChild<QTabWidget*>();
            // A panel without tabs counts as one page, and the loop below then leaves the current
            // page and the name alone.
            const int pageCount = pages ? pages->count() : 1;
            for (int page = 0; page < pageCount; ++page) {
                QString name = QLatin1String(panel.name);
                if (pages) {
                    pages->setCurrentIndex(page);
                    // tabText returns a copy, so the tab keeps its title. A page titled Raw &Data
                    // in the panel analysis would give analysis-RawData.
                    name += u'-' + pages->tabText(page).remove(u'&').remove(u' ');
                }
                for (const QSize screen : screenSizes)
                    expectFits(window, screen, QStringLiteral("panel-%1-%2").arg(name, sizeName(screen)));
            }
        }

        PreferencesWindow& preferences = app.preferencesWindow();
        // Shown with show(), which returns at once, so the loop over the panes can go on while the
        // window is open.
        preferences.show();
        QTabWidget* panes = preferences.getPrefsTabView();
        for (int i = 0; i < panes->count(); ++i) {
            panes->setCurrentIndex(i);
            // The slash goes as well as the spaces: Input/Output becomes InputOutput in the
            // picture's name.
            const QString pane = panes->tabText(i).remove(u' ').remove(u'/');
            for (const QSize screen : screenSizes)
                expectFits(preferences, screen, QStringLiteral("preferences-%1-%2").arg(pane, sizeName(screen)));
        }

        DeviceSheet& sheet = app.devicesSheet();
        auto* io = qobject_cast<IODevicesPage*>(preferences.page(QStringLiteral("IO")));
        ASSERT_NE(io, nullptr);
        const struct {
            const char* name;
            DeviceSheet::Pane pane;
        } devicePanes[] = {{"pads", DeviceSheet::Pane::ResponsePads},
                           {"serial", DeviceSheet::Pane::Serial},
                           {"usb", DeviceSheet::Pane::USB},
                           {"network", DeviceSheet::Pane::Network}};
        for (const auto& device : devicePanes) {
            // The pane's number is also the id of its button on the IO page, so the enum must keep
            // in step with those buttons.
            io->button(int(device.pane))->click();
            QDialog* panel = sheet.miscPanel();
            EXPECT_TRUE(panel->isVisible()) << device.name;
            // These dialogs are not resized. Their smallest size is compared with both screens,
            // and one picture at their own size is enough.
            for (const QSize screen : screenSizes) {
                SCOPED_TRACE(device.name);
                const QSize smallest = panel->minimumSizeHint().expandedTo(panel->minimumSize());
                EXPECT_LE(smallest.width(), screen.width());
                EXPECT_LE(smallest.height(), screen.height());
            }
            test::keepPicture(*panel, QStringLiteral("device-%1").arg(QLatin1String(device.name)));
            // Each sheet is closed before the next device's button is clicked, so the visibility
            // check at the top of the loop cannot pass on one left open.
            sheet.miscSheetCancel();
            EXPECT_FALSE(panel->isVisible()) << device.name;
        }
        preferences.reject();
        app.terminate();
    });
    EXPECT_EQ(status, 0);
}

// Two applications follow each other in one home. The inner block destroys the first before the
// second is built, so the size can reach the second through nothing but what was saved.
TEST(PanelsFit, TheMainWindowOpensLargeEnoughAndReopensEachPanelAtItsLastSize)
{
    test::TemporaryHome home;
    {
        App app;
        app.mainToolBar().awakeFromNib();
        app.mainWindow().show();
        EXPECT_EQ(app.mainWindow().size(), openingSize(app.mainWindow()));
        // The available width caps the demand: a screen 1920 wide asks for at least 1280, one 1024
        // wide for 1024.
        EXPECT_GE(app.mainWindow().width(), std::min(1280, availableScreenSize(app.mainWindow()).width()));
        app.mainToolBar().showDesignerPanel();
        // The size is changed while the designer panel is showing, so it is this panel's size that
        // has to come back.
        app.mainWindow().resize(1500, 900);
        // Called directly because no event loop runs here to end the session. It has to come after
        // the resize, or the new size would not be there to save.
        app.applicationWillTerminate();
    }
    App again;
    again.mainToolBar().awakeFromNib();
    again.mainWindow().show();
    // The designer panel must be shown again before the check, since the size belongs to the panel
    // and not to the window as it first opens.
    again.mainToolBar().showDesignerPanel();
    EXPECT_EQ(again.mainWindow().size(), QSize(1500, 900));
}
