// The analysis window offscreen over a tree made from runner-shaped records: choosing items shows
// their plot, tables and panes; "doPlot", Return and the data-table area act as the user expects.

#include "data/analysis/AnalysisWindow.h"
#include "data/analysis/AnalysisPanes.h"
#include "data/analysis/GraphViewProperties_p.h"
#include "data/analysis/ResultTreeModel.h"
#include "data/plot/DataGraphView.h"
#include "data/tables/Spreadsheet_p.h"
#include "methods/estimates/EstimateRecord.h"
#include "support/Pictures.h"
#include "support/PreferenceValues.h"
#include "support/UserEdits.h"
#include "support/data/ResultRecords.h"

#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::col;

// Drives the analysis window with hand-made records and reads back what the user would see. A test
// hands records to the data source, which turns them into a session in the outline, then finds a
// row by its title and chooses it; the selection decides the plot, the tables and the pane, and
// the test reads these from the live window. Items are shared with the model, so some tests change
// an item in place and then select it. Tests that need laid-out widgets show the window first and
// wait for the event loop.
Dictionary adjustmentRecord()
{
    return Dictionary{{"MethodName", "Adjust"},
                      {"Trial Index", col(Array{1, 2, 3, 4})},
                      {"Threshold", col(Array{5, 4, 6, 5})}};
}

// Each test gets its own window, already holding one session with a staircase, a forced choice,
// constant stimuli and an adjustment. Sessions added later go in front of it, which moves this one
// from row 0 to row 1.
class AnalysisWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1000, 640);
        // The three arguments are the method records, the session header and the events.
        source().setResultsListWith(Array{test::staircaseRecord(), test::procedureRecord(), test::constantRecord(),
                                          adjustmentRecord()},
                                    test::header(), Dictionary{{"Name", Array{"A", "B"}}, {"StartTime", Array{"1", "2"}}});
    }
    PlotterDataSource& source() { return window.dataSource(); }
    QTreeView& outline() { return *window.resultOutlineView(); }
    ResultTreeModel& model() { return *window.resultModel(); }
    QModelIndex experiment(int row = 0) { return model().index(row, 0); }
    // Finds a row by its title among the children of parent and reports a test failure when there
    // is none. It then returns an invalid index, which Qt models take as the root, so a nested
    // lookup after a failure searches the top level and fails there as well.
    QModelIndex child(const QModelIndex& parent, const QString& title)
    {
        for (int i = 0; i < model().rowCount(parent); ++i)
            if (model().itemAt(model().index(i, 0, parent)).stringValue("TitleName") == title)
                return model().index(i, 0, parent);
        ADD_FAILURE() << "no row " << title.toStdString();
        return {};
    }
    // Selects a row as a click would. The ancestors are expanded first so that the row is laid out
    // in the view, and ClearAndSelect with Rows leaves this one whole row as the selection.
    void choose(const QModelIndex& index)
    {
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
            outline().expand(above);
        outline().selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // A reference to the view's current graph; tests ask for it again after each choice.
    const DataGraph& graph() { return window.graphView()->graph(); }

    // Declared before the window, so the preferences are in place when the window is built and are
    // still there while it is destroyed.
    test::PreferenceValues prefs;
    AnalysisWindow window;
};

TEST_F(AnalysisWindowTest, ANewSessionArrivesSelectedWithItsTables)
{
    // The test has chosen nothing: the selection comes from handing over the session in SetUp.
    EXPECT_EQ(selectedItem(outline()), experiment());
    // The window is not shown in this test, so isVisible() would be false whatever the tabs' own
    // state.
    EXPECT_TRUE(window.dataTabView()->isVisibleTo(&window) || !window.dataTabView()->isHidden());
    EXPECT_EQ(window.propertiesBox()->currentWidget(), window.fittingPropertiesView());
    EXPECT_FALSE(window.fittingPane()->fittingMissRate->isEnabled()) << "no performance fit for an experiment";
    // The order counts, because the model's columns are addressed by position, as with
    // doPlotColumn below.
    EXPECT_EQ(ResultTreeModel::columnIdentifiers, (QStringList{"TitleName", "SubjectName", "SessionName", "doPlot"}));
    EXPECT_FALSE(model().headerData(ResultTreeModel::doPlotColumn, Qt::Horizontal, Qt::DecorationRole).isNull())
        << "the plot column's header image";
}

TEST_F(AnalysisWindowTest, ADataSetNotToBePlottedIsPlottedAndKeepsItsFlag)
{
    const QModelIndex stairs = child(experiment(), "Stairs");
    const QModelIndex track = child(stairs, "Threshold across trials");
    // The item shares its contents with the model, so setting the flag here changes the row itself
    // without going through setData.
    Dictionary item = model().itemAt(track);
    item.setValue("doPlot", false);
    choose(track);
    ASSERT_EQ(graph().dataSets().count(), 1);
    // Choosing the row by itself plots it in spite of the flag, and plotting must not write the
    // flag back.
    EXPECT_EQ(item.value("doPlot"), Value(false));
    EXPECT_EQ(window.propertiesBox()->currentWidget(), window.staircasePropertiesView());
    // The raw-data table is enabled for a single data set; for a whole experiment it is disabled.
    EXPECT_TRUE(window.dataTableView()->isEnabled());
    EXPECT_GT(window.dataTableView()->model()->columnCount(), 0) << "its raw data";
    EXPECT_TRUE(window.fittingPane()->fittingMissRate->isEnabled());
}

