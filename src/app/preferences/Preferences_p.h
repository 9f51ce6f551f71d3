#pragma once
// The workstation's preferences: what each control of the preferences window shows, applied from
// the user defaults at start-up, written back at shutdown and reset on request. Every getter reads
// what the window shows, so an edit takes effect at once for every later reader. Keys of the
// registered kind have no copy here: their controls edit the user defaults directly. Main thread
// only.

#include "app/preferences/PreferenceKeys_p.h"
#include "model/services/ConnectionScope.h"
#include "model/values/PropertyList.h"
#include "model/values/ValueStrings.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <optional>
#include <span>

namespace tp {

class DeviceTable;
class DeviceTables;
class PreferenceLock;
class UserDefaults;

class Preferences : public QObject {
    Q_OBJECT

public:
    // The controls show the stored values, or the defaults, of the applied keys from the start.
    explicit Preferences(UserDefaults& prefs, QObject* parent = nullptr);
    // The same over another key table (a test's); the named getters read keys of the application's.
    Preferences(UserDefaults& prefs, std::span<const PreferenceKey> table, QObject* parent = nullptr);

    UserDefaults& userDefaults() const { return prefs; }
    // The serial, USB and network device tables that show the stored device lists; without them
    // the lists are kept as stored. Not owned.
    void setDeviceTables(DeviceTables* tables) { deviceTables = tables; }
    DeviceTables* getDeviceTables() const { return deviceTables; }
    // The preference lock, whose controls the defaults set up; without it there are none. Not
    // owned.
    void setPreferenceLock(PreferenceLock* preferenceLock) { lock = preferenceLock; }
    PreferenceLock* preferenceLock() const { return lock; }

    // Walks the key table: puts the stored values, or the defaults, of the applied keys into their
    // controls and registers the defaults of the registered keys; then sets up the lock's controls
    // and writes the user defaults to disk.
    void setDefaultPrefs();
    // Writes the controls' values back under the saved keys.
    void savePrefs();
    // Removes the keys a reset clears and writes the user defaults to disk; the lock password, the
    // calibration age, the version, the update choices and the feature switches stay.
    void resetPrefs();

    Value getPrefsForKey(const QString& key) const;
    // Null removes the key.
    void setPrefsObject(const Value& object, const QString& key);

    // ---- What the controls show, by preference (the window's side) ----
    // A preference is a row of the key table, or a key the code names, which compiles only when a
    // row has it.
    // Check boxes give flags, text fields texts (registered ones their stored numbers), pop-ups the
    // selected title (empty when nothing is selected), sliders numbers, the events-report matrix its
    // selected row (-1 for none), the suspended-applications list an array of texts.
    Value controlValue(KnownPreference preference) const;
    // What a control's edit does: the value is taken as that control takes it (a title no item bears
    // selects nothing, a slider stops at its ends); a registered key is stored at once.
    void setControlValue(KnownPreference preference, const Value& value);
    // A pop-up's or a matrix's items, as they were when the preferences were made.
    QStringList popUpItems(KnownPreference preference) const;
    // A control is hidden without the feature switch its row names.
    bool isShown(const PreferenceKey& row) const;
    // The GPU check box is shown only with the feature switch "GLSL".
    bool isUseGPUShown() const;
    // The key table these preferences walk.
    std::span<const PreferenceKey> keyTable() const { return keys; }
    // The data folder shown by the preferences and used as the folder chooser's start.
    QString getSessionDataFolder() const;

    // ---- Getters ----
    QString getDefaultFont() const;
    // The family the system draws the default font in: the stored text keeps the experiment's name
    // ("Times-Roman 36"), which the font configuration may map onto another family. Empty when
    // no installed font answers the name.
    QString drawnDefaultFontFamily() const;
    // The blanking colour when blanking is on.
    std::optional<RGBAColor> getBlankingColor() const;
    RGBAColor getDefaultBackgroundColor() const;
    QString getDefaultColorSpace() const;
    QString getDefaultChromaticMode() const;
    // The chromatic modes that show grey levels only, whose colour space is "Achromatic".
    static bool isMonochromeChromaticMode(const QString& mode);
    QString getDefaultRendering() const;
    int getDefaultPreviewSize() const;
    bool getUseGPU() const;
    bool getAutoChecking() const;
    bool getVBLSyncing() const;
    bool getRealtimePriority() const;
    bool getKeepTexturesResident() const;
    bool isSuspendingApps() const;
    bool keepLogFiles() const;
    bool saveTextDataFile() const;
    int getNbDaysCalibrationWarning() const;
    // The designer's display-mode button (on: windowed test runs), kept here for the designer.
    bool getPresentationMode() const;
    void setPresentationMode(bool windowed);
    // Seconds of the video-timing check, 0 when the check is off.
    int getCheckVideoTimingSecs() const;
    float getRelativeIOTiming() const;
    // 1 + the frame tolerance in percent / 100: a frame longer than this many frame durations is late.
    float getPrecisionFrameDuration() const;
    float getSuspendPercentResources() const;
    // -1 no events report, 0 written when the session closes, 1 written as the run goes.
    int getTheCreateEventsReport() const { return whenCreateEventsReport; }

    // ---- Actions ----
    // The events-report option from the matrix's selected row.
    void setTheCreateEventsReport(int row);
    void setCheckUpdates(bool on);
    // Adds the "App" text of each entry to the suspended-applications list when not yet listed.
    void addSuspendAppsList(const Array& entries);
    // A monochrome default chromatic mode makes "Achromatic" the default colour space.
    void changeChromaticPrefs();
    // The preview-size stepper: the preview size becomes its value times 128.
    void changePreviewSizePrefs(int stepperValue);
    // The font the font chooser starts with; a font text naming no font the system can give
    // becomes "Times 36" first.
    QFont chooseFont();
    // The font chooser's choice becomes the default font text.
    void changeFont(const QFont& font);
    // The end of the folder chooser: OK (1) stores the folder as the data folder.
    void pathChosenInPanel(const QString& folder, int returnCode);

    // YES while an experiment runs; clearing it drops the input that arrived meanwhile.
    void setRunningStatus(bool running);
    bool getRunningStatus() const { return runningstatus.load(std::memory_order_relaxed); }
    // Discards every pending input event of the application without waiting, and logs the count.
    void flushEvents();

Q_SIGNALS:
    // Something a control shows has changed.
    void controlsChanged();
    // The stored values, or the defaults, are in the controls: the panes that keep external keys
    // take theirs.
    void defaultsApplied();

private:
    void registerDefault(const PreferenceKey& row);
    void showStored(const PreferenceKey& row);
    DeviceTable* deviceTableFor(const QString& key) const;
    void setShown(const PreferenceKey& row, const Value& value);
    Value registeredValue(KnownPreference preference) const;
    Value shownValue(KnownPreference preference) const;
    void notify();

    UserDefaults& prefs;
    std::span<const PreferenceKey> keys;
    DeviceTables* deviceTables = nullptr;
    PreferenceLock* lock = nullptr;
    Dictionary shown;
    // The items of each pop-up and matrix by key: the feature switches that change them are read
    // once.
    QHash<QString, QStringList> itemLists;
    int whenCreateEventsReport = 0;
    // Read by the analysis window's fitting thread.
    std::atomic<bool> runningstatus{false};
    bool batch = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
