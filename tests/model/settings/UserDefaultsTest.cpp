/*
 * Exercises the preferences store through its property list file in a temporary home. Values go in
 * with setObject and reach the disk either through synchronize or by themselves a little later; a
 * new UserDefaults then reads them back. The other tests cover who may read the file, what becomes
 * of one that cannot be parsed, and what remains after a failed write.
 */
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/UserDefaults.h"
#include "model/values/PropertyListIO.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace tp;
using tp::test::readFile;
using tp::test::TemporaryHome;

namespace {

// Whole seconds in UTC, because an XML property list stores dates without fractions and a finer
// time would not come back equal.
const QDateTime someDate = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

// Holds one value of each kind, nested containers included. The data starts with a zero byte, so
// its length is passed explicitly; otherwise the array would end up empty.
Dictionary valuesOfEveryKind()
{
    return Dictionary{
        {"flag", true},
        {"whole", 42},
        {"real", 0.125},
        {"text", "Times-Roman 36"},
        {"date", someDate},
        {"data", QByteArray("\x00\x01\xff", 3)},
        {"list", Array{"a", 2}},
        {"entry", Dictionary{{"DeviceProduct", "Pad"}, {"DeviceIndex", 1}}},
    };
}

}  // namespace

TEST(UserDefaults, KeepsEveryKindOfValueWithItsTypeAcrossAWrite)
{
    TemporaryHome home;
    const Dictionary expected = valuesOfEveryKind();
    {
        // The writing store is gone before the reading one is built, so the values compared below
        // come from the file.
        UserDefaults prefs;
        EXPECT_EQ(prefs.path(), paths::userDefaultsFile());
        expected.forEach([&](const QString& key, const Value& value) { prefs.setObject(value, key); });
        ASSERT_TRUE(prefs.synchronize());
    }
    const UserDefaults reread;
    EXPECT_EQ(reread.keys(), expected.keys());
    expected.forEach([&](const QString& key, const Value& value) {
        const Value stored = reread.objectForKey(key);
        // The type is checked apart from the value, so that a flag coming back as a number, for
        // instance, shows up as such.
        EXPECT_EQ(stored.type(), value.type()) << key.toStdString();
        EXPECT_EQ(stored, value) << key.toStdString();
    });
    // The file is an XML property list.
    EXPECT_TRUE(readFile(paths::userDefaultsFile()).startsWith("<?xml"));
}

TEST(UserDefaults, NullRemovesAKeyAndAFlagOverANumberIsAChange)
{
    TemporaryHome home;
    UserDefaults prefs;
    // Counts the real changes: storing 1, replacing it by true and removing the key make three,
    // while storing 1 again adds none.
    QSignalSpy changes(&prefs, &UserDefaults::valueChanged);
    prefs.setObject(1, "key");
    prefs.setObject(1, "key");  // the same value changes nothing
    prefs.setObject(true, "key");
    EXPECT_TRUE(prefs.objectForKey("key").isBool());
    prefs.setObject(Value(), "key");
    EXPECT_FALSE(prefs.contains("key"));
    EXPECT_EQ(changes.count(), 3);
}

TEST(UserDefaults, StoredContainersAreCopiesOfTheCallers)
{
    TemporaryHome home;
    UserDefaults prefs;
    Dictionary entry{{"DeviceProduct", "Pad"}};
    prefs.setObject(entry, "entry");
    entry.setValue("DeviceProduct", "Changed behind the store's back");
    // Changes a dictionary taken out of the store; together with the line above, this shows that
    // neither the caller's original nor a fetched value is tied to what is stored.
    prefs.objectForKey("entry").toDictionary().setValue("DeviceProduct", "Changed through a copy");
    EXPECT_EQ(prefs.objectForKey("entry").toDictionary().stringValue("DeviceProduct"), "Pad");
}

TEST(UserDefaults, WritesSoonAfterAChangeWithoutBeingAsked)
{
    TemporaryHome home;
    UserDefaults prefs;
    prefs.setObject(30, "NbDaysCalibrationWarning");
    EXPECT_TRUE(prefs.hasUnsavedChanges());
    // Nothing calls synchronize here. qWaitFor keeps processing events while it waits, which gives
    // a delayed write the chance to run, and gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([] { return QFileInfo::exists(paths::userDefaultsFile()); }, 5000));
    EXPECT_FALSE(prefs.hasUnsavedChanges());
    EXPECT_EQ(plist::readFile(paths::userDefaultsFile())->toDictionary().intValue("NbDaysCalibrationWarning"), 30);
}