TEST_F(AnalysisWindowTest, AResultsNameShowsWholeUnderItsSessionAndGroup)
{
    // Column widths and row rectangles mean something only once the window has been shown and its
    // events processed.
    window.show();
    const QModelIndex track = child(child(experiment(), "Stairs"), "Threshold across trials");
    choose(track);
    QCoreApplication::processEvents();
    // The cell's room (the column less the indentation of its depth) holds its icon and name.
    EXPECT_GE(outline().visualRect(track).width(), outline().sizeHintForIndex(track).width()) << "the name is cut";
    test::keepPicture(window, "AnalysisWindow-LongResultName");
}

TEST_F(AnalysisWindowTest, TickingDoPlotInAGroupAddsItToTheSubplots)
{
    const QModelIndex stairs = child(experiment(), "Stairs");
    const QModelIndex rate = child(stairs, "Parameter Rate across trials");
    // Starts from a known state, with this data set left out of the group's plot.
    model().setData(rate.siblingAtColumn(ResultTreeModel::doPlotColumn), Qt::Unchecked, Qt::CheckStateRole);
    choose(stairs);
    // Counted while the group is already shown, so the increase by one below proves that ticking
    // updates the plot without a new selection.
    const qsizetype before = graph().dataSets().count();
    EXPECT_TRUE(graph().isSplitView());
    model().setData(rate.siblingAtColumn(ResultTreeModel::doPlotColumn), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(graph().dataSets().count(), before + 1);
    EXPECT_EQ(model().itemAt(rate).value("doPlot"), Value(true));
    // A group row refuses the edit: setData returns false and leaves it to its data sets to carry
    // the flag.
    EXPECT_FALSE(model().setData(stairs.siblingAtColumn(ResultTreeModel::doPlotColumn), Qt::Unchecked, Qt::CheckStateRole))
        << "only data-set rows edit";
}

// The orientation demo's five tilts, three trials each, every one answered wrong.
Dictionary alwaysWrongOrientation()
{
    // Starts from the ready-made record and replaces only what the demo changes, so its other
    // fields, the Fitting entry among them, stay as they were.
    Dictionary wrong = test::constantRecord();
    wrong.setValue("MethodName", "Constant stimuli (Two intervals)");
    wrong.setValue("Variable Name", "Tilt");
    // Five levels from 0.5 to 4 in steps of 0.875; the three columns from here on run in parallel,
    // one entry for each level.
    wrong.setValue("Levels", col(Array{0.5, 1.375, 2.25, 3.125, 4.0}));
    wrong.setValue("Scoring", col(Array{0, 0, 0, 0, 0}));
    wrong.setValue("Nb Samples", col(Array{3, 3, 3, 3, 3}));
    return wrong;
}

// The orientation demo answered always wrong: the run's fit and the quick fit of its performance
// give a threshold far beyond the tilts, from answers never above chance. Beside the plot of either
// the pane says so, and the session's Fitting table has it in the row of the threshold.
TEST_F(AnalysisWindowTest, AFitOutsideTheLevelsTestedIsNotedBesideItsPlotAndInItsRow)
{
    Dictionary wrong = alwaysWrongOrientation();
    // Shares its contents with the record, so the values set below reach it without being put
    // back.
    Dictionary fitting = wrong.dictionaryValue("Fitting");
    // The highest level is 4, so an alpha of 27.9 puts the threshold well outside the range.
    fitting.setValue("Alpha", 27.9);
    fitting.setValue("Beta", 1.0);
    fitting.setValue("Miss Rate", 0.01);
    fitting.setValue("Variable Name", "Tilt");
    // The new session takes row 0, and the one from SetUp can still be reached as experiment(1).
    source().setResultsListWith(Array{wrong}, test::header("4"), Dictionary());
    window.show();

    // None of 15 answers is right; at a chance level of 50 % that has a probability of 0.5 to the
    // power 15, about 0.00003, hence p < 0.001.
    const QString note = "Threshold outside the levels tested (0.5 to 4); performance never above chance (50 %); "
                         "answers below chance (binomial test p < 0.001): the response keys may have been swapped or "
                         "the instruction misread.";
    const QModelIndex group = child(experiment(), "Constant stimuli (Two intervals)");
    choose(child(group, "Model/Fit (Increasing Weibull)"));
    EXPECT_EQ(window.fittingPane()->fittingMessage->text(), note);
    EXPECT_TRUE(window.fittingPane()->fittingMessage->isVisibleTo(&window));
    test::keepPictureAt(window, "AnalysisWindow-FitOutsideTheLevelsTested", QSize(1500, 860));
    test::keepPicture(*window.propertiesBox()->currentWidget(), "AnalysisWindow-FittingPane-FitOutsideTheLevelsTested");

    // Choosing the performance makes the pane fit it anew, and that fit must lead to the same
    // words as the stored one.
    choose(child(group, "Performance (Tilt)"));
    EXPECT_EQ(window.fittingPane()->fittingMessage->text(), note) << "the pane's own fit, at its chance level of 50 %";

    // Goes back to the sound session from SetUp, which proves that the note is taken away again
    // and not just left unset.
    choose(child(child(experiment(1), "Constant"), "Model/Fit (Increasing Weibull)"));
    EXPECT_TRUE(window.fittingPane()->fittingMessage->isHidden()) << "a sound fit has nothing beside it";

    choose(experiment());
    const QTableView* shown = window.selectedTabTable();
    ASSERT_TRUE(shown);
    // In the table the note starts in lower case, so the text is compared from its first word as
    // it stands there, and only up to the chance level.
    EXPECT_TRUE(PlotterDataSource::stringForDataSummaryinTableView(*shown).contains(
        "threshold outside the levels tested (0.5 to 4); performance never above chance (50 %)"));
}

// The same always-wrong session refitted by a parametric bootstrap on a laptop's screen: the
// resampled fits ran away where the fit to the answers stands, and the pane beside the plot says so
// with that fit's alpha and threshold, as the plot's legend does.
TEST_F(AnalysisWindowTest, ABootstrapRefitRefusedWhereTheFitToTheAnswersStandsSaysWhy)
{
    Dictionary wrong = alwaysWrongOrientation();
    // Changed in place, as the dictionary is shared with the record; alpha and beta stay as the
    // ready-made record has them, since the refit is what counts here.
    Dictionary fitting = wrong.dictionaryValue("Fitting");
    fitting.setValue("Miss Rate", 0.01);
    fitting.setValue("Variable Name", "Tilt");
    source().setResultsListWith(Array{wrong}, test::header("4"), Dictionary());
    // A fixed seed makes the resampled data sets, and with them the outcome checked below, the
    // same on every run.
    source().setFittingSeed(17);
    window.resize(1366, 768);
    window.show();
    choose(child(child(experiment(), "Constant stimuli (Two intervals)"), "Performance (Tilt)"));
    ASSERT_TRUE(test::chooseItem(window.fittingPane()->bootstrapMethod, "Parametric Bootstrap"));
    QTest::mouseClick(window.fittingPane()->bootstrapStartStopButton, Qt::LeftButton);
    // The fit goes on while the event loop runs, so the test waits with the loop turning, for at
    // most two minutes.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !source().isCurrentlyFitting(); }, 120000));

    ASSERT_EQ(graph().dataSets().count(), 1);
    const Dictionary shown = graph().dataSets().first().toDictionary();
    const QString note = window.fittingPane()->fittingMessage->text();
    // The pane and the plotted data set must carry the same text, so that neither tells a
    // different story.
    EXPECT_EQ(note, shown.stringValue("FitNote"));
    EXPECT_TRUE(note.startsWith("Not fitted: ")) << note.toStdString();
    EXPECT_TRUE(note.contains(" of the parametric bootstrap's 200 resampled fits ran away, and their mean with them: "
                              "alpha "))
        << note.toStdString();
    // Only the first digits of alpha are compared, so a small numerical difference further on does
    // not matter.
    EXPECT_TRUE(note.contains("; the fit to the answers themselves stands, with alpha 27.5")) << note.toStdString();
    EXPECT_FALSE(shown.contains("FitTag"));
    const QStringList legend = shown.dictionaryValue("Legends").arrayValue("Text").toStringList();
    // Guards the access to the second line below.
    ASSERT_GE(legend.size(), 2);
    EXPECT_TRUE(legend[1].startsWith("The fit to the answers themselves stands")) << legend.join(u'\n').toStdString();
    // The reason is read whole beside the plot once the pane has laid it out.
    const QLabel* message = window.fittingPane()->fittingMessage;
    // For a label that wraps, heightForWidth gives the height its text needs at the present width;
    // a smaller label would cut the text.
    const auto whole = [message] { return message->height() >= message->heightForWidth(message->width()); };
    EXPECT_TRUE(QTest::qWaitFor(whole));
    test::keepPicture(window, test::sizedName("AnalysisWindow-BootstrapRefitRefused", window.size()));
    // A narrower window wraps the note into more lines, so the pane has to give it more height.
    window.resize(1024, 600);
    EXPECT_TRUE(QTest::qWaitFor(whole));
    test::keepPicture(window, test::sizedName("AnalysisWindow-BootstrapRefitRefused", window.size()));
}

// The sighted orientation observer at 12 of 15 right, whose scores no Weibull follows: the run kept
// no fit, and chosen in the window its performance is refitted at once and refused for the run's
// reason, which the plot's legend and the note beside it give first, read whole on every screen.
TEST_F(AnalysisWindowTest, ARefitOfAFitTheRunCouldNotMakeGivesTheRunsReason)
{
    Dictionary sighted = alwaysWrongOrientation();
    // With three trials at each level these are 2, 1, 3, 3 and 3 right answers, together 12 of 15.
    sighted.setValue("Scoring", col(Array{200.0 / 3, 100.0 / 3, 100.0, 100.0, 100.0}));
    const QString reason =
        "the Increasing Weibull function cannot be fitted to the scores (66.7, 33.3, 100, 100, 100 %)";
    // Replaces the whole Fitting entry: there is no alpha or beta, and the reason under
    // kNotFittedKey stands in their place.
    sighted.setValue("Fitting", Dictionary{{"Chance Level", 0.5},
                                           {"Miss Rate", 0.01},
                                           {"Criterion", 0.75},
                                           {"FittingFunction", 1},
                                           {"Variable Name", "Tilt"},
                                           {kNotFittedKey, reason}});
    source().setResultsListWith(Array{sighted}, test::header("4"), Dictionary());
    window.resize(1280, 800);
    window.show();
    // Lets the window settle first, so that the wait further down tests the layout after the
    // choice and not the one of the first showing.
    QTest::qWait(200);
    choose(child(child(experiment(), "Constant stimuli (Two intervals)"), "Performance (Tilt)"));
    const QLabel* message = window.fittingPane()->fittingMessage;
    // True when the label is at least as high as its wrapped text needs.
    const auto wholeAtOnce = [message] { return message->height() >= message->heightForWidth(message->width()); };
    EXPECT_TRUE(QTest::qWaitFor(wholeAtOnce)) << "read whole once chosen, without a resize";
    test::keepPicture(window, "AnalysisWindow-RefitOfAFitNotMade-chosen");
    // The chance of 12 or more right out of 15 at 50 % is 576 in 32768, or 0.0176, which the note
    // rounds to 0.02.
    EXPECT_TRUE(message->text().startsWith("Not fitted: " + reason + "; answers above chance (binomial test p = 0.02)"))
        << message->text().toStdString();
    const Dictionary shown = graph().dataSets().first().toDictionary();
    // The legend's first line gives the reason alone, without the remark on chance that follows it
    // in the pane.
    EXPECT_EQ(shown.dictionaryValue("Legends").arrayValue("Text").first(), Value("Not fitted: " + reason));
    const auto whole = [message] { return message->height() >= message->heightForWidth(message->width()); };
    // The sizes go up, down and up again, so the label has to follow both a wider and a narrower
    // pane.
    for (const QSize size : {QSize(1366, 768), QSize(1280, 800), QSize(1920, 1080)}) {
        window.resize(size);
        EXPECT_TRUE(QTest::qWaitFor(whole)) << size.width() << "x" << size.height();
        test::keepPicture(window, test::sizedName("AnalysisWindow-RefitOfAFitNotMade", window.size()));
    }
}

// The plaid demo answered yes or no by a coin: every contrast scores above the chance level of 0 %,
// and the fit's threshold lies among them; the answers do not follow the contrast, and the note
// beside the plot says so with the test's p. The dots demo at chance kept no fit: its row gives the
// reason instead of numbers.
TEST_F(AnalysisWindowTest, AnObserverAtChanceInYesNoIsMarkedAndAFitNotMadeSaysWhy)
{
    Dictionary plaid = test::constantRecord();
    plaid.setValue("MethodName", "Constant stimuli (Yes or no)");
    plaid.setValue("Variable Name", "Contrast");
    plaid.setValue("Levels", col(Array{0.0, 2.0, 4.0, 6.0, 8.0}));
    // Counts of 2, 1, 2, 1 and 2 yes answers lie evenly around the middle contrast, so they rise
    // with it no more than they fall.
    plaid.setValue("Scoring", col(Array{200.0 / 3, 100.0 / 3, 200.0 / 3, 100.0 / 3, 200.0 / 3}));
    plaid.setValue("Nb Samples", col(Array{3, 3, 3, 3, 3}));
    Dictionary fitting = plaid.dictionaryValue("Fitting");
    // An alpha of 5.96 lies between the contrasts 0 and 8, so the note about levels not tested
    // does not apply and the trend test is what speaks.
    fitting.setValue("Alpha", 5.96);
    fitting.setValue("Beta", 3.0);
    fitting.setValue("Chance Level", 0.0);
    fitting.setValue("Miss Rate", 0.01);
    fitting.setValue("Variable Name", "Contrast");

    Dictionary dots = test::constantRecord();
    dots.setValue("MethodName", "Constant stimuli (Yes or no)");
    dots.setValue("Variable Name", "Coherence");
    dots.setValue("Levels", col(Array{-40, -24, -8, 8, 24, 40}));
    dots.setValue("Scoring", col(Array{100.0 / 3, 200.0 / 3, 100.0 / 3, 200.0 / 3, 100.0 / 3, 200.0 / 3}));
    dots.setValue("Nb Samples", col(Array{3, 3, 3, 3, 3, 3}));
    // The table must repeat this text unchanged, the out-of-range alpha included.
    const QString reason = "the Increasing Logistic fit ran away: alpha -9.90213e+13 lies far outside the levels "
                           "tested (-40 to 40)";
    dots.setValue("Fitting", Dictionary{{"Chance Level", 0.0},
                                        {"Miss Rate", 0.01},
                                        {"Criterion", 0.75},
                                        {"FittingFunction", 5},
                                        {"Variable Name", "Coherence"},
                                        {kNotFittedKey, reason}});
    // Both records go into one session, so its single Fitting table has a row with a fit and a row
    // without one.
    source().setResultsListWith(Array{plaid, dots}, test::header("4"), Dictionary());
    window.show();

    // Both records have this method name; child() returns the first match, and the plaid comes
    // first in the list.
    const QModelIndex group = child(experiment(), "Constant stimuli (Yes or no)");
    choose(child(group, "Model/Fit (Increasing Weibull)"));
    const QString note = window.fittingPane()->fittingMessage->text();
    // Compared in full, so no other remark may stand beside the trend.
    EXPECT_EQ(note, "Answers not shown to depend on the level (trend test p = 0.57).");
    EXPECT_TRUE(window.fittingPane()->fittingMessage->isVisibleTo(&window));
    test::keepPictureAt(window, "AnalysisWindow-YesNoAtChance", QSize(1500, 860));

    choose(experiment());
    const QTableView* shown = window.selectedTabTable();
    ASSERT_TRUE(shown);
    // Turns the table into text, which lets the test look for both notes without knowing their
    // rows or columns.
    const QString table = PlotterDataSource::stringForDataSummaryinTableView(*shown);
    EXPECT_TRUE(table.contains("answers not shown to depend on the level (trend test p = 0.57)")) << table.toStdString();
    EXPECT_TRUE(table.contains("Not fitted: " + reason)) << table.toStdString();
}

// The plaid demo answered yes or no: its plot counts the yes answers, and its y axis says so.
TEST_F(AnalysisWindowTest, AYesNoSessionsPlotSaysItCountsYesAnswers)
{
    Dictionary plaid = test::constantRecord();
    plaid.setValue("MethodName", "Constant stimuli (Yes or no)");
    plaid.setValue("Variable Name", "Contrast");
    plaid.setValue("Levels", col(Array{0.0, 2.0, 4.0, 6.0, 8.0}));
    // One, three, one, none and two yes answers out of three.
    plaid.setValue("Scoring", col(Array{100.0 / 3, 100.0, 100.0 / 3, 0.0, 200.0 / 3}));
    plaid.setValue("Nb Samples", col(Array{3, 3, 3, 3, 3}));
    plaid.setValue("Fitting", Dictionary{{"Chance Level", 0.0},
                                         {"Miss Rate", 0.01},
                                         {"Criterion", 0.75},
                                         {"FittingFunction", 1},
                                         {"Variable Name", "Contrast"},
                                         {kNotFittedKey, "the Increasing Weibull fit ran away"}});
    // The answers of the trials themselves; the method name is the part in parentheses of the
    // record above.
    const Dictionary answers{{"MethodName", "Yes or no"},
                             {"Measurements", Dictionary{{"Response", col(Array{"Yes", "No", "Yes"})},
                                                         {"Input", col(Array{"y", "n", "y"})},
                                                         {"Trial Index", col(Array{1, 2, 3})}}}};
    source().setResultsListWith(Array{plaid, answers}, test::header("5"), Dictionary());
    window.show();

    // Chooses the scores and not the fit, as the fit was not made.
    choose(child(child(experiment(), "Constant stimuli (Yes or no)"), "Performance (Contrast)"));
    const Dictionary shown = window.graphView()->graph().dataSets().first().toDictionary();
    EXPECT_EQ(shown.stringValue("YTitle"), "Percent \"Yes\" Answers");
    test::keepPicture(window, "AnalysisWindow-YesNoPerformance");
    test::keepPictureAt(window, "AnalysisWindow-YesNoPerformance", QSize(1500, 860));
}

// Each pane is drawn for a look by eye.
TEST_F(AnalysisWindowTest, AGroupsAnalysisChoosesItsPane)
{
    window.show();
    // Nothing has been chosen yet, so this is the pane of the experiment that arrived selected.
    test::keepPicture(*window.propertiesBox()->currentWidget(), "AnalysisWindow-FittingPane");
    choose(child(experiment(), "Stairs"));
    EXPECT_EQ(window.propertiesBox()->currentWidget(), window.staircasePropertiesView());
    test::keepPicture(*window.staircasePropertiesView(), "AnalysisWindow-StaircasePane");
    choose(child(experiment(), "Adjust"));
    EXPECT_EQ(window.propertiesBox()->currentWidget(), window.adjustmentPropertiesView());
    test::keepPicture(*window.adjustmentPropertiesView(), "AnalysisWindow-AdjustmentPane");
}

// The Gabor demo's staircase answered by an observer who sees 12 % and above: troughs at 10, peaks
// at 12.5 halfway up a quarter step, four troughs and three peaks in the run's geometric mean.
Dictionary sightedStaircaseRecord()
{
    // Two hits at 20 halve the level to 10; the miss there raises it by a quarter to 12.5, and two
    // hits at 12.5 lower it by a fifth to 10 again. The fourth visit to 10 ends the track at
    // twelve trials.
    const Array levels{20.0, 20.0, 10.0, 12.5, 12.5, 10.0, 12.5, 12.5, 10.0, 12.5, 12.5, 10.0};
    Array trials;
    // Trials count from 1, one for each level, so both columns have the same length.
    for (qsizetype i = 1; i <= levels.count(); ++i)
        trials.append(qint64(i));
    Dictionary threshold = col(levels);
    // Four values of 10 and three of 12.5 have the geometric mean 10 * 1.25^(3/7) = 11.0036. The
    // spread is a factor as well: the standard deviation of their logarithms is 0.1104, and
    // exp(0.1104) = 1.1168.
    threshold.addEntries(Dictionary{{"Mean", 11.0036},
                                    {"Std", 1.1168},
                                    {"Variable Name", "Contrast"},
                                    {"Options", Dictionary{{"FirstReversal", 1},
                                                           {"LastReversal", 4},
                                                           {"TroughsPeaks", "Troughs & Peaks"},
                                                           {"MeanCalculation", "Geometric"}}},
                                    {"Reached", true},
                                    {"Ending", "Last reversal"},
                                    {"Reversals", 4},
                                    {"Reversals Asked", 4},
                                    {"Samples", 7}});
    // The rate is 50 on the first two trials and 20 from the first trough on, matching the halving
    // and the later steps of a fifth.
    return Dictionary{{"MethodName", "Staircase"},
                      {"Variables", Dictionary{{"none", "none"}}},
                      {"Index Trial", col(trials)},
                      {"Threshold", threshold},
                      {"Parameter Rate", col(Array{50, 50, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20})}};
}

// A session opens on the run's own estimate, with its choices in the pane, whatever the pane last
// showed; a choice of the user says what it computes beside the run's figure; a performance opens
// the fitting pane on the run's own fit settings.
TEST_F(AnalysisWindowTest, ASessionOpensOnTheRunsOwnEstimateAndFitSettings)
{
    window.show();
    // Set against the run's geometric mean on purpose: the pane must drop its own last choice for
    // the run's when the session opens.
    source().settings().staircase.meanComputation = "Arithmetic";
    source().setResultsListWith(Array{sightedStaircaseRecord(), test::constantRecord()}, test::header("5"), Dictionary{});
    // Reads the graph anew at each call, so it can be used before and after a change in the pane.
    const auto legend = [&] {
        return graph().dataSets().first().toDictionary().dictionaryValue("Legends").arrayValue("Text").toStringList().join(u'\n');
    };
    const auto* pane = static_cast<ReversalPropertiesView*>(window.staircasePropertiesView());
    choose(child(child(experiment(), "Staircase"), "Threshold across trials"));
    EXPECT_EQ(legend(), "Contrast = 11.004 */ 1.117") << "the data file's 11.0036, spread 1.1168";
    EXPECT_EQ(pane->peakTroughReversals->currentText(), "Troughs & Peaks");
    EXPECT_EQ(pane->meanComputation->currentText(), "Geometric");
    test::keepPicture(window, "AnalysisWindow-RunsOwnEstimate");

    ASSERT_TRUE(test::chooseItem(pane->peakTroughReversals, "Troughs"));
    ASSERT_TRUE(test::chooseItem(pane->meanComputation, "Arithmetic"));
    EXPECT_EQ(legend(), "Contrast = 10.000 ± 0.000 (Troughs, arithmetic mean)\n"
                        "Run's estimate = 11.004 */ 1.117 (Troughs & Peaks, geometric mean)");
    // Has the view painted with the new legend before the picture is kept.
    window.graphView()->grab();
    test::keepPicture(window, "AnalysisWindow-ChangedChoiceKeepsTheRunsEstimate");

    choose(child(child(experiment(), "Constant"), "Performance (Contrast)"));
    // The record holds the rate as a fraction, while the pane shows it in percent.
    EXPECT_DOUBLE_EQ(window.fittingPane()->fittingMissRate->value(), 2.0) << "the run's miss rate of 2 %";
    EXPECT_EQ(window.fittingPane()->fittingXYFunctions->currentText(), "Weibull");
    test::keepPicture(*window.propertiesBox()->currentWidget(), "AnalysisWindow-FittingPane-RunsOwnSettings");
}

// A staircase cut short at its maximum and an adjustment never confirmed: chosen in the outline, the
// plot's legend says so, and a screen reader reads the same lines as the plot's description.
TEST_F(AnalysisWindowTest, EstimatesNotReachedSaySoOnThePlot)
{
    window.show();
    source().setResultsListWith(Array{test::staircaseCutShortRecord(), test::adjustmentNotSetRecord()},
                                test::header("4"), Dictionary{});
    // One entry for each way of ending: the group to open, the lines expected on the plot and the
    // name of its picture.
    const struct {
        const char* group;
        QString legend;
        const char* picture;
    } cases[] = {
        {"Staircase", "Contrast = 10.000 */ 1.000\nNot reached: above the maximum, after 1 of 4 reversals",
         "AnalysisWindow-StaircaseNotReached"},
        {"Adjustment", "Contrast not set: steps ran out, never confirmed", "AnalysisWindow-AdjustmentNotSet"},
    };
    for (const auto& c : cases) {
        choose(child(child(experiment(), c.group), "Threshold across trials"));
        ASSERT_EQ(graph().dataSets().count(), 1);
        const Array lines = graph().dataSets().first().toDictionary().dictionaryValue("Legends").arrayValue("Text");
        EXPECT_EQ(lines.toStringList().join(u'\n'), c.legend);
        window.graphView()->grab();  // drawn
        // The description is read after the painting above and must have the same line breaks as
        // the legend.
        EXPECT_EQ(window.graphView()->accessibleDescription(), c.legend);
        test::keepPicture(window, c.picture);
    }

    // The session's estimate table shows how each track ended in words, not cut to a few letters.
    window.openDataTableDrawer();
    choose(experiment());
    QTabWidget* tabs = window.dataTabView();
    // Looks the tab up by its text, because its position depends on which tables the session has.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Contrast")
            tabs->setCurrentIndex(i);
    // The loop changes nothing when there is no such tab, so this check keeps the test from
    // measuring another table.
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), "Contrast");
    // The spreadsheet follows the tab on show, so it matches the view only after the switch above.
    const Spreadsheet& table = source().spreadsheet();
    const QTableView* view = tabs->currentWidget()->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    for (int column = 0; column < table.nbColumns(); ++column) {
        if (table.headerData(column, Qt::Horizontal).toString() != "Track")
            continue;
        for (int row = 0; row < table.nbRows(); ++row) {
            // objectValue takes the column first and the row second.
            const QString text = table.objectValue(column, row).toString();
            EXPECT_GE(view->columnWidth(column), view->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        }
    }
    test::keepPicture(window, "AnalysisWindow-EstimateTable");
}

