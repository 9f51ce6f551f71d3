/*
 * Builds the designer page and the client window and ties them to the rest of the application.
 * make() does the work in a fixed order: the display environment and device table go to the
 * controller first, then come the page and its sheet windows, the load of the experiments, the
 * autosave and the run hand-off's signals. The wizard and the frame of an open sheet are served on
 * request afterwards. At the end, the autosave and the display environment can each be let go
 * separately.
 */
#include "app/shell/panels/DesignerPanels_p.h"

#include "app/designer/AppController.h"
#include "app/designer/DesignerPage_p.h"
#include "app/designer/ExperimentsAutosave_p.h"
#include "app/designer/PropertySheetWindows_p.h"
#include "app/devices/DeviceLists_p.h"
#include "app/devices/InputOutputDataSource_p.h"
#include "app/outline/OutlineView_p.h"
#include "app/preferences/PreferencesWindow_p.h"
#include "app/run/ClientWindow_p.h"
#include "app/run/RunHandOff_p.h"
#include "app/sheets/ApplicationDisplayEnvironment_p.h"
#include "app/sheets/PropertySheets.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/sheets/stimulus/StimulusSheetWindows.h"
#include "app/shell/panels/PreferencePanes_p.h"
#include "app/shell/window/MainMenus_p.h"
#include "app/shell/window/MainToolBar_p.h"
#include "app/wizard/WizardSheet_p.h"
#include "data/database/SessionInformationDataSource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QScreen>

namespace tp {

DesignerPanels::DesignerPanels(Parts parts) : parts(std::move(parts)) {}

DesignerPanels::~DesignerPanels() = default;

std::map<QString, QWidget*> DesignerPanels::make()
{
    AppController& controller = parts.controller;
    // The calibration manager is fetched once here, while the lambda asks the controller again at
    // each call.
    sheetEnvironment = std::make_unique<ApplicationDisplayEnvironment>(
        parts.display, parts.preferences, parts.calibrations(),
        [&controller] { return controller.getCalibrationController(); });
    experimentDevices = std::make_unique<InputOutputDataSource>(parts.devices);
    controller.setDisplayEnvironment(sheetEnvironment.get(), experimentDevices.get());
    designer = new DesignerPage(controller, parts.defaults, parts.preferences);
    new PropertySheetWindows(controller, *designer, experimentDevices.get(), parts.enableMenus);
    // The enabled devices are read at each call, so a later change in the lists is seen; the
    // lambda keeps the lists' address, so they must outlive its use.
    controller.stimulusSheets().setDeviceList([devices = &parts.devices] { return devices->getAllEnabledIODdevices(); });
    new StimulusSheetWindows(controller, *designer);
    parts.menus.addEditActions(designer->editActions());
    controller.getSessionInformationDataSource().awakeFromNib();
    // exit() only tells the event loop to stop: the rest of this method still runs and the panels
    // are still returned.
    if (!controller.loadExperimentsAtSetUp()) {
        // Not even an empty tree: the designer cannot work, so the application ends.
        QCoreApplication::exit(1);
    }
    // Watching starts after the load, so that reading the store does not write it back at once.
    autosave = std::make_unique<ExperimentsAutosave>(*designer->outlineView()->model(), parts.saveStore,
                                                     ExperimentsAutosave::defaultIntervalMs);
    RunHandOff& runs = controller.runHandOff();
    QObject::connect(&runs, &RunHandOff::calibrationPanelRequested, &parts.toolBar,
                     &MainToolBar::showCalibrationPanel);
    // Asking for window() makes the preferences window and its pages here if nothing has done so
    // yet.
    QObject::connect(&runs, &RunHandOff::preferencesRequested, &parts.preferencePanes.window(),
                     &PreferencesWindow::setupPreferences);
    QObject::connect(&runs, &RunHandOff::propertiesSheetRequested, designer, &DesignerPage::openPropertiesSheetOf);
    return {{QStringLiteral("Designer"), designer}, {QStringLiteral("Client"), new ClientWindow(controller)}};
}

void DesignerPanels::openWizardSheet(bool ishiharaFeature)
{
    // The designer page and the flag are handed over only when the sheet is made, so make() comes
    // first; later calls open the same sheet again.
    if (!wizard)
        wizard = new WizardSheet(parts.controller, &parts.mainWindow, designer, ishiharaFeature);
    wizard->openWizardSheet();
}

QRect DesignerPanels::openSheetFrame() const
{
    QWidget* sheet = QApplication::activeWindow();
    // The active window counts as the sheet only while the controller names an open one.
    if (!sheet || parts.controller.propertySheets().currentPropertiesSheet().isEmpty())
        return {};
    const QRect frame = sheet->frameGeometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->geometry().height() : 0;
    // Qt's y runs down from the top, so it is turned over: on a screen 1080 high, a frame at y 100
    // and 300 high gets y 1080 - 100 - 300 = 680, its bottom edge.
    return QRect(frame.x(), height - frame.y() - frame.height(), frame.width(), frame.height());
}

void DesignerPanels::stopAutosave()
{
    autosave.reset();
}

void DesignerPanels::releaseDisplayEnvironment()
{
    // The controller drops its pointer before the environment is destroyed, so that it never holds
    // a dead one.
    parts.controller.setDisplayEnvironment(nullptr);
    sheetEnvironment.reset();
}

}  // namespace tp
