/*
 * Keeps the calibration records, the record being edited and the panel of names and resolutions in
 * step. Choosing a resolution rebuilds the names through updateCalibrationPopUp, which settles
 * calibrationName, fetches its record and shows it on the working pages. Edits stay on those pages
 * until updateCalibration stores them in a record, so they must be stored before another record is
 * shown. Changes are announced through noteListChange, and keepChanges, handed to listSave, stores
 * the pages, the name and the list. Measuring and test patterns go to a CalibrationExperiment made
 * on first use.
 */
#include "calibration/manager/CalibrationController.h"

#include "calibration/records/BitsSharpLUT.h"
#include "calibration/records/CalibrationDisplays_p.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/records/GammaRecord.h"
#include "calibration/runs/CalibrationExperiment.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/services/DialogService.h"
#include "model/settings/PreferenceNames.h"
#include "model/values/ValueStrings.h"
#include "presentation/display/DirectDisplay.h"

namespace tp {

namespace {

constexpr const char* kDefaultCalibrationKey = preference::defaultCalibration;
constexpr const char* kDefaultName = "Default";

// Names in one line of the log: "none", or each quoted ("'Default', 'Lab'").
QString namesText(const QStringList& names)
{
    if (names.isEmpty())
        return QStringLiteral("none");
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'\'' + name + u'\'';
    return quoted.join(QStringLiteral(", "));
}

}  // namespace

// Loads the list and recalls the name kept in the preferences, but fetches no record yet;
// updateCalibrationPopUp does that once a display and resolution are known. The lambda captures
// this, so listSave must not call it after the controller is gone.
CalibrationController::CalibrationController(DirectDisplay& displays, QString listPath, QObject* parent)
    : QObject(parent), displays(displays), theCalibrationList(std::move(listPath)),
      listSave([this] { return keepChanges(); })
{
    theCalibrationList.load();
    calibrationName = appServices().getPrefsForKey(QLatin1String(kDefaultCalibrationKey)).toString();
}

// Defined here, where CalibrationExperiment is a complete type, as a std::unique_ptr to it needs
// for deletion.
CalibrationController::~CalibrationController() = default;

CalibrationExperiment& CalibrationController::experimentController()
{
    if (!runner)
        runner = std::make_unique<CalibrationExperiment>();
    return *runner;
}

std::optional<Dictionary> CalibrationController::fitGammaCalibration(const Dictionary& readingSet)
{
    return fitGammaReadings(readingSet);
}

// Writes nothing unless a record is current and its chromatic mode, or the application's default
// mode when the record has none, is one of the two Bits# modes. A "Mono Bits#" record named Lab
// gives "Mono Bits#_Lab_", then the resolution and ".lut". A failed write is only logged.
void CalibrationController::saveBitsSharpLUT()
{
    if (!currentCalibration)
        return;
    const Dictionary gammaPart = currentCalibration->dictionaryValue(calibration::kGamma);
    const QString mode = gammaPart.stringValue(gamma::kChromaticMode, appServices().getDefaultChromaticMode());
    if (mode != QLatin1String("Mono Bits#") && mode != QLatin1String("Color Bits#"))
        return;
    const QString name = QStringLiteral("%1_%2_%3.lut")
                             .arg(mode, currentCalibration->stringValue(calibration::kName),
                                  currentCalibration->stringValue(calibration::kResolution));
    appLog(QStringLiteral("Saving Bits# LUT Filename: %1").arg(name));
    if (!saveBitsSharpHardwareLUTtoFile(name))
        appLog(QStringLiteral("Failed to saveBitsSharpHardwareLUTtoFile"));
}

// Without a current record an empty gamma part is passed on, and the result is whatever
// writeBitsSharpTable makes of it. The file name is reduced first, so the file on disk can be
// named differently from the name logged by saveBitsSharpLUT.
bool CalibrationController::saveBitsSharpHardwareLUTtoFile(const QString& fileName)
{
    const Dictionary gammaPart =
        currentCalibration ? currentCalibration->dictionaryValue(calibration::kGamma) : Dictionary();
    return writeBitsSharpTable(gammaPart, reducedBitsSharpName(fileName));
}

// ---- Lookup ----
QStringList CalibrationController::LookForCalibrationEntries(int display, const QString& withResolution)
{
    return theCalibrationList.names(display, withResolution);
}

std::optional<Dictionary> CalibrationController::RetrieveCalibration(const QString& name, int withDisplay,
                                                                     const QString& withResolution)
{
    return theCalibrationList.retrieve(name, withDisplay, withResolution);
}

// ---- Validity and expiry ----
bool CalibrationController::isCalibrationValid(const Dictionary& record, DirectDisplay& forDisplays)
{
    return CalibrationDisplays(forDisplays).isCalibrationValid(record);
}

bool CalibrationController::isExpiredNow(const Dictionary& record) const
{
    return isCalibrationExpired(record);
}

// The limit in days comes from the application's settings and the current time is taken in UTC,
// like the ages computed below, so a change of local time zone does not shift the result.
bool CalibrationController::isCalibrationExpired(const Dictionary& record) const
{
    return isRecordExpired(record, appServices().getNbDaysCalibrationWarning(), QDateTime::currentDateTimeUtc());
}

int CalibrationController::nbDaysLastGeometryCalibration(const Dictionary& record) const
{
    return geometryAge(record, QDateTime::currentDateTimeUtc());
}

int CalibrationController::nbDaysLastGammaCalibration(const Dictionary& record) const
{
    return gammaAge(record, QDateTime::currentDateTimeUtc());
}

int CalibrationController::nbDaysLastColorCalibration(const Dictionary& record) const
{
    return colorAge(record, QDateTime::currentDateTimeUtc());
}

// Skips records that are not valid for the displays as they are now, so a calibration of an absent
// display is not reported as expired. The threshold and the time are read once, before the loop,
// so that one pass judges all records by the same moment.
QList<Dictionary> CalibrationController::expiredCalibrationRecords()
{
    CalibrationDisplays connected(displays);
    const int threshold = appServices().getNbDaysCalibrationWarning();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<Dictionary> expired;
    for (const Value& entry : theCalibrationList.records()) {
        const Dictionary record = entry.toDictionary();
        if (connected.isCalibrationValid(record) && isRecordExpired(record, threshold, now))
            expired.append(record);
    }
    return expired;
}

QStringList CalibrationController::getExpiredCalibrations()
{
    QStringList expired;
    for (const Dictionary& record : expiredCalibrationRecords())
        expired.append(record.stringValue(QLatin1String(calibration::kName)));
    appLog(QStringLiteral("List of Expired Calibrations: %1").arg(namesText(expired)));
    return expired;
}

// Scans the records again on each call, which also logs the list, and remembers the count.
int CalibrationController::getNbExpiredCalibrations()
{
    nbExpiredCalibrations = int(getExpiredCalibrations().size());
    return nbExpiredCalibrations;
}

// ---- Choosing the current record ----
void CalibrationController::syncWithDisplayResolution(bool keepEdits)
{
    // Edits have to be stored before the popup update below, which can make another record current
    // and overwrite the pages with it.
    if (keepEdits)
        updateCalibration(currentCalibration);
    const int display = appServices().selectedDisplayIndex();
    const QString resolution = appServices().selectedResolution();
    refreshResolutions(displayTitle(display, resolution));
    updateCalibrationPopUp(display, resolution);
}

// The titles of the displays and modes that have calibrations valid now, in list order, with the
// given title added when missing and selected.
void CalibrationController::refreshResolutions(const QString& title)
{
    CalibrationDisplays connected(displays);
    panel.resolutions.clear();
    for (const Value& entry : theCalibrationList.records()) {
        const Dictionary record = entry.toDictionary();
        if (!connected.isCalibrationValid(record))
            continue;
        const QString item = displayTitle(record.intValue(QLatin1String(calibration::kDisplayIndex)),
                                          record.stringValue(QLatin1String(calibration::kResolution)));
        if (!panel.resolutions.contains(item))
            panel.resolutions.append(item);
    }
    // From here on the title is in the list, so the index selected below cannot be -1.
    if (!panel.resolutions.contains(title))
        panel.resolutions.append(title);
    panel.selectedResolution = int(panel.resolutions.indexOf(title));
}

// Rebuilds the names for one display and resolution and picks the current record. calibrationName
// is kept if it is among them; otherwise the first name is taken, or a "Default" record is created
// when there are none. With 'Default' and 'Lab' listed, a remembered 'Lab' stays selected, while a
// remembered 'Old' gives way to 'Default'.
std::optional<Dictionary> CalibrationController::updateCalibrationPopUp(int display, const QString& withResolution)
{
    const QStringList names = LookForCalibrationEntries(display, withResolution);
    appLog(QStringLiteral("Available Calibration Configurations for %1-%2: %3")
               .arg(display)
               .arg(withResolution, namesText(names)));
    panel.names.clear();
    panel.selectedName = -1;
    for (const QString& name : names) {
        const std::optional<Dictionary> record = RetrieveCalibration(name, display, withResolution);
        // A name whose record cannot be retrieved is listed without the expired mark.
        panel.names.push_back({name, record && isExpiredNow(*record)});
    }
    bool createdDefault = false;
    if (calibrationName.isEmpty() || !names.contains(calibrationName)) {
        if (names.isEmpty()) {
            appLog(QStringLiteral("No calibration configuration found: Default has been created"));
            // AddCalibration files the new record under the resolution selected in the panel, not
            // under these arguments. Both callers in this class therefore select the resolution
            // before coming here.
            setDefaultCalibration(QLatin1String(kDefaultName), display, withResolution);
            createdDefault = true;
        } else {
            calibrationName = names.first();
        }
    }
    // A new Default has already been added to the panel, selected and put in the name field by
    // setDefaultCalibration.
    if (!createdDefault) {
        panel.selectedName = panel.indexOfName(calibrationName);
        panel.nameField = calibrationName;
    }
    if (calibrationName.isEmpty()) {
        currentCalibration.reset();
    } else {
        // Also fetches a Default created just above, and recomputes its expired state, which
        // setDefaultCalibration had simply set to true.
        currentCalibration = RetrieveCalibration(calibrationName, display, withResolution);
        if (currentCalibration) {
            showCurrentName(isExpiredNow(*currentCalibration));
            updateCalibrationGUIWith(*currentCalibration);
        }
    }
    Q_EMIT panelChanged();
    noteListChange();
    return currentCalibration;
}

void CalibrationController::setDisplayResolutionWithSelection(const QString& title)
{
    // A title that is not in the panel is ignored, leaving the selection and the current record as
    // they were.
    const int index = int(panel.resolutions.indexOf(title));
    if (index < 0)
        return;
    panel.selectedResolution = index;
    int display = 0;
    const QString resolution = getDisplayResolutionDetails(title, &display);
    updateCalibrationPopUp(display, resolution);
}

void CalibrationController::setCalibrationNameWithSelection(const QString& title)
{
    // Stores the pages in the record being left; once the new record is shown, its values replace
    // them.
    updateCalibration(currentCalibration);
    calibrationName = title;
    if (calibrationName.isEmpty())
        return;
    int display = 0;
    QString resolution;
    chosenDisplay(display, resolution);
    panel.selectedName = panel.indexOfName(title);
    // If nothing is found the current record becomes empty and the pages keep their previous
    // contents.
    currentCalibration = RetrieveCalibration(calibrationName, display, resolution);
    panel.nameField = calibrationName;
    if (currentCalibration) {
        showCurrentName(isExpiredNow(*currentCalibration));
        updateCalibrationGUIWith(*currentCalibration);
    }
    Q_EMIT panelChanged();
    noteListChange();
    // Sent only when a record was found, and after panelChanged, so listeners find the panel and
    // the pages already filled.
    if (currentCalibration)
        Q_EMIT calibrationNameSelected();
    appLog(QStringLiteral("setCalibrationNameWithSelection: %1")
               .arg(currentCalibration ? describe(*currentCalibration) : QStringLiteral("(null)")));
}

// The resolution selected in the panel wins, its title being parsed back into a display index and
// a resolution. Only without a selection are the application's own display and resolution used.
// New, renamed and removed records are all located through this, so the panel's selection decides
// which display they belong to.
void CalibrationController::chosenDisplay(int& display, QString& resolution) const
{
    const QString title = panel.selectedResolutionTitle();
    if (!title.isEmpty()) {
        resolution = getDisplayResolutionDetails(title, &display);
        return;
    }
    display = appServices().selectedDisplayIndex();
    resolution = appServices().selectedResolution();
}

void CalibrationController::showCurrentName(bool expired)
{
    panel.nameField = calibrationName;
    panel.nameFieldExpired = expired;
}

// ---- Adding, removing, renaming, saving ----
void CalibrationController::setDefaultCalibration(const QString& name, int forDisplayIndex,
                                                  const QString& withResolution)
{
    // A record that already has this name is only made current; the panel, the pages and
    // calibrationName are left alone.
    if (const std::optional<Dictionary> existing = RetrieveCalibration(name, forDisplayIndex, withResolution)) {
        currentCalibration = existing;
        appLog(QStringLiteral("currentCalibration!=nil in setDefaultCalibration"));
        return;
    }
    int width = 0;
    getResolutionDetails(withResolution, &width, nullptr, nullptr, nullptr);
    // Resets the pages to the display's width in millimetres and the resolution's width in pixels.
    // This must precede AddCalibration, which stores the pages in the new record and would
    // otherwise copy the previous record's values into it.
    workingPages.reset(appServices().displaySizeMMforDisplayIndex(forDisplayIndex).width(), width);
    // A new entry is marked expired from the start, without asking isExpiredNow.
    panel.names.push_back({name, true});
    panel.selectedName = int(panel.names.size()) - 1;
    calibrationName = name;
    panel.nameField = name;
    panel.nameFieldExpired = true;
    AddCalibration(name);
}

// Builds a record with a fresh gamma part and fills the rest from the working pages, so callers
// prepare those first. The pages are stored before the record is appended and shown, so that the
// list receives it complete.
void CalibrationController::AddCalibration(const QString& name)
{
    int display = 0;
    QString resolution;
    chosenDisplay(display, resolution);
    Dictionary record{{calibration::kName, name},
                      {calibration::kDisplayIndex, display},
                      {calibration::kResolution, resolution},
                      {calibration::kGamma, freshGammaCalibration()}};
    updateCalibration(record);
    theCalibrationList.append(record);
    currentCalibration = record;
    updateCalibrationGUIWith(record);
    Q_EMIT panelChanged();
    noteListChange();
}

// Returns the lowest free number: with NewCal1 and NewCal3 listed it gives NewCal2. Only names in
// the panel are checked, so another display or resolution can hold a record of the same name.
QString CalibrationController::nextNewName() const
{
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("NewCal%1").arg(number);
        if (panel.indexOfName(name) < 0)
            return name;
    }
}