// The bin width the slider stands at is shown beside it, in a narrow field that only shows it.
TEST_F(AnalysisWindowTest, TheBinWidthIsShownBesideItsSliderInAFieldThatOnlyShowsIt)
{
    window.show();
    FittingPropertiesView& pane = *window.fittingPane();
    // Moves the slider away from its present value, so the field has to follow a real change;
    // comparing with the slider read back also holds if the step is cut off at its maximum.
    pane.RTbinwidth->setValue(pane.RTbinwidth->value() + 7);
    EXPECT_EQ(pane.RTbinwidthTextfield->text(), QString::number(pane.RTbinwidth->value()));
    EXPECT_TRUE(pane.RTbinwidthTextfield->isReadOnly());
    EXPECT_LE(pane.RTbinwidthTextfield->width(), 48);
    // Both positions are mapped to the pane, as x() alone is relative to a widget's own parent.
    EXPECT_GT(pane.RTbinwidthTextfield->mapTo(&pane, QPoint(0, 0)).x(), pane.RTbinwidth->mapTo(&pane, QPoint(0, 0)).x());
}

TEST_F(AnalysisWindowTest, TablesOpenOnTheLaterOfFittingAndTrials)
{
    // Shared with the model: setting "Data" below replaces the tables of the experiment row
    // itself.
    Dictionary item = model().itemAt(experiment());
    const Dictionary some{{"a", col(Array{1, 2})}};
    item.setValue("Data", Array{Dictionary{{"Name", "Independent Variables"}, {"Data", some}},
                                Dictionary{{"Name", "Trials"}, {"Data", some}},
                                Dictionary{{"Name", "Fitting"}, {"Data", Dictionary{{"Fit", col(Array{7})}}}}});
    // The experiment is already selected, so choosing it again would change nothing; going to
    // another row and back makes the window build its tabs from the new tables.
    choose(child(experiment(), "Stairs"));
    choose(experiment());
    QTabWidget* tabs = window.dataTabView();
    ASSERT_EQ(tabs->count(), 3);
    // Trials stands at index 1 and Fitting at 2, so the later one is opened.
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Fitting");
    EXPECT_FALSE(window.dataTableView()->isEnabled());
    tabs->setCurrentIndex(1);
    // The Fitting table has the column "Fit", so finding "a" shows that the spreadsheet was filled
    // again when the tab changed.
    EXPECT_EQ(source().spreadsheet().headerData(0, Qt::Horizontal).toString(), "a") << "the shown tab's table";
}

