// The preference lock's states, its reading at start and its refusals, through a scripted dialog
// service and password sheet over a temporary machine-wide store.
#include "app/preferences/DataEncryption_p.h"
#include "app/preferences/MachineWideStore_p.h"
#include "app/preferences/PasswordRecord.h"
#include "app/preferences/PreferenceLock_p.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "support/WithoutFileOverride.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/ScriptedPasswordPrompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <deque>
#include <functional>

using namespace tp;
using namespace tp::test;

namespace {

// Runs the real lock against a real store in a temporary home; only the alerts and the password
// sheet are scripted. Each call of start() stands for another launch over the same files.
class PreferenceLockTest : public ::testing::Test {
protected:
    // The path ends with a separator, as storeFile() adds the file name with nothing in between.
    QString storeFolder() const { return paths::machineWideStore(); }
    QString storeFile() const { return storeFolder() + "com.morrowfield.Tessaphorine.plist"; }
    Value storedPassword() const
    {
        // A null value means that nothing is stored.
        return CFPreferences_CopyApplicationSupportAppValue("Passwd", currentApplicationIdentifier);
    }
    void storeValue(const Value& value)
    {
        // A failed assertion leaves only this helper, not the test that called it. A null value
        // clears the stored password.
        ASSERT_TRUE(CFPreferences_SetApplicationSupportAppValue("Passwd", value, currentApplicationIdentifier));
    }

    // A lock as at a start: the store read, the controls set up.
    std::unique_ptr<PreferenceLock> start(const QString& phrase = kLockPassPhrase)
    {
        // The store is read before the controls are set up, so that they start from what was found
        // there.
        auto lock = std::make_unique<PreferenceLock>(dialogs, prompt, prefs, phrase);
        lock->readStoredPassword();
        lock->setUpControls();
        return lock;
    }
    // Whether a check with this entry passes.
    bool opens(PreferenceLock& lock, const QString& typed)
    {
        // Assigning drops answers left over from an earlier check, so the sheet gets exactly this
        // entry.
        prompt.answers = {typed};
        return lock.checkUnlockAuthorization();
    }

    // The home comes first, so that it exists before the defaults are opened and is removed after
    // them. The locks made by start() work on the other three and must not outlive the fixture.
    TemporaryHome home;
    UserDefaults prefs;
    ScriptedDesignerDialogs dialogs;
    ScriptedPasswordPrompt prompt;
};

}  // namespace

// The rows form one sequence: each begins in the state the row before it left, so they can be
// neither reordered nor run alone. After each row a second lock reads the store as the next launch
// would.
TEST_F(PreferenceLockTest, TheLockMovesThroughItsStatesAndTheNextStartReadsEach)
{
    // With NoPassword the switch cannot be used, with SetUnlocked it can be turned on, and with
    // Locked it is on and the password field is closed.
    enum Shown { NoPassword, SetUnlocked, Locked };
    const struct {
        const char* name;
        std::function<void(PreferenceLock&)> act;
        // The entries handed to the sheet, in order. A row has to use up all of them, so this also
        // says how often the sheet is expected.
        std::deque<QString> typed;
        Shown shown;
        const char* alert;
        const char* storedPassword;  // null: none stored
    } rows[] = {
        {"set a", [](PreferenceLock& l) { l.setPassword("a"); }, {}, SetUnlocked, nullptr, "a"},
        {"switch on", [](PreferenceLock& l) { l.changeLockingAuthorization(true); }, {}, Locked, nullptr, "a"},
        {"off with a wrong password", [](PreferenceLock& l) { l.changeLockingAuthorization(false); },
         {"b"}, Locked, "Incorrect Password", "a"},
        {"off with a", [](PreferenceLock& l) { l.changeLockingAuthorization(false); }, {"a"},
         NoPassword, nullptr, nullptr},
        {"change with a wrong previous password",
         [](PreferenceLock& l) {
             // The first call needs no entry, as the row before removed the password. The second
             // asks for the previous one, gets "b" and is refused, so "a" stays stored and "c" is
             // never taken.
             l.setPassword("a");
             l.setPassword("c");
         },
         {"b"}, SetUnlocked, "Incorrect Password", "a"},
        {"change to empty", [](PreferenceLock& l) { l.setPassword(""); }, {"a"}, NoPassword, "Success!", nullptr},
    };

    auto lock = start();
    EXPECT_FALSE(lock->authorizationLocking());
    EXPECT_FALSE(lock->authorizationLockingEnabled());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The alerts of earlier rows, and of the checks on the second lock, must not count for
        // this one.
        dialogs.alerts.clear();
        prompt.answers = row.typed;
        row.act(*lock);
        EXPECT_EQ(lock->authorizationLocking(), row.shown == Locked);
        EXPECT_EQ(lock->authorizationLockingEnabled(), row.shown != NoPassword);
        EXPECT_EQ(lock->customPasswdEnabled(), row.shown != Locked);
        if (row.shown == Locked) {
            EXPECT_TRUE(lock->customPasswdText().isEmpty());
        }
        // This is true only while locked: a password that is stored but not switched on does not
        // count here.
        EXPECT_EQ(lock->isPasswordSet(), row.shown == Locked);
        EXPECT_EQ(dialogs.alertTitles(), row.alert ? QStringList{row.alert} : QStringList());
        // An entry left over would mean that the sheet was shown less often than the row expects.
        EXPECT_TRUE(prompt.answers.empty());

        // The next start: a stored password locks, none leaves nothing to lock.
        auto next = start();
        // After "set a" the running lock is still open, yet the next one starts locked: the
        // position of the switch is not kept, only the password is.
        EXPECT_EQ(next->isPasswordSet(), row.storedPassword != nullptr);
        EXPECT_EQ(next->authorizationLockingEnabled(), row.storedPassword != nullptr);
        EXPECT_TRUE(next->customPasswdText().isEmpty());
        EXPECT_EQ(storedPassword().isNull(), row.storedPassword == nullptr);
        // The stored form cannot be compared with the password, so the row is checked by trying
        // it, and "z" shows that not just any entry passes.
        if (row.storedPassword) {
            EXPECT_TRUE(opens(*next, row.storedPassword));
            EXPECT_FALSE(opens(*next, "z"));
        }
    }
}

