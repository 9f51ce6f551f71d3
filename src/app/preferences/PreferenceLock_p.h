#pragma once
// The preference lock: one administrator's password for the whole workstation, which the designer's
// sheets, the protection of experiment nodes, the export of protected experiments, the calibration
// panel and the subject database ask for before they unlock. Its three states:
//
//   state                  switch           password field        stored password
//   no password            off, disabled    editable              none
//   password set, lock off off, enabled     editable              the password
//   locked                 on               disabled, empty       the password
//
// The password is kept as a salted hash record (PasswordRecord) under "Passwd" in the machine-wide
// store, and nowhere else: a user's own preferences can neither set nor lift it. A store that cannot
// be read, or a record that is damaged, keeps everything locked (every check refused) until an
// administrator repairs it. A write that the store refuses changes nothing and is reported.
// Main thread only.

#include "app/preferences/PasswordRecord.h"
#include "model/settings/PreferenceNames.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tp {

class DialogService;
class UserDefaults;

// Asks the person at the screen for the lock's password.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // Runs the password sheet modally until the editing of its field ends; the typed text, empty
    // when the sheet was closed without one.
    virtual QString runPasswordSheet() = 0;
};

class PreferenceLock : public QObject {
    Q_OBJECT

public:
    static constexpr const char* passwordKey = preference::oldPassword;

    // The pass phrase opens the encrypted form of earlier installations (encryptionPassPhrase());
    // alerts and the beep go through the dialogs.
    PreferenceLock(DialogService& dialogs, PasswordPrompt& prompt, UserDefaults& prefs,
                   QString passPhrase, QObject* parent = nullptr);
    ~PreferenceLock() override;

    // At start: reads the record from the machine-wide store. An old encrypted value, there or in
    // the user's defaults, is read once: kept as a record when the store holds none and can be
    // written, then removed where it was; it never replaces a record.
    void readStoredPassword();
    // The controls as the stored password wants them at the first awakening: locked with a
    // password (the field left empty), no password without one.
    void setUpControls();

    // Whether the lock is on: the callers ask for the password only then.
    bool isPasswordSet() const { return switchOn; }
    // Asks for the password and answers whether it is the stored one (without a stored password,
    // only an empty entry passes); a wrong one beeps.
    bool checkUnlockAuthorization();
    // The password field's action: sets a first password, or changes the password once the
    // current one is given.
    void setPassword(const QString& text);
    // The lock switch's action: on stores the field's password and locks; off asks for the
    // password and, given, removes it.
    void changeLockingAuthorization(bool on);
    // The field's text as it is typed, before its action.
    void setCustomPasswdText(const QString& text) { fieldText = text; }

    // ---- What the controls show ----
    bool authorizationLocking() const { return switchOn; }
    bool authorizationLockingEnabled() const { return switchEnabled; }
    bool customPasswdEnabled() const { return fieldEnabled; }
    const QString& customPasswdText() const { return fieldText; }

    bool hasStoredPassword() const { return record.has_value(); }
    // The store could not be read, or what it holds is damaged: everything stays locked.
    bool isUnreadable() const { return !unreadableFile.isEmpty(); }

Q_SIGNALS:
    // A control's state changed.
    void controlsChanged();
    // The observable "Prefslocking": isPasswordSet(), published after every change of the lock.
    void Prefslocking(bool locking);

private:
    void takeStoredValue(const Value& value, const QString& file);
    void takeUserCopy(bool machineHoldsValue);
    void forgetOldValue(const QString& file);
    bool migrate(const QString& password, const QString& from);
    void failClosed(const QString& file, const QString& reason);
    bool storePassword(const QString& password, int errorNumber);
    bool removePassword(int errorNumber);
    bool writeStore(const std::optional<PasswordRecord>& value, int errorNumber);
    void alertUnreadable();
    void publish();

    DialogService& dialogs;
    PasswordPrompt& prompt;
    UserDefaults& prefs;
    const QString encryptPswd;
    std::optional<PasswordRecord> record;
    QString unreadableFile;
    bool switchOn = false;
    bool switchEnabled = false;
    bool fieldEnabled = true;
    QString fieldText;
};

}  // namespace tp
