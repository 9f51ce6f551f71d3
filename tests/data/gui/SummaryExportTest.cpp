// The tables of the analysis window leave it as text: the summary text of the table shown (by its
// selection), printed, saved through the save panel or handed to a spreadsheet through a temporary
// file in Documents; and the session data text read back from the tables while the outline is
// walked, which gives the same bytes as the text made from the tree.

#include "data/analysis/AnalysisWindow.h"
#include "data/analysis/ResultTreeModel.h"
#include "data/results/SessionDataText.h"
#include "data/tables/Spreadsheet_p.h"
#include "data/tables/TablePrinter_p.h"
#include "model/files/Log.h"
#include "support/FileSizeLimit.h"
#include "support/Pictures.h"
#include "support/PreferenceValues.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/data/ResultRecords.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tp {
namespace {

using test::col;

// The table of columns A and B with the rows (1, 2) and (3, none).
Dictionary twoColumns() { return Dictionary{{"A", col(Array{1, 3})}, {"B", col(Array{2})}}; }

// A selected row settles the text alone: its cells are written under every column title, even when
// a column is selected too. Columns count only when no row is selected, and with no selection the
// whole table is written. A tab follows each cell, the last one included, so a missing value still
// shows as an empty cell.
TEST(SummaryText, TheTablesSelectionChoosesRowsFirstThenColumns)
{
    test::TemporaryHome home;
    test::ScriptedDialogs dialogs;
    Spreadsheet sheet;
    QTableView view;
    sheet.bindToTableView(&view, twoColumns());
    struct Case {
        const char* name;
        std::vector<int> rows;
        std::vector<int> columns;
        QByteArray expected;
    };
    // In the second case row 1 and column 0 are both selected, yet B is written as well, because
    // the row wins. In the third only B is written, and the missing value in its second row leaves
    // a line that holds just a tab.
    const Case cases[] = {
        {"nothing selected", {}, {}, "A\tB\t\n1\t2\t\n3\t\t\n"},
        {"rows win over columns", {1}, {0}, "A\tB\t\n3\t\t\n"},
        {"a column alone", {}, {1}, "B\t\n2\t\n\t\n"},
    };
    for (const Case& c : cases) {
        // The view is shared by the cases. Without this, row 1 of the second case would stay
        // selected in the third and win over its column.
        view.clearSelection();
        // Selecting one index with the Rows flag takes its whole row. Select adds to what is
        // already selected, so the columns chosen below join the rows and do not replace them.
        for (int row : c.rows)
            view.selectionModel()->select(sheet.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        for (int column : c.columns)
            view.selectionModel()->select(sheet.index(0, column), QItemSelectionModel::Select | QItemSelectionModel::Columns);
        // The case's name becomes the file name, so each case reads back its own file and not one
        // left by the case before.
        const QString path = home.file(QString("%1.txt").arg(c.name));
        PlotterDataSource source;
        ASSERT_TRUE(source.saveDataSummaryAsTextFile(path, &view)) << c.name;
        EXPECT_EQ(test::readFile(path), c.expected) << c.name;
        EXPECT_EQ(PlotterDataSource::stringForDataSummaryinTableView(view), "A\tB\t\n1\t2\t\n3\t\t\n")
            << c.name << ": the whole table whatever the selection";
    }
    EXPECT_TRUE(dialogs.alerts.empty());
}

// The window over one session made from runner-shaped records, in a temporary home.
class SummaryExport : public ::testing::Test {
protected:
    // The spreadsheet exports write into Documents under the temporary home, so that folder has to
    // exist before a test triggers one. The file opener only records the path it is given, which
    // lets a test read the file named there.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(home.file("Documents")));
        window.resize(1000, 640);
        source().setResultsListWith(Array{test::staircaseRecord(), test::procedureRecord(), test::constantRecord()},
                                    test::header(), Dictionary{{"Name", Array{"A", "B"}}, {"StartTime", Array{"1", "2"}}});
        source().setFileOpener([this](const QString& path) { opened << path; });
    }
    PlotterDataSource& source() { return window.dataSource(); }
    QTreeView& outline() { return *window.resultOutlineView(); }
    ResultTreeModel& model() { return *window.resultModel(); }
    // The session is the first top-level row and its groups are the children of that row. Both
    // helpers ask the model again on each call, because a plain QModelIndex should not be kept
    // across changes to the model.
    QModelIndex experiment() { return model().index(0, 0); }
    QModelIndex group(int row) { return model().index(row, 0, experiment()); }
    // Makes the row both current and the only selected one, replacing the earlier selection. The
    // tables and the menus depend on what is selected here, so a test chooses a row before it
    // exports.
    void choose(const QModelIndex& index)
    {
        outline().selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The items of a menu that are enabled as it opens.
    static QStringList enabledItems(QMenu& menu)
    {
        // Emitting the signal by hand lets whatever is connected to it update the items, without a
        // popup on the screen.
        Q_EMIT menu.aboutToShow();
        QStringList titles;
        for (QAction* item : menu.actions())
            if (item->isEnabled())
                titles << item->text();
        return titles;
    }
    // Titles are compared whole, so "Print…" needs its single ellipsis character and not three
    // dots. A title that is not found is recorded as a failure with its name.
    static QAction* item(QMenu& menu, const QString& title)
    {
        for (QAction* entry : menu.actions())
            if (entry->text() == title)
                return entry;
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse. The window comes last so that it
    // is created with the temporary home, preferences and scripted dialogs already in place, and
    // is gone before them and before the list its file opener appends to.
    test::TemporaryHome home;
    test::PreferenceValues prefs;
    test::ScriptedDialogs dialogs;
    LogCapture log;
    QStringList opened;
    AnalysisWindow window;
};

// The current table depends on the outline: the selected tab's table for the experiment, the
// single table for a group, none without a selection. The plain data table stays the single one,
// which is why the two differ only in the first case.
TEST_F(SummaryExport, TheCurrentTableIsTheSelectedTabsForAnExperimentElseTheSingleTable)
{
    choose(experiment());
    QTabWidget& tabs = *window.dataTabView();
    ASSERT_GT(tabs.count(), 1);
    tabs.setCurrentIndex(0);
    EXPECT_EQ(source().getCurrentDataTableView(), window.selectedTabTable());
    EXPECT_NE(source().getCurrentDataTableView(), source().getDataTableView());
    choose(group(0));
    EXPECT_EQ(source().getCurrentDataTableView(), window.dataTableView());
    EXPECT_EQ(source().getDataTableView(), window.dataTableView());
    outline().clearSelection();
    EXPECT_EQ(source().getCurrentDataTableView(), nullptr);

    // The table menu keeps its items enabled with nothing selected, so both methods can be reached
    // without a table. They have to stop by themselves, before a file is opened or a name is
    // proposed.
    source().excelDataSummary();
    source().textfileDataSummary();
    EXPECT_TRUE(opened.isEmpty()) << "no table, nothing written";
    EXPECT_TRUE(dialogs.proposedNames.isEmpty());
}

// The session menu follows the outline's selection and offers its three exports only for the
// experiment's row. The table menu does not depend on it. Both lists are compared in menu order.
TEST_F(SummaryExport, ExportingSessionDataIsOfferedOnlyForASelectedExperiment)
{
    QMenu& session = *window.sessionDataMenu();
    QMenu& table = *window.dataTableMenu();
    choose(experiment());
    EXPECT_EQ(enabledItems(session), (QStringList{"Export as Text File", "Excel", "Numbers"}));
    choose(group(0));
    EXPECT_TRUE(enabledItems(session).isEmpty()) << "a group is not a session";
    EXPECT_EQ(enabledItems(table), (QStringList{"Print…", "Save as Text File…", "Excel", "Numbers"}));
    outline().clearSelection();
    EXPECT_TRUE(enabledItems(session).isEmpty());
    EXPECT_EQ(enabledItems(table).size(), 4) << "the table's items are always enabled";
    // This compares pointers: the context menu of the table holds the very same actions as the
    // menu, so a change to one of them shows in both places.
    EXPECT_EQ(window.dataTableView()->actions(), table.actions()) << "the table's context menu";
}

// A name is tried without a number first, then with 1, 2 and so on. With tsptmp.xls and
// tsptmp1.xls present the export must take tsptmp2.xls, and the two existing files are left alone.
TEST_F(SummaryExport, SpreadsheetExportsTakeTheFirstFreeTemporaryName)
{
    home.writeFile("Documents/tsptmp.xls", "");
    home.writeFile("Documents/tsptmp1.xls", "");
    choose(group(0));
    QMenu& table = *window.dataTableMenu();
    item(table, "Excel")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), home.file("Documents/tsptmp2.xls"));
    EXPECT_TRUE(log.contains("Export to Excel File: " + home.file("Documents/tsptmp2.xls")));
    // The test selects nothing inside the table, so the file must hold the whole of it. The
    // expected text is turned into Latin-1 because the file is compared byte by byte.
    const QByteArray shown = PlotterDataSource::stringForDataSummaryinTableView(*window.dataTableView()).toLatin1();
    EXPECT_EQ(test::readFile(opened.front()), shown);
    // Numbers gets a .txt file, and the search for a free name looks at the full name with its
    // extension: the .xls files do not count, so the name without a number is still free.
    item(table, "Numbers")->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.back(), home.file("Documents/tsptmp.txt"));
    EXPECT_EQ(test::readFile(opened.back()), shown);
}