TEST_F(PreferenceLockTest, TheLockIsPublishedAfterEveryChange)
{
    // Connected after the start, so only the three changes below are recorded.
    auto lock = start();
    std::vector<bool> published;
    QObject::connect(lock.get(), &PreferenceLock::Prefslocking, [&](bool on) { published.push_back(on); });
    lock->setPassword("a");
    lock->changeLockingAuthorization(true);
    prompt.answers = {"a"};
    lock->changeLockingAuthorization(false);
    // Setting a password publishes false, because the lock stays open until the switch is turned
    // on.
    EXPECT_EQ(published, (std::vector<bool>{false, true, false}));
}

TEST_F(PreferenceLockTest, WithoutAStoredPasswordOnlyAnEmptyEntryPasses)
{
    auto lock = start();
    EXPECT_TRUE(opens(*lock, ""));
    EXPECT_FALSE(opens(*lock, "a"));
    EXPECT_EQ(dialogs.beeps, 1);
    // Called directly, the check shows the sheet even with no password stored. Code that wants to
    // spare the user has to ask isPasswordSet() first.
    EXPECT_EQ(prompt.asked, 2);
}

// What cannot be read counts as locked, not as having no password; otherwise damaging the store
// would be enough to lift the lock.
TEST_F(PreferenceLockTest, AStoreThatCannotBeReadKeepsEverythingLocked)
{
    const struct {
        const char* name;
        std::function<void()> prepare;
    } rows[] = {
        {"a garbage store", [this] { home.writeFile("var/lib/Tessaphorine/com.morrowfield.Tessaphorine.plist", "garbage"); }},
        {"iterations as text",
         [this] {
             // The record is made for the empty password, so the empty entry tried below would
             // pass if the mistyped count were overlooked.
             Dictionary record = PasswordRecord::make("", PasswordRecord::minimumIterations)->toDictionary();
             record.setValue("Iterations", "1000");
             storeValue(record);
         }},
        {"an old value under another pass phrase",
         [this] { storeValue(dataEncryptedWithPassword("a", kLockPassPhrase + "x")); }},
        {"a file where the folder should be", [this] { home.writeFile("var/lib/Tessaphorine", "x"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts without a store; the last one needs the folder gone to put a file in its
        // place.
        QDir(home.file("var")).removeRecursively();
        row.prepare();
        const QByteArray before = readFile(storeFile());
        dialogs.alerts.clear();
        prompt.asked = 0;
        // The capture has to be there before the start, since the error is logged while the store
        // is read.
        LogCapture capture;
        auto lock = start();
        EXPECT_TRUE(lock->isPasswordSet());
        EXPECT_TRUE(lock->isUnreadable());
        EXPECT_EQ(capture.lines().filter("Error in PreferenceLock").size(), 1);
        EXPECT_TRUE(capture.contains(storeFile()));
        // An empty entry is what passes when no password is stored, so it is the one to try here.
        EXPECT_FALSE(opens(*lock, ""));
        lock->changeLockingAuthorization(false);
        EXPECT_TRUE(lock->authorizationLocking());
        // No entry could be right, so the user gets an alert instead of the sheet: one for the
        // check and one for the switch, two in all.
        EXPECT_EQ(prompt.asked, 0);
        EXPECT_EQ(dialogs.alertTitles(), QStringList(2, "The preference lock cannot be read"));
        // Neither the start nor the refused attempts may touch the file, so that it can still be
        // repaired.
        EXPECT_EQ(readFile(storeFile()), before);
    }
}

TEST_F(PreferenceLockTest, AFolderThatCannotBeReadKeepsEverythingLocked)
{
    storeValue(PasswordRecord::make("a", PasswordRecord::minimumIterations)->toDictionary());
    // Without read and execute rights the file in the folder cannot even be looked up. That must
    // not be mistaken for a store that was never written.
    ASSERT_TRUE(QFile::setPermissions(storeFolder(), QFileDevice::WriteOwner));
    {
        // Permission bits do not hold back a privileged account, so that right is given up while
        // the lock is tried. The block ends before the folder is opened again.
        const WithoutFileOverride asAnyUser;
        LogCapture capture;
        auto lock = start();
        EXPECT_TRUE(lock->isUnreadable());
        EXPECT_TRUE(capture.contains(storeFile()));
        EXPECT_FALSE(opens(*lock, ""));
        // Even the right password is refused, as there is no record to check it against.
        EXPECT_FALSE(opens(*lock, "a"));
    }
    // The owner needs these rights back to empty the folder when the temporary home is removed.
    QFile::setPermissions(storeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(PreferenceLockTest, AUsersOwnOldPasswordNeitherSetsNorLiftsTheMachineRecord)
{
    storeValue(PasswordRecord::make("admin", PasswordRecord::minimumIterations)->toDictionary());
    // The user's own entry holds the empty password. If it were preferred to the machine's record,
    // an empty entry would open the lock.
    prefs.setObject(dataEncryptedWithPassword("", kLockPassPhrase), "Passwd");
    auto lock = start();
    EXPECT_TRUE(lock->isPasswordSet());
    EXPECT_FALSE(opens(*lock, ""));
    EXPECT_TRUE(opens(*lock, "admin"));
    // The old entry is dropped at the start although it was not used, so it cannot come back into
    // play once the machine's record is gone.
    EXPECT_FALSE(prefs.contains("Passwd"));
}

TEST_F(PreferenceLockTest, AnOldPasswordBecomesARecordThatTheSamePasswordOpens)
{
    // In the machine-wide store: replaced there by its record.
    storeValue(dataEncryptedWithPassword("lab", kLockPassPhrase));
    // The start itself converts the value; no password has to be typed for it, because the old
    // form can be decrypted.
    auto lock = start();
    EXPECT_TRUE(lock->isPasswordSet());
    EXPECT_TRUE(PasswordRecord::fromValue(storedPassword()));
    // A further start has only the new record to go by, which shows that the password survived the
    // change of form.
    EXPECT_TRUE(opens(*start(), "lab"));

    // In the user's defaults with no record in the store: moved into the store.
    storeValue(Value());
    prefs.setObject(dataEncryptedWithPassword("room", kLockPassPhrase), "Passwd");
    // With the store empty, the user's password becomes the machine's and leaves the defaults, so
    // it is kept in one place.
    lock = start();
    EXPECT_FALSE(prefs.contains("Passwd"));
    EXPECT_TRUE(PasswordRecord::fromValue(storedPassword()));
    EXPECT_TRUE(opens(*start(), "room"));
    // The password cleared above must not return with the move.
    EXPECT_FALSE(opens(*start(), "lab"));
}

TEST_F(PreferenceLockTest, AStoreFolderThatCannotBeWrittenRefusesThePasswordAndSaysSo)
{
    ASSERT_TRUE(QDir().mkpath(storeFolder()));
    // The folder stays readable, so the start finds no password and does not report the store as
    // unreadable; only writing fails.
    ASSERT_TRUE(QFile::setPermissions(storeFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                         QFileDevice::ReadOther | QFileDevice::ExeOther));
    const WithoutFileOverride asAnyUser;
    auto lock = start();
    LogCapture capture;
    lock->setPassword("x");
    EXPECT_TRUE(capture.contains("Cannot update Prefs (error 5)"));
    // Asserted, since the next line takes the first alert from the list.
    ASSERT_EQ(dialogs.alertTitles(), QStringList{"The password cannot be stored"});
    EXPECT_TRUE(dialogs.alerts.front().message.contains(storeFolder()));
    // The lock must not go on as if the password were set: it would be gone at the next start.
    EXPECT_FALSE(lock->authorizationLockingEnabled());
    EXPECT_FALSE(lock->hasStoredPassword());
    // Anything still held back is written out first. The password must not have slipped into the
    // user's defaults instead, nor into a file of the same name in the user's own folder.
    prefs.synchronize();
    EXPECT_FALSE(prefs.contains("Passwd"));
    EXPECT_TRUE(QDir(storeFolder()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paths::applicationSupport() + "com.morrowfield.Tessaphorine.plist"));
}

TEST_F(PreferenceLockTest, NoFileWrittenAndNoLogLineHoldsThePassword)
{
    LogCapture capture;
    auto lock = start();
    lock->setPassword("pa55phrase");
    lock->changeLockingAuthorization(true);
    // This lock is dropped at once; it is there for what reading the stored record might log.
    start();
    prefs.synchronize();
    // Without this check the search below would also pass if nothing had been written.
    ASSERT_TRUE(QFileInfo::exists(storeFile()));
    const QByteArray password("pa55phrase");
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QByteArray bytes = readFile(file);
        EXPECT_FALSE(bytes.contains(password)) << file.toStdString();
        // An XML property list holds bytes as Base64, so a password stored as raw data would show
        // up only in this form.
        EXPECT_FALSE(bytes.contains(password.toBase64())) << file.toStdString();
    }
    EXPECT_FALSE(capture.lines().join('\n').contains("pa55phrase"));
}
