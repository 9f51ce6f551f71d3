/*
 * Saves a table view's contents as a text file and compares the bytes written. The fixture
 * supplies a small model and a way to select whole rows or columns, since the selection decides
 * what is written. The failing cases check that false is returned, that the log says why, and that
 * no file is created or the earlier one is kept.
 */
#include "model/files/Log.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"
#include "widgets/tables/DataSummaryTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardItemModel>
#include <QTableView>

using namespace tp;
using tp::test::readFile;
using tp::test::TemporaryHome;

namespace {

// Two columns, three rows, one empty cell and one character beyond ASCII.
class SummaryTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({"Patch", "Luminance (cd/m\u00B2)"});
        const char* cells[3][2] = {{"Red", "12.5"}, {"Grey", ""}, {"Blue", "3.25"}};
        // An empty string gets no item at all, so the writer meets a cell without data and must
        // still write its tab.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column)
                if (*cells[row][column])
                    model.setItem(row, column, new QStandardItem(cells[row][column]));
        view.setModel(&model);
    }

    void select(int index, QItemSelectionModel::SelectionFlag what)
    {
        // One cell is enough: the Rows or Columns flag widens it to the whole row or column.
        // Select adds to what is already chosen, so repeated calls build up a selection.
        const QModelIndex cell = what == QItemSelectionModel::Rows ? model.index(index, 0)
                                                                   : model.index(0, index);
        view.selectionModel()->select(cell, QItemSelectionModel::Select | what);
    }

    // Declared before the view, so it outlives the view that shows it.
    QStandardItemModel model{3, 2};
    QTableView view;
};

}  // namespace

TEST_F(SummaryTable, WritesTheChosenCellsTabTerminatedWithCarriageReturnsInLatin1)
{
    struct Case {
        const char* name;
        std::vector<int> rows;
        std::vector<int> columns;
        QByteArray expected;
    };
    // The superscript two is the single byte B2 in Latin 1, and the last cell of a line has its
    // tab as well.
    const QByteArray header = "Patch\tLuminance (cd/m\xB2)\t\n";
    // Rows come out in table order whatever the order of selection, and selected rows win over a
    // selected column. A column alone narrows the header too, and its empty cell leaves a line
    // with just a tab.
    const Case cases[] = {
        {"nothing selected", {}, {}, header + "Red\t12.5\t\nGrey\t\t\nBlue\t3.25\t\n"},
        {"rows 2 and 0", {2, 0}, {}, header + "Red\t12.5\t\nBlue\t3.25\t\n"},
        {"rows with a column", {0, 2}, {1}, header + "Red\t12.5\t\nBlue\t3.25\t\n"},
        {"one column", {}, {1}, "Luminance (cd/m\xB2)\t\n12.5\t\n\t\n3.25\t\n"},
    };
    TemporaryHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view is shared by the cases, so the last selection must go first.
        view.clearSelection();
        for (int row : c.rows)
            select(row, QItemSelectionModel::Rows);
        for (int column : c.columns)
            select(column, QItemSelectionModel::Columns);
        ASSERT_TRUE(saveDataSummaryAsTextFile("~/summary.txt", &view));
        EXPECT_EQ(readFile(home.file("summary.txt")), c.expected);
    }
}

TEST_F(SummaryTable, TextLatin1CannotHoldOrAnUnwritablePathIsReported)
{
    TemporaryHome home;
    // The parent of this path is a plain file, so nothing can be created beneath it.
    const QString blocked = home.writeFile("plain.txt", "not a folder") + "/summary.txt";
    LogCapture log;
    EXPECT_FALSE(saveDataSummaryAsTextFile(blocked, &view));
    EXPECT_TRUE(log.contains("Error in saveDataSummaryAsTextFile"));

    log.clear();
    // The euro sign has no place in Latin 1.
    model.setItem(1, 1, new QStandardItem("\u20AC"));
    EXPECT_FALSE(saveDataSummaryAsTextFile(home.file("euro.txt"), &view));
    EXPECT_FALSE(QFile::exists(home.file("euro.txt")));
    EXPECT_TRUE(log.contains("ISO Latin 1"));
}

TEST_F(SummaryTable, ADiskThatTakesOnlyPartOfTheTextLeavesThePreviousFileWhole)
{
    TemporaryHome home;
    const QString path = home.writeFile("summary.txt", "previous");
    LogCapture log;
    bool saved = true;
    {
        // The header line alone takes 25 bytes, so the text cannot fit. The block ends the limit
        // before the results are checked.
        const test::FileSizeLimit fullDisk(16);
        saved = saveDataSummaryAsTextFile(path, &view);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.contains("Error in saveDataSummaryAsTextFile"));
    EXPECT_EQ(readFile(path), "previous");
}
