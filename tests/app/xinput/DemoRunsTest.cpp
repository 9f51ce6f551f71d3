// Every demo experiment the application ships runs as a session would: read from the resource as
// the experiments store reads it, completed with a windowed display and the X server's keyboard, run
// by the real runner with the event creators registered as at start-up, paced by a fixed 60 Hz
// refresh, and answered through XTest by a simulated observer that reads the run's log to know what
// each trial presented. The session's files are read back.

#include "app/store/ExperimentsFile_p.h"
#include "data/results/PlotterDataSource.h"
#include "data/results/SessionDataText.h"
#include "methods/startup/MethodsStartUp.h"
#include "model/files/Paths.h"
#include "runner/session/SessionFiles.h"
#include "runner/startup/RunnerStartUp.h"
#include "stimuli/startup/StimuliStartUp.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "support/app/SimulatedObservers.h"
#include "support/runs/KeyboardSession.h"

namespace tp {
namespace {

using namespace test;
using Node = std::shared_ptr<SimpleTreeNode>;

// The demos as the store installs them.
TreeNode::List shippedDemos()
{
    const std::optional<Dictionary> set = experimentsfile::read(paths::resource("DemoExperiments.etspx"));
    if (!set)
        return {};
    return SimpleTreeNode::treeFromDictionary(*set)->children();
}

Node demoNamed(const QString& name)
{
    for (const TreeNode::Ptr& demo : shippedDemos())
        if (simpleNodeData(demo)->name() == name)
            return std::static_pointer_cast<SimpleTreeNode>(demo);
    return nullptr;
}

// Runs the demo; the observer presses Escape to start, then answers with a key chosen from the new
// log lines (empty: no key), and Escape at the end message.
struct DemoRun {
    int status = -1;
    QStringList log;
    QString events;
    std::optional<Array> records;
    Array reported;  // the report entries handed to the analysis side
};

// The demo's events of that name, at any depth.
void forEventsNamed(const TreeNode::Ptr& node, const QString& name, const std::function<void(Dictionary)>& change)
{
    for (const TreeNode::Ptr& event : node->children()) {
        if (simpleNodeData(event)->name() == name)
            change(simpleNodeData(event)->properties());
        forEventsNamed(event, name, change);
    }
}

DemoRun runDemo(const QString& name, const QString& keyboard, const Answer& answer,
                const std::function<void(const Node&)>& change = {})
{
    DemoRun outcome;
    Node demo = demoNamed(name);
    EXPECT_TRUE(demo) << name.toStdString();
    if (!demo)
        return outcome;
    test::SessionRun session;
    Dictionary settings = session.experiment(keyboard, "X", "X")->simpleData()->properties();
    const Dictionary own = demo->simpleData()->properties();
    for (const QString& key : own.keys())
        settings.setValue(key, own.value(key));
    demo->simpleData()->setProperties(settings);
    // The observer needs no time to read the instructions.
    for (const TreeNode::Ptr& event : demo->children())
        if (simpleNodeData(event)->name() == QLatin1String("Instructions"))
            simpleNodeData(event)->properties().setValue("Duration", "0.2");
    if (change)
        change(demo);

    {
        test::LogReadingObserver observer(session.log, answer);
        outcome.status = session.run.processExperiment(demo, false, &session.document, std::nullopt, 0);
    }
    outcome.log = session.log.lines();
    outcome.events = session.eventsReport();
    outcome.records = session.dataRecords();
    outcome.reported = session.view.reported;
    return outcome;
}

// The record of the method or procedure of that name in the session's data.
Dictionary recordOf(const DemoRun& run, const QString& name)
{
    if (run.records)
        for (const Value& record : *run.records)
            if (record.toDictionary().stringValue("MethodName") == name)
                return record.toDictionary();
    return {};
}

QString lastLines(const DemoRun& run)
{
    return run.log.mid(std::max<qsizetype>(0, run.log.size() - 60)).join('\n');
}

// A warning that marks the method's estimate rather than a fault of the run.
bool isEstimateMark(const QString& warning)
{
    return warning.contains(QStringLiteral("Warning in Method '")) ||
           warning.contains(QStringLiteral("Warning in fitDataSet: the fit of FitTag")) ||
           (warning.contains(QStringLiteral("Warning in Constant Stimuli event '")) &&
            warning.contains(QStringLiteral("the scores are reported without a fit")));
}

class DemoRuns : public test::KeyboardSession {
protected:
    void SetUp() override
    {
        KeyboardSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startUpRunner();
        startUpMethods();
        startUpStimuli();
    }

