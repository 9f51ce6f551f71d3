/*
 * Answers the lower levels' questions about preferences, displays, devices and the lock, and stops
 * and resumes other programs around a run. Most answers are read straight from the preferences.
 * The others come from the display page, device lists, lock, designer and log, which are handed
 * over by setters and not owned, and while one of these pointers is null the method falls back to
 * the base class or another source. The suspension methods share one record file, so that a later
 * start can resume what an unfinished run left stopped.
 */
#include "app/shell/ApplicationServices_p.h"

#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/devices/DeviceLists_p.h"
#include "app/display/DisplayPreferences_p.h"
#include "app/preferences/PreferenceLock_p.h"
#include "app/preferences/Preferences_p.h"
#include "devices/tables/DeviceTables.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/PreferenceNames.h"
#include "platform/diagnostics/ProcessSuspension.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/DisplayServices.h"
#include "presentation/display/RendererReport.h"

#include <QFileInfo>

#include <unistd.h>

namespace tp {

// The preferences are held by reference and must outlive this object; App declares them before its
// services, so they are destroyed after them. Registration happens here, before any setter can
// have run, which is why every optional pointer is tested at its use.
ApplicationServices::ApplicationServices(Preferences& preferences) : preferences(preferences)
{
    setAppServices(this);
}

ApplicationServices::~ApplicationServices()
{
    // Withdraws the registration only if it is still this object's, so that another instance
    // registered meanwhile stays in place.
    if (&appServices() == this)
        setAppServices(nullptr);
}

// As in the other forwarding getters, nothing is cached here: each call asks the preferences
// again, so a changed setting is seen by the next call.
QString ApplicationServices::getDefaultFont() const
{
    return preferences.getDefaultFont();
}

int ApplicationServices::getDefaultPreviewSize() const
{
    return preferences.getDefaultPreviewSize();
}

QString ApplicationServices::getDefaultColorSpace() const
{
    return preferences.getDefaultColorSpace();
}

QString ApplicationServices::getDefaultDirectory() const
{
    return preferences.getSessionDataFolder();
}

char ApplicationServices::getVBLSyncing() const
{
    return preferences.getVBLSyncing();
}

char ApplicationServices::getRealtimePriority() const
{
    return preferences.getRealtimePriority();
}

char ApplicationServices::getKeepTexturesResident() const
{
    return preferences.getKeepTexturesResident();
}

// Reads a switch stored under its own name in the preferences and converts the value to a bool.
// The name must be Latin-1 text.
bool ApplicationServices::isSwitchedOn(const char* featureSwitch) const
{
    return preferences.getPrefsForKey(QLatin1String(featureSwitch)).toBool();
}

bool ApplicationServices::isGLSLEnabled() const
{
    return isSwitchedOn(preference::shadingLanguage);
}

bool ApplicationServices::getUseGPU() const
{
    return preferences.getUseGPU();
}

bool ApplicationServices::isActiveWireEnabled() const
{
    // This key is spelt out rather than taken from the preference names, as is the LabJack one, so
    // it must match the stored key exactly.
    return isSwitchedOn("ActiveWire");
}

bool ApplicationServices::isLabJackEnabled() const
{
    return isSwitchedOn("LabJack");
}

bool ApplicationServices::isBitsSharpEnabled() const
{
    return isSwitchedOn(preference::bitsSharp);
}

IODeviceController* ApplicationServices::getControllerForDevice(const QString& deviceName) const
{
    DeviceTables* tables = preferences.getDeviceTables();
    // The preferences may have no device tables to give; the caller then gets null and must test
    // for it.
    return tables ? tables->getControllerForDevice(deviceName) : nullptr;
}

std::optional<Dictionary> ApplicationServices::getPropertiesForDevice(const QString& deviceName) const
{
    const DeviceTables* tables = preferences.getDeviceTables();
    return tables ? tables->getPropertiesForDevice(deviceName) : std::nullopt;
}

Array ApplicationServices::getSavedInputDevices() const
{
    // The list as the preferences keep it: the stored one until the devices are registered, then
    // the application's own, so that a rescan keeps the choices made since.
    return preferences.controlValue("inputDevices").toArray();
}

QStringList ApplicationServices::getValidInputDevicesList() const
{
    // The qualified call reaches the base class's own answer; an unqualified one would dispatch
    // back here and recurse without end. The same holds for the other fallbacks.
    return deviceLists ? deviceLists->getValidInputDevicesList() : AppServices::getValidInputDevicesList();
}

int ApplicationServices::displayHZ() const
{
    return displayPrefs ? displayPrefs->displayHZ() : AppServices::displayHZ();
}

int ApplicationServices::getMainDisplayIndex() const
{
    return displayPrefs ? displayPrefs->getMainDisplayIndex() : AppServices::getMainDisplayIndex();
}

Dictionary ApplicationServices::getMainDisplayInfo() const
{
    return displayPrefs ? displayPrefs->getMainDisplayInfo() : AppServices::getMainDisplayInfo();
}

Dictionary ApplicationServices::getOpenGLFSAASettings() const
{
    return displayPrefs ? displayPrefs->getOpenGLFSAASettings() : AppServices::getOpenGLFSAASettings();
}

void ApplicationServices::initOpenGLSettingsGUI(const Dictionary& settings)
{
    // Without a display page the settings are dropped, not kept for later.
    if (displayPrefs)
        displayPrefs->initOpenGLSettingsGUI(settings);
}

SmoothDrawingLimits ApplicationServices::getSmoothDrawingLimits() const
{
    return recordedSmoothDrawingLimits();
}

int ApplicationServices::getTheCreateEventsReport() const
{
    return preferences.getTheCreateEventsReport();
}

std::optional<RGBAColor> ApplicationServices::getBlankingColor() const
{
    return preferences.getBlankingColor();
}

int ApplicationServices::getCheckVideoTimingSecs() const
{
    return preferences.getCheckVideoTimingSecs();
}

float ApplicationServices::getRelativeIOTiming() const
{
    return preferences.getRelativeIOTiming();
}

float ApplicationServices::getPrecisionFrameDuration() const
{
    return preferences.getPrecisionFrameDuration();
}

bool ApplicationServices::isSuspendingApps() const
{
    return preferences.isSuspendingApps();
}

float ApplicationServices::getSuspendPercentResources() const
{
    return preferences.getSuspendPercentResources();
}

// The file sits in the application log's folder: a log at /a/b.log gives
// /a/SuspendedApplications.txt. Suspending, resuming and the clean-up at start must all use this
// one path to find each other's records.
QString ApplicationServices::suspendedApplicationsFile()
{
    return QFileInfo(paths::applicationLog()).absolutePath() + QStringLiteral("/SuspendedApplications.txt");
}

// Stops processes, despite its name: it lists them, chooses with the given percentage, this
// process's id and the user's id, then suspends the chosen ones. The returned records are what
// setRunningApps needs to resume them.
Array ApplicationServices::getRunningApps(float percentResources)
{
    const std::vector<ProcessRecord> chosen =
        processesToSuspend(listProcesses(), double(percentResources), qint64(::getpid()), uint(::getuid()));
    // Built from what suspendProcesses returns, not from the chosen list. The start time goes with
    // the PID because the system can reuse a PID once its process has ended.
    Array records;
    for (const SuspendedProcess& process : suspendProcesses(chosen, suspendedApplicationsFile()))
        records.append(Dictionary{{"App", process.command},
                                  {"PID", process.pid},
                                  {"StartTime", qint64(process.startTime)}});
    appLog(QStringLiteral("pidList: %1").arg(describe(records)));
    return records;
}

// The counterpart of getRunningApps: turns its records back into processes and resumes them. The
// three keys must stay the same in both methods; a missing number is read as 0.
void ApplicationServices::setRunningApps(const Array& apps)
{
    std::vector<SuspendedProcess> processes;
    for (const Value& value : apps) {
        const Dictionary record = value.toDictionary();
        processes.push_back({record.longLongValue(QStringLiteral("PID"), 0),
                             quint64(record.longLongValue(QStringLiteral("StartTime"), 0)),
                             record.stringValue(QStringLiteral("App"))});
    }
    resumeProcesses(processes, suspendedApplicationsFile());
}

void ApplicationServices::resumeLeftOverApplications()
{
    const std::vector<SuspendedProcess> left = readSuspendedProcesses(suspendedApplicationsFile());
    // With nothing recorded, no line is logged. Otherwise the line gives both counts, such as 2 of
    // 3 when one recorded process was not resumed.
    if (left.empty())
        return;
    const int resumed = resumeProcesses(left, suspendedApplicationsFile());
    appLog(QStringLiteral("Resumed %1 of %2 applications stopped by a run that did not end").arg(resumed).arg(left.size()));
}

void ApplicationServices::addSuspendAppsList(const Array& apps)
{
    preferences.addSuspendAppsList(apps);
}

void ApplicationServices::setRunningStatus(bool running)
{
    preferences.setRunningStatus(running);
}

bool ApplicationServices::getRunningStatus() const
{
    return preferences.getRunningStatus();
}

bool ApplicationServices::saveTextDataFile() const
{
    return preferences.saveTextDataFile();
}

bool ApplicationServices::isPasswordSet() const
{
    return lock ? lock->isPasswordSet() : AppServices::isPasswordSet();
}

bool ApplicationServices::checkUnlockAuthorization()
{
    return lock ? lock->checkUnlockAuthorization() : AppServices::checkUnlockAuthorization();
}

Value ApplicationServices::getPrefsForKey(const QString& key) const
{
    return preferences.getPrefsForKey(key);
}

void ApplicationServices::setPrefsObject(const Value& object, const QString& key)
{
    preferences.setPrefsObject(object, key);
}

int ApplicationServices::getChromaticMode() const
{
    if (designer)
        return designer->getChromaticMode();
    // The preferences keep the mode by name, while callers of this method expect its numeric code.
    return getCodeForChromaticMode(preferences.getDefaultChromaticMode());
}

int ApplicationServices::getNbDaysCalibrationWarning() const
{
    return preferences.getNbDaysCalibrationWarning();
}

QString ApplicationServices::getDefaultChromaticMode() const
{
    return preferences.getDefaultChromaticMode();
}

// Tries three sources in turn: the display page if it lists a display, the main display index if
// it is not negative (0 is a valid index, -1 falls through), then the display list, initialised
// just before it is asked.
int ApplicationServices::selectedDisplayIndex() const
{
    if (displayPrefs && !displayPrefs->displayItems().isEmpty())
        return displayPrefs->selectedDisplayIndex();
    const int index = getMainDisplayIndex();
    if (index >= 0)
        return index;
    displayList().Init();
    return int(DisplayServices(displayList()).getMainDisplayIndex());
}

QString ApplicationServices::selectedResolution() const
{
    if (displayPrefs && !displayPrefs->selectedResolution().isEmpty())
        return displayPrefs->selectedResolution();
    if (!getMainDisplayInfo().isEmpty())
        return AppServices::selectedResolution();
    DirectDisplay& displays = displayList();
    displays.Init();
    // Uses selectedDisplayIndex so that the resolution belongs to the same display that method
    // reports. If no current mode is found, the result is an empty string.
    const Dictionary mode = displays.CurrentModeDictionary(selectedDisplayIndex()).toDictionary();
    if (mode.isEmpty())
        return {};
    // The cast drops any fraction of the effective refresh rate: 59.94 would be written as 59.
    return resolutionString(mode.intValue(QStringLiteral("Width")), mode.intValue(QStringLiteral("Height")),
                            mode.intValue(QStringLiteral("BitsPerPixel")),
                            int(effectiveRefreshRate(mode.doubleValue(QStringLiteral("RefreshRate")))));
}

QSizeF ApplicationServices::displaySizeMMforDisplayIndex(int display) const
{
    if (displayPrefs)
        return displayPrefs->displaySizeMMforDisplayIndex(display);
    return DisplayServices(displayList()).GetCalibrationInfo(display);
}

// Until the designer's log is set, error lines go to the base class's handling instead.
void ApplicationServices::LogError(const QString& text)
{
    if (designerLog)
        designerLog->LogError(text);
    else
        AppServices::LogError(text);
}

}  // namespace tp
