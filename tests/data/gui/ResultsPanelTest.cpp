// The "Results" panel: imported sessions fill its sessions table, and comparing them with the
// selected reference fills the results table with the differing properties.

#include "data/compare/ResultsPanel.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "support/Pictures.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace tp {
namespace {

// Writes small session files into a temporary home and takes them through the panel: import,
// compare, draw and remove. The files differ only in session number and step size, so a comparison
// has exactly two properties to report. The path is returned without the .dtspx ending, and the
// panel is given it in that form.
QString writeSession(const test::TemporaryHome& home, const QString& number, double stepSize)
{
    const Dictionary session{{"Session", number}, {"Subject", Dictionary{{"Name", "Ann"}}}, {"Group", "Controls"},
                             {"Date", QDateTime(QDate(2024, 5, 6), QTime(10, 30))}};
    const Dictionary method{{"Group", "Stairs"}, {"Name", "Stairs"}, {"Kind", "Method"},
                            {"Properties", Dictionary{{"StepSize", stepSize}}}, {"Entries", Array{}}};
    const Dictionary experiment{{"Group", "E7"}, {"Name", "E7"}, {"Kind", "Experiment"},
                                {"Properties", Dictionary{{"ExpID", "E7"}, {"ExpTitle", "Contrast"}, {"Session", session}}},
                                {"Entries", Array{method}}};
    const QString base = home.file("Ann_" + number);
    // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(plist::writeFile(base + ".dtspx", Dictionary{{"Experiment", experiment}, {"Data", Array{}}}));
    return base;
}

TEST(ResultsPanel, ComparingTheSelectedSessionShowsTheChangedProperties)
{
    test::TemporaryHome home;
    LogCapture log;
    ResultsPanel panel;
    EXPECT_EQ(panel.importDataFile(writeSession(home, "1", 1.0)), 0);
    EXPECT_EQ(panel.importDataFile(writeSession(home, "2", 0.5)), 0);
    // The reference is kept through the comparison and the removal, so the test relies on the
    // table keeping one model.
    QAbstractItemModel& sessions = *panel.sessionsTable().model();
    ASSERT_EQ(sessions.rowCount(), 2);
    EXPECT_EQ(sessions.data(sessions.index(1, 3)).toString(), "2");

    // Row 0, with step size 1.0, becomes the reference.
    panel.sessionsTable().selectRow(0);
    panel.compareSessions();
    QAbstractItemModel& results = *panel.resultsTable().model();
    // Subject, group and date are equal in both files and so get no column.
    ASSERT_EQ(results.columnCount(), 2);
    EXPECT_EQ(results.headerData(0, Qt::Horizontal).toString(), "E7/Session");
    EXPECT_EQ(results.headerData(1, Qt::Horizontal).toString(), "E7/Stairs/StepSize");
    EXPECT_EQ(results.rowCount(), 2);
    // Row 1 is the second session, whose step size is 0.5.
    EXPECT_EQ(results.data(results.index(1, 1)).toString(), "0.5");
    // Session 2 is checked though row 0 is the one selected.
    EXPECT_EQ(sessions.data(sessions.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);

    panel.show();
    QTest::qWait(20);
    test::keepPicture(panel, QStringLiteral("results-panel"));
    panel.resize(360, 240);
    QTest::qWait(20);
    test::keepPicture(panel, QStringLiteral("results-panel-small"));

    panel.sessionsTable().selectRow(1);
    panel.removeSession();
    EXPECT_EQ(sessions.rowCount(), 1);
}

}  // namespace
}  // namespace tp
