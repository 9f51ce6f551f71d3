// The results spreadsheet: column order and titles, rows, tool tips, the read-only cells and the
// double click that copies a value.

#include "data/tables/Spreadsheet_p.h"
#include "support/ClipboardLock.h"

#include <QApplication>
#include <QClipboard>
#include <QTableView>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tp {
namespace {

// Wraps the values the way the model expects a column, as a dictionary whose "Data" entry is an
// array. An entry of any other shape gives no column, as "Note" shows further down.
Dictionary column(const Array& values) { return Dictionary{{"Data", values}}; }

// Takes the titles in the order columnsOf gives them, so comparing whole lists checks the column
// order as well as the wording.
QStringList titles(const Dictionary& data)
{
    QStringList made;
    for (const Spreadsheet::Column& c : Spreadsheet::columnsOf(data))
        made << c.title;
    return made;
}

TEST(Spreadsheet, TrialIndexLeadsAndRowsFollowTheLongestColumn)
{
    // Declared before the sheet, so the sheet, which is the view's model, is destroyed while the
    // view still exists.
    QTableView view;
    Spreadsheet sheet;
    // The three columns differ in length on purpose: b has two values, a has one and Trial Index
    // has three, so the table must have three rows. Trial Index comes first although it would not
    // sort there, and the others follow as a, then b.
    sheet.bindToTableView(&view, Dictionary{{"b", column({1, 2})}, {"a", column({"x"})}, {"Trial Index", column({1, 2, 3})}});
    ASSERT_EQ(sheet.columnCount(), 3);
    EXPECT_EQ(sheet.headerData(0, Qt::Horizontal).toString(), "Trial Index");
    EXPECT_EQ(sheet.headerData(1, Qt::Horizontal).toString(), "a");
    EXPECT_EQ(sheet.headerData(2, Qt::Horizontal).toString(), "b");
    EXPECT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.data(sheet.index(1, 2)).toString(), "2");
    EXPECT_FALSE(sheet.data(sheet.index(1, 1)).isValid()) << "past the end of a short column";
    EXPECT_EQ(sheet.data(sheet.index(0, 1), Qt::ToolTipRole).toString(), "a");
    EXPECT_EQ(view.model(), &sheet);
}

TEST(Spreadsheet, ACellThatHoldsNoNumberSaysSoInAWord)
{
    QTableView view;
    Spreadsheet sheet;
    const double inf = std::numeric_limits<double>::infinity();
    // NaN and both infinities are spelled out as words, and the sign of an infinity is kept. The
    // ordinary 2.5 shows that numbers are otherwise printed as they are.
    sheet.bindToTableView(&view, Dictionary{{"Mean", column({std::nan(""), -inf, inf, 2.5})}});
    const auto shown = [&](int row) { return sheet.data(sheet.index(row, 0)).toString(); };
    EXPECT_EQ(shown(0), "undefined");
    EXPECT_EQ(shown(1), "minus infinite");
    EXPECT_EQ(shown(2), "infinite");
    EXPECT_EQ(shown(3), "2.5");
}

TEST(Spreadsheet, TitlesOfBracketedKeysAndGroups)
{
    // Six entries but only five columns: "Note" is a bare 3 with no "Data" array. With the one
    // column of the "Fit" group that makes the six titles counted at the end.
    const Dictionary measurements{{"Scoring", column({100})}, {"Selection", column({1})}, {"Response", column({1})},
                                  {"Test>Standard", column({0})}, {"[Size]", column({2})}, {"Note", 3}};
    EXPECT_EQ(titles(Dictionary{{"[Contrast]", column({0.5})}}), QStringList{"Stimulus Contrast"});
    // Columns inside "Measurements" get no prefix, while those of another group carry its name, so
    // "Slope" in "Fit" becomes "Fit Slope".
    const QStringList grouped = titles(Dictionary{{"Measurements", measurements}, {"Fit", Dictionary{{"Slope", column({2})}}}});
    EXPECT_TRUE(grouped.contains("Scoring (%)"));
    EXPECT_TRUE(grouped.contains("Choice Index"));
    EXPECT_TRUE(grouped.contains("Response"));
    EXPECT_TRUE(grouped.contains("Test>Standard (%)"));
    EXPECT_TRUE(grouped.contains("Stimulus Size"));
    EXPECT_TRUE(grouped.contains("Fit Slope"));
    EXPECT_EQ(grouped.size(), 6) << "entries without data are left out";
}

