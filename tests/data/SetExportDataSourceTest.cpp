/*
 * Drives the export list through its table interface and its direct calls, then reads back rows,
 * reset signals and the folder choice. Rows from exportRows() stay in the test's hands while the
 * list edits them, so a tick set in the list must show in the test's own array. The folder test
 * answers the chooser from a queue instead of a dialog, under a temporary home, so that "~" can be
 * checked.
 */
#include "data/SetExportDataSource.h"
#include "model/files/Paths.h"
#include "support/PreferenceValues.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tp;

namespace {

Array exportRows()
{
    return Array{Dictionary{{"expName", "Contrast"}, {"indexName", 0}, {"protectedName", false},
                            {"selectName", false}},
                 Dictionary{{"expName", "Folder"}, {"indexName", 2}, {"protectedName", true},
                            {"selectName", false}}};
}

}  // namespace

TEST(SetExportDataSource, KeepsTheDesignersRowsAndTheirTicks)
{
    SetExportDataSource list;
    const Array rows = exportRows();
    list.setExpList(rows);
    ASSERT_EQ(list.rowCount(), 2);

    // The "Select" column edits the designer's own row.
    ASSERT_TRUE(list.setData(list.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(rows.at(1).toDictionary().boolValue("selectName"));
    EXPECT_TRUE(list.getExpList().isIdenticalTo(rows));
    EXPECT_EQ(list.data(list.index(0, 1), Qt::DisplayRole).toString(), "Contrast");
    EXPECT_EQ(list.data(list.index(1, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
    // The row is the second argument, so row 1 gives the 2 of "Folder". Row -1, which tables use
    // for no row, gives a null value.
    EXPECT_EQ(list.tableViewObjectValue("indexName", 1).toLongLong(), 2);
    EXPECT_TRUE(list.tableViewObjectValue("expName", -1).isNull());

    list.selectAllNone(true);
    for (const Value& row : rows)
        EXPECT_TRUE(row.toDictionary().boolValue("selectName"));
    list.selectAllNone(false);
    for (const Value& row : rows)
        EXPECT_FALSE(row.toDictionary().boolValue("selectName"));
}

TEST(SetExportDataSource, NoListGivesAnEmptyTableThatSelectAllLeavesEmpty)
{
    SetExportDataSource list;
    list.setExpList(exportRows());
    // The spy is attached after the first list is set, so the two resets counted below are those
    // of setting no list and of selectAllNone() on the empty table.
    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    list.setExpList(std::nullopt);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(list.getExpList().isEmpty());
    list.selectAllNone(true);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_TRUE(list.getExpList().isEmpty());
}

TEST(SetExportDataSource, AChosenFolderIsStoredWithTildeAndOfferedOnce)
{
    test::TemporaryHome home;
    test::PreferenceValues prefs;
    SetExportDataSource list;
    // One answer per dirChoose() call. The second differs from the first only by its closing slash
    // and must come out as the same item; the null string is a cancel.
    QStringList answers{home.file("Sets"), home.file("Sets/"), QString()};
    list.setFolderChooser([&](const QString&) { return answers.takeFirst(); });

    list.dirChoose();
    EXPECT_EQ(list.dirName(), "~/Sets");
    EXPECT_EQ(prefs.getPrefsForKey("defaultsetdirectory").toString(), "~/Sets");
    list.dirChoose();
    EXPECT_EQ(list.dirNameItems(), QStringList{"~/Sets"});
    list.dirChoose();  // cancelled: nothing changes
    EXPECT_EQ(list.dirName(), "~/Sets");

    list.setDirNameItems({"~/Sets", "/srv/sets"});
    list.setDirName("typed");
    list.comboBoxSelectionDidChange(1);
    EXPECT_EQ(list.dirName(), "/srv/sets");
    list.comboBoxSelectionDidChange(-1);
    EXPECT_EQ(list.dirName(), "/srv/sets");
}