// Remove acts on the current record. Add creates a fresh record, or copies the current one when
// the control key is held.
void CalibrationController::addremoveCalibration(ListButton button, bool controlKey)
{
    if (button == ListButton::Remove) {
        removeCurrent();
        return;
    }
    const QString name = nextNewName();
    if (controlKey) {
        duplicateCurrent(name);
        return;
    }
    int display = 0;
    QString resolution;
    chosenDisplay(display, resolution);
    setDefaultCalibration(name, display, resolution);
    // Selecting the new name as a user would also sends calibrationNameSelected, which
    // setDefaultCalibration does not.
    setCalibrationNameWithSelection(name);
}

// Does nothing without a current record. The copy is deep, so that editing its nested parts, such
// as gamma, leaves the original alone.
void CalibrationController::duplicateCurrent(const QString& name)
{
    if (!currentCalibration || calibrationName.isEmpty())
        return;
    Dictionary copy = currentCalibration->deepMutableCopy();
    copy.setValue(QLatin1String(calibration::kName), name);
    // The copy starts without the stored display identity, so the panel shows the line from
    // unidentifiedDisplayLine until updateDisplayName records one.
    copy.remove(QLatin1String(calibration::kDisplayName));
    const bool expired = isExpiredNow(copy);
    panel.names.push_back({name, expired});
    panel.selectedName = int(panel.names.size()) - 1;
    calibrationName = name;
    showCurrentName(expired);
    theCalibrationList.append(copy);
    currentCalibration = copy;
    updateCalibrationGUIWith(copy);
    Q_EMIT panelChanged();
    noteListChange();
}