// Three saves in a row through the same menu item: one to a new file, one cancelled, and one that
// fails while an older file exists at the chosen path.
TEST_F(SummaryExport, SavingAsATextFileWritesTheChosenFileAndSaysWhenItCannot)
{
    choose(group(0));
    QMenu& table = *window.dataTableMenu();
    const QString path = home.file("stairs.txt");
    dialogs.panelAnswers.push_back(path);
    item(table, "Save as Text File…")->trigger();
    EXPECT_EQ(test::readFile(path), PlotterDataSource::stringForDataSummaryinTableView(*window.dataTableView()).toLatin1());

    // No answer is queued this time, so the scripted panel acts as cancelled. The second proposed
    // name shows that the panel did open and that the save ended there.
    item(table, "Save as Text File…")->trigger();
    EXPECT_EQ(dialogs.proposedNames.size(), 2) << "a cancelled panel writes nothing";

    home.writeFile("old.txt", "old text");
    dialogs.panelAnswers.push_back(home.file("old.txt"));
    {
        // The limit is smaller than the table's text, so the write fails. It lasts only for this
        // block and no longer applies when the checks run.
        test::FileSizeLimit limit(4);
        item(table, "Save as Text File…")->trigger();
    }
    // The failed save must leave the older file whole, neither emptied nor partly overwritten.
    EXPECT_EQ(test::readFile(home.file("old.txt")), "old text");
    // One alert over all three saves: the successful one and the cancelled one raise none.
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_TRUE(dialogs.alerts.front().message.contains(home.file("old.txt")));
}

