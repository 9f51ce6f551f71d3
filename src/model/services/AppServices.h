#pragma once
// What the lower layers need of the application object (preferences, device tables, designer
// services). The application implements this interface and registers it at start-up; until then,
// and in tests that install nothing, the defaults below answer.

#include "model/files/Paths.h"
#include "model/values/PropertyList.h"
#include "model/values/ValueStrings.h"

#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace tp {

class IODeviceController;

// The smooth (anti-aliased) line widths and point sizes the stimulus renderer draws, in pixels:
// the range and its step. A step of 0 means the renderer has not been surveyed yet.
struct SmoothDrawingLimits {
    float lineWidthRange[2] = {0.0f, 0.0f};
    float lineWidthGranularity = 0.0f;
    float pointSizeRange[2] = {0.0f, 0.0f};
    float pointSizeGranularity = 0.0f;
};

class AppServices {
public:
    virtual ~AppServices() = default;

    // The application's default font text, "name size".
    virtual QString getDefaultFont() const { return QStringLiteral("Times-Roman 36"); }

    // The data folder, preference "defaultdirectory"; may begin with "~" (see paths::resolve).
    virtual QString getDefaultDirectory() const { return paths::defaultDataFolder(); }

    // The timing and texture check boxes of the preferences (VBL synchronisation, real-time
    // priority, keep textures resident), 1 or 0; the stimulus window copies them when it opens.
    virtual char getVBLSyncing() const { return 1; }
    virtual char getRealtimePriority() const { return 1; }
    virtual char getKeepTexturesResident() const { return 1; }
    // The anti-aliasing settings of the OpenGL preferences: "GL_ARB_multisample" (always true),
    // "FSAABuffers" and "FSAASamples" (texts), "FSAATechniqueHint" ("Multisampling",
    // "Supersampling" or "Alpha blending", absent when none is chosen) and "FSAAQualityHint"
    // ("GL_FASTEST", "GL_NICEST", absent otherwise).
    virtual Dictionary getOpenGLFSAASettings() const
    {
        return Dictionary{{"GL_ARB_multisample", true}, {"FSAABuffers", "0"}, {"FSAASamples", "0"}};
    }
    // Fills the OpenGL panel of the preferences; settings may hold "AvailRAM" (a texture-memory
    // line) and "EDID" (an EDID description).
    virtual void initOpenGLSettingsGUI(const Dictionary& settings) { (void)settings; }
    // The renderer's smooth line and point limits as recorded when its capabilities were read for
    // the OpenGL panel; all 0 before that.
    virtual SmoothDrawingLimits getSmoothDrawingLimits() const { return {}; }
    // The user default "GLSL": the optional shading-language support is switched on.
    virtual bool isGLSLEnabled() const { return false; }
    // The chromatic-mode code of the experiment being edited, else of the preferences (0, RGB, by
    // default); the stimulus editors and previews draw for it.
    virtual int getChromaticMode() const { return 0; }
    // The preference "PreviewSize": the size in pixels of the editors' previews.
    virtual int getDefaultPreviewSize() const { return 128; }
    // The title of the default colour space preference, which new colour entries start in.
    virtual QString getDefaultColorSpace() const { return QStringLiteral("Achromatic"); }
    // The refresh rate in Hz of the selected stimulus display mode; 0 when the mode gives none.
    virtual int displayHZ() const { return 0; }
    // The "DeviceType" of every enabled entry of the input-device table, in table order and with
    // duplicates, followed by "Button Box" when it is not among them.
    virtual QStringList getValidInputDevicesList() const { return {QStringLiteral("Button Box")}; }
    // The duration in seconds of one frame of the selected display, in single precision, a rate of
    // 0 counting as 60 Hz.
    float displayFrameDuration() const;
    // The preference that asks for stimuli to be generated on the graphics processor (shaders).
    virtual bool getUseGPU() const { return false; }
    // The user defaults "ActiveWire", "LabJack" and "Bits#": the ActiveWire board, the LabJack U3
    // board and the Bits# video processor are offered among the USB devices.
    virtual bool isActiveWireEnabled() const { return false; }
    virtual bool isLabJackEnabled() const { return false; }
    virtual bool isBitsSharpEnabled() const { return false; }
    // The controller of a named device from the application's network, USB and serial device
    // lists, in that order; null when there is none. Not owned.
    virtual IODeviceController* getControllerForDevice(const QString& deviceName) const
    {
        (void)deviceName;
        return nullptr;
    }
    // The saved preference list "inputDevices" of the input-device table.
    virtual Array getSavedInputDevices() const { return {}; }
    // When a session's events report is written: 1 live, as the events report, 0 when the run
    // closes, any other value never.
    virtual int getTheCreateEventsReport() const { return 0; }