    DemoRun run(const QString& name, const Answer& answer, const std::function<void(const Node&)>& change = {})
    {
        DemoRun outcome = runDemo(name, keyboard, answer, change);
        // A run ends cleanly, or with warnings when they are only the marks of its method's estimate
        // (an estimate a short design cannot place well is one, and so is a fit that a step in the
        // scores of a sighted observer left unmade: the fit's own line and the event's line that the
        // scores are reported without one).
        constexpr int kEndedWithWarnings = 0xFF01;
        const QStringList warnings = outcome.log.filter(QStringLiteral("Warning in "));
        const bool onlyMarks = !warnings.isEmpty() && std::all_of(warnings.begin(), warnings.end(), isEstimateMark);
        EXPECT_EQ(outcome.status, onlyMarks ? kEndedWithWarnings : 0) << lastLines(outcome).toStdString();
        EXPECT_TRUE(outcome.log.contains(QStringLiteral("Experiment ended with 0 Warnings, 0 Errors")) ||
                    outcome.events.size() > 0);
        return outcome;
    }

    test::ScopedEventCreators restoreCreators;
};

double numberIn(const Dictionary& record, const char* key, const char* inner)
{
    return record.dictionaryValue(QLatin1String(key)).doubleValue(QLatin1String(inner));
}

Array dataOf(const Dictionary& record, const char* key)
{
    return record.dictionaryValue(QLatin1String(key)).arrayValue("Data");
}

Array measured(const Dictionary& record, const char* key)
{
    return record.dictionaryValue("Measurements").dictionaryValue(QLatin1String(key)).arrayValue("Data");
}

// A 2-down 1-up staircase converges near 70.7 % correct: 4.06 % contrast for this observer.
TEST_F(DemoRuns, StaircaseOverTwoIntervalsEndsNearTheObserversThreshold)
{
    const DemoRun r = run("Demo - Gabor detection, staircase",
                          twoIntervalObserver("Contrast", "Contrast", weibullJudgement(5.0, 3.0, 0.5, 1)));
    const Dictionary staircase = recordOf(r, "Staircase");
    const double mean = numberIn(staircase, "Threshold", "Mean");
    EXPECT_GT(mean, 2.0);
    EXPECT_LT(mean, 8.0);
    EXPECT_GE(measured(recordOf(r, "Two intervals"), "Response").count(), 8);
}

// The contrasts the method's record says its trials presented, each one the display can show, and
// the threshold it reports once finished; the count of those trials.
qsizetype finishedWithinTheDisplay(const DemoRun& r, const char* method)
{
    EXPECT_FALSE(r.log.join('\n').contains("Overflow")) << lastLines(r).toStdString();
    const Dictionary record = recordOf(r, method);
    const Array levels = dataOf(record, "Threshold");
    for (const Value& level : levels)
        EXPECT_LE(level.toDouble(), 100.0);
    EXPECT_TRUE(record.dictionaryValue("Threshold").contains("Mean")) << method << " did not finish";
    return levels.count();
}

// An observer who cannot see the patch, or who answers wrong every time, drives the contrast up: the
// staircase ends at the most the display shows, and the session ends by itself with its data.
TEST_F(DemoRuns, TheStaircaseEndsWithinTheDisplaysContrastForAnObserverAtChanceOrAlwaysWrong)
{
    const struct {
        const char* observer;
        Judgement right;
        bool alwaysWrong;
    } observers[] = {{"at chance", atChance(21), false}, {"always wrong", [](double) { return false; }, true}};
    for (const auto& o : observers) {
        SCOPED_TRACE(o.observer);
        const DemoRun r = runDemo("Demo - Gabor detection, staircase", keyboard,
                                  twoIntervalObserver("Contrast", "Contrast", o.right));
        // Ended by its reversals, or at the ceiling with the staircase's warning (the run's status
        // then says it warned).
        const bool ceiling = r.log.contains(QStringLiteral(
            "The staircase 'Staircase' aborted because the parameter '[Contrast]' exceeded 100.000000!"));
        EXPECT_EQ(r.status, ceiling ? 0xFF01 : 0) << lastLines(r).toStdString();
        EXPECT_TRUE(ceiling || !o.alwaysWrong) << "an observer always wrong meets the ceiling";
        EXPECT_GT(finishedWithinTheDisplay(r, "Staircase"), 0);
    }
}

TEST_F(DemoRuns, TiltsByConstantStimuliAreAllAnsweredAndFitted)
{
    // An observer who sees tilts from 2 degrees on and below them guesses, right, wrong and right
    // again at each tilt, so that whatever order the levels come in the data are the same.
    auto guesses = std::make_shared<std::map<double, int>>();
    const DemoRun r = run("Demo - Orientation discrimination, constant stimuli",
                          twoIntervalObserver("Tilt", "Carrier Orientation", [guesses](double tilt) {
                              return std::abs(tilt) >= 2.0 || (*guesses)[tilt]++ % 2 == 0;
                          }));
    const Dictionary method = recordOf(r, "Constant stimuli (Two intervals)");
    EXPECT_EQ(dataOf(method, "Nb Samples"), (Array{3, 3, 3, 3, 3}));
    EXPECT_EQ(measured(recordOf(r, "Two intervals"), "Response").count(), 15);
    // Fifteen trials give a rough threshold, but one within the levels shown.
    const double threshold = numberIn(method, "Threshold", "Mean");
    EXPECT_GT(threshold, 0.25);
    EXPECT_LT(threshold, 4.0);
}

TEST_F(DemoRuns, TheBayesianEstimateFindsTheObserversThreshold)
{
    const DemoRun r = run("Demo - Gabor detection, Bayesian",
                          twoIntervalObserver("Contrast", "Contrast", weibullJudgement(5.0, 3.0, 0.5, 3)));
    const Dictionary bayesian = recordOf(r, "Bayesian");
    const double alpha = numberIn(bayesian, "Alpha", "Estimate");
    EXPECT_GT(alpha, 2.5);
    EXPECT_LT(alpha, 10.0);
    EXPECT_EQ(measured(recordOf(r, "Two intervals"), "Response").count(), 14);
    // The method's record holds every trial presented, the two training trials first, each with the
    // level the procedure's trial presented.
    Array numbers;
    for (int t = 1; t <= 14; ++t)
        numbers.append(t);
    EXPECT_EQ(dataOf(bayesian, "Index Trial"), numbers);
    const Array levels = dataOf(bayesian, "Parameter Value");
    const Array presented = measured(recordOf(r, "Two intervals"), "[Contrast]");
    ASSERT_EQ(levels.count(), 14);
    ASSERT_EQ(presented.count(), 14);
    for (qsizetype t = 0; t < 14; ++t)
        EXPECT_FLOAT_EQ(levels.at(t).toFloat(), presented.at(t).toFloat()) << t;
}

TEST_F(DemoRuns, RightwardAnswersGrowWithSignedCoherence)
{
    const DemoRun r = run("Demo - Motion direction, random dots",
                          yesNoObserver([](double c) { return 1.0 / (1.0 + std::exp(-c / 8.0)); }, "right_arrow",
                                        "left_arrow", 4));
    const Array scores = dataOf(recordOf(r, "Constant stimuli (Yes or no)"), "Scoring");
    ASSERT_EQ(scores.count(), 6);
    EXPECT_LT(scores.at(0).toDouble(), scores.at(5).toDouble());
}

// Four plates on each confusion line, in a mixed order: the procedure keeps a record per line, and
// each trial's record holds the digit its plate drew, against which its answer is scored.
TEST_F(DemoRuns, EachPlateAnswerIsScoredAgainstTheFigureDrawn)
{
    const DemoRun r = run("Demo - Colour plates", digitTyper(5));
    QStringList lines;
    int trials = 0;
    if (r.records)
        for (const Value& value : *r.records) {
            const Dictionary record = value.toDictionary();
            if (record.stringValue("MethodName") != "Which digit")
                continue;
            const QString line = record.dictionaryValue("Variables").stringValue("ConditionName");
            lines << line;
            const Array inputs = measured(record, "Input");
            const Array responses = measured(record, "Response");
            const Array drawn = measured(record, "[SELECTION]");
            ASSERT_EQ(responses.count(), 4) << line.toStdString();
            ASSERT_EQ(drawn.count(), 4) << line.toStdString();
            for (qsizetype i = 0; i < 4; ++i, ++trials)
                EXPECT_EQ(responses.at(i).toString() == "Hit", inputs.at(i).toString() == drawn.at(i).toString())
                    << line.toStdString() << " " << i << ": typed " << inputs.at(i).toString().toStdString()
                    << ", drawn " << drawn.at(i).toString().toStdString();
        }
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"Deutan", "Protan"}));
    EXPECT_EQ(trials, 8);
}

