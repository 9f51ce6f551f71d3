#include "app/shell/panels/CalibrationPanels_p.h"

#include "app/help/ApplicationHelp_p.h"
#include "app/shell/window/MainToolBar_p.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel.h"
#include "calibration/records/CalibrationRecord.h"
#include "model/files/Log.h"
#include "presentation/display/DirectDisplay.h"
#include "widgets/views/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QVBoxLayout>

namespace tp {

CalibrationPanels::CalibrationPanels(PanelSource& panels, MainToolBar& toolBar, QWidget& mainWindow, HelpViewer& help)
    : panels(panels), toolBar(toolBar), mainWindow(mainWindow), help(help)
{
}

CalibrationPanels::~CalibrationPanels() = default;

CalibrationController& CalibrationPanels::makeManager()
{
    if (!controller) {
        controller = std::make_unique<CalibrationController>(displayList());
        connect(controller.get(), &CalibrationController::calibrationsChanged, this,
                &CalibrationPanels::calibrationsChanged);
    }
    return *controller;
}

std::map<QString, QWidget*> CalibrationPanels::makePanels()
{
    if (!controller)
        return {};
    auto* made = new CalibrationPanel(*controller);
    connect(made, &CalibrationPanel::helpRequested, this,
            [this](const QString& anchor, const QString& page) { help.showCustomHelpAnchor(anchor, page); });
    connect(made, &CalibrationPanel::closeRequested, this, &CalibrationPanels::closeCalibration);
    return {{QStringLiteral("Calibration"), made}};
}

std::optional<Dictionary> CalibrationPanels::synchronise()
{
    if (!controller)
        return std::nullopt;
    controller->syncWithDisplayResolution(true);
    return controller->getCurrentCalibration();
}

std::optional<Dictionary> CalibrationPanels::calibrationOf(int display, const QString& resolution) const
{
    if (!controller)
        return std::nullopt;
    const std::optional<Dictionary> current = controller->getCurrentCalibration();
    if (current && current->intValue(QLatin1String(calibration::kDisplayIndex)) == display
        && current->stringValue(QLatin1String(calibration::kResolution)) == resolution)
        return current;
    const QStringList names = controller->LookForCalibrationEntries(display, resolution);
    return names.isEmpty() ? std::nullopt : controller->RetrieveCalibration(names.first(), display, resolution);
}

void CalibrationPanels::save()
{
    if (!controller)
        return;
    controller->saveCalibration();
    Q_EMIT saved();
}

void CalibrationPanels::setLockStatus(bool passwordSet)
{
    if (controller)
        controller->setLockStatus(passwordSet);
}

CalibrationPanel* CalibrationPanels::panel()
{
    return qobject_cast<CalibrationPanel*>(panels.loadNibForPanel(QStringLiteral("Calibration")));
}

void CalibrationPanels::setupCalibration()
{
    CalibrationPanel* shown = panel();
    if (!shown) {
        appLog(QStringLiteral("Warning in setupCalibration: there is no calibration window"));
        return;
    }
    // The panel is a page of the main window: it is lent to a modal window of its own for the
    // run, then given back (and shown again when it was the main window's page).
    QWidget* home = shown->parentWidget();
    const bool wasCurrent = toolBar.currentWindow() == shown;
    QWidget* over = QApplication::activeWindow();
    QDialog sheet(over ? over : &mainWindow);
    sheet.setWindowTitle(shown->windowTitle());
    sheet.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shown);
    shown->show();
    modalRun = std::make_unique<QEventLoop>();
    connect(&sheet, &QDialog::finished, modalRun.get(), &QEventLoop::quit);
    // At the size its pages ask for, within the screen: a window at the panel's smallest size would
    // leave each page a slot a few lines high. The pages show once a calibration is current.
    shown->showCurrent();
    fitOnScreen(sheet);
    sheet.show();
    // Shown, the panel's controls can ask for a little more room than before: given, within the
    // screen.
    sheet.resize(sheet.size().expandedTo(sheet.sizeHint()));
    fitOnScreen(sheet);
    modalRun->exec();
    modalRun.reset();
    shown->hide();
    shown->setParent(home);
    // Leaving the panel saves the list, as leaving its page does.
    save();
    if (wasCurrent)
        toolBar.showSpecificPanel(shown);
}

void CalibrationPanels::closeCalibration()
{
    if (modalRun)
        modalRun->quit();
}

void CalibrationPanels::duplicateWhenShown()
{
    if (CalibrationPanel* shown = panel(); shown && shown->isVisible())
        shown->duplicateCalibration();
}

void CalibrationPanels::showCloseCalibrationButton(bool shown)
{
    if (CalibrationPanel* calibration = panel())
        calibration->showCloseCalibrationButton(shown);
}

}  // namespace tp