    // ---- What a run's set-up reads ----
    // The device's property dictionary from the same tables in the same order as
    // getControllerForDevice: "DeviceStatus" (-1 when the device is missing on this computer) and
    // "DeviceDefault" (the device has been enabled on this computer); none for an unknown name.
    virtual std::optional<Dictionary> getPropertiesForDevice(const QString& deviceName) const
    {
        (void)deviceName;
        return std::nullopt;
    }
    // The sound file registered under a name in the application's sound list; a null string when
    // the name is not listed. By default the first of the available sounds with that name.
    virtual QString selectedMovie(const QString& soundName) const;
    // The colour that covers the main display during a run on another display; none when blanking
    // is off.
    virtual std::optional<RGBAColor> getBlankingColor() const { return std::nullopt; }
    // The main display's index in the display list and its mode ("Width", "Height",
    // "BitsPerPixel", "RefreshRate"); -1 and an empty dictionary leave the choice to the display list.
    virtual int getMainDisplayIndex() const { return -1; }
    virtual Dictionary getMainDisplayInfo() const { return {}; }
    // One-second repetitions allowed to the video-timing check of a full-screen run; 0 turns it off.
    virtual int getCheckVideoTimingSecs() const { return 0; }
    // The input/output timing relative to a frame, and the frame precision factor (1 + the
    // tolerated excess of a frame's duration, in percent, / 100). Without an application they
    // answer the preferences' defaults.
    virtual float getRelativeIOTiming() const { return 0.5f; }
    virtual float getPrecisionFrameDuration() const { return 1.1f; }
    // The frame of the designer's open property sheet, in global coordinates (y up from the bottom
    // of the main display); an empty rectangle when none is open.
    virtual QRect currentPropertiesSheet() const { return {}; }

    // ---- What a backup restore reads ----
    // How much a backup archive may unpack to, in bytes and in members, before its restore is
    // refused: generous for a lab's data folder, but short of filling a disk from a small hostile
    // archive.
    virtual qint64 getRestoreSizeLimit() const { return qint64(16) << 30; }
    virtual qint64 getRestoreEntryLimit() const { return 1'000'000; }

    // ---- What a run call reads and tells ----
    // Whether other applications are stopped while a session runs, and the share of processor or
    // memory use (percent) above which one is stopped.
    virtual bool isSuspendingApps() const { return false; }
    virtual float getSuspendPercentResources() const { return 0.0f; }
    // Stops the applications to be suspended during a run; the list of those stopped, each a
    // dictionary whose "App" is the application's name.
    virtual Array getRunningApps(float percentResources)
    {
        (void)percentResources;
        return {};
    }
    // Adds the stopped applications' names to the preferences' list of suspended applications.
    virtual void addSuspendAppsList(const Array& apps) { (void)apps; }
    // Resumes the applications of a list that getRunningApps returned.
    virtual void setRunningApps(const Array& apps) { (void)apps; }
    // True marks a session in progress; false clears the mark and discards the user-interface
    // input queued during the run.
    virtual void setRunningStatus(bool running) { (void)running; }
    // Whether a session is in progress; any thread may ask.
    virtual bool getRunningStatus() const { return false; }
    // Whether a session's data are also written as a text table beside its data file.
    virtual bool saveTextDataFile() const { return false; }

    // ---- The preference lock ----
    // Whether a preference password is set, and the password check (true when passed); without a
    // lock nothing is locked.
    virtual bool isPasswordSet() const { return false; }
    virtual bool checkUnlockAuthorization() { return true; }

    // ---- What the calibration manager reads ----
    // The age in days after which a calibration has expired (preference "NbDaysCalibrationWarning").
    virtual int getNbDaysCalibrationWarning() const { return 30; }
    // The name of the preferences' chromatic mode.
    virtual QString getDefaultChromaticMode() const { return QStringLiteral("RGB"); }
    // The stimulus display chosen in the preferences, and its mode as a resolution text
    // ("%d x %d  %d bits  %d Hz"); by default the main display's as getMainDisplayIndex and
    // getMainDisplayInfo give them (the application answers for the display list when they don't).
    virtual int selectedDisplayIndex() const { return std::max(getMainDisplayIndex(), 0); }
    virtual QString selectedResolution() const;
    // A display's physical size in millimetres (width, height); (0, 0) when unknown.
    virtual QSizeF displaySizeMMforDisplayIndex(int display) const
    {
        (void)display;
        return QSizeF(0.0, 0.0);
    }

    // ---- The designer log ----
    // An error line for the experimenter: the designer log shows it in red; by default (no
    // designer) it goes to the application log only.
    virtual void LogError(const QString& text);

    // ---- The user defaults ----
    // The user defaults in which other subsystems keep keys of their own ("defaultcalibration",
    // "CustomFittingFunctions", "GraphStyles"): the stored value or null, and storing a value
    // (null removes the key).
    virtual Value getPrefsForKey(const QString& key) const
    {
        (void)key;
        return {};
    }
    virtual void setPrefsObject(const Value& object, const QString& key)
    {
        (void)object;
        (void)key;
    }
};

// The registered services, or the defaults when none are registered.
AppServices& appServices();
// Registers the application's services (not owned); null restores the defaults.
void setAppServices(AppServices* services);

}  // namespace tp