TEST_F(DemoRuns, YesAnswersGrowWithThePlaidsContrast)
{
    const DemoRun r = run("Demo - Plaid detection, yes/no",
                          yesNoObserver([](double c) { return weibull(c, 3.0, 2.0, 0.0); }, "y", "n", 6));
    const Array scores = dataOf(recordOf(r, "Constant stimuli (Yes or no)"), "Scoring");
    ASSERT_EQ(scores.count(), 5);
    EXPECT_LT(scores.at(0).toDouble(), scores.at(4).toDouble());
}

// An observer who answers before each plaid comes, in the wait on the fixation mark (made a second
// long, after no inter-stimulus interval, so that the press lands in it): each such answer counts, and
// its trial's row in the data file and its entry in the events table of the session's text say so. A
// press that the stimulus's making delayed past the wait's start would be a late answer, marked as
// none.
TEST_F(DemoRuns, AnAnswerBeforeThePlaidCountsAndIsMarkedAnAnticipation)
{
    const QRegularExpression current(QStringLiteral("current level = ([-0-9.e]+),"));
    const DemoRun r = run(
        "Demo - Plaid detection, yes/no",
        [current](const QStringList& lines) -> QString {
            for (const QString& line : lines)
                if (current.match(line).hasMatch()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    return QStringLiteral("y");
                }
            return {};
        },
        [](const Node& demo) {
            forEventsNamed(demo, "Yes or no", [](Dictionary properties) {
                properties.setValue("ISI", "0");
                properties.setValue("RTdelayMean", "1");
                properties.setValue("RTdelayRange", "0");
            });
        });
    const Dictionary record = recordOf(r, "Yes or no");
    const Array responses = measured(record, "Response");
    const Array times = measured(record, "RT");
    const Array anticipations = measured(record, "Anticipation");
    ASSERT_EQ(responses.count(), 15) << lastLines(r).toStdString();
    ASSERT_EQ(anticipations.count(), 15);
    ASSERT_EQ(times.count(), 15);
    int early = 0;
    for (qsizetype i = 0; i < 15; ++i) {
        EXPECT_EQ(responses.at(i).toString(), "Yes") << i;
        const bool anticipated = times.at(i).toDouble() < 0.0;
        EXPECT_EQ(anticipations.at(i).toString(), anticipated ? "YES" : "NO") << i;
        early += anticipated ? 1 : 0;
    }
    EXPECT_GE(early, 10) << "the presses landed in the wait";
    // The methods count them: every trial is scored.
    EXPECT_EQ(dataOf(recordOf(r, "Constant stimuli (Yes or no)"), "Scoring").count(), 5);

    PlotterDataSource analysis;
    analysis.setResultsListWith(*r.records, sessionHeader(Dictionary{{"ExpTitle", "Plaid"}}, Value()),
                                analysis.generateReport(r.reported));
    const QString text = sessionDataText(analysis.experimentsList().first().toDictionary());
    // The events table: its title, its column titles, then a row per entry up to an empty line.
    const QStringList lines = text.mid(text.indexOf("\nEvents\n") + 1).split('\n');
    ASSERT_GE(lines.size(), 2) << text.toStdString();
    const qsizetype column = lines.at(1).split('\t').indexOf("Anticipation");
    ASSERT_GE(column, 0) << lines.at(1).toStdString();
    int marked = 0;
    for (qsizetype i = 2; i < lines.size() && !lines.at(i).isEmpty(); ++i)
        marked += lines.at(i).split('\t').value(column) == "YES" ? 1 : 0;
    EXPECT_EQ(marked, early) << text.toStdString();
}

