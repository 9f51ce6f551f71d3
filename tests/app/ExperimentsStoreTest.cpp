/*
 * Drives the experiments store through a whole AppController over a temporary home folder, with
 * scripted dialogs in place of a user. A test typically installs a store file or demos, starts a
 * designer, acts on it, and compares a short picture of the tree, the two logs, the alerts and the
 * bytes on disk. The fixture owns the designer and replaces it to play a restart, so what a test
 * wants to see again after one has to be on disk first. The scripted dialogs outlive these
 * restarts, so their recorded alerts add up until a test clears them.
 */
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/store/ExperimentsStore.h"
#include "data/SetExportDataSource.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/settings/Backups.h"
#include "model/values/PropertyListIO.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"
#include "widgets/tables/KeyedRowsModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <functional>


using namespace tp;
using namespace tp::test;

namespace {

class ExperimentsStoreTest : public ::testing::Test {
protected:
    // The home folder is a member and so exists before this body runs. The variable is set here,
    // before any designer is made, so that a start finds the demos of this test and not those of
    // the machine.
    ExperimentsStoreTest()
    {
        savedResources = qgetenv("TESSAPHORINE_RESOURCES");
        qputenv("TESSAPHORINE_RESOURCES", QFile::encodeName(home.file("resources")));
    }
    // The designer goes first, while the environment it was started under still holds. A variable
    // that was unset and one that was set but empty both read as empty here, and both end up
    // unset.
    ~ExperimentsStoreTest() override
    {
        designer.reset();
        if (savedResources.isEmpty())
            qunsetenv("TESSAPHORINE_RESOURCES");
        else
            qputenv("TESSAPHORINE_RESOURCES", savedResources);
    }

    // A failed ASSERT returns from this helper only; the calling test goes on after it. The same
    // holds for startWith() and writeHostile().
    void placeDemo(const Array& entries)
    {
        QDir().mkpath(home.file("resources"));
        ASSERT_TRUE(plist::writeFile(home.file("resources/DemoExperiments.etspx"), setOf(entries)));
    }

    // A new designer over the same home, as after a restart.
    AppController& restart()
    {
        // The old designer must be gone before the new one is built. Assigning straight over it
        // would build the second while the first is still alive, with both working on the same
        // store file.
        designer.reset();
        designer = std::make_unique<AppController>(dialogs);
        // EXPECT and not ASSERT, because ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(designer->loadExperimentsAtSetUp());
        return *designer;
    }

    // Finds the first top-level node of that name and does not look into folders. The result is
    // null where there is none.
    TreeNode::Ptr topLevel(const QString& name) const
    {
        for (const TreeNode::Ptr& child : designer->treeData()->children())
            if (simpleNodeData(child)->name() == name)
                return child;
        return nullptr;
    }

    // The picture shows names, with the children of a folder in brackets. An experiment appears by
    // its name alone even when it has children, and identifiers and properties do not show, so
    // tests that care about those compare the dictionary form or expID() as well.
    QString tree() const { return picture(designer->treeData()->children()); }
    QString designerLog() const { return designer->designerLog().plainText(); }

    // Installs a store holding these top-level entries (before Storage and Trash).
    void startWith(const Array& entries)
    {
        // The entries need no Storage or Trash of their own: the start adds both behind them, so
        // an empty list gives "Storage[],Trash[]". A store already at this path is replaced.
        ASSERT_TRUE(plist::writeFile(ExperimentsStore::storePath(), setOf(entries)));
        restart();
    }

    // The reference belongs to the current designer and dangles after restart(), so tests ask for
    // it anew each time and do not keep it.
    ExperimentsStore& experiments() const { return designer->experimentsStore(); }

    TemporaryHome home;
    ScriptedDesignerDialogs dialogs;
    std::unique_ptr<AppController> designer;
    QByteArray savedResources;
};

// Builds a separate tree from the entries and hands out its children, ready to be put into
// Storage, Trash or a package without going through an import.
TreeNode::List nodesOf(const Array& entries)
{
    return SimpleTreeNode::treeFromDictionary(setOf(entries))->children();
}

}  // namespace

// ---- Loading at set-up and the demo experiments ----

TEST_F(ExperimentsStoreTest, FirstStartMergesTheDemosOnceAndBringsBackOneMovedAway)
{
    placeDemo({experimentEntry("Demo A", "00001"), experimentEntry("Demo B", "00002")});
    // The capture has to exist before the restart, because the lines looked for are written while
    // the designer starts.
    LogCapture capture;
    restart();
    // A store that does not exist yet is no error: one plain line in the application log.
    EXPECT_FALSE(designerLog().contains("Cannot open"));
    EXPECT_TRUE(capture.contains("No experiments file yet at " + ExperimentsStore::storePath()));
    EXPECT_EQ(tree(), "Storage[Demo A,Demo B],Trash[]");
    EXPECT_TRUE(capture.contains("DEFAULT_EXPERIMENTS added"));
    EXPECT_EQ(experiments().currentexperimentsfile(), ExperimentsStore::storePath());
    EXPECT_EQ(experiments().storageNode(), topLevel("Storage"));
    EXPECT_EQ(experiments().trashNode(), topLevel("Trash"));
    // Without this save the next start would find no store again and would only repeat the first
    // start.
    ASSERT_TRUE(designer->SaveExperiments());

    // Drops the lines of the first start, so that the check below can be met only by what the
    // second one writes.
    capture.clear();
    restart();
    EXPECT_EQ(tree(), "Storage[Demo A,Demo B],Trash[]");
    EXPECT_TRUE(capture.contains("DEFAULT_EXPERIMENTS may have been updated"));
    EXPECT_FALSE(designerLog().contains("Cannot open"));

    // A demo deleted into the Trash comes back at the next start; one in a folder of Storage
    // does not count as present.
    const TreeNode::Ptr demoA = experiments().storageNode()->childAtIndex(0);
    // A move is made of two steps, taking the node out and adding it to the Trash. The local
    // pointer keeps the node alive in between.
    experiments().removeNode(demoA);
    experiments().addItemToTrash({demoA});
    ASSERT_TRUE(designer->SaveExperiments());
    restart();
    // The demo is back ahead of Demo B, and the copy in the Trash stays where it is: the start
    // adds a fresh one and does not move the deleted one back.
    EXPECT_EQ(tree(), "Storage[Demo A,Demo B],Trash[Demo A]");
}

