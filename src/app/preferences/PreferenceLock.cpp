/*
 * Keeps the lock's password record, its switch and its field in step with the machine-wide store.
 * A start runs readStoredPassword, which leaves a record, an unreadable file or neither, and then
 * setUpControls, which derives the control states from that result. Later changes pass through
 * writeStore, which replaces the record only once the store has taken the new value, so a refused
 * write leaves the earlier password in force. The control states are then told by controlsChanged,
 * and by Prefslocking where the lock itself may have moved.
 */
#include "app/preferences/PreferenceLock_p.h"

#include "app/preferences/DataEncryption_p.h"
#include "app/preferences/MachineWideStore_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/DialogService.h"
#include "model/settings/UserDefaults.h"

namespace tp {

namespace {

const QString operation = QStringLiteral("PreferenceLock");
const QString okButton = QStringLiteral("OK");
const QString incorrectPassword = QStringLiteral("Incorrect Password");

// The error numbers of the log line "Cannot update Prefs (error %d)", by the operation refused.
constexpr int unlockError = 3;
constexpr int lockError = 4;
constexpr int firstSettingError = 5;
constexpr int changeError = 6;

QString storeIdentifier()
{
    return QString::fromLatin1(paths::bundleIdentifier);
}

}  // namespace

// Reads nothing yet: until readStoredPassword and setUpControls have run, the object stands as a
// lock without a password. The dialogs, the prompt and the user defaults are held by reference and
// have to outlive it.
PreferenceLock::PreferenceLock(DialogService& dialogs, PasswordPrompt& prompt, UserDefaults& prefs,
                               QString passPhrase, QObject* parent)
    : QObject(parent), dialogs(dialogs), prompt(prompt), prefs(prefs), encryptPswd(std::move(passPhrase))
{
}

PreferenceLock::~PreferenceLock() = default;

// ---- Reading at start ----

void PreferenceLock::readStoredPassword()
{
    record.reset();
    unreadableFile.clear();
    const MachineWideValue stored = readMachineWideValue(QLatin1String(passwordKey), storeIdentifier());
    switch (stored.status) {
    case MachineWideValue::Status::Unreadable: failClosed(stored.file, stored.reason); break;
    case MachineWideValue::Status::Found: takeStoredValue(stored.value, stored.file); break;
    case MachineWideValue::Status::Absent: break;
    }
    // A store that cannot be read may hold the record: the user's copy waits for a start that can
    // tell.
    if (stored.status != MachineWideValue::Status::Unreadable)
        takeUserCopy(stored.status == MachineWideValue::Status::Found);
}

void PreferenceLock::takeStoredValue(const Value& value, const QString& file)
{
    // A record is stored as a dictionary, the encrypted form of earlier installations as data, so
    // the type alone tells which one this is.
    if (!value.isData()) {
        record = PasswordRecord::fromValue(value);
        if (!record)
            failClosed(file, QStringLiteral("its password record is damaged"));
        return;
    }
    // Three results are told apart: no value when the decryption fails, which locks everything; an
    // empty text, which means no password; any other text, which becomes a record.
    const std::optional<QByteArray> old = dataDecryptedWithPassword(value.toByteArray(), encryptPswd);
    if (!old)
        failClosed(file, QStringLiteral("its old password does not open on this computer"));
    else if (old->isEmpty())
        forgetOldValue(file);
    else
        migrate(QString::fromUtf8(*old), file);
}

// An old empty password stood for none.
void PreferenceLock::forgetOldValue(const QString& file)
{
    QString error;
    if (!CFPreferences_SetApplicationSupportAppValue(QLatin1String(passwordKey), Value(),
                                                     storeIdentifier(), &error))
        logWarning(operation, QStringLiteral("the old empty password of %1 stays there: %2").arg(file, error));
}

void PreferenceLock::takeUserCopy(bool machineHoldsValue)
{
    const QString key = QLatin1String(passwordKey);
    const Value old = prefs.objectForKey(key);
    if (old.isNull())
        return;
    // The machine's value wins even if takeStoredValue could not use it, so the user's copy is
    // dropped here without being decrypted.
    if (machineHoldsValue) {
        prefs.removeObjectForKey(key);
        return;
    }
    const std::optional<QByteArray> password =
        old.isData() ? dataDecryptedWithPassword(old.toByteArray(), encryptPswd) : std::nullopt;
    if (!password)
        failClosed(prefs.path(), QStringLiteral("its old password does not open on this computer"));
    else if (password->isEmpty() || migrate(QString::fromUtf8(*password), prefs.path()))
        prefs.removeObjectForKey(key);
}

// Answers true only when the record was both made and written, because takeUserCopy deletes the
// user's copy on that answer and would otherwise lose the only stored password.
bool PreferenceLock::migrate(const QString& password, const QString& from)
{
    // Set before the write, unlike in writeStore, so that the old password already locks this
    // session if the store refuses.
    record = PasswordRecord::make(password);
    if (!record) {
        failClosed(from, QStringLiteral("its old password cannot be turned into a record"));
        return false;
    }
    QString error;
    if (!CFPreferences_SetApplicationSupportAppValue(QLatin1String(passwordKey), record->toDictionary(),
                                                     storeIdentifier(), &error)) {
        // The lock holds for this session; a start that can write the store moves the old value.
        logWarning(operation, QStringLiteral("the old password of %1 stays there: %2").arg(from, error));
        return false;
    }
    appLog(QStringLiteral("The preference lock's old password of %1 is now kept as a salted hash").arg(from));
    return true;
}

void PreferenceLock::failClosed(const QString& file, const QString& reason)
{
    // With the record gone, isUnreadable() alone decides: it tests the path below for being empty,
    // so callers have to pass a real file name.
    record.reset();
    unreadableFile = file;
    logError(operation, QStringLiteral("%1 cannot be read (%2): everything the lock protects stays "
                                       "locked until an administrator repairs it")
                            .arg(file, reason));
}

void PreferenceLock::setUpControls()
{
    // Unreadable counts as locked. The switch stays enabled so that a click on it can answer with
    // the alert that names the file.
    const bool locked = record.has_value() || isUnreadable();
    switchOn = locked;
    switchEnabled = locked;
    fieldEnabled = !locked;
    fieldText.clear();
    publish();
}

// ---- The check ----

bool PreferenceLock::checkUnlockAuthorization()
{
    // This test has to come first: failClosed leaves no record, and without one the comparison
    // below lets an empty entry pass.
    if (isUnreadable()) {
        alertUnreadable();
        return false;
    }
    const QString typed = prompt.runPasswordSheet();
    const bool passed = record ? record->matches(typed) : typed.isEmpty();
    if (!passed)
        dialogs.beep();
    return passed;
}

// ---- The controls' actions ----

void PreferenceLock::setPassword(const QString& text)
{
    fieldText = text;
    // The field is edited only while the switch is off.
    if (switchOn || isUnreadable())
        return;
    // Without a record there is nothing to ask for: a text becomes the first password and enables
    // the switch, an empty text only publishes the unchanged state.
    if (!record) {
        if (!text.isEmpty() && storePassword(text, firstSettingError))
            switchEnabled = true;
        publish();
        return;
    }
    if (record->matches(text))
        return;
    if (!checkUnlockAuthorization()) {
        dialogs.runAlert(incorrectPassword,
                         QStringLiteral("You need to enter the previous password to change it. Note "
                                        "that only Admin users are allowed to permanently change "
                                        "this password."),
                         {okButton});
        // The switch is already off at this point, so the lock has not moved and controlsChanged
        // goes out without Prefslocking.
        fieldEnabled = true;
        switchOn = false;
        Q_EMIT controlsChanged();
        return;
    }
    const bool stored = text.isEmpty() ? removePassword(changeError) : storePassword(text, changeError);
    if (stored) {
        switchEnabled = !text.isEmpty();
        dialogs.runAlert(QStringLiteral("Success!"),
                         QStringLiteral("The password has been changed. Note that only Admin users "
                                        "are allowed to permanently change this password."),
                         {okButton});
    }
    publish();
}

void PreferenceLock::changeLockingAuthorization(bool on)
{
    if (!on) {
        // Tested apart from a wrong password, since checkUnlockAuthorization would show the same
        // alert and the one about an incorrect password would follow it.
        if (isUnreadable()) {
            switchOn = true;
            alertUnreadable();
        } else if (record && !checkUnlockAuthorization()) {
            // The clicked box is already off on the screen; publishing this value makes the window
            // put it back on.
            switchOn = true;
            dialogs.runAlert(incorrectPassword,
                             QStringLiteral("You need to enter the correct password to unlock the "
                                            "locked preferences. Ask for help from the Admin user who "
                                            "installed and set up Tessaphorine."),
                             {okButton});
        } else if (removePassword(unlockError)) {
            // Unlocking deletes the password too, so the switch is disabled until setPassword
            // stores a new one, and the field opens for it.
            switchOn = false;
            switchEnabled = false;
            fieldEnabled = true;
        } else {
            switchOn = true;
        }
        publish();
        return;
    }
    // A lock needs a password: the field's, or the one stored when the field is empty.
    const bool stored = fieldText.isEmpty() ? record.has_value() : storePassword(fieldText, lockError);
    // Stays off when there is no password at all or the store refuses it; publish() then takes the
    // clicked box back.
    switchOn = stored;
    if (stored) {
        fieldEnabled = false;
        fieldText.clear();
    }
    publish();
}

// ---- The store ----

bool PreferenceLock::storePassword(const QString& password, int errorNumber)
{
    std::optional<PasswordRecord> made = PasswordRecord::make(password);
    if (!made) {
        appLog(QStringLiteral("Cannot update Prefs (error %1)").arg(errorNumber));
        logError(operation, QStringLiteral("no password record could be made"));
        return false;
    }
    return writeStore(made, errorNumber);
}

bool PreferenceLock::removePassword(int errorNumber)
{
    return writeStore(std::nullopt, errorNumber);
}

bool PreferenceLock::writeStore(const std::optional<PasswordRecord>& value, int errorNumber)
{
    QString error;
    const Value stored = value ? Value(value->toDictionary()) : Value();
    if (!CFPreferences_SetApplicationSupportAppValue(QLatin1String(passwordKey), stored,
                                                     storeIdentifier(), &error)) {
        appLog(QStringLiteral("Cannot update Prefs (error %1)").arg(errorNumber));
        logError(operation, error);
        dialogs.runAlert(QStringLiteral("The password cannot be stored"),
                         QStringLiteral("The preference lock is kept in the folder %1, which cannot "
                                        "be written from this account, so the lock stays as it was. "
                                        "Ask the administrator of this computer: the help page "
                                        "\"Preferences\" tells how the folder is prepared.")
                             .arg(paths::machineWideStore()),
                         {okButton});
        return false;
    }
    // Reached only after the store accepted; on the path above the earlier record stays and goes
    // on being checked.
    record = value;
    return true;
}

void PreferenceLock::alertUnreadable()
{
    dialogs.runAlert(QStringLiteral("The preference lock cannot be read"),
                     QStringLiteral("%1 cannot be read, so everything the lock protects stays locked. "
                                    "Ask the administrator of this computer to repair it: the help "
                                    "page \"Preferences\" tells how.")
                         .arg(unreadableFile),
                     {okButton});
}

// controlsChanged makes the window redraw the switch and the field, Prefslocking tells observers
// whether the lock is on; both fire even when the value is the same as before.
void PreferenceLock::publish()
{
    Q_EMIT controlsChanged();
    Q_EMIT Prefslocking(isPasswordSet());
}

}  // namespace tp
