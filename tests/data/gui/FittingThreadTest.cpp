// The analysis window's threaded fits, offscreen: the built-in fit of a performance data set and
// the custom fit of a summary table run on the fitting thread with the bootstrap settings and are
// drawn when they end; the start/stop button stops a long bootstrap; the custom functions are
// added, renamed and removed; and a fit on the thread leaves a run's random draws and expression
// evaluations on the main thread as they are.

#include "data/analysis/AnalysisPanes.h"
#include "data/analysis/AnalysisWindow.h"
#include "data/analysis/ResultTreeModel.h"
#include "data/fitting/FittingWorker.h"
#include "data/plot/DataGraphView.h"
#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "support/Pictures.h"
#include "support/PreferenceValues.h"
#include "support/UserEdits.h"
#include "support/data/FittingData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace tp {
namespace {

// Drives the analysis window the way a user would: choose a tree row, set the fitting pane's
// controls, click the start/stop button, then read what the graph holds. The fixture puts a known
// experiment in front of the source's list, so tests reach its rows by fixed indexes. A fit
// computes on its own thread, but its progress and end reach the window through the Qt event loop,
// so waiting is done by running that loop. One further test drives FittingWorker directly, without
// a window. The constant is the upper bound in milliseconds, two minutes, shared by these waits.
constexpr int kFitTimeout = 120000;

// An experiment whose group holds the observer's performance and whose tables hold the thresholds
// of a contrast-sensitivity measurement.
Dictionary fittingExperiment()
{
    // Experiment, group and data set nest three deep, which gives the data set the row path 0, 0,
    // 0 that choosePerformance() walks.
    const Dictionary group{{"ObjectType", "Group"},
                           {"TitleName", "Constant"},
                           {"DataSets", Array{test::observedPerformance()}}};
    // "Trials" is a second table with a single one-value column. The custom fits choose variables
    // such as Mean and Std, which belong to "Thresholds".
    return Dictionary{{"ObjectType", "Experiment"},
                      {"TitleName", "E7 - Fits"},
                      {"SubjectName", "Ann (Controls)"},
                      {"SessionName", "#1"},
                      {"DataSets", Array{group}},
                      {"Data", Array{Dictionary{{"Name", "Trials"}, {"Data", Dictionary{{"Trial", Dictionary{{"Data", Array{1}}}}}}},
                                     Dictionary{{"Name", "Thresholds"}, {"Data", test::csfTable()}}}}};
}

// Each test gets a fresh window, preference store and log capture. Helpers reach the window
// through a reference, so they may be called only while `owned` still holds it.
class FittingThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A set size keeps the layout, and so the kept pictures, the same from run to run.
        window.resize(1000, 700);
        Array roots = source().experimentsList();
        // Nothing is handed back to the source after this insert, so the fixture relies on `roots`
        // referring to the source's own list. Row 0 is what the index helpers expect.
        roots.insert(0, fittingExperiment());
        // The tree is reloaded after the insert; before it, the view could not know the new first
        // row.
        window.reloadData();
        // A fixed seed makes the fits' random draws the same in each run.
        source().setFittingSeed(17);
    }
    void TearDown() override
    {
        // A test may have destroyed the window already, and then source() would go through a
        // dangling reference. Otherwise a fit still running is waited for, not stopped, for at
        // most kFitTimeout.
        if (owned)
            finish();
    }

    PlotterDataSource& source() { return window.dataSource(); }
    FittingPropertiesView& pane() { return *window.fittingPane(); }
    ResultTreeModel& model() { return *window.resultModel(); }
    const DataGraph& graph() { return window.graphView()->graph(); }
    void choose(const QModelIndex& index)
    {
        // Climbs from the row's parent to the root, where parent() gives an invalid index and the
        // loop ends, so that the chosen row lies in expanded branches.
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
            window.resultOutlineView()->expand(above);
        // Going through the selection model emits the same change signals as a user's choice. Rows
        // selects the entire row, and ClearAndSelect drops the row chosen before.
        window.resultOutlineView()->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Read from the inside out: the first root is the experiment, its first child the group, and
    // the group's first child the data set.
    void choosePerformance() { choose(model().index(0, 0, model().index(0, 0, model().index(0, 0)))); }
    void chooseExperiment() { choose(model().index(0, 0)); }
    void bootstrap(const char* method, int iterations)
    {
        test::chooseItem(pane().bootstrapMethod, method);
        // A QSpinBox clamps to its range, so the count takes effect as given only if it lies
        // within the control's limits.
        pane().bootstrapNbIterations->setValue(iterations);
    }
    // Runs the event loop while waiting, because the end of the fit is delivered there; a plain
    // blocking wait would hold that delivery back. Returns true at once when no fit is running, so
    // a test that must see a fit checks isCurrentlyFitting() first, and false on timeout.
    bool finish() { return QTest::qWaitFor([this] { return !source().isCurrentlyFitting(); }, kFitTimeout); }
    // A bootstrap far longer than any test waits for, under way (a few steps done); false when it did
    // not start.
    bool startLongFit(bool builtin)
    {
        // The row is chosen before the pane's controls, since choosing the experiment fills the
        // variable lists from its table. "Mean" can be picked only once it is listed.
        if (builtin) {
            choosePerformance();
            bootstrap("Parametric Bootstrap", 100000);
        } else {
            chooseExperiment();
            test::chooseItem(pane().customFittingFunctions, "CSF");
            test::chooseItem(pane().customFittingYVariables, "Mean");
            bootstrap("Nonparametric Bootstrap", 100000);
        }
        QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
        // A refused start gives false here at once, without sitting out the timeout. The progress
        // value then moves as queued updates are handled, so a value above 10 shows that the job
        // is really working.
        return source().isCurrentlyFitting() &&
               QTest::qWaitFor([this] { return pane().customFittingProgressIndicator->value() > 10; }, kFitTimeout);
    }
    // Names come in the order of the source's list, which lets tests take last() as the function
    // added most recently.
    QStringList functionNames()
    {
        QStringList names;
        for (const Value& f : source().customFunctions())
            names.append(f.toDictionary().stringValue("Name"));
        return names;
    }

    // Members are destroyed in reverse order, so the window goes first, while the log capture and
    // the preference values are still in place for its destructor. The reference `window` must
    // come after `owned`, from which it is initialised.
    LogCapture quiet;
    test::PreferenceValues prefs;
    std::unique_ptr<AnalysisWindow> owned = std::make_unique<AnalysisWindow>();
    AnalysisWindow& window = *owned;
};