TEST(UserDefaults, OnlyTheirOwnerCanReadThem)
{
    // A new file and one another writer left readable by all both end up the owner's alone,
    // whatever the process's file-creation mask lets through.
    const mode_t previousMask = ::umask(022);
    for (const bool existedReadable : {false, true}) {
        SCOPED_TRACE(existedReadable ? "an existing readable file" : "a new file");
        TemporaryHome home;
        if (existedReadable) {
            // writeFile takes a path relative to the home, hence the conversion from the absolute
            // one.
            home.writeFile(QDir(home.path()).relativeFilePath(paths::userDefaultsFile()),
                           plist::toData(Dictionary{{"Old", 1}}));
            // Sets the wide rights explicitly, so that this case does not depend on how the helper
            // creates files.
            QFile::setPermissions(paths::userDefaultsFile(), QFile::ReadOwner | QFile::WriteOwner |
                                                                 QFile::ReadGroup | QFile::ReadOther);
        }
        UserDefaults prefs;
        prefs.setObject("a pass phrase", "SomeSecret");
        ASSERT_TRUE(prefs.synchronize());
        // Masks out the owner's bits and asks that no read or write right for group or others is
        // left.
        EXPECT_EQ(QFileInfo(paths::userDefaultsFile()).permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());
        EXPECT_EQ(UserDefaults().objectForKey("SomeSecret").toString(), "a pass phrase");
    }
    ::umask(previousMask);
}

TEST(UserDefaults, AnUnreadableFileIsSetAsideWholeAndTheDefaultsApply)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QByteArray valid = plist::toData(Dictionary{{"PreviewSize", 256}});
    // The second case is a well-formed property list, but its root is an array where the store
    // needs a dictionary, so parsing alone is not enough to accept a file.
    const Case cases[] = {
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n\x00\x00garbage", 18)},
        {"array root", plist::toData(Array{"PreviewSize", 256})},
        {"truncated XML", valid.left(valid.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        const QString path = home.writeFile(".config/com.morrowfield.Tessaphorine.plist", c.bytes);
        LogCapture log;
        UserDefaults prefs;
        EXPECT_TRUE(prefs.keys().isEmpty());
        const QString aside = prefs.setAsidePath();
        ASSERT_FALSE(aside.isEmpty());
        // Exactly one line is logged, and it names both the bad file and the place it was moved
        // to, so the user can find the old settings.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().contains(path));
        EXPECT_TRUE(log.lines().first().contains(aside));

        // The next write puts a new file in place and leaves the old bytes beside it.
        prefs.setObject(128, "PreviewSize");
        ASSERT_TRUE(prefs.synchronize());
        EXPECT_EQ(readFile(aside), c.bytes);
        EXPECT_EQ(plist::readFile(path)->toDictionary().intValue("PreviewSize"), 128);

        // A second bad file does not replace the first one set aside.
        home.writeFile(".config/com.morrowfield.Tessaphorine.plist", "again garbage");
        const UserDefaults second;
        // The second file needs a name of its own; reusing the first would destroy the bytes kept
        // there.
        EXPECT_NE(second.setAsidePath(), aside);
        EXPECT_EQ(readFile(aside), c.bytes);
        EXPECT_EQ(readFile(second.setAsidePath()), "again garbage");
    }
}

TEST(UserDefaults, AFailedWriteIsLoggedWithThePathAndLeavesThePreviousFileWhole)
{
    TemporaryHome home;
    const QByteArray previous = plist::toData(Dictionary{{"PreviewSize", 256}});
    const QString path = home.writeFile(".config/com.morrowfield.Tessaphorine.plist", previous);
    // Reads the file while the folder is still in place, so only the later write meets the
    // obstacle.
    UserDefaults prefs;
    prefs.setObject(512, "PreviewSize");
    // The folder goes away and a plain file takes its place: nothing can be written there.
    ASSERT_TRUE(QDir(home.path()).rename(".config", ".config-kept"));
    home.writeFile(".config", "a file, not a folder");

    LogCapture log;
    EXPECT_FALSE(prefs.synchronize());
    EXPECT_TRUE(log.contains("Error in UserDefaults"));
    EXPECT_TRUE(log.contains(path));
    // The change stays pending after the failure, so it is not taken for saved and a later write
    // can still store it.
    EXPECT_TRUE(prefs.hasUnsavedChanges());
    // The old file moved along with the renamed folder, so its untouched bytes are looked up
    // there.
    EXPECT_EQ(readFile(home.file(".config-kept/com.morrowfield.Tessaphorine.plist")), previous);
}