// Deletes the current record after a confirmation, then finds something else to show. Nothing is
// touched until the record has been found and the user has agreed.
void CalibrationController::removeCurrent()
{
    if (calibrationName.isEmpty() || panel.indexOfName(calibrationName) < 0)
        return;
    int display = 0;
    QString resolution;
    chosenDisplay(display, resolution);
    const std::optional<Dictionary> record = RetrieveCalibration(calibrationName, display, resolution);
    if (!record) {
        appLog(QStringLiteral("Warning calibration '%1' not found for display #%2 %3")
                   .arg(calibrationName)
                   .arg(display)
                   .arg(resolution));
        return;
    }
    const int answer = dialogService().runAlert(
        QStringLiteral("Are you sure you want to permanently delete the calibration named '%1'?").arg(calibrationName),
        QStringLiteral("If you choose Yes, you will not be able to recover it!"),
        {QStringLiteral("Yes"), QStringLiteral("Cancel")});
    // Only answer 0 goes on to delete; "Yes" is the first button in the list above.
    if (answer != 0)
        return;
    // Cleared first, so that a later updateCalibration(currentCalibration) has no deleted record
    // to write the pages into.
    currentCalibration.reset();
    theCalibrationList.remove(*record);
    panel.names.erase(panel.names.begin() + panel.indexOfName(calibrationName));
    panel.selectedName = -1;
    // Three cases follow. If this was the last name of the only resolution, a new Default takes
    // its place. If it was the last name but other resolutions are listed, its resolution is
    // dropped and the first remaining one is shown. Otherwise the first remaining name becomes
    // current.
    if (panel.names.empty() && panel.resolutions.size() < 2) {
        setDefaultCalibration(QLatin1String(kDefaultName), display, resolution);
    } else if (panel.names.empty()) {
        if (panel.selectedResolution >= 0)
            panel.resolutions.removeAt(panel.selectedResolution);
        panel.selectedResolution = 0;
        // At least two resolutions were listed to get here and at most one was removed, so first()
        // has an element.
        setDisplayResolutionWithSelection(panel.resolutions.first());
    } else {
        calibrationName = panel.names.front().title;
        panel.selectedName = 0;
        currentCalibration = RetrieveCalibration(calibrationName, display, resolution);
        if (currentCalibration) {
            showCurrentName(isExpiredNow(*currentCalibration));
            updateCalibrationGUIWith(*currentCalibration);
        }
    }
    Q_EMIT panelChanged();
    noteListChange();
}

