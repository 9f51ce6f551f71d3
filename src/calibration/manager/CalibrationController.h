#pragma once
// The calibration manager: one per process, made by the application at start-up. It owns the
// calibration list and its file, chooses the current calibration for the display and mode of the
// preferences, tells whether a calibration fits the connected displays and whether it has expired,
// keeps the panel's choosers and pages as plain values (CalibrationChoices, CalibrationPages) and
// serves runs their calibration and colour matrices (CalibrationSource). The list is kept as the
// experiments are: written within about a second of a change (DelayedSave), so that a killed
// process loses at most that second, and whoever sizes a run is told at once (calibrationsChanged).
// The remove question goes through the dialog service, the lock's password check through
// AppServices. Main thread only.

#include "calibration/records/CalibrationChoices_p.h"
#include "calibration/records/CalibrationList_p.h"
#include "calibration/records/CalibrationPages.h"
#include "calibration/records/ColorimetricMatrices_p.h"
#include "model/files/DelayedSave.h"
#include "runner/experiment/CalibrationSource.h"

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

namespace tp {

class CalibrationDisplays;
class CalibrationExperiment;
class DirectDisplay;

class CalibrationController : public QObject, public CalibrationSource {
    Q_OBJECT
    // The panel's lock; the controls bound to it follow it.
    Q_PROPERTY(bool locking READ isLocked WRITE setLocking NOTIFY lockingChanged)

public:
    // The two buttons under the name chooser.
    enum class ListButton { Add, Remove };

    // Reads the list file (the default file unless told otherwise) and takes the preference
    // "defaultcalibration" as the current name; the displays are those of the given list. The owner
    // saves the list (saveCalibration) when it is done with it.
    explicit CalibrationController(DirectDisplay& displays, QString listPath = CalibrationList::defaultPath(),
                                   QObject* parent = nullptr);
    ~CalibrationController() override;

    // ---- Lookup (CalibrationSource) ----
    QStringList LookForCalibrationEntries(int display, const QString& withResolution) override;
    std::optional<Dictionary> RetrieveCalibration(const QString& name, int withDisplay,
                                                  const QString& withResolution) override;
    std::optional<Dictionary> getCurrentCalibration() const { return currentCalibration; }
    const CalibrationList& calibrationList() const { return theCalibrationList; }
    const QString& getCalibrationName() const { return calibrationName; }

    // ---- Validity and expiry ----
    bool isCalibrationValid(const Dictionary& record, DirectDisplay& forDisplays);
    bool isCalibrationExpired(const Dictionary& record) const;
    int nbDaysLastGeometryCalibration(const Dictionary& record) const;
    int nbDaysLastGammaCalibration(const Dictionary& record) const;
    int nbDaysLastColorCalibration(const Dictionary& record) const;
    // The names of the records valid for the connected displays and expired, in list order.
    QStringList getExpiredCalibrations();
    // Those records themselves, for a reader to be told what made each expire.
    QList<Dictionary> expiredCalibrationRecords();
    int getNbExpiredCalibrations();

    // ---- Choosing the current record ----
    // Follows the preferences' display and mode (storing the pages into the current record first
    // when keepEdits is set); the current record is then the result.
    void syncWithDisplayResolution(bool keepEdits) override;
    std::optional<Dictionary> updateCalibrationPopUp(int display, const QString& withResolution);
    // The user picks a "Display #%d at %@" item of the resolution chooser.
    void setDisplayResolutionWithSelection(const QString& title);
    // The user picks a name of the name chooser.
    void setCalibrationNameWithSelection(const QString& title);

    // ---- Adding, removing, renaming, saving ----
    void setDefaultCalibration(const QString& name, int forDisplayIndex, const QString& withResolution);
    void AddCalibration(const QString& name);
    // The add button (a duplicate of the current record with the Control key held) or the remove
    // button.
    void addremoveCalibration(ListButton button, bool controlKey = false);
    // Editing of the name field ends with this text.
    void renameCalibration(const QString& typedName);
    void updateCalibration(std::optional<Dictionary> record);
    // Shows a record in the pages.
    void updateCalibrationGUIWith(const Dictionary& record);
    bool saveCalibration();
    // A record, the list or the panel's pages changed (or may have): the list is written within
    // about a second when it differs from the file, and calibrationsChanged is sent now.
    void noteListChange();
    bool isWritePending() const { return listSave.isWritePending(); }