TEST_F(DemoRuns, TheAdjustedContrastEndsNearTheObserversSetting)
{
    const DemoRun r = run("Demo - Contrast adjustment", adjuster(3.0));
    // Steps of a fifth leave the setting within a step of the observer's.
    EXPECT_NEAR(numberIn(recordOf(r, "Adjustment"), "Threshold", "Mean"), 3.0, 0.8);
}

// Raised at every trial and never stopped, the adjustment ends at its last trial short of full
// contrast, with no setting: the run warns of it (its status says it warned).
TEST_F(DemoRuns, AnAdjustmentRaisedWithoutEndStopsBelowFullContrastNotSet)
{
    const DemoRun r = runDemo("Demo - Contrast adjustment", keyboard, randomKeys({"up_arrow"}, 1));
    EXPECT_EQ(r.status, 0xFF01) << lastLines(r).toStdString();
    EXPECT_TRUE(r.log.contains(
        QStringLiteral("Warning in Adjustment 'Adjustment': Contrast not set, steps ran out, never confirmed")));
    EXPECT_EQ(finishedWithinTheDisplay(r, "Adjustment"), 16);
    const Dictionary threshold = recordOf(r, "Adjustment").dictionaryValue("Threshold");
    EXPECT_EQ(threshold.value("Reached"), Value(false));
    EXPECT_TRUE(std::isnan(threshold.doubleValue("Mean")));
}

}  // namespace
}  // namespace tp
