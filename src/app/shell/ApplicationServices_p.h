#pragma once
// The application's answers to the lower levels: the preferences as the preferences window shows
// them, and the user defaults. While an instance lives it is the registered AppServices.

#include "model/services/AppServices.h"

#include <QRect>

#include <functional>

namespace tp {

class AppController;
class DesignerLog;
class PreferenceLock;
class DeviceLists;
class DisplayPreferences;
class Preferences;

class ApplicationServices : public AppServices {
public:
    explicit ApplicationServices(Preferences& preferences);
    ~ApplicationServices() override;
    ApplicationServices(const ApplicationServices&) = delete;
    ApplicationServices& operator=(const ApplicationServices&) = delete;

    QString getDefaultFont() const override;
    int getDefaultPreviewSize() const override;
    QString getDefaultColorSpace() const override;
    QString getDefaultDirectory() const override;
    char getVBLSyncing() const override;
    char getRealtimePriority() const override;
    char getKeepTexturesResident() const override;
    bool isGLSLEnabled() const override;
    bool getUseGPU() const override;
    bool isActiveWireEnabled() const override;
    bool isLabJackEnabled() const override;
    bool isBitsSharpEnabled() const override;
    IODeviceController* getControllerForDevice(const QString& deviceName) const override;
    std::optional<Dictionary> getPropertiesForDevice(const QString& deviceName) const override;
    Array getSavedInputDevices() const override;
    QStringList getValidInputDevicesList() const override;
    int displayHZ() const override;
    int getMainDisplayIndex() const override;
    Dictionary getMainDisplayInfo() const override;
    Dictionary getOpenGLFSAASettings() const override;
    void initOpenGLSettingsGUI(const Dictionary& settings) override;
    SmoothDrawingLimits getSmoothDrawingLimits() const override;
    int getTheCreateEventsReport() const override;
    std::optional<RGBAColor> getBlankingColor() const override;
    int getCheckVideoTimingSecs() const override;
    float getRelativeIOTiming() const override;
    float getPrecisionFrameDuration() const override;
    bool isSuspendingApps() const override;
    float getSuspendPercentResources() const override;
    // Only the user's own programs, outside this process's family and the desktop's servers; their
    // identifiers and start times are recorded before they are stopped (ProcessSuspension).
    Array getRunningApps(float percentResources) override;
    void setRunningApps(const Array& apps) override;
    void addSuspendAppsList(const Array& apps) override;
    // Resumes what a run that never ended left stopped (called at start).
    static void resumeLeftOverApplications();
    static QString suspendedApplicationsFile();
    void setRunningStatus(bool running) override;
    bool getRunningStatus() const override;
    bool saveTextDataFile() const override;
    // The preference lock's answers; without a lock, those of AppServices.
    bool isPasswordSet() const override;
    bool checkUnlockAuthorization() override;
    Value getPrefsForKey(const QString& key) const override;
    void setPrefsObject(const Value& object, const QString& key) override;
    void LogError(const QString& text) override;
    // The edited experiment's chromatic mode, else the preferences'.
    int getChromaticMode() const override;
    int getNbDaysCalibrationWarning() const override;
    QString getDefaultChromaticMode() const override;
    // The main display of the preferences, else the display list's main display and its current
    // mode.
    int selectedDisplayIndex() const override;
    QString selectedResolution() const override;
    QSizeF displaySizeMMforDisplayIndex(int display) const override;
    // The frame of the designer's open property sheet, which places and scales event previews.
    QRect currentPropertiesSheet() const override { return sheetFrame ? sheetFrame() : QRect(); }
    void setPropertiesSheetFrame(std::function<QRect()> frame) { sheetFrame = std::move(frame); }

    // The designer's log, which receives the lower levels' error lines; not owned.
    void setDesignerLog(DesignerLog* log) { designerLog = log; }
    // The designer, which knows the edited experiment; not owned.
    void setDesigner(const AppController* controller) { designer = controller; }
    // The preference lock; not owned.
    void setPreferenceLock(PreferenceLock* preferenceLock) { lock = preferenceLock; }
    // The display page and the device lists of the preferences; not owned.
    void setDisplayPreferences(DisplayPreferences* display) { displayPrefs = display; }
    void setDeviceLists(const DeviceLists* lists) { deviceLists = lists; }

private:
    bool isSwitchedOn(const char* featureSwitch) const;

    Preferences& preferences;
    DesignerLog* designerLog = nullptr;
    const AppController* designer = nullptr;
    PreferenceLock* lock = nullptr;
    DisplayPreferences* displayPrefs = nullptr;
    const DeviceLists* deviceLists = nullptr;
    std::function<QRect()> sheetFrame;
};

}  // namespace tp