TEST_F(FittingThreadTest, ABuiltinBootstrapRunsOnTheThreadAndDrawsItsFit)
{
    choosePerformance();
    bootstrap("Parametric Bootstrap", 200);
    // click() flips the box from its present state and emits clicked(), which setChecked() would
    // not.
    pane().bootstrapStabilityCheck->click();
    QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);

    // No events are handled between the click and finish(), so these checks see the fit under way
    // even if the thread has already computed its result.
    EXPECT_TRUE(source().isCurrentlyFitting());
    EXPECT_TRUE(pane().bootstrapStartStopButton->isChecked());
    EXPECT_FALSE(pane().customFittingProgressIndicator->isHidden());
    // 200 iterations with the stability check clicked give 600 steps, three times the iteration
    // count.
    EXPECT_EQ(pane().customFittingProgressIndicator->maximum(), 600);
    EXPECT_FALSE(pane().bootstrapMethod->isEnabled());
    EXPECT_FALSE(pane().fittingMissRate->isEnabled());
    EXPECT_FALSE(pane().customFittingFunctions->isEnabled());
    EXPECT_EQ(graph().dataSets().count(), 1) << "the plot waits for the fit";

    ASSERT_TRUE(finish());
    ASSERT_EQ(graph().dataSets().count(), 1);
    const Dictionary shown = graph().dataSets().at(0).toDictionary();
    // The tag tells the kinds of fit apart: 1 for this built-in one, 12 for the CSF custom fits
    // further down.
    EXPECT_EQ(shown.value("FitTag"), Value(1));
    EXPECT_EQ(shown.dictionaryValue("FitData").value("FitName"), Value("Increasing Weibull"));
    EXPECT_TRUE(shown.dictionaryValue("Legends").arrayValue("Text").first().toString().contains(u'±'));
    EXPECT_TRUE(shown.contains("Markers"));
    EXPECT_TRUE(shown.contains("+Y"));
    // The drawn data keep the X values of the chosen row itself, read back from the model.
    EXPECT_EQ(shown.value("X"), model().itemAt(window.resultOutlineView()->currentIndex()).value("X"));
    EXPECT_FALSE(pane().bootstrapStartStopButton->isChecked());
    EXPECT_TRUE(pane().customFittingProgressIndicator->isHidden());
    EXPECT_TRUE(pane().bootstrapMethod->isEnabled());
    EXPECT_TRUE(pane().fittingMissRate->isEnabled());
}