TEST(Spreadsheet, APreflyEntryLeadsWithTheTenReportColumns)
{
    Dictionary data;
    // The keys go in shuffled, with zeta first and alpha last, so the expected order can't come
    // from the order of insertion. The ten report columns lead in their fixed order and the other
    // two follow sorted.
    for (const char* key : {"zeta", "Kind", "Name", "StartTime", "EndTime", "Prefly", "Onset", "Offset", "Duration",
                            "stimulusRT", "Trial Index", "alpha"})
        data.setValue(key, column({1}));
    EXPECT_EQ(titles(data), (QStringList{"Kind", "Name", "StartTime", "EndTime", "Prefly", "Onset", "Offset", "Duration",
                                         "stimulusRT", "Trial Index", "alpha", "zeta"}));
    // Without this entry the fixed order no longer applies. After Trial Index the keys are sorted
    // with capitals ahead of small letters, which is why Duration comes before alpha.
    data.remove("Prefly");
    EXPECT_EQ(titles(data).first(4), (QStringList{"Trial Index", "Duration", "EndTime", "Kind"}))
        << "without Prefly only Trial Index moves";
}

TEST(Spreadsheet, DoubleClickCopiesAValueAndEditsChangeNothing)
{
    // Taken before the clipboard is first touched and held to the end of the test, because the
    // clipboard is shared with everything else on the desktop.
    test::ClipboardLock clipboard;
    QTableView view;
    Spreadsheet sheet;
    sheet.bindToTableView(&view, Dictionary{{"a", column({1.25})}, {"b", column({"x", "y"})}});
    // A known text, so a double click that copies nothing can be told from one that copies an
    // empty string.
    QApplication::clipboard()->setText("before");
    // Row 1 exists only because b has two values; column a ends after row 0, so the index is valid
    // but has no value behind it.
    sheet.cellDoubleClicked(sheet.index(1, 0));
    EXPECT_EQ(QApplication::clipboard()->text(), "before") << "below the end of a short column";
    sheet.cellDoubleClicked(sheet.index(0, 0));
    EXPECT_EQ(QApplication::clipboard()->text(), "1.25");

    EXPECT_FALSE(sheet.setData(sheet.index(0, 1), "z"));
    EXPECT_FALSE(sheet.flags(sheet.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(sheet.data(sheet.index(0, 1)).toString(), "x");

    // Binding no data empties the model again, rather than leaving the previous columns in place.
    sheet.bindToTableView(&view, std::nullopt);
    EXPECT_EQ(sheet.columnCount(), 0);
    EXPECT_EQ(sheet.rowCount(), 0);
}

TEST(Spreadsheet, FormattersAndMovingAColumn)
{
    EXPECT_EQ(Spreadsheet::defaultFormatter(0), "#;#;#");
    EXPECT_EQ(Spreadsheet::defaultFormatter(4), "#0.000;0.000;#0.000");
    EXPECT_EQ(Spreadsheet::defaultFormatter(7), "");
    QStringList keys{"a", "b", "c"};
    // The list is changed in place and the other keys keep their order. A key that is not in the
    // list is not added, so the second call changes nothing.
    Spreadsheet::moveToFirstColumn("c", keys);
    EXPECT_EQ(keys, (QStringList{"c", "a", "b"}));
    Spreadsheet::moveToFirstColumn("d", keys);
    EXPECT_EQ(keys, (QStringList{"c", "a", "b"}));
}

}  // namespace
}  // namespace tp