TEST_F(SummaryExport, PrintingLogsTheSenderAndPrintsTheTableShown)
{
    std::vector<QTableView*> printed;
    // The recorder only notes the address of the table it is given. That is enough to tell the
    // selected tab's table from the single table, which a wrong choice would pass instead.
    source().setTablePrinter([&](QTableView& table) { printed.push_back(&table); });
    choose(experiment());
    item(*window.dataTableMenu(), "Print…")->trigger();
    EXPECT_TRUE(log.contains("printDataSummary sender: Print…"));
    EXPECT_EQ(printed, std::vector<QTableView*>{window.selectedTabTable()});
}

// Checks the page arithmetic against a real PDF first, then draws the last page of a shorter table
// into an image to see that it holds only the rows left over.
TEST(TablePrinting, EveryRowIsPrintedPageAfterPageUnderTheColumnTitles)
{
    test::TemporaryHome home;
    Spreadsheet sheet;
    QTableView view;
    Array values;
    for (int i = 0; i < 150; ++i)
        values.append(i * 0.25);
    // Trial has 3 values against 150 in Level. The longer column sets the number of rows, and the
    // page count below is worked out from 150.
    sheet.bindToTableView(&view, Dictionary{{"Level", col(values)}, {"Trial", col(Array{1, 2, 3})}});
    const QString path = home.file("table.pdf");
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    // The printer lays out its rows for the size and resolution given here, so these have to be
    // those of the device it later prints to.
    TablePrinter printer(view, pdf.pageLayout().paintRectPixels(pdf.resolution()).size(), pdf.resolution());
    ASSERT_GT(printer.pageCount(), 1);
    // Whole division rounded up. If 60 rows fitted on a page, (150 + 59) / 60 would give 3 pages,
    // the last with 30 rows.
    EXPECT_EQ(printer.pageCount(), (150 + printer.rowsPerPage() - 1) / printer.rowsPerPage());
    ASSERT_TRUE(printer.print(pdf));
    const QString written = QString::fromLatin1(test::readFile(path));
    // Each page has an object of type /Page, while the node that lists them has type /Pages. The
    // word boundary and the lookahead keep that node out of the count.
    EXPECT_EQ(written.count(QRegularExpression("/Type\\s*/Page\\b(?!s)")), printer.pageCount());

    // A last page of two rows: the column titles, those rows, then white.
    QImage page(pdf.pageLayout().paintRectPixels(pdf.resolution()).size() / 4, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the page must be filled before dark ones can be
    // counted.
    page.fill(Qt::white);
    // A quarter of the size at a quarter of the resolution keeps the proportions of the page. The
    // rows that fit are asked for first, so that the table bound next fills two pages and leaves
    // two rows: with 40 to a page, 82 rows, of which the third page gets the last two.
    const int perPage = TablePrinter(view, page.size(), 300 / 4).rowsPerPage();
    Array rows;
    for (int i = 0; i < 2 * perPage + 2; ++i)
        rows.append(i);
    sheet.bindToTableView(&view, Dictionary{{"Level", col(rows)}});
    TablePrinter small(view, page.size(), 300 / 4);
    ASSERT_EQ(small.pageCount(), 3);
    QPainter painter(&page);
    // Pages count from 0, so 2 is the last of the three.
    small.paintPage(painter, 2);
    // Painting has to end before the image is saved and its pixels are read.
    painter.end();
    test::keepPicture(page, QStringLiteral("TableLastPage"));
    int inkTop = 0;
    int inkBottom = 0;
    // Counts the pixels darker than mid-grey in each half of the page. The titles and two rows fit
    // in the upper half, so ink in the lower half would mean extra rows.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ++(y < page.height() / 2 ? inkTop : inkBottom);
    EXPECT_GT(inkTop, 50) << "the titles and the two rows";
    EXPECT_EQ(inkBottom, 0) << "no row repeated to fill the last page";
}

// The window with its tables' drawer open, at its size and a small one, drawn for a look by eye: the
// "Export" and "Table" buttons keep their size.
TEST_F(SummaryExport, RendersTheExportButtonsAtDefaultAndSmallSizes)
{
    // A child widget counts as visible only when its window is shown, so the visibility check
    // below depends on this.
    window.show();
    choose(experiment());
    window.openDataTableDrawer();
    for (const QSize size : {QSize(1000, 640), QSize(700, 460)}) {
        test::keepPictureAt(window, QStringLiteral("TablesExport"), size);
        for (QMenu* menu : {window.sessionDataMenu(), window.dataTableMenu()}) {
            const auto buttons = window.findChildren<QPushButton*>();
            // A menu is matched to its button by comparing the menu each button holds, so the test
            // does not rely on button titles or object names.
            const auto owner = std::find_if(buttons.begin(), buttons.end(), [menu](QPushButton* b) { return b->menu() == menu; });
            ASSERT_NE(owner, buttons.end());
            EXPECT_TRUE((*owner)->isVisible());
            // A button narrower than its minimum size hint would cut off its text.
            EXPECT_GE((*owner)->width(), (*owner)->minimumSizeHint().width()) << (*owner)->text().toStdString();
        }
    }
}

// A session with two result tables and two groups, one of them expanded.
class SessionDataWalk : public SummaryExport {};

// The walk selects rows of the outline and reads the tables the window then shows, so it changes
// what the user sees. The test compares its text with the one made from the tree, then checks what
// state the outline is left in.
TEST_F(SessionDataWalk, TheTablesShownGiveTheSameTextAsTheTree)
{
    const Dictionary item = model().itemAt(experiment());
    ASSERT_GE(model().rowCount(experiment()), 2);
    // Only the group is marked as expanded while its experiment stays collapsed. The walk
    // therefore has two different states to restore, and one that closed or opened everything
    // would fail.
    outline().expand(group(0));
    ASSERT_TRUE(window.dataTabView()->count() >= 2);
    const QString expected = sessionDataText(item);

    const std::optional<QString> walked = window.sessionDataTextShown(item);
    ASSERT_TRUE(walked);
    EXPECT_EQ(*walked, expected);
    EXPECT_TRUE(walked->contains("\nStairs\n")) << "the first group's table";
    EXPECT_FALSE(outline().isExpanded(experiment())) << "collapsed again as it was";
    EXPECT_TRUE(outline().isExpanded(group(0)));
    // The selection is not restored as the expansion is: it ends on the last group. Code that
    // exports twice has to select the session again.
    const int last = model().rowCount(experiment()) - 1;
    EXPECT_EQ(selectedItem(outline()), group(last)) << "the selection stays where the walk ended";

    const Dictionary stairs = model().itemAt(group(0));
    // A group can be walked as well. The optional equals the text only when it holds a value, so a
    // failed walk cannot pass here.
    EXPECT_EQ(window.sessionDataTextShown(stairs), sessionDataText(stairs));
    EXPECT_FALSE(window.sessionDataTextShown(Dictionary{{"ObjectType", "Experiment"}})) << "not in the outline";
}

TEST_F(SessionDataWalk, TheMenusExportTheSessionsReadBackFromTheWindow)
{
    const Dictionary session = model().itemAt(experiment());
    const QString folder = home.file("exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    choose(experiment());
    // For a session the panel answers with a folder, and the export makes up the file name itself
    // from the session's own data.
    dialogs.panelAnswers.push_back(folder);
    item(*window.sessionDataMenu(), "Export as Text File")->trigger();
    const QString file = folder + "/Exp_E7_Subject_Ann (Controls)_Session_#3.txt";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    EXPECT_EQ(test::readFile(file), sessionDataText(session).toLatin1());

    // The export before this one left the last group selected, and a group is not a session, so
    // the experiment is chosen again.
    choose(experiment());
    item(*window.sessionDataMenu(), "Excel")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), home.file("Documents/tsptmp.xls"));
    // The spreadsheet file has an empty line before the session text and a line feed after it,
    // which the exported text file does not.
    EXPECT_EQ(test::readFile(opened.front()), ("\n" + sessionDataText(session) + "\n").toLatin1());
}