TEST_F(FittingThreadTest, WithNothingToFitNoFitStartsAndThePaneSaysSo)
{
    // One snapshot of the four control groups, each represented by one control; entry 1 is the
    // performance fit's miss rate.
    const auto groupsEnabled = [this] {
        return std::vector<bool>{pane().bootstrapMethod->isEnabled(), pane().fittingMissRate->isEnabled(),
                                 pane().fittingRTFunctions->isEnabled(), pane().customFittingFunctions->isEnabled()};
    };
    // Nothing chosen, then a group, which holds no data of its own.
    for (const bool chooseGroup : {false, true}) {
        SCOPED_TRACE(chooseGroup ? "a group" : "nothing chosen");
        // The empty choice comes first in the loop because nothing here clears a selection once it
        // is made.
        if (chooseGroup)
            choose(model().index(0, 0, model().index(0, 0)));
        // Taken after the row is chosen, so that a later difference can come only from the click
        // on the button.
        const std::vector<bool> before = groupsEnabled();
        if (!chooseGroup) {
            EXPECT_FALSE(before[1]) << "the performance fit waits for a data set";
        }
        QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
        EXPECT_FALSE(source().isCurrentlyFitting());
        EXPECT_FALSE(source().fittingWorker().isRunning());
        EXPECT_FALSE(pane().bootstrapStartStopButton->isChecked());
        EXPECT_EQ(pane().bootstrapStartStopButton->text(), "Fit");
        EXPECT_TRUE(pane().customFittingProgressIndicator->isHidden());
        // The groups must return to their earlier state, not simply be enabled: with nothing
        // chosen, the miss rate was disabled before the click and has to stay so.
        EXPECT_EQ(groupsEnabled(), before);
        EXPECT_FALSE(pane().fittingMessage->isHidden());
        EXPECT_TRUE(pane().fittingMessage->text().startsWith("Nothing to fit"));
    }
    test::keepPicture(window, "AnalysisWindow-NothingToFit");

    // Data chosen: the line goes.
    choosePerformance();
    // Choosing a row is enough to hide the message; no further click is made.
    EXPECT_TRUE(pane().fittingMessage->isHidden());
}

TEST_F(FittingThreadTest, TheStopButtonEndsALongBootstrapAndNoSecondFitStarts)
{
    choosePerformance();
    bootstrap("Parametric Bootstrap", 10000);
    QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
    ASSERT_TRUE(source().isCurrentlyFitting());
    ASSERT_TRUE(QTest::qWaitFor([this] { return pane().customFittingProgressIndicator->value() > 10; }, kFitTimeout));

    // Start again while it runs: refused.
    source().launchFittingThread(true);
    // Both entry points are called on the source directly, because another click on the button
    // would stop the fit.
    source().startFitting(true);
    EXPECT_TRUE(source().fittingWorker().isRunning());

    // The button is a toggle, so the same click that started the fit now asks it to stop.
    QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
    ASSERT_TRUE(finish());
    // Fewer steps than iterations show that the bootstrap was cut short. Without this check, a fit
    // that ran to its end would also satisfy the wait above.
    EXPECT_LT(source().fittingWorker().progress().steps(), 10000);
    ASSERT_EQ(graph().dataSets().count(), 1);
    const Dictionary shown = graph().dataSets().at(0).toDictionary();
    // These are the entries that a completed fit adds, as the first test shows; a stopped one must
    // leave the plain data set.
    EXPECT_FALSE(shown.contains("Legends"));
    EXPECT_FALSE(shown.contains("Markers"));
    EXPECT_FALSE(shown.contains("FitTag"));
    EXPECT_EQ(shown.arrayValue("Y").count(), 7) << "the points are shown";
    EXPECT_TRUE(pane().bootstrapMethod->isEnabled());
    EXPECT_TRUE(pane().customFittingFunctions->isEnabled());
    EXPECT_FALSE(pane().bootstrapStartStopButton->isChecked());
}