// Refuses an empty name and any name already in the panel, so typing the present name again
// changes nothing. This keeps names unique within one display and resolution, which matters
// because records are retrieved by name.
void CalibrationController::renameCalibration(const QString& typedName)
{
    if (typedName.isEmpty() || panel.indexOfName(typedName) >= 0)
        return;
    int display = 0;
    QString resolution;
    chosenDisplay(display, resolution);
    std::optional<Dictionary> record = RetrieveCalibration(calibrationName, display, resolution);
    if (!record)
        return;
    record->setValue(QLatin1String(calibration::kName), typedName);
    if (const int old = panel.indexOfName(calibrationName); old >= 0)
        panel.names.erase(panel.names.begin() + old);
    // The renamed entry moves to the end of the panel's names; the next updateCalibrationPopUp
    // puts them back in the order of the list.
    panel.names.push_back({typedName, isExpiredNow(*record)});
    panel.selectedName = int(panel.names.size()) - 1;
    calibrationName = typedName;
    panel.nameField = typedName;
    Q_EMIT panelChanged();
    noteListChange();
}

// The one place where the working pages are written into a record. An empty optional is accepted,
// so callers can pass currentCalibration without checking it.
void CalibrationController::updateCalibration(std::optional<Dictionary> record)
{
    if (record)
        workingPages.store(*record);
}