// Every way a table or a session leaves the window as a file gives lines a Linux tool reads as lines:
// each ends with a line feed, and no carriage return is left anywhere.
TEST_F(SessionDataWalk, EveryTextFileEndsItsLinesWithALineFeedAlone)
{
    const QString folder = home.file("exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Writer {
        const char* name;
        std::function<QString()> write;  // answers the file written
    };
    // Makes a writer that runs later, so the menu, title and row are captured by value. The row's
    // index is created when the list below is built, which needs the model to stay unchanged from
    // one export to the next.
    const auto fromMenu = [this](QMenu* menu, const char* title, const QModelIndex& row) {
        return [this, menu, title, row] {
            choose(row);
            // Emptied first, so the path answered belongs to this export. If nothing was opened
            // the path is empty, and the loop stops on it.
            opened.clear();
            item(*menu, title)->trigger();
            return opened.isEmpty() ? QString() : opened.back();
        };
    };
    const Writer writers[] = {
        {"a table saved as a text file",
         [&] {
             choose(group(0));
             dialogs.panelAnswers.push_back(home.file("table.txt"));
             item(*window.dataTableMenu(), "Save as Text File…")->trigger();
             return home.file("table.txt");
         }},
        {"a table handed to Excel", fromMenu(window.dataTableMenu(), "Excel", group(0))},
        {"a table handed to Numbers", fromMenu(window.dataTableMenu(), "Numbers", group(0))},
        {"a session exported as text",
         [&] {
             choose(experiment());
             dialogs.panelAnswers.push_back(folder);
             item(*window.sessionDataMenu(), "Export as Text File")->trigger();
             return folder + "/Exp_E7_Subject_Ann (Controls)_Session_#3.txt";
         }},
        {"a session handed to Excel", fromMenu(window.sessionDataMenu(), "Excel", experiment())},
        {"a session handed to Numbers", fromMenu(window.sessionDataMenu(), "Numbers", experiment())},
        {"the session text written at the end of a run",
         [&] {
             // This path is given directly, with no menu or panel involved, but the session still
             // has to be the selected row.
             choose(experiment());
             source().saveSessionDataForPath(home.file("Ann_3.txt"));
             return home.file("Ann_3.txt");
         }},
    };
    for (const Writer& writer : writers) {
        const QString path = writer.write();
        ASSERT_FALSE(path.isEmpty()) << writer.name;
        const QByteArray bytes = test::readFile(path);
        EXPECT_FALSE(bytes.contains('\r')) << writer.name;
        // An empty or nearly empty file would also be free of carriage returns, so a few lines are
        // required before the other checks mean much.
        EXPECT_GT(bytes.count('\n'), 3) << writer.name;
        EXPECT_TRUE(bytes.endsWith('\n')) << writer.name;
    }
    EXPECT_TRUE(dialogs.alerts.empty());
}

}  // namespace
}  // namespace tp