// A long fit is left while it runs, by each of the user's ways. The thread is always joined and the
// controls come back; a stopped fit shows its points without a fit, and a fit whose row is no longer
// chosen draws nothing over the row that is, which is shown as when chosen at rest.
TEST_F(FittingThreadTest, AFitLeftWhileItRunsIsNeverShownAsFitted)
{
    enum class Leave { StopButton, OtherRow };
    struct Case {
        const char* name;
        bool builtin;
        Leave leave;
    };
    const Case cases[] = {
        {"built-in, stop button", true, Leave::StopButton},
        {"custom, stop button", false, Leave::StopButton},
        {"built-in, the experiment chosen", true, Leave::OtherRow},
        {"custom, the performance chosen", false, Leave::OtherRow},
    };
    // The cases run one after another in the same window, so each must leave it at rest, or the
    // next startLongFit() fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startLongFit(c.builtin));
        // Read while the fit runs, so that it is the step range of this fit, to be compared with
        // the steps done at its end.
        const int allSteps = pane().customFittingProgressIndicator->maximum();

        if (c.leave == Leave::StopButton) {
            QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
        } else if (c.builtin) {
            // No stop is clicked in these cases: choosing a different row has to end the fit by
            // itself. Each kind of fit moves to the row that the other kind uses.
            chooseExperiment();
        } else {
            choosePerformance();
        }
        ASSERT_TRUE(finish());
        EXPECT_FALSE(source().fittingWorker().isRunning());
        EXPECT_LT(source().fittingWorker().progress().steps(), allSteps);
        EXPECT_FALSE(pane().bootstrapStartStopButton->isChecked());
        EXPECT_TRUE(pane().customFittingProgressIndicator->isHidden());
        EXPECT_TRUE(pane().bootstrapMethod->isEnabled());
        ASSERT_EQ(graph().dataSets().count(), 1);
        if (c.leave == Leave::StopButton) {
            const Dictionary shown = graph().dataSets().at(0).toDictionary();
            EXPECT_FALSE(shown.contains("FitTag"));
            EXPECT_FALSE(shown.contains("FitData"));
        } else {
            // A deep copy is needed because the redraw on the next line could otherwise change the
            // very values it is compared with.
            const Value ended = graph().dataSets().deepMutableCopy();
            source().outlineViewAction(false);
            EXPECT_EQ(Value(graph().dataSets()), ended) << "the plot is the chosen row's, as when chosen at rest";
        }
    }
}

// The window, and the data it holds, go while a long built-in or custom fit runs (as at quit): the
// fit is stopped and its thread ended before the window's data go, and nothing that the thread left
// queued (progress, its end, its result) runs on what is gone.
class FittingWindowDestroyedTest : public FittingThreadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FittingWindowDestroyedTest, TheFitStopsAndItsThreadEndsFirst)
{
    ASSERT_TRUE(startLongFit(GetParam()));
    // Drops what was logged up to now, so a "Fitting Results" entry found later must come from the
    // destruction or the events after it.
    quiet.clear();
    // From here on `window` dangles, so source(), pane() and the other helpers must not be used;
    // TearDown checks `owned` for the same reason.
    owned.reset();
    // Delivers whatever is still queued now, so that a leftover call into the destroyed window
    // would show up in this test and not in a later one.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(quiet.contains("Fitting Results")) << "the fit was stopped, not completed";
}

// Bool() yields false and then true, so the custom fit is run first and the built-in one second.
INSTANTIATE_TEST_SUITE_P(BuiltinAndCustom, FittingWindowDestroyedTest, ::testing::Bool());