// The reverse of updateCalibration: fills the pages from the record. A record without a stored
// identity gets a line worked out from the display now at its index.
void CalibrationController::updateCalibrationGUIWith(const Dictionary& record)
{
    workingPages.show(record);
    panel.displayIdentity = record.stringValue(QLatin1String(calibration::kDisplayName));
    if (panel.displayIdentity.isEmpty())
        panel.displayIdentity = unidentifiedDisplayLine(record.intValue(QLatin1String(calibration::kDisplayIndex)));
}

// The explicit save. It writes the name to the preferences unconditionally, a null value standing
// for no name, and stores the pages before the list so that the latest edits are in the file.
bool CalibrationController::saveCalibration()
{
    appLog(QStringLiteral("Saving Calibrations (%1)...")
               .arg(calibrationName.isEmpty() ? QStringLiteral("none") : calibrationName));
    appServices().setPrefsObject(calibrationName.isEmpty() ? Value() : Value(calibrationName),
                                 QLatin1String(kDefaultCalibrationKey));
    updateCalibration(currentCalibration);
    return theCalibrationList.save();
}

// To be called after a change to the records or the selection: it notifies listSave, whose
// callback is keepChanges, and then any listeners.
void CalibrationController::noteListChange()
{
    listSave.noteChange();
    Q_EMIT calibrationsChanged();
}

// The save behind listSave. Unlike saveCalibration it writes the preference only when the name
// differs from the kept one, and calls saveChanges rather than save on the list.
bool CalibrationController::keepChanges()
{
    updateCalibration(currentCalibration);
    const Value kept = calibrationName.isEmpty() ? Value() : Value(calibrationName);
    if (appServices().getPrefsForKey(QLatin1String(kDefaultCalibrationKey)) != kept)
        appServices().setPrefsObject(kept, QLatin1String(kDefaultCalibrationKey));
    return theCalibrationList.saveChanges();
}