TEST_F(ExperimentsStoreTest, AStoreSavedAndLoadedBackIsTheSameTree)
{
    // One value of each kind that has to survive the file: text, a fraction, a whole number,
    // booleans beside the word "YES", a date, raw bytes and a nested dictionary. The bytes begin
    // with a zero, so the length 3 is given; without it the array would end at that zero and be
    // empty.
    const Dictionary settings{{"ExpID", "0000K"},
                              {"ViewingDistance", 573.5},
                              {"Repeats", 12},
                              {"Flags", Array{true, false, "YES"}},
                              {"Created", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc())},
                              {"Lookup", QByteArray("\x00\x01\xff", 3)},
                              {"Nested", Dictionary{{"Colour", "0.5;0.5;0.5;1"}}}};
    Dictionary experiment = experimentEntry("Contrast", "0000K",
                                            {groupEntry("Method", "Method",
                                                        {leafEntry("Grating", "Visual")})});
    experiment.setValue("Properties", settings);
    startWith({experiment, groupEntry("Pilot", "Undefined", {experimentEntry("Old", "0000L")})});
    EXPECT_EQ(tree(), "Contrast,Pilot[Old],Storage[],Trash[]");
    // The full dictionary form is compared, since the picture of the tree would not show a
    // property that was lost or changed its type.
    const Dictionary before = rootFormFromItems(designer->treeData()->children());
    ASSERT_TRUE(designer->SaveExperiments());

    restart();
    EXPECT_EQ(rootFormFromItems(designer->treeData()->children()), before);
}

TEST_F(ExperimentsStoreTest, AFailedSaveIsLoggedAndLeavesThePreviousFileWhole)
{
    startWith({experimentEntry("Contrast", "00001")});
    ASSERT_TRUE(designer->SaveExperiments());
    const QByteArray saved = readFile(ExperimentsStore::storePath());
    // The tree now differs from the file, so a save that got through in spite of the obstacles
    // would change the bytes compared below.
    experiments().addItemToStorage(nodesOf({experimentEntry("New", "00002")}));

    // A folder the program may not write to; the superuser writes anyway, so for it the file
    // system refuses the bytes instead.
    const QString folder = QFileInfo(ExperimentsStore::storePath()).absolutePath();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    bool savedAgain = true;
    {
        // No store fits into 16 bytes, so the write cannot complete. The inner block lifts the
        // limit right after the save, before anything else in the test has to write.
        const test::FileSizeLimit fullDisk(16);
        savedAgain = designer->SaveExperiments();
    }
    // Write permission comes back before the checks, so that the temporary home can be cleared
    // away whatever they find.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(savedAgain);
    EXPECT_TRUE(designerLog().contains("Could not save the experiments to " +
                                       ExperimentsStore::storePath()));
    EXPECT_EQ(readFile(ExperimentsStore::storePath()), saved);
    // The store is alone in its folder: the failed save left no half-written or temporary file
    // beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"DefaultExperiments.etspx"});
}

// ---- Hostile experiments files ----