// The same at the worker: when its destructor returns, the job has been asked to stop and has
// ended, and neither its result, its end nor a progress update it queued is applied afterwards.
TEST(FittingWorkerTest, DestroyedWhileItsJobRunsItJoinsTheJobAndAppliesNothing)
{
    auto worker = std::make_unique<FittingWorker>();
    // Plain flags will do here, as they belong to callbacks that are to be handled on the main
    // thread; the two flags written by the job are atomic.
    bool progressShown = false, applied = false, finished = false;
    worker->progress().onProgress = [&progressShown](int) { progressShown = true; };
    worker->onFinished = [&finished] { finished = true; };
    std::atomic<bool> started{false};
    // The job holds its own share of this flag through its capture, so the flag does not depend on
    // the worker's lifetime.
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    // The job returns a function that applies its result, separate from the computing. Here that
    // function would only set `applied`.
    ASSERT_TRUE(worker->start([&started, ended, &applied](FitMonitor& monitor) -> std::function<void()> {
        // Reported before `started` is set, so a progress update has been made by the time the
        // main thread goes on to destroy the worker.
        monitor.incrementBy(1.0);
        started = true;
        // Ends only on a stop request: a destructor that joined the thread without asking for the
        // stop would hang here.
        while (!monitor.stopRequested())
            std::this_thread::yield();
        ended->store(true);
        return [&applied] { applied = true; };
    }));
    // The wait spins without running the event loop on purpose. Handling events here would deliver
    // the progress update and set `progressShown` before the worker is destroyed.
    const QDeadlineTimer bound(kFitTimeout);
    while (!started && !bound.hasExpired())
        std::this_thread::yield();
    ASSERT_TRUE(started);

    worker.reset();
    // The job sets this after leaving its loop, so finding it set right after reset() shows that
    // the destructor waited for the job.
    EXPECT_TRUE(ended->load());
    // Gives any queued progress, end or result the chance to run before the three flags are
    // checked.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(progressShown);
    EXPECT_FALSE(applied);
    EXPECT_FALSE(finished);
}

TEST_F(FittingThreadTest, ATableIsPreparedForTheCustomFitAndPlottedWithoutAFit)
{
    chooseExperiment();
    EXPECT_EQ(pane().customFittingFunctions->currentText(), "None");
    EXPECT_EQ(pane().customFittingCurrentFunction->text(), "None");
    EXPECT_EQ(pane().customFittingXVariables->currentText(), "Frequency");
    EXPECT_EQ(pane().customFittingYVariables->currentText(), "Mean");
    EXPECT_EQ(pane().customFittingSigmaVariables->itemText(0), "None");
    EXPECT_FALSE(pane().customFittingXVariables->isEnabled()) << "no function chosen";
    ASSERT_EQ(graph().dataSets().count(), 1);
    // The expected X values are text, not numbers, so the comparison is with strings.
    EXPECT_EQ(graph().dataSets().at(0).toDictionary().value("X"),
              Value(Array{"0.5", "1", "2", "3", "4", "6", "8", "10"}));
}

