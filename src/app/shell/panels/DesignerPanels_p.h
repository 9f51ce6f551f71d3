#pragma once
// The designer's panels: the designer page with the property sheets' windows, and the client
// window. With them come the workstation's display as the experiment sheet sees it, the
// experiment's device table, the autosave of the experiments store and the wizard's sheet. Made
// when the "Designer" file is first loaded. Main thread only.

#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QMainWindow;
class QWidget;

namespace tp {

class AppController;
class ApplicationDisplayEnvironment;
class CalibrationController;
class DesignerPage;
class DeviceLists;
class DisplayPreferences;
class ExperimentsAutosave;
class InputOutputDataSource;
class MainMenus;
class MainToolBar;
class PreferencePanes;
class Preferences;
class UserDefaults;
class WizardSheet;

class DesignerPanels {
public:
    struct Parts {
        AppController& controller;
        UserDefaults& defaults;
        Preferences& preferences;
        DisplayPreferences& display;
        DeviceLists& devices;
        MainMenus& menus;
        MainToolBar& toolBar;
        PreferencePanes& preferencePanes;
        QMainWindow& mainWindow;
        // The calibration manager, made at the first awakening step; null before.
        std::function<CalibrationController*()> calibrations;
        // Writes the experiments store; false when it is not to be written yet.
        std::function<bool()> saveStore;
        // The application's menus are disabled while a property sheet is open.
        std::function<void(bool enabled)> enableMenus;
    };

    explicit DesignerPanels(Parts parts);
    ~DesignerPanels();
    DesignerPanels(const DesignerPanels&) = delete;
    DesignerPanels& operator=(const DesignerPanels&) = delete;

    // The panels of the "Designer" file; the experiments store is loaded with them, and the
    // application ends when not even an empty tree can be installed.
    std::map<QString, QWidget*> make();
    // Null until made.
    DesignerPage* page() const { return designer; }

    // The wizard's sheet on the main window, made on first use.
    void openWizardSheet(bool ishiharaFeature);
    // The frame of the open property sheet's window, in global coordinates with y up from the
    // bottom of the main display; none without an open sheet.
    QRect openSheetFrame() const;

    // At quit: the store's changes stop being watched, so the final write takes what is left.
    void stopAutosave();
    // Before the controller goes: the experiment sheet stops reading the workstation's display.
    void releaseDisplayEnvironment();

private:
    Parts parts;
    std::unique_ptr<ApplicationDisplayEnvironment> sheetEnvironment;
    // The experiment sheet's device table reads the experiment's devices until its window is gone.
    std::unique_ptr<InputOutputDataSource> experimentDevices;
    std::unique_ptr<ExperimentsAutosave> autosave;
    DesignerPage* designer = nullptr;  // owned by the main window
    WizardSheet* wizard = nullptr;     // owned by the main window
};

}  // namespace tp