namespace {

// Writes the text directly, with the arrays balanced: two levels give an array holding an empty
// array. The root carries the right group name, so a refusal has to come from the depth. At 15
// bytes a level, 100 000 levels are only about 1.5 MB, far below the oversized case, yet a reader
// that calls itself once per level would run out of stack.
QByteArray deeplyNested(int levels)
{
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    bytes += "<dict><key>Group</key><string>OVRoot</string><key>Entries</key>";
    for (int i = 0; i < levels; ++i)
        bytes += "<array>";
    for (int i = 0; i < levels; ++i)
        bytes += "</array>";
    bytes += "</dict></plist>\n";
    return bytes;
}

// A binary property list whose root dictionary holds itself under the key "a".
QByteArray selfReferringBinary()
{
    QByteArray bytes("bplist00");
    bytes += QByteArray("\xD1\x01\x00", 3);  // object 0: {object 1: object 0}
    bytes += QByteArray("\x51\x61", 2);      // object 1: "a"
    // The header takes 8 bytes, so object 0 starts at 8. Its 3 bytes put object 1 at 11, and the 2
    // bytes of that one put this table at 13, the number the trailer gives. Changing the length of
    // an object means changing these offsets and the trailer with it.
    bytes += QByteArray("\x08\x0B", 2);      // offsets of the two objects
    // The counts in the trailer are eight-byte numbers with the highest byte first, so a small
    // value goes into the last byte of each: 15, 23 and 31.
    QByteArray trailer(32, '\0');
    trailer[6] = 1;    // offset size
    trailer[7] = 1;    // reference size
    trailer[15] = 2;   // objects
    trailer[23] = 0;   // top object
    trailer[31] = 13;  // offset table
    return bytes + trailer;
}

// The label goes into the failure messages, as the tests run over all cases in one loop and would
// otherwise not tell which one failed.
struct HostileFile {
    const char* what;
    QByteArray bytes;
    qint64 sparseSize = 0;  // a file of this size, holes only
};

// Two kinds of file are mixed on purpose: some cannot be read as a property list, while the array
// root and the foreign group are well formed and fail only on the shape of the tree. The last one
// is 65 MiB; the cast comes before the shift so that the size is worked out in 64 bits.
std::vector<HostileFile> hostileFiles()
{
    return {
        {"garbage", QByteArray("\x89PNG this is not a property list at all", 39)},
        {"an array root", plist::toData(Array{experimentEntry("X", "00009")})},
        {"no OVRoot root", plist::toData(Dictionary{{"Group", "Other"},
                                                    {"Entries", Array{experimentEntry("X")}}})},
        {"100 000 nested levels", deeplyNested(100'000)},
        {"a self-referring binary property list", selfReferringBinary()},
        {"a file over the size bound", {}, qint64(65) << 20},
    };
}

// Truncating matters because the callers write one case after another to the same path. Growing
// the file by resize() writes no data: the added part reads as zeros and need not take up disk
// space.
void writeHostile(const QString& path, const HostileFile& hostile)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(hostile.bytes);
    if (hostile.sparseSize > 0) {
        ASSERT_TRUE(out.resize(hostile.sparseSize));
    }
}

}  // namespace

TEST_F(ExperimentsStoreTest, HostileSetsImportNothingAndChangeNothing)
{
    startWith({experimentEntry("Contrast", "00001")});
    // Taken once for all cases: they run against the same designer, so a change made by one file
    // would also show in the rounds after it.
    const Dictionary before = rootFormFromItems(designer->treeData()->children());
    for (const HostileFile& hostile : hostileFiles()) {
        const QString path = home.file("hostile.etspx");
        writeHostile(path, hostile);
        experiments().importExperimentsFile(path, false);
        EXPECT_EQ(rootFormFromItems(designer->treeData()->children()), before) << hostile.what;
    }
}

TEST_F(ExperimentsStoreTest, AHostileStoreIsKeptBesideAndAnEmptyTreeGoesIn)
{
    placeDemo({experimentEntry("Demo", "00001")});
    for (const HostileFile& hostile : hostileFiles()) {
        const QString store = ExperimentsStore::storePath();
        QDir folder(QFileInfo(store).absolutePath());
        // Clears what the round before set aside, so that exactly one such file can be expected
        // below.
        for (const QString& aside : folder.entryList({"DefaultExperiments.etspx.unreadable-*"}))
            folder.remove(aside);
        writeHostile(store, hostile);
        // Read back from the disk and not taken from the case, because the oversized file has its
        // content only there.
        const QByteArray original = readFile(store);

        restart();
        EXPECT_EQ(tree(), "Storage[Demo],Trash[]") << hostile.what;
        const QStringList asides = folder.entryList({"DefaultExperiments.etspx.unreadable-*"});
        ASSERT_EQ(asides.size(), 1) << hostile.what;
        EXPECT_TRUE(designerLog().contains(folder.filePath(asides.first()))) << hostile.what;
        EXPECT_EQ(readFile(folder.filePath(asides.first())), original) << hostile.what;
        // The next save makes a new store; the one set aside stays.
        EXPECT_TRUE(designer->SaveExperiments()) << hostile.what;
        EXPECT_EQ(readFile(folder.filePath(asides.first())), original) << hostile.what;
    }
}

// A store damaged between two starts (bytes overwritten, or the file cut short) leaves the designer
// with the demos only: one alert at start names the file kept and how to have the experiments back,
// from the newest backup archive on the Desktop that holds them when there is one.
TEST_F(ExperimentsStoreTest, ADamagedStoreIsToldInOneAlertNamingTheFileKeptAndTheBackup)
{
    placeDemo({experimentEntry("Demo", "00001")});
    // After this start the store holds Contrast at the top level and the demo in Storage. A later
    // tree without Contrast therefore shows that the experiments came from the demos alone.
    startWith({experimentEntry("Contrast", "00002")});
    ASSERT_TRUE(designer->SaveExperiments());
    const QString store = ExperimentsStore::storePath();
    const QByteArray good = readFile(store);
    const QString desktop = paths::desktop();
    QDir().mkpath(desktop);
    const QString older = desktop + "/01012026_090000.ztspx";
    const QString newest = desktop + "/02012026_090000.ztspx";
    const QString unrelated = desktop + "/photos.ztspx";
    // Checks the number of bytes written too, since a short write would put a different damage
    // into the store than the case describes.
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    // The file has to be open for its time to be set. It is opened for reading and writing because
    // opening for writing alone would empty the archive.
    const auto age = [](const QString& path, int days) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime));
    };
    // The order of the cases counts: the archives made in the second round stay on the Desktop, so
    // the case that expects none has to run first. Each damage function takes the bytes by value
    // and leaves the good copy whole for the next round. The first overwrites eight bytes with
    // eight, so the length stays the same; the second drops the latter half.
    const struct {
        const char* what;
        std::function<QByteArray(QByteArray)> damage;
        bool backups;
    } cases[] = {
        {"eight bytes overwritten", [](QByteArray bytes) { return bytes.replace(bytes.size() / 2, 8, "<<<<<<<<"); },
         false},
        {"cut to half", [](QByteArray bytes) { return bytes.left(bytes.size() / 2); }, true},
    };
    for (const auto& c : cases) {
        QDir folder(QFileInfo(store).absolutePath());
        for (const QString& aside : folder.entryList({"DefaultExperiments.etspx.unreadable-*"}))
            folder.remove(aside);
        if (c.backups) {
            // The round before left no good store behind. It has to be back in place before the
            // archives are made, or they would not hold the experiments that the alert is to
            // offer.
            writeFile(store, good);
            ASSERT_TRUE(ZipArchiveBackup(older));
            ASSERT_TRUE(ZipArchiveBackup(newest));
            home.writeFile("photos.zip", "not a backup");
            // This file has the extension of a backup but not its content, and it keeps its fresh
            // file time. A choice by extension and time alone would pick it, so its absence from
            // the alert shows that the content is looked at.
            ASSERT_TRUE(QFile::copy(home.file("photos.zip"), unrelated));
            // Archives made one right after the other could carry nearly the same time. Three and
            // two days back put them in a clear order, the same as that of their names.
            age(older, 3);
            age(newest, 2);
        }
        const QByteArray damaged = c.damage(good);
        writeFile(store, damaged);
        // Leaves only what the coming start shows, which has to be a single alert.
        dialogs.alerts.clear();

        restart();

        EXPECT_EQ(tree(), "Storage[Demo],Trash[]") << c.what;
        const QStringList asides = folder.entryList({"DefaultExperiments.etspx.unreadable-*"});
        ASSERT_EQ(asides.size(), 1) << c.what;
        const QString kept = folder.filePath(asides.first());
        EXPECT_EQ(readFile(kept), damaged) << c.what;
        ASSERT_EQ(dialogs.alerts.size(), 1u) << c.what;
        EXPECT_EQ(dialogs.alerts[0].title, "Your experiments file could not be read") << c.what;
        const QString& told = dialogs.alerts[0].message;
        EXPECT_TRUE(told.contains("'" + kept + "'")) << c.what << ": " << told.toStdString();
        EXPECT_TRUE(told.contains("Experiments > Import Experiments")) << c.what;
        if (c.backups) {
            EXPECT_TRUE(told.contains("'" + newest + "'")) << c.what << ": " << told.toStdString();
            EXPECT_FALSE(told.contains(older)) << c.what;
            EXPECT_FALSE(told.contains(unrelated)) << c.what;
            EXPECT_TRUE(told.contains("Experiments > Restore Experiments")) << c.what;
        } else {
            EXPECT_TRUE(told.contains("No backup archive")) << c.what << ": " << told.toStdString();
        }
    }
    // A first start, with no store at all, tells nothing.
    QFile::remove(store);
    // The file set aside and the archives of the last round are still there, so the silence below
    // comes from the missing store alone.
    dialogs.alerts.clear();
    restart();
    EXPECT_TRUE(dialogs.alerts.empty());
}