TEST_F(FittingThreadTest, UserFunctionsAreAddedRenamedAndRemoved)
{
    chooseExperiment();
    const QStringList builtins{"Linear", "CSF", "VSM", "TvC"};
    ASSERT_EQ(functionNames(), builtins);

    // "Remove" while a built-in function is shown changes nothing.
    test::chooseItem(pane().customFittingFunctions, "Linear");
    EXPECT_TRUE(pane().customFittingFExpression->isReadOnly());
    test::chooseItem(pane().customFittingFunctions, "Remove");
    EXPECT_EQ(functionNames(), builtins);
    // The box keeps showing the action's own name when nothing was removed. After a real removal,
    // checked further down, it goes back to "None".
    EXPECT_EQ(pane().customFittingFunctions->currentText(), "Remove");

    test::chooseItem(pane().customFittingFunctions, "CSF");
    test::chooseItem(pane().customFittingFunctions, "Add New");
    test::chooseItem(pane().customFittingFunctions, "Add New");
    // The number is the count of functions before the addition: four built-ins give "function #4",
    // then five functions give "function #5".
    EXPECT_EQ(functionNames(), builtins + QStringList({"function #4", "function #5"}));
    EXPECT_EQ(pane().customFittingFunctions->currentText(), "function #5");
    EXPECT_EQ(pane().customFittingCurrentFunction->text(), "function #5");
    EXPECT_FALSE(pane().customFittingFExpression->isReadOnly());
    // "CSF" was shown when the first function was added, and that function when the second was, so
    // the model text was carried over twice.
    EXPECT_TRUE(pane().customFittingFExpression->toPlainText().startsWith("# Contrast Sensitivity Function"));

    // A rename through the name field, and an edited model stored in the function.
    QLineEdit* name = pane().customFittingCurrentFunction;
    // With the old name selected, the typed text replaces it instead of being added to it.
    name->selectAll();
    QTest::keyClicks(name, "My CSF");
    // Return commits the edit, as QLineEdit reports a finished edit on it.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(functionNames().last(), "My CSF");
    EXPECT_GE(pane().customFittingFunctions->findText("My CSF"), 0);
    // The expression needs no such commit: the change of text alone must reach the stored
    // function.
    pane().customFittingFExpression->setPlainText("a = 0:1; b = 0:2\na*x+b");
    EXPECT_EQ(source().customFunctions().last().toDictionary().stringValue("FExpression"), "a = 0:1; b = 0:2\na*x+b");

    // Removing stores what is left, down to none, so that nothing returns at the next start.
    test::chooseItem(pane().customFittingFunctions, "Remove");
    // Remove acts on the function shown, "My CSF", which was "function #5" before the rename, so
    // "function #4" is left.
    EXPECT_EQ(functionNames(), builtins + QStringList({"function #4"}));
    EXPECT_EQ(pane().customFittingFunctions->currentText(), "None");
    // Checked before the lookup below, because operator[] would add an empty entry for a missing
    // key. The count of 1 also shows that the four built-ins are not stored.
    ASSERT_TRUE(prefs.stored.count("CustomFittingFunctions"));
    EXPECT_EQ(prefs.stored["CustomFittingFunctions"].toArray().count(), 1);
    test::chooseItem(pane().customFittingFunctions, "function #4");
    test::chooseItem(pane().customFittingFunctions, "Remove");
    EXPECT_EQ(functionNames(), builtins);
    // An empty list has to be written; leaving the old value in place would bring "function #4"
    // back.
    EXPECT_EQ(prefs.stored["CustomFittingFunctions"], Value(Array{}));
}

TEST_F(FittingThreadTest, ACustomFitOnTheThreadRecoversTheModelAndStoresTheFunctions)
{
    chooseExperiment();
    test::chooseItem(pane().customFittingFunctions, "CSF");
    // The fit uses this user function, a copy of CSF, so the test also covers fitting a model that
    // is not built in.
    test::chooseItem(pane().customFittingFunctions, "Add New");
    test::chooseItem(pane().customFittingYVariables, "Mean");
    bootstrap("Standard", 0);
    // Cleared after the function was added, so that the entry found after the fit was written by
    // the fit's own run.
    prefs.stored.clear();
    QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
    ASSERT_TRUE(finish());

    ASSERT_EQ(graph().dataSets().count(), 1);
    const Dictionary shown = graph().dataSets().at(0).toDictionary();
    EXPECT_EQ(shown.value("FitTag"), Value(12));
    const Array p = shown.dictionaryValue("FitData").arrayValue("FitParams");
    // Stops the test before the at() calls below could reach past the end of a shorter array.
    ASSERT_GE(p.count(), 3);
    // The tolerances accept 0.15 to 0.25, 1.15 to 1.25 and 0.29 to 0.31.
    EXPECT_NEAR(p.at(0).toDouble(), 0.2, 0.05);
    EXPECT_NEAR(p.at(1).toDouble(), 1.2, 0.05);
    EXPECT_NEAR(p.at(2).toDouble(), 0.3, 0.01);
    ASSERT_TRUE(prefs.stored.count("CustomFittingFunctions"));
    const Array stored = prefs.stored["CustomFittingFunctions"].toArray();
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(stored.at(0).toDictionary().value("Name"), Value("function #4"));
}