// ---- Self-calibration, timing check and test patterns ----
bool CalibrationController::selfCalibrate()
{
    // Needs device information, and goes on only for the two colorimeters named below; for others
    // it returns false without showing anything. With no current record the experiment receives an
    // empty dictionary.
    if (!calibrationDeviceInfo) {
        appLog(QStringLiteral("No calibrationDeviceInfo!"));
        return false;
    }
    const QString name = calibrationDeviceInfo->stringValue(QStringLiteral("DeviceName"));
    if (name != QLatin1String("Spyder 4") && name != QLatin1String("ColorCal 2"))
        return false;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    return experimentController().SelfCalibration(
        *calibrationDeviceInfo, currentCalibration.value_or(Dictionary()), black,
        "Cover the colorimeter so that no light can enter it, then press the ESC key",
        "You can now uncover the colorimeter. Press the ESC key to continue", true);
}

void CalibrationController::checkTiming()
{
    if (!calibrationDeviceInfo) {
        appLog(QStringLiteral("No calibrationDeviceInfo!"));
        return;
    }
    // The photodiode check is offered for the ColorCal 2 alone; other devices return silently.
    if (calibrationDeviceInfo->stringValue(QStringLiteral("DeviceName")) != QLatin1String("ColorCal 2"))
        return;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    experimentController().CheckLightCalibration(
        *calibrationDeviceInfo, currentCalibration.value_or(Dictionary()), black,
        "Place the photodiode on the white patch, then press the ESC key to start/stop",
        "You can now remove the photodiode. Press the ESC key to continue", true);
}

bool CalibrationController::showPattern(const QString& title)
{
    if (title.isEmpty())
        return false;
    return showTestPattern(title, QString());
}

bool CalibrationController::showTestPattern(const QString& pattern, const QString& videoMode)
{
    return experimentController().showTestPattern(pattern, currentCalibration.value_or(Dictionary()), videoMode,
                                                  true);
}

// ---- The display's identity ----
QString CalibrationController::uniqueDisplayNameAtIndex(int display)
{
    return CalibrationDisplays(displays).identity(display);
}

// Gives an empty line when the display has no output name. Otherwise a display with an identity
// shows its plain output name, and one without shows the text unidentifiedDisplayName makes from
// it.
QString CalibrationController::unidentifiedDisplayLine(int display)
{
    CalibrationDisplays connected(displays);
    const QString output = connected.outputName(display);
    if (output.isEmpty())
        return {};
    return connected.identity(display).isNull() ? unidentifiedDisplayName(output) : output;
}

// Writes the identity into the record only when the display has one. Otherwise the record keeps
// what it had and only the panel changes, falling back first to the unidentified line and then to
// noIdentityLine.
void CalibrationController::updateDisplayName(Dictionary record)
{
    const QString identity = uniqueDisplayNameAtIndex(record.intValue(QLatin1String(calibration::kDisplayIndex)));
    if (identity.isNull()) {
        panel.displayIdentity = unidentifiedDisplayLine(record.intValue(QLatin1String(calibration::kDisplayIndex)));
        if (panel.displayIdentity.isEmpty())
            panel.displayIdentity = QLatin1String(CalibrationChoices::noIdentityLine);
    } else {
        record.setValue(QLatin1String(calibration::kDisplayName), identity);
        panel.displayIdentity = identity;
    }
    Q_EMIT panelChanged();
    // Called as a size is typed or a measurement stored: the record is measured now.
    noteListChange();
}

// ---- Colour matrices ----
void CalibrationController::updateColorimetricMatrices(const Dictionary& colorCalibration)
{
    matrices.updateColorimetricMatrices(colorCalibration);
}

// ---- The lock ----
void CalibrationController::setLocking(bool locked)
{
    // Returns early when nothing changes, so lockingChanged is sent only for a real change of
    // state.
    if (locking == locked)
        return;
    locking = locked;
    Q_EMIT lockingChanged(locking);
}

void CalibrationController::setLockStatus(bool locked)
{
    setLocking(locked);
}

void CalibrationController::lockunlockCalibration(bool buttonOn)
{
    // With a password set, locking needs no authorization, since the check is skipped when the
    // button is on. Unlocking asks for it, and a refusal leaves the controller locked although the
    // button is off. Without a password the lock just follows the button.
    if (appServices().isPasswordSet())
        setLocking(buttonOn || !appServices().checkUnlockAuthorization());
    else
        setLocking(buttonOn);
}

}  // namespace tp