// The alert says what was wrong with the store, the way it was kept, and offers to mend a copy in
// a text editor only where there is XML to mend: never "Unknown error", never "byte for byte" of a
// folder, never mending of an empty file.
TEST_F(ExperimentsStoreTest, EachKindOfUnreadableStoreIsToldAsWhatItIs)
{
    placeDemo({experimentEntry("Demo", "00001")});
    const QString store = ExperimentsStore::storePath();
    // Serves as the source of the cut XML: the first half of a good store still begins as a
    // property list but never closes its elements.
    QByteArray whole = plist::toData(setOf({experimentEntry("Contrast", "00002")}));
    const auto writeStore = [&store](const QByteArray& bytes) {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    // The texts join around paths known only at run time: "said" begins with the quote that closes
    // the store's path, and "kept" ends with the quote that opens the path of the kept item. The
    // folder case comes first, when nothing is at the path yet, and its mkpath() also makes the
    // parent folder that the later cases write into.
    const struct {
        const char* what;
        std::function<void()> make;
        const char* said;  // after the store's path
        const char* kept;
        bool mendable;
    } cases[] = {
        {"a folder", [&store] { ASSERT_TRUE(QDir().mkpath(store)); }, "' is a folder, not a file.",
         "The folder is kept, whole, as '", false},
        {"an empty file", [&] { writeStore({}); }, "' is empty: it holds no experiments.",
         "The empty file is kept as '", false},
        {"bytes that are not XML", [&] { writeStore(QByteArray("\x89PNG this is no property list")); },
         "' could not be read (not a property list).", "It is kept, byte for byte, as '", false},
        {"XML cut short", [&] { writeStore(whole.left(whole.size() / 2)); }, "' could not be read (its XML is damaged).",
         "It is kept, byte for byte, as '", true},
        {"a list at the root", [&] { writeStore(plist::toData(Array{experimentEntry("X", "00009")})); },
         "' is a property list but holds no experiments tree (the root of the property list is not a dictionary).",
         "It is kept, byte for byte, as '", false},
        {"another program's dictionary", [&] { writeStore(plist::toData(Dictionary{{"Group", "Other"}})); },
         "' is a property list but holds no experiments tree (its root is not the group \"OVRoot\").",
         "It is kept, byte for byte, as '", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir folder(QFileInfo(store).absolutePath());
        // The folder case leaves a directory behind, which remove() cannot delete, hence the two
        // ways of clearing.
        for (const QString& aside : folder.entryList({"DefaultExperiments.etspx.unreadable-*"}, QDir::AllEntries))
            ASSERT_TRUE(QFileInfo(folder.filePath(aside)).isDir() ? QDir(folder.filePath(aside)).removeRecursively()
                                                                  : folder.remove(aside));
        c.make();
        dialogs.alerts.clear();

        restart();

        EXPECT_EQ(tree(), "Storage[Demo],Trash[]");
        const QStringList asides = folder.entryList({"DefaultExperiments.etspx.unreadable-*"}, QDir::AllEntries);
        ASSERT_EQ(asides.size(), 1);
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        const QString& told = dialogs.alerts[0].message;
        EXPECT_TRUE(told.startsWith("Your experiments file '" + store + QLatin1String(c.said))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String(c.kept) + folder.filePath(asides.first()) + "'.")) << told.toStdString();
        // Compared in both directions: the advice must be there for the cut XML and must be
        // missing in every other case.
        EXPECT_EQ(told.contains("mended in a text editor"), c.mendable) << told.toStdString();
        EXPECT_FALSE(told.contains("Unknown error")) << told.toStdString();
        EXPECT_EQ(dialogs.alerts[0].buttons, QStringList{"Continue"});
    }
}

TEST_F(ExperimentsStoreTest, EntriesOfTheWrongTypeAreSkippedAndTheRestComes)
{
    startWith({});
    LogCapture capture;
    // Only the middle entry is a dictionary. The text before it and the number after it are passed
    // over, so a wrong entry ends neither the import nor the reading of those behind it.
    experiments().importExperimentsData(
        setOf({"a string among the entries", experimentEntry("Kept", "00003"), 42}), false);
    EXPECT_EQ(tree(), "Storage[Kept],Trash[]");
    EXPECT_TRUE(capture.contains("a NSDictionary was expected"));
}

// ---- Importing sets ----

TEST_F(ExperimentsStoreTest, ASetsOwnStorageAndTrashBringNothing)
{
    startWith({});
    // The two groups are dropped with their contents: they are neither merged into the Storage and
    // Trash of the tree nor placed beside them. Only the entry next to them is imported.
    experiments().importExperimentsData(
        setOf({groupEntry("Storage", "Protected", {experimentEntry("Hidden")}),
               groupEntry("Trash", "Undefined", {experimentEntry("Deleted")}),
               experimentEntry("Shown")}),
        false);
    EXPECT_EQ(tree(), "Storage[Shown],Trash[]");
    EXPECT_TRUE(designerLog().contains("Experiment entitled 'Shown' imported in Storage area."));
}

TEST_F(ExperimentsStoreTest, TheDuplicateCheckLooksOnlyDirectlyInStorage)
{
    startWith({});
    // Direct lies in Storage itself and Deep one folder further down, so the two tell apart a
    // check of Storage alone from a search through its folders.
    experiments().addItemToStorage(
        nodesOf({experimentEntry("Direct"), groupEntry("Folder", "Undefined", {experimentEntry("Deep")})}));
    const Dictionary set = setOf({experimentEntry("Direct"), experimentEntry("Deep")});

    // With true, a name found directly in Storage is left out: Direct is skipped, while Deep comes
    // in because its namesake is inside Folder. With false, the second import takes both again and
    // puts them on top in the order of the set.
    experiments().importExperimentsData(set, true);
    EXPECT_EQ(tree(), "Storage[Deep,Direct,Folder[Deep]],Trash[]");
    experiments().importExperimentsData(set, false);
    EXPECT_EQ(tree(), "Storage[Direct,Deep,Deep,Direct,Folder[Deep]],Trash[]");
}

TEST_F(ExperimentsStoreTest, EqualNamesOfOneSetBothComeInOrderAtTheTop)
{
    startWith({});
    experiments().addItemToStorage(nodesOf({experimentEntry("Older")}));
    // The check is on here too, yet both entries named Same arrive: a set is compared with what
    // Storage held before the import, not with its own earlier entries.
    experiments().importExperimentsData(
        setOf({experimentEntry("Same", "000A1"), experimentEntry("Same", "000A2"),
               experimentEntry("Other")}),
        true);
    EXPECT_EQ(tree(), "Storage[Same,Same,Other,Older],Trash[]");
    // The picture shows two equal names, so only the identifiers can tell that the order of the
    // set was kept.
    EXPECT_EQ(expID(experiments().storageNode()->childAtIndex(0)), "000A1");
    EXPECT_EQ(expID(experiments().storageNode()->childAtIndex(1)), "000A2");
}

TEST_F(ExperimentsStoreTest, EmptyAndForeignSets)
{
    startWith({});
    experiments().importExperimentsData(setOf({}), false);
    EXPECT_TRUE(designerLog().contains("The imported data is empty!"));
    // The foreign set does hold an experiment, so the empty tree below shows that it was refused
    // for its group and not for want of entries.
    experiments().importExperimentsData(Dictionary{{"Group", "Other"}, {"Entries", Array{experimentEntry("X")}}},
                                    false);
    EXPECT_EQ(tree(), "Storage[],Trash[]");

    LogCapture capture;
    EXPECT_FALSE(experiments().importExperimentsFile(home.file("missing.etspx"), false));
    EXPECT_TRUE(capture.contains("Could not import data from " + home.file("missing.etspx")));
}

// ---- Experiment identifiers ----

TEST_F(ExperimentsStoreTest, TheIdentifierListCountsTopLevelAndFolderExperimentsOnly)
{
    // Each place gets an identifier of its own, so the list tells which places were visited.
    // Folders count at both depths, 00002 and 00003. The experiment inside a Method group, 00004,
    // and those in Storage and Trash, 00005 and 00006, are left out, and an experiment without an
    // identifier adds no empty item.
    startWith({experimentEntry("Top", "00001"),
               groupEntry("Folder", "Undefined",
                          {experimentEntry("In folder", "00002"),
                           groupEntry("Deeper", "Undefined", {experimentEntry("Deep", "00003")})}),
               groupEntry("Method", "Method", {experimentEntry("In method", "00004")}),
               experimentEntry("No identifier")});
    experiments().addItemToStorage(nodesOf({experimentEntry("Stored", "00005")}));
    experiments().addItemToTrash(nodesOf({experimentEntry("Deleted", "00006")}));
    EXPECT_EQ(experiments().getExperimentIDList(), (QStringList{"00001", "00002", "00003"}));
}

TEST_F(ExperimentsStoreTest, ClashingIdentifiersAreRenewedEachToItsOwn)
{
    startWith({experimentEntry("Top", "00005"), experimentEntry("Next", "00006")});
    experiments().addItemToStorage(nodesOf({experimentEntry("Kept in storage", "0000S")}));

    LogCapture capture;
    // 00005 and 00006 are in use at the top level, so the first copy gets 00007. An identifier
    // just given out counts as used for the next one, which leads to 00008 and then to 00009 for
    // the copy inside the folder.
    experiments().importExperimentsData(
        setOf({experimentEntry("Copy 1", "00005"), experimentEntry("Copy 2", "00005"),
               groupEntry("Folder", "Undefined", {experimentEntry("Copy 3", "00005")}),
               experimentEntry("Same as storage", "0000S"), experimentEntry("Twin", "0000T"),
               experimentEntry("Twin", "0000T")}),
        false);
    const TreeNode::Ptr storage = experiments().storageNode();
    EXPECT_EQ(expID(storage->childAtIndex(0)), "00007");
    EXPECT_EQ(expID(storage->childAtIndex(1)), "00008");
    EXPECT_EQ(expID(storage->childAtIndex(2)->childAtIndex(0)), "00009");
    // Storage blocks nothing; twins that nothing else uses keep their identifier.
    EXPECT_EQ(expID(storage->childAtIndex(3)), "0000S");
    EXPECT_EQ(expID(storage->childAtIndex(4)), "0000T");
    EXPECT_EQ(expID(storage->childAtIndex(5)), "0000T");
    EXPECT_TRUE(capture.contains("previousID: 00005 newExpID: 00007"));
    EXPECT_TRUE(capture.contains("previousID: 00005 newExpID: 00009"));
}

// ---- Exporting sets ----

namespace {

// Reduces each offered row to its name and index, so that a test can compare the whole list at
// once without the other keys of the rows.
Array exportedRowNames(AppController& designer)
{
    Array names;
    for (const Value& row : designer.exportListDataSource().getExpList())
        names.append(Array{row.toDictionary().value("expName"), row.toDictionary().value("indexName")});
    return names;
}

// Stands for a click on the row's check box. It relies on the list and toDictionary() handing out
// the row itself; a change to a copy would leave the row unticked and the export empty.
void tick(AppController& designer, int row)
{
    designer.exportListDataSource().getExpList().at(row).toDictionary().setValue("selectName", true);
}

}  // namespace

TEST_F(ExperimentsStoreTest, TheExportOffersTopLevelExperimentsAndFoldersOnly)
{
    startWith({experimentEntry("Contrast", "00001"), groupEntry("Method", "Method", {}),
               groupEntry("Pilot", "Undefined", {experimentEntry("Old", "00002")}),
               leafEntry("Loose", "Undefined")});
    experiments().addItemToStorage(nodesOf({experimentEntry("Stored")}));
    designer->exportExperiments();
    // The index is the position among the top-level nodes and not the row number: Method takes
    // position 1 without being offered, so Pilot, the second row, carries 2.
    EXPECT_EQ(exportedRowNames(*designer), (Array{Array{"Contrast", 0}, Array{"Pilot", 2}}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown.front(), DesignerDialogs::Sheet::Export);
    // Without a stored export folder the sheet proposes the Desktop; no folder writes nothing.
    EXPECT_EQ(designer->setExportDir(), paths::desktop());
    EXPECT_FALSE(experiments().saveExperimentsSet(designer->treeData()->children(), "Lab", ""));
    EXPECT_EQ(dialogs.alertTitles(), QStringList{"Set Export failed!"});
}

TEST_F(ExperimentsStoreTest, TheExportSheetsAlertsKeepItOpenUntilASetIsWritten)
{
    startWith({experimentEntry("Contrast", "00001"), experimentEntry("Motion", "00002")});
    // Makes a folder whose name is that of a set file, for the step that exports under the name
    // Taken.
    QDir().mkpath(home.file("Sets/Taken.etspx"));
    designer->exportExperiments();
    designer->exportListDataSource().setDirName("~/Sets");

    struct Step {
        const char* name;
        bool tickFirst;
        int answer;
        const char* alert;
    };
    // The step without a tick has to come first, because a row stays ticked through the steps that
    // follow. Those then get past the check for an empty export and reach the checks of the name.
    const Step steps[] = {
        {"Lab", false, 0, "Empty export!"},
        {"", true, 0, "Set Name is Invalid!"},
        {"a/b", true, 0, "Set Name is Invalid!"},
        {"..", true, 0, "Set Name is Invalid!"},
        {"Taken", true, 0, "Export Name already Exists as a Folder!"},
    };
    for (const Step& step : steps) {
        dialogs.alerts.clear();
        if (step.tickFirst)
            tick(*designer, 0);
        designer->setExportName = step.name;
        designer->exportSheetOK();
        EXPECT_EQ(dialogs.alertTitles(), QStringList{step.alert}) << step.name;
        EXPECT_TRUE(dialogs.hidden.empty()) << step.name;
    }

    designer->setExportName = "Lab";
    designer->exportSheetOK();
    EXPECT_EQ(dialogs.hidden.size(), 1u);
    const QByteArray written = readFile(home.file("Sets/Lab.etspx"));

    // A second export to the same name asks first; "No" keeps the file and the sheet.
    dialogs.alerts.clear();
    // Ticks a second experiment so that this export differs from the file on disk. Only then do
    // the unchanged bytes after "No" and the changed ones after "Yes" mean anything.
    tick(*designer, 1);
    // An answer is the position of the button in the alert: 0 is "No" and 1 is "Yes".
    dialogs.alertAnswers = {0};
    designer->exportSheetOK();
    EXPECT_EQ(dialogs.alertTitles(), QStringList{"Export File already Exists!"});
    EXPECT_EQ(dialogs.alerts.front().buttons, (QStringList{"No", "Yes"}));
    EXPECT_EQ(readFile(home.file("Sets/Lab.etspx")), written);
    EXPECT_EQ(dialogs.hidden.size(), 1u);
    dialogs.alertAnswers = {1};
    designer->exportSheetOK();
    EXPECT_EQ(dialogs.hidden.size(), 2u);
    EXPECT_NE(readFile(home.file("Sets/Lab.etspx")), written);

    designer->exportSheetCancel();
    // The count covers the whole test, so it also shows that none of the refused exports beeped.
    EXPECT_EQ(dialogs.beeps, 1);
}

TEST_F(ExperimentsStoreTest, AProtectedRowAsksForThePasswordOnlyWhenOneIsSet)
{
    Dictionary locked = experimentEntry("Locked", "00001");
    locked.setValue("Protected", true);
    startWith({locked});
    designer->setExportName = "Lab";
    designer->exportExperiments();
    designer->exportListDataSource().setDirName(home.file("Sets"));
    tick(*designer, 0);
    designer->exportSheetOK();
    EXPECT_EQ(dialogs.unlockChecks, 0);
    EXPECT_TRUE(QFileInfo::exists(home.file("Sets/Lab.etspx")));

    // The file of the first round has to go, or its presence would hide that the second export
    // wrote nothing, and the question about an existing file would come up.
    QFile::remove(home.file("Sets/Lab.etspx"));
    dialogs.passwordSet = true;
    dialogs.unlockAnswers = {false};
    designer->exportExperiments();
    tick(*designer, 0);
    designer->exportSheetOK();
    EXPECT_EQ(dialogs.unlockChecks, 1);
    EXPECT_FALSE(QFileInfo::exists(home.file("Sets/Lab.etspx")));
}

TEST_F(ExperimentsStoreTest, AWrittenSetImportsBackAsTheSameTree)
{
    const Array entries{
        experimentEntry("Contrast", "00001", {groupEntry("Method", "Method", {leafEntry("Grating", "Visual")})}),
        groupEntry("Pilot", "Undefined", {experimentEntry("Old", "00002")})};
    startWith(entries);
    const TreeNode::List exported = designer->treeData()->children();
    // The first two nodes are the experiments themselves; Storage and Trash follow them in the top
    // level and are left out of the set.
    ASSERT_TRUE(experiments().saveExperimentsSet({exported[0], exported[1]}, "Lab", "~/Sets"));
    const Array expected = arrayFromItems({exported[0], exported[1]});

    // With the store gone the new designer starts empty. If Contrast and Old were still in the
    // tree, their identifiers would clash with those of the set, the import would renew them, and
    // the comparison below would fail.
    QFile::remove(ExperimentsStore::storePath());
    restart();
    dialogs.panelAnswers = {home.file("Sets/Lab.etspx")};
    designer->importExperiments();
    EXPECT_EQ(arrayFromItems(experiments().storageNode()->children()), expected);
}

// ---- Packages and client rows ----

TEST_F(ExperimentsStoreTest, APackageListsItsExperimentsAsClientRows)
{
    startWith({});
    const TreeNode::List nodes = nodesOf({experimentEntry("First", "00001"),
                                          groupEntry("Folder", "Undefined", {}),
                                          experimentEntry("Second", "00002")});
    ASSERT_TRUE(experiments().saveExperimentsPackage(nodes, "Station", home.file("Packages")));
    const QString package = home.file("Packages/Station.ptspx");

    // The store in use is saved before the package takes its place.
    experiments().addItemToStorage(nodesOf({experimentEntry("Unsaved")}));
    LogCapture capture;
    ASSERT_TRUE(designer->loadPackagedExperimentsFromFile(package));
    EXPECT_TRUE(readFile(ExperimentsStore::storePath()).contains("<string>Unsaved</string>"));
    // A package is a folder that holds its tree in a file of a fixed name. That file becomes the
    // current one, not the folder.
    EXPECT_EQ(experiments().currentexperimentsfile(), package + "/experiments.etspx");
    EXPECT_EQ(tree(), "First,Folder[],Second,Storage[],Trash[]");
    const Array rows = designer->clientExperimentsModel().rows();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.at(0).toDictionary(), (Dictionary{{"expName", "First"}, {"indexName", 0}}));
    // Folder sits at position 1 and gets no row, so Second is row 1 but carries index 2, its place
    // in the tree. The log line counts the rows from 1 and calls it #2.
    EXPECT_EQ(rows.at(1).toDictionary(), (Dictionary{{"expName", "Second"}, {"indexName", 2}}));
    EXPECT_TRUE(capture.contains("Succeeded to open file '" + package + "'"));
    EXPECT_TRUE(capture.contains("Package Experiment #2: Second"));

    designer->showClientExperimentInfo(1);
    EXPECT_TRUE(capture.contains("Client Experiment 'Experiment/Second' with properties:"));
    capture.clear();
    // Row -1 stands for no selection and must log nothing; the capture is cleared before so that
    // it can be checked for being empty.
    designer->showClientExperimentInfo(-1);
    EXPECT_TRUE(capture.lines().isEmpty());
}

TEST_F(ExperimentsStoreTest, RewritingAPackageAsksAndAnUnreadableOneKeepsTheTree)
{
    startWith({experimentEntry("Contrast", "00001")});
    const TreeNode::List nodes = designer->treeData()->children();
    ASSERT_TRUE(experiments().saveExperimentsPackage(nodes, "Station", "~/Packages"));
    const QString file = home.file("Packages/Station.ptspx/experiments.etspx");
    const QByteArray written = readFile(file);

    dialogs.alertAnswers = {0};
    // Hands over one node instead of the whole tree, so a rewrite in spite of the answer "No"
    // would change the bytes compared below.
    EXPECT_FALSE(experiments().saveExperimentsPackage({nodes[0]}, "Station", "~/Packages"));
    EXPECT_EQ(dialogs.alertTitles(), QStringList{"Package already Exists!"});
    EXPECT_EQ(readFile(file), written);
    dialogs.alerts.clear();
    // As a folder name, ".." would lead to the parent of the packages, so the name is refused
    // before anything is written.
    EXPECT_FALSE(experiments().saveExperimentsPackage(nodes, "..", "~/Packages"));
    EXPECT_EQ(dialogs.alertTitles(), QStringList{"Set Name is Invalid!"});

    const QString before = tree();
    QFile garbage(file);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("not a property list");
    garbage.close();
    LogCapture capture;
    EXPECT_FALSE(designer->loadPackagedExperimentsFromFile(home.file("Packages/Station.ptspx")));
    EXPECT_EQ(tree(), before);
    // The current file must stay the store as well as the tree: if it already pointed into the
    // package, the next save would go there.
    EXPECT_EQ(experiments().currentexperimentsfile(), ExperimentsStore::storePath());
    EXPECT_TRUE(capture.contains("Failed to open file '" + home.file("Packages/Station.ptspx") + "'"));
}

TEST_F(ExperimentsStoreTest, APackagesFileMayNotLinkOutOfThePackage)
{
    startWith({experimentEntry("Contrast", "00001")});
    // The file outside is a valid set, so loading it would succeed if the link were followed. The
    // refusal has to come from the link and not from the content.
    ASSERT_TRUE(plist::writeFile(home.file("elsewhere.etspx"), setOf({experimentEntry("Outside")})));
    QDir().mkpath(home.file("Evil.ptspx"));
    ASSERT_TRUE(QFile::link(home.file("elsewhere.etspx"), home.file("Evil.ptspx/experiments.etspx")));

    EXPECT_FALSE(designer->loadPackagedExperimentsFromFile(home.file("Evil.ptspx")));
    EXPECT_EQ(tree(), "Contrast,Storage[],Trash[]");

    // Writing through the link is refused as well: the file outside stays as it was.
    const QByteArray outside = readFile(home.file("elsewhere.etspx"));
    // Agrees to replace the existing package, so that the save goes on to the writing, where the
    // link has to stop it.
    dialogs.alertAnswers = {1};
    EXPECT_FALSE(experiments().saveExperimentsPackage(designer->treeData()->children(), "Evil", home.path()));
    EXPECT_EQ(readFile(home.file("elsewhere.etspx")), outside);
    // Only the last alert is compared, because the question about the existing package may come
    // before it.
    EXPECT_EQ(dialogs.alertTitles().last(), "Package creation failed!");
}

TEST_F(ExperimentsStoreTest, CancelledPanelsDoNothing)
{
    startWith({experimentEntry("Contrast", "00001")});
    int menuUpdates = 0;
    // Connected after the start, so that signals sent while the store loads are not counted. No
    // panel answers are scripted in this test, which the panels take as a cancel.
    QObject::connect(designer.get(), &AppController::experimentMenuChanged, [&] { ++menuUpdates; });
    designer->importExperiments();
    designer->backupArchive();
    designer->restoreArchive();
    EXPECT_EQ(menuUpdates, 0);
    EXPECT_EQ(dialogs.progressShown, 0);
    EXPECT_TRUE(dialogs.alerts.empty());
    EXPECT_EQ(tree(), "Contrast,Storage[],Trash[]");
}