TEST_F(FittingThreadTest, AFitOnTheThreadLeavesARunsDrawsAndExpressionsAlone)
{
    // random() draws from one state shared by the whole process, so a single draw by the fitting
    // thread would shift the sequence seen here.
    const auto runDraws = [](int count) {
        std::vector<long> draws;
        for (int i = 0; i < count; ++i)
            draws.push_back(::random());
        return draws;
    };
    ::srandom(99);
    // The reference sequence, drawn with the same seed before any fit is started.
    const std::vector<long> alone = runDraws(2000);

    chooseExperiment();
    test::chooseItem(pane().customFittingFunctions, "CSF");
    test::chooseItem(pane().customFittingYVariables, "Mean");
    bootstrap("Nonparametric Bootstrap", 300);
    test::chooseItem(pane().customFittingSigmaVariables, "Std");
    QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
    ASSERT_TRUE(source().isCurrentlyFitting());

    ::srandom(99);
    std::vector<long> during;
    int evaluations = 0;
    // Goes on until the fit has ended and all 2000 draws are made, whichever comes last, so a
    // quick fit still leaves two sequences of equal length.
    while (source().isCurrentlyFitting() || during.size() < alone.size()) {
        if (during.size() < alone.size())
            during.push_back(::random());
        // A writable array built anew in each pass, as the evaluator takes a non-const buffer. a
        // is 3, b is 6, and the last expression gives 7.
        char text[] = "a = 3; b = a * 2; b + 1";
        float value = 0;
        ASSERT_EQ(EvaluateExpression(text, &value, 1), 0);
        ASSERT_EQ(value, 7.0f);
        ++evaluations;
        // Without these calls the loop would not end, since the end of the fit is delivered as an
        // event. Handling them every 50 evaluations leaves most passes to draws and evaluations.
        if (evaluations % 50 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(during, alone);
    EXPECT_GT(evaluations, 100);
    ASSERT_EQ(graph().dataSets().count(), 1);
    EXPECT_EQ(graph().dataSets().at(0).toDictionary().value("FitTag"), Value(12));
}

// The window with a finished fit, and the fitting pane during a fit with a user function chosen,
// at the window's size and at a small one, drawn for a look by eye; the controls keep a usable size.
TEST_F(FittingThreadTest, RendersTheFittingPaneAtDefaultAndSmallSizes)
{
    // The other tests leave the window hidden; here it is shown so that the layout gives the
    // controls real widths to check.
    window.show();
    chooseExperiment();
    test::chooseItem(pane().customFittingFunctions, "CSF");
    test::chooseItem(pane().customFittingFunctions, "Add New");
    test::keepSizedPicture(window, QStringLiteral("CustomFit"));

    choosePerformance();
    bootstrap("Parametric Bootstrap", 200);
    QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
    ASSERT_TRUE(finish());
    test::keepSizedPicture(window, QStringLiteral("BuiltinFit"));

    bootstrap("Parametric Bootstrap", 10000);
    QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
    // The fit is left running through both sizes below, so the pictures show the pane with its
    // progress bar moving.
    ASSERT_TRUE(QTest::qWaitFor([this] { return pane().customFittingProgressIndicator->value() > 10; }, kFitTimeout));
    for (const QSize size : {QSize(1000, 700), QSize(640, 420)}) {
        window.resize(size);
        // Lets the layout settle after the resize, before the widths are read and the pictures
        // drawn.
        QCoreApplication::processEvents();
        EXPECT_GE(pane().customFittingFunctions->width(), 60);
        EXPECT_GE(pane().bootstrapStartStopButton->width(), 60);
        test::keepSizedPicture(window, QStringLiteral("Fitting"));
        test::keepSizedPicture(pane(), QStringLiteral("FittingPane"));
    }
    // Stops the bootstrap so that the wait that follows does not have to sit through 10000
    // iterations.
    QTest::mouseClick(pane().bootstrapStartStopButton, Qt::LeftButton);
    ASSERT_TRUE(finish());
}

}  // namespace
}  // namespace tp
