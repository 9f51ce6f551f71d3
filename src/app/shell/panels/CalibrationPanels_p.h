#pragma once
// The calibration manager and its panel. The manager is made by the first awakening step and lives
// as long as the application; the panel, a page of the main window, shows it, and is lent to a modal
// window of its own while the set-up assistant runs a calibration. Main thread only.

#include "model/values/PropertyList.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QEventLoop;
class QWidget;

namespace tp {

class CalibrationController;
class CalibrationPanel;
class HelpViewer;
class MainToolBar;
class PanelSource;

class CalibrationPanels : public QObject {
    Q_OBJECT

public:
    CalibrationPanels(PanelSource& panels, MainToolBar& toolBar, QWidget& mainWindow, HelpViewer& help);
    ~CalibrationPanels() override;

    // The manager of this workstation's displays and their calibrations.
    CalibrationController& makeManager();
    // Null before the manager is made.
    CalibrationController* manager() const { return controller.get(); }

    // The panels of the "Calibration" file: the panel shows the manager made before it; there is
    // none before.
    std::map<QString, QWidget*> makePanels();

    // The manager's current calibration after it synchronised with the selected display and
    // resolution; none without a manager.
    std::optional<Dictionary> synchronise();
    // The calibration of a display and mode that the manager holds: its current one when it is of
    // them, else the first stored; none is made for it. None without a manager.
    std::optional<Dictionary> calibrationOf(int display, const QString& resolution) const;
    // Without a manager these do nothing. A save says so (saved).
    void save();
    void setLockStatus(bool passwordSet);

    // The calibration panel in a window of its own, run modally; its close button ends the run,
    // which saves the list. The close button is shown only while asked for.
    void setupCalibration();
    void showCloseCalibrationButton(bool shown);
    // Edit > Duplicate: while the panel is shown, its current calibration is duplicated.
    void duplicateWhenShown();

Q_SIGNALS:
    void saved();
    // The manager's calibrations changed (CalibrationController::calibrationsChanged).
    void calibrationsChanged();

private:
    CalibrationPanel* panel();
    void closeCalibration();

    PanelSource& panels;
    MainToolBar& toolBar;
    QWidget& mainWindow;
    HelpViewer& help;
    std::unique_ptr<CalibrationController> controller;
    std::unique_ptr<QEventLoop> modalRun;
};

}  // namespace tp