    // ---- Measurement runs, gamma fits and the Bits# table ----
    // The idle runner of the measurement runs, made on first use and kept.
    CalibrationExperiment& experimentController();
    // The fit of a reading set ({"GunValues", "LumValues", "FitTag"}; "FitFunction" is stored in it):
    // {"FitParams", "FitError"}, or none when the set cannot be fitted (GammaRecord).
    std::optional<Dictionary> fitGammaCalibration(const Dictionary& readingSet);
    // Writes the current calibration's Bits# table when its chromatic mode needs one; a failure is
    // logged.
    void saveBitsSharpLUT();
    // The table under the name made from fileName (BitsSharpLUT): true when written or not needed.
    bool saveBitsSharpHardwareLUTtoFile(const QString& fileName);

    // ---- Self-calibration, timing check and test patterns ----
    // The zero calibration of the started colorimeter with its sensor covered, full screen: true
    // when a Spyder 4 or a ColorCAL II calibrated. Any other device is left alone; without device
    // information "No calibrationDeviceInfo!" is logged.
    bool selfCalibrate();
    // The photodiode timing check of a ColorCAL II, announced only.
    void checkTiming();
    // The answer of the idle runner's test pattern; nothing and false for an empty title.
    bool showPattern(const QString& title);
    bool showTestPattern(const QString& pattern, const QString& videoMode);

    // ---- The display's identity ----
    DirectDisplay& directDisplay() { return displays; }
    QString uniqueDisplayNameAtIndex(int display);
    void updateDisplayName(Dictionary record);
    // How the panel names a display for a record that stores no identity: the display's output
    // name, marked when the display gives no EDID; empty when the server names no output.
    QString unidentifiedDisplayLine(int display);

    // ---- Colour matrices (CalibrationSource) ----
    void updateColorimetricMatrices(const Dictionary& colorCalibration) override;
    const double* returnLMStoRGB() const override { return matrices.returnLMStoRGB(); }
    const double* returnXYZtoRGB() const override { return matrices.returnXYZtoRGB(); }
    const double* returnRGBtoLMS() const override { return matrices.returnRGBtoLMS(); }
    const double* returnRGBtoXYZ() const override { return matrices.returnRGBtoXYZ(); }
    const double* returnXYZref() const override { return matrices.returnXYZref(); }
    ColorimetricMatrices& colorimetricMatrices() { return matrices; }

    // ---- The lock ----
    bool isLocked() const { return locking; }
    void setLocking(bool locked);
    // Sets the lock and applies it.
    void setLockStatus(bool locked);
    // The panel's lock button turned on or off: with a preferences password, unlocking needs the
    // password check, and anything but a passed check leaves the panel locked.
    void lockunlockCalibration(bool buttonOn);

    // ---- What the panel shows ----
    const CalibrationChoices& choices() const { return panel; }
    CalibrationPages& pages() { return workingPages; }
    // The device information of the colorimeter last started from a device drawer.
    const std::optional<Dictionary>& getCalibrationDeviceInfo() const { return calibrationDeviceInfo; }
    void setCalibrationDeviceInfo(std::optional<Dictionary> info) { calibrationDeviceInfo = std::move(info); }

Q_SIGNALS:
    void lockingChanged(bool locked);
    // The choosers, the name field or the pages changed.
    void panelChanged();
    // A name chosen in the name chooser made its record current; the panel has shown it.
    void calibrationNameSelected();
    // A calibration was added, removed, renamed or measured, or another became current: the sizes
    // taken from the list are to be taken again.
    void calibrationsChanged();

private:
    bool isExpiredNow(const Dictionary& record) const;
    // The display and mode of the resolution chooser's selected title, else of the preferences.
    void chosenDisplay(int& display, QString& resolution) const;
    QString nextNewName() const;
    void duplicateCurrent(const QString& name);
    void removeCurrent();
    void showCurrentName(bool expired);
    void refreshResolutions(const QString& title);
    // The delayed save: the pages stored into the current record and the list written when it
    // changed.
    bool keepChanges();

    DirectDisplay& displays;
    CalibrationList theCalibrationList;
    QString calibrationName;
    std::optional<Dictionary> currentCalibration;
    int nbExpiredCalibrations = 0;
    bool locking = false;
    std::optional<Dictionary> calibrationDeviceInfo;
    ColorimetricMatrices matrices;
    CalibrationPages workingPages;
    CalibrationChoices panel;
    std::unique_ptr<CalibrationExperiment> runner;  // experimentController
    DelayedSave listSave;
};

}  // namespace tp