TEST_F(AnalysisWindowTest, ReturnOnTwoCollapsedGroupsExpandsBoth)
{
    const QModelIndex stairs = child(experiment(), "Stairs");
    const QModelIndex choice = child(experiment(), "Choice");
    // Opens the experiment alone; the two groups under it stay collapsed for the key to act on.
    outline().expand(experiment());
    outline().selectionModel()->select(stairs, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Select without Clear adds this row to the first one, which makes the selection two groups.
    outline().selectionModel()->select(choice, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    outline().setFocus();
    QTest::keyClick(&outline(), Qt::Key_Return);
    EXPECT_TRUE(outline().isExpanded(stairs));
    EXPECT_TRUE(outline().isExpanded(choice));
    // With both groups open the same key closes them, and the selection has to survive the first
    // press for that.
    QTest::keyClick(&outline(), Qt::Key_Return);
    EXPECT_FALSE(outline().isExpanded(stairs));
    EXPECT_FALSE(outline().isExpanded(choice));
}

TEST_F(AnalysisWindowTest, DeselectingEmptiesPlotAndTableAndHidesTheTabs)
{
    choose(child(child(experiment(), "Stairs"), "Threshold across trials"));
    // Makes sure there is a plot to lose, so that the empty one below is the work of deselecting.
    ASSERT_FALSE(graph().dataSets().isEmpty());
    // Clears the selection but leaves the view's current index alone, so the window has to go by
    // the selection.
    outline().selectionModel()->clearSelection();
    EXPECT_TRUE(graph().dataSets().isEmpty());
    EXPECT_EQ(window.dataTableView()->model()->columnCount(), 0);
    EXPECT_TRUE(window.dataTabView()->isHidden());
    EXPECT_FALSE(window.dataTableView()->isEnabled());
}

TEST_F(AnalysisWindowTest, DetachDrawersMovesTheSameTablesToTheirWindow)
{
    window.openDataTableDrawer();
    EXPECT_TRUE(window.isDrawerOpen());
    EXPECT_EQ(window.plotterDrawer()->widget(), window.datatableView());
    window.openDataTableDrawer();
    EXPECT_FALSE(window.isDrawerOpen()) << "a second opening closes the drawer";
    // Opens the drawer a third time, so that the change of preference meets an open drawer.
    window.openDataTableDrawer();

    // The preference has no effect until the next opening, which moves the tables out of the
    // drawer and into their own window.
    prefs.setPrefsObject(true, "DetachDrawers");
    window.openDataTableDrawer();
    EXPECT_FALSE(window.isDrawerOpen());
    EXPECT_EQ(window.datatableView()->parentWidget(), window.datatableWindow());
    EXPECT_TRUE(window.datatableWindow()->isVisible());
    EXPECT_TRUE(window.datatableWindow()->isAncestorOf(window.dataTabView())) << "the same tables";
    // Closes what is docked; the detached window is hidden by the test itself afterwards.
    window.closeAllDrawer();
    EXPECT_TRUE(window.datatableWindow()->isVisible()) << "a detached window stays";
    window.datatableWindow()->hide();
}

TEST_F(AnalysisWindowTest, TheFunctionPopUpListsTheBuiltInFunctions)
{
    QStringList items;
    for (int i = 0; i < window.fittingPane()->customFittingFunctions->count(); ++i)
        items << window.fittingPane()->customFittingFunctions->itemText(i);
    // The order counts as well as the names, since entries are told apart by position. Linear,
    // CSF, VSM and TvC are the four built-in functions counted below.
    EXPECT_EQ(items, (QStringList{"Add New", "Remove", "None", "", "Linear", "CSF", "VSM", "TvC", ""}));
    EXPECT_EQ(source().nbBuiltinCustomFunctions(), 4);
}

TEST_F(AnalysisWindowTest, TheReversalsPopUpIsTheStaircaseViewsAndTheAdjustmentViewKeepsItsOwnHidden)
{
    const std::pair<QWidget*, bool> views[] = {{window.staircasePropertiesView(), true},
                                               {window.adjustmentPropertiesView(), false}};
    for (const auto& [view, offered] : views) {
        // Both views are the same class, which the cast relies on; each has a pop-up of its own,
        // and only the staircase's is offered.
        const QComboBox* reversals = static_cast<ReversalPropertiesView*>(view)->peakTroughReversals;
        EXPECT_TRUE(view->isAncestorOf(reversals)) << "the pop-up belongs to its view and goes with it";
        // Asks for the widget's own hidden state, because isVisible() is false for both while the
        // window is not shown.
        EXPECT_EQ(!reversals->isHidden(), offered);
    }
}

// The graph style panel, drawn for a look by eye: what the user types, steps and chooses reaches the
// presets, and a new preset is shown with its values.
TEST_F(AnalysisWindowTest, TheGraphStylesPanelHandsEachEditToThePresetsAndShowsThem)
{
    GraphViewProperties& panel = *window.graphpropertiesPanel();
    panel.show();
    test::keepPicture(panel, "AnalysisWindow-GraphStyles");
    // A reference to the panel's presets, so each check below sees the edit made just before it.
    const GraphStyles& styles = panel.styles();

    test::typeInto(panel.field("Title"), "Thresholds");
    EXPECT_EQ(styles.controls().stringValue("Title"), "Thresholds");
    panel.stepper("TitleSize")->stepBy(2);
    // The step must arrive in the presets as text and also be written back into the field beside
    // the stepper.
    EXPECT_EQ(styles.controls().stringValue("TitleSize"), "16");
    EXPECT_EQ(panel.field("TitleSize")->text(), "16");
    test::typeInto(panel.field("SymbolSize"), "7.5");
    // The other direction: a typed number moves the stepper. 7.5 has an exact binary form, so
    // comparing doubles for equality holds.
    EXPECT_EQ(panel.stepper("SymbolSize")->value(), 7.5);
    ASSERT_TRUE(test::chooseItem(panel.itemControl("XScale"), "Log"));
    EXPECT_EQ(styles.controls().stringValue("XScale"), "Log");

    // "Add New" makes a preset of the values shown, named in the field and editable there.
    ASSERT_TRUE(test::chooseItem(panel.stylesPopup(), "Add New"));
    // The pop-up has to move on from "Add New" to the entry of the preset just made.
    EXPECT_EQ(panel.stylesPopup()->currentIndex(), styles.selectedItem());
    EXPECT_EQ(panel.styleCurrentTextField()->text(), styles.nameField());
    EXPECT_FALSE(panel.styleCurrentTextField()->isReadOnly());
    // The title and scale set earlier must carry over, as the new preset starts from the values
    // shown and not from defaults.
    EXPECT_EQ(panel.field("Title")->text(), "Thresholds");
    EXPECT_EQ(panel.itemControl("XScale")->currentText(), "Log");
    test::keepPicture(panel, "AnalysisWindow-GraphStyles-NewPreset");
}

// A style field hands on only what the user typed: leaving it untouched, before or after a typed
// edit, edits nothing.
TEST_F(AnalysisWindowTest, LeavingAGraphStyleFieldWithoutTypingEditsNothing)
{
    // Counts the updates the panel sends out and ignores what they contain.
    struct Updates : GraphStyleDelegate {
        void updateGraphWithProperties(const Dictionary&) override { ++count; }
        int count = 0;
    } updates;
    GraphViewProperties& panel = *window.graphpropertiesPanel();
    panel.setDelegate(&updates);
    panel.show();
    QLineEdit* title = panel.field("Title");
    // Emitting the signal by hand stands for leaving the field with its text untouched.
    Q_EMIT title->editingFinished();
    EXPECT_EQ(updates.count, 0);
    test::typeInto(title, "Thresholds");
    // How many updates a typed edit causes is left open; what counts is that the number no longer
    // grows afterwards.
    const int typed = updates.count;
    EXPECT_GT(typed, 0);
    Q_EMIT title->editingFinished();
    EXPECT_EQ(updates.count, typed);
    // The panel belongs to the window and outlives the local delegate, so the pointer has to be
    // taken back before the test returns.
    panel.setDelegate(nullptr);
}

}  // namespace
}  // namespace tp
