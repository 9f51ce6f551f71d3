// A session's results becoming a branch of the result tree: groups, data sets and result tables
// from records shaped as the runner writes them.

#include "data/results/PlotterDataSource.h"
#include "data/fitting/PerformanceFits_p.h"
#include "data/plot/PlotNames.h"
#include "methods/estimates/EstimateRecord.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "methods/estimates/StandingPhrases.h"
#include "model/files/Log.h"
#include "support/data/RecordingOutline.h"
#include "support/data/ResultRecords.h"
#include "support/PreferenceValues.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <functional>

namespace tp {
namespace {

using test::col;
using test::constantRecord;
using test::header;
using test::procedureRecord;
using test::staircaseRecord;

// Checks how PlotterDataSource turns a run's records into an experiment item with groups of data
// sets and named result tables. Some tests call makeResultsListWith and look at the groups
// returned; others go through setResultsListWith and read the newest item of experimentsList(),
// with its groups under "DataSets" and its tables under "Data". Dictionaries are handles on shared
// content, so the source reshapes the very record a test passes in, and a test can edit a nested
// dictionary and find the change in its record. The outline counts reloads and selections, the log
// catches messages. The last test checks how a chosen file gives its session's base path.
class ResultsList : public ::testing::Test {
protected:
    // The outline is connected before a test adds anything, so the counts of reloads and
    // selections begin at its first session.
    void SetUp() override { source.setOutline(&outline); }

    // The data set of the group titled so.
    static Dictionary dataSet(const Dictionary& group, const QString& title)
    {
        for (const Value& v : group.arrayValue("DataSets"))
            if (v.toDictionary().stringValue("TitleName") == title)
                return v.toDictionary();
        // Records a failure without ending the test. The caller goes on with an empty dictionary,
        // so its own checks on the set's values are likely to fail as well.
        ADD_FAILURE() << "no data set " << title.toStdString();
        return {};
    }
    static Dictionary table(const Dictionary& experiment, const QString& name)
    {
        // A table is an entry with its name under "Name" and its columns under a "Data" of its
        // own, inside the experiment's array that is also called "Data". What comes back is the
        // columns alone, keyed by their titles.
        for (const Value& v : experiment.arrayValue("Data"))
            if (v.toDictionary().stringValue("Name") == name)
                return v.toDictionary().dictionaryValue("Data");
        ADD_FAILURE() << "no table " << name.toStdString();
        return {};
    }
    // Keeps the order in which the experiment holds its tables, so that a test can check the order
    // as well as the names.
    static QStringList tableNames(const Dictionary& experiment)
    {
        QStringList names;
        for (const Value& v : experiment.arrayValue("Data"))
            names << v.toDictionary().stringValue("Name");
        return names;
    }

    // Declared before source, which is given its address: members are destroyed in reverse order,
    // so the outline outlives the source.
    test::RecordingOutline outline;
    PlotterDataSource source;
    LogCapture log;
};

// What the call does depends on whether the session is listed already. The first call gives one
// item, one reload and row 0 selected. The same header again leaves the item and the reload count
// as they were and just deselects. Header "4" gives a second item, placed before the first.
TEST_F(ResultsList, ASessionIsAnExperimentItemAtTheTopListedOnce)
{
    source.setResultsListWith(Array{staircaseRecord()}, header(), Dictionary{});
    ASSERT_EQ(source.experimentsList().count(), 1);
    const Dictionary experiment = source.experimentsList().first().toDictionary();
    EXPECT_EQ(experiment.value("ObjectType"), Value("Experiment"));
    EXPECT_EQ(experiment.value("TitleName"), Value("E7 - Contrast"));
    EXPECT_EQ(experiment.value("SubjectName"), Value("Ann (Controls)"));
    EXPECT_EQ(experiment.value("SessionName"), Value("#3 (06/05/24, 10:30:15)"));
    EXPECT_EQ(experiment.value("doPlot"), Value(true));
    EXPECT_EQ(outline.reloads, 1);
    EXPECT_EQ(outline.selectedRows, std::vector<int>{0});

    // A deep copy, because a plain one would share its content with the listed item and would
    // still equal it after a change made in place.
    const Dictionary before = experiment.deepMutableCopy();
    source.setResultsListWith(Array{staircaseRecord()}, header(), Dictionary{});
    EXPECT_EQ(source.experimentsList().count(), 1);
    EXPECT_EQ(source.experimentsList().first().toDictionary(), before);
    EXPECT_EQ(outline.deselections, 1);
    EXPECT_EQ(outline.reloads, 1);

    source.setResultsListWith(Array{staircaseRecord()}, header("4"), Dictionary{});
    ASSERT_EQ(source.experimentsList().count(), 2);
    // The start of the name is enough to tell the two sessions apart; the rest holds the date and
    // time.
    EXPECT_EQ(source.experimentsList().first().toDictionary().value("SessionName").toString().left(3), "#4 ")
        << "newest first";
}

// A session the experimenter declined leaves the tree and the sessions read again at the next start;
// the others stay.
TEST_F(ResultsList, ADeclinedSessionLeavesTheTreeAndTheRememberedSessions)
{
    test::PreferenceValues prefs;
    // The stored paths are compared as a whole list, so their order counts too: newest first, as
    // in the tree.
    const QString key = QLatin1String(PlotterDataSource::kSessionsKey);
    for (const char* session : {"3", "4"}) {
        Dictionary withFiles = header(session);
        // removeSession names its session by this path, so each of the two needs a path of its
        // own.
        withFiles.setValue("SessionPath", QStringLiteral("/data/Ann_%1").arg(QLatin1String(session)));
        source.setResultsListWith(Array{staircaseRecord()}, withFiles, Dictionary{});
    }
    EXPECT_EQ(prefs.stored[key], Value(Array{"/data/Ann_4", "/data/Ann_3"}));
    // Taken as a baseline: adding the two sessions caused reloads too, and what matters here is
    // the one the removal adds.
    const int reloads = outline.reloads;

    source.removeSession("/data/Ann_4");
    ASSERT_EQ(source.experimentsList().count(), 1);
    EXPECT_EQ(source.experimentsList().first().toDictionary().value("SessionPath"), Value("/data/Ann_3"));
    EXPECT_EQ(prefs.stored[key], Value(Array{"/data/Ann_3"}));
    EXPECT_EQ(outline.reloads, reloads + 1);
    // A session the window does not list changes nothing.
    source.removeSession("/data/Ann_9");
    EXPECT_EQ(source.experimentsList().count(), 1);
    // The unknown path has to leave the outline alone as well: the count still shows just the
    // reload of the removal before it.
    EXPECT_EQ(outline.reloads, reloads + 1);
}

// Each case gives the source one kind of record and checks both ends: the group made from it, and
// the record itself, in which the source renames or removes entries while it works.
TEST_F(ResultsList, GroupsAndDataSetsOfTheRunnersRecords)
{
    struct Case {
        const char* name;
        Dictionary record;
        // Gets the record as the source left it, not as the case wrote it.
        std::function<void(const Dictionary& group, const Dictionary& record)> check;
    };
    const Case cases[] = {
        {"a staircase under the old trial name", staircaseRecord(),
         [](const Dictionary& group, const Dictionary& record) {
             EXPECT_EQ(group.value("TitleName"), Value("Stairs"));
             // The key is renamed inside the record: "Index Trial" is gone, and its nine numbers
             // stand under "Trial Index".
             EXPECT_FALSE(record.contains("Index Trial"));
             EXPECT_EQ(record.value("Trial Index"), Value(col(Array{1, 2, 3, 4, 5, 6, 7, 8, 9})));
             EXPECT_TRUE(group.value("Data").toDictionary().isIdenticalTo(record)) << "the record shown as it is now";
             const Dictionary track = dataSet(group, "Threshold across trials");
             EXPECT_EQ(track.value("Type"), Value("TrialHistory"));
             EXPECT_EQ(track.dictionaryValue("Statistics").value("Variable"), Value("Contrast"));
             // The run's stored mean for this same record is 2.5, as the "Contrast" table shows in
             // the test of the result tables. The 3.000 here is worked out afresh from the one
             // reversal used, and a single value has an arithmetic spread of 0.
             EXPECT_EQ(track.dictionaryValue("Legends").value("Text"), Value(Array{"Contrast = 3.000 ± 0.000"}))
                 << "one reversal, as the run's options say, not the two nearest its estimate";
             EXPECT_FALSE(track.dictionaryValue("Legends").contains("TextColor")) << "the run's own choices";
             EXPECT_EQ(track.dictionaryValue("RawData").value("Trial Index"), record.value("Trial Index"));
             EXPECT_EQ(track.value("YMin"), Value(2));
             EXPECT_EQ(track.value("YMax"), Value(4));
             // The result is not used: the lookup alone fails the test when the set is missing.
             dataSet(group, "Parameter Rate across trials");
             EXPECT_EQ(group.arrayValue("DataSets").count(), 2) << "no set for the trial numbers or the times";
         }},
        {"a forced choice with an aborted trial", procedureRecord(),
         [](const Dictionary& group, const Dictionary& record) {
             const Dictionary scores = dataSet(group, "Scoring across trials");
             EXPECT_EQ(scores.value("Y"), Value(Array{100.0, 50.0}));
             EXPECT_EQ(scores.dictionaryValue("Legends").value("Text"), Value(Array{"Overall Score = 25.0 %"}));
             EXPECT_EQ(scores.dictionaryValue("Legends").value("Position"), Value("Bottom Right"));
             EXPECT_TRUE(scores.dictionaryValue("RawData").dictionaryValue("Measurements").contains("Scoring"));

             const Dictionary hits = dataSet(group, "RT Histogram (Hit)").dictionaryValue("RTSets");
             EXPECT_EQ(hits.keys(), QStringList{"Post-Stimulus RT"}) << "stimulus RTs only";
             const Dictionary hitSet = hits.dictionaryValue("Post-Stimulus RT");
             EXPECT_EQ(hitSet.dictionaryValue("Statistics").value("Variable"), Value("Stimulus RT"));
             // Both shares are taken of the same three reaction times, so the hits' 2/3 and the
             // misses' 1/3 add up to 1. Dividing each by its own number of responses would give 1
             // twice.
             EXPECT_NEAR(hitSet.doubleValue("Score"), 2.0 / 3.0, 1e-6) << "of the record's three reaction times";
             const Dictionary misses = dataSet(group, "RT Histogram (Miss)").dictionaryValue("RTSets");
             EXPECT_EQ(misses.keys(), QStringList{"Post-Stimulus RT"}) << "post-stimulus RTs only";
             const Dictionary missSet = misses.dictionaryValue("Post-Stimulus RT");
             EXPECT_EQ(missSet.dictionaryValue("Statistics").value("Variable"), Value("All RT"));
             EXPECT_NEAR(missSet.doubleValue("Score"), 1.0 / 3.0, 1e-6)
                 << "counted before the histogrammed responses leave the record";
             EXPECT_FALSE(record.contains("Hit"));
             EXPECT_FALSE(record.contains("Miss"));
         }},
        {"constant stimuli with the run's fit", constantRecord(),
         [](const Dictionary& group, const Dictionary& record) {
             const Dictionary performance = dataSet(group, "Performance (Contrast)");
             EXPECT_EQ(performance.value("Type"), Value("XY"));
             EXPECT_EQ(performance.value("YMax"), Value(100));
             EXPECT_EQ(performance.value("X"), Value(Array{1, 2, 3, 4}));
             const Dictionary model = dataSet(group, QStringLiteral("Model/Fit (%1)").arg(functionName(1)));
             EXPECT_EQ(model.value("AllowFitting"), Value(false));
             double threshold = 0;
             double slope = 0;
             // Alpha 2.5, beta 3, chance level 0.5, miss rate 0.02, criterion 0.75 and function 1
             // have to match the fit in the record. The threshold is computed rather than written
             // as a number, so that the markers can be compared exactly. A failure here leaves the
             // lambda alone, and the loop goes on to its next case.
             ASSERT_EQ(PsychometricCriterion(2.5, 3.0, 0.5, 0.02, 0.75, 1, &threshold, &slope), kCriterionFound);
             const Dictionary markers = model.dictionaryValue("Markers");
             // Three points make the marker line: from the y axis across to the curve at the
             // criterion, then down to the x axis at the threshold. The criterion of 0.75 is drawn
             // in percent.
             EXPECT_EQ(markers.value("X"), Value(Array{0.0, threshold, threshold}));
             EXPECT_EQ(markers.value("Y"), Value(Array{75.0, 75.0, 0.0}));
             EXPECT_EQ(model.arrayValue("Subplots").count(), 1);
             // The curve spans the levels tested, which the record holds, so that every point is drawn.
             EXPECT_EQ(model.value("XMin"), Value(1.0f));
             EXPECT_EQ(model.value("XMax"), Value(4.0f));
             EXPECT_EQ(model.dictionaryValue("RawData").value("# Samples"), Value(col(Array{10, 10, 10, 10})));
             // A refit of the performance is read beside the run's fit, with the levels it was judged on.
             const Dictionary run = performance.dictionaryValue(kRunFitKey);
             EXPECT_EQ(run.value("FittingFunction"), Value(1));
             EXPECT_EQ(run.value("Levels"), Value(Array{1, 2, 3, 4}));
             EXPECT_EQ(run.value("Nb Samples"), Value(Array{10, 10, 10, 10}));
             // Levels and sample counts have left the record for the data sets, where they are
             // found as the performance's X, the model's "# Samples" and the entries of the run's
             // fit.
             EXPECT_FALSE(record.contains("Levels"));
             EXPECT_FALSE(record.contains("Nb Samples"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array collected;
        // Copies the handle, not the content: what the source changes in the record shows here
        // too, and that is what check looks at.
        const Dictionary record = c.record;
        const Array groups = source.makeResultsListWith(Array{record}, collected);
        // Guards first() below, and states the rule that one record gives exactly one group.
        ASSERT_EQ(groups.count(), 1);
        c.check(groups.first().toDictionary(), record);
    }
}

// A yes/no procedure answered yes or no is scored by its yes answers: its method's performance and
// model curve say so on their y axis; a procedure answered right or wrong keeps "Percent Correct".
TEST_F(ResultsList, TheYAxisSaysWhatTheScoresCount)
{
    // Builds the procedure that the method refers to: the "Answer" in "Constant (Answer)" is this
    // MethodName. Responses and pressed keys are parallel columns, one entry for each of the
    // trials 1 to 3.
    const auto procedure = [](const Array& responses, const Array& inputs) {
        return Dictionary{{"MethodName", "Answer"},
                          {"Measurements", Dictionary{{"Response", col(responses)},
                                                      {"Input", col(inputs)},
                                                      {"Trial Index", col(Array{1, 2, 3})}}}};
    };
    struct Case {
        const char* name;
        Array responses;
        Array inputs;
        QString title;
    };
    // In the first case Yes goes with the y key, and the axis speaks of "Yes". In the second Yes
    // goes with the right arrow, and the axis names that key instead. The third uses the same y
    // and n keys as the first but answers Hit and Miss, so the keys alone do not decide. An Unsure
    // among the answers does not stop them from being read as yes and no.
    const Case cases[] = {
        {"yes and no answers", Array{"Yes", "No", "Unsure"}, Array{"y", "n", "u"}, QStringLiteral("Percent \"Yes\" Answers")},
        {"yes and no answered left or right", Array{"No", "Yes", "Yes"}, Array{"left_arrow", "right_arrow", "right_arrow"},
         QStringLiteral("Percent \"Right Arrow\" Answers")},
        {"right and wrong answers", Array{"Hit", "Miss", "Hit"}, Array{"y", "n", "y"}, QStringLiteral("Percent Correct")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, since building the results changes the record it is given.
        Dictionary method = constantRecord();
        method.setValue("MethodName", "Constant (Answer)");
        Array collected;
        const Array groups = source.makeResultsListWith(Array{method, procedure(c.responses, c.inputs)}, collected);
        ASSERT_FALSE(groups.isEmpty());
        const Dictionary group = groups.first().toDictionary();
        // Two records go in, so this makes sure that the group examined is the method's and not
        // the procedure's.
        ASSERT_EQ(group.stringValue("TitleName"), "Constant (Answer)");
        EXPECT_EQ(dataSet(group, "Performance (Contrast)").stringValue("YTitle"), c.title);
        EXPECT_EQ(dataSet(group, QStringLiteral("Model/Fit (%1)").arg(functionName(1))).stringValue("YTitle"), c.title);
    }
}

// Three ways to give nothing: a named record whose one variable entry is "none", a record with a
// track but no MethodName, and an entry that is no dictionary at all. None of them makes a group
// or adds to collected, and the second does not keep the source from reaching the third.
TEST_F(ResultsList, RecordsThatGiveNothingGiveNoGroup)
{
    Array collected;
    const Array groups = source.makeResultsListWith(
        Array{Dictionary{{"MethodName", "Empty"}, {"Variables", Dictionary{{"none", "none"}}}},
              Dictionary{{"Threshold", col(Array{1})}}, Value("not a record")},
        collected);
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_TRUE(collected.isEmpty());
    EXPECT_TRUE(log.contains("Error in makeResultsListWith: grouptitle==nil"));
    // The message counts records from 1: the string is the third entry, at index 2.
    EXPECT_TRUE(log.contains("result record 3 is no dictionary"));
}

// Sends one session with a staircase, a forced choice and constant stimuli through
// setResultsListWith. The three records give three groups, while their numbers are gathered by
// subject into shared tables.
TEST_F(ResultsList, ResultTablesOfASession)
{
    // The reports come as plain arrays, one for each column; in the "Events" table the same names
    // are found wrapped as a column.
    const Dictionary reports{{"Name", Array{"A", "B"}}, {"StartTime", Array{"1", "2"}}};
    source.setResultsListWith(Array{staircaseRecord(), procedureRecord(), constantRecord()}, header(), reports);
    const Dictionary experiment = source.experimentsList().first().toDictionary();
    EXPECT_EQ(experiment.arrayValue("DataSets").count(), 3);

    const QStringList names = tableNames(experiment);
    ASSERT_GE(names.size(), 3);
    // These three tables come first and in this order. The others are looked for by name, wherever
    // they stand.
    EXPECT_EQ(names.mid(0, 3), (QStringList{"Independent Variables", "Fitting", "RT Statistics"}));
    EXPECT_TRUE(names.contains("Contrast")) << "the staircase's estimate";
    EXPECT_TRUE(names.contains("Events"));

    const Dictionary variables = table(experiment, "Independent Variables");
    // The column title begins with a space, and the key has to be written with it.
    EXPECT_EQ(variables.value(" Variable"), Value(col(Array{"Eye"})));
    EXPECT_EQ(variables.value("Value"), Value(col(Array{"Left"})));
    const Dictionary fitting = table(experiment, "Fitting");
    // The fit holds its criterion as the fraction 0.75; the table shows it in percent.
    EXPECT_EQ(fitting.value("Criterion (%)"), Value(col(Array{75.0})));
    EXPECT_EQ(fitting.value("Task"), Value(col(Array{"Constant"})));
    // The variable's name opens the title, so a fit over coherence has a "Coherence Threshold"
    // column instead.
    EXPECT_TRUE(fitting.contains("Contrast Threshold"));
    EXPECT_TRUE(fitting.contains("Contrast Slope (% per unit)"));
    EXPECT_FALSE(fitting.contains("Time")) << "times have no place among fits";
    // The column is refused with a message, not dropped in silence.
    EXPECT_TRUE(log.contains("Attempt to add Time column under Fitting"));
    const Dictionary rt = table(experiment, "RT Statistics");
    // One row for each histogram of the forced choice, with the same extents as its data sets:
    // stimulus RTs for the hits, all RTs for the misses.
    EXPECT_EQ(rt.value("Type"), Value(col(Array{"Hit", "Miss"})));
    EXPECT_EQ(rt.value("Extent"), Value(col(Array{"Stimulus RT", "All RT"})));
    EXPECT_EQ(table(experiment, "Contrast").value("Mean"), Value(col(Array{2.5})));
    EXPECT_EQ(table(experiment, "Events").value("Name"), Value(col(Array{"A", "B"})));
}

// A staircase that ended at its maximum after one of its four reversals: its estimate's table and its
// track say it was not reached, and the track's re-estimate is the one reversal the run had, not the
// level of its last trial, with the run's own geometric mean: the spread the table holds as "Std".
TEST_F(ResultsList, AStaircaseCutShortSaysItsEstimateWasNotReached)
{
    source.setResultsListWith(Array{test::staircaseCutShortRecord()}, header(), Dictionary{});
    const Dictionary experiment = source.experimentsList().first().toDictionary();

    const Dictionary estimate = table(experiment, "Contrast");
    EXPECT_EQ(estimate.value("Mean"), Value(col(Array{10.0})));
    EXPECT_EQ(estimate.value("Threshold"), Value(col(Array{"not reached"})));
    // Ending and count are joined into one phrase, which the legend below repeats after "Not
    // reached:", so the table and the plot read alike.
    EXPECT_EQ(estimate.value("Track"), Value(col(Array{"above the maximum, after 1 of 4 reversals"})));
    const Dictionary track = dataSet(experiment.arrayValue("DataSets").first().toDictionary(), "Threshold across trials");
    EXPECT_EQ(track.dictionaryValue("Legends").value("Text"),
              Value(Array{"Contrast = 10.000 */ 1.000", "Not reached: above the maximum, after 1 of 4 reversals"}));
    // A geometric spread is a factor, so one reversal on its own gives 1, where an arithmetic
    // spread would give 0.
    EXPECT_EQ(estimate.value("Std"), Value(col(Array{1.0})));

    // A session written before runs said how their estimate came about has no such columns.
    source.setResultsListWith(Array{staircaseRecord()}, header("4"), Dictionary{});
    // Session 4 is the newest and so comes first. Under the default header the second call would
    // have counted as a repeat, and the item read here would still be the one cut short.
    const Dictionary older = table(source.experimentsList().first().toDictionary(), "Contrast");
    EXPECT_FALSE(older.contains("Threshold"));
    EXPECT_FALSE(older.contains("Track"));
}

// An observer always wrong at constant stimuli, and a Bayesian run that trained first: the fit's
// numbers stay, and its table row, its plot's legend and the note beside the plot say how to read
// them. A sound fit gets an empty cell, so that the rows stay in line.
TEST_F(ResultsList, AFitOutsideTheLevelsOrNeverAboveChanceIsMarkedWhereItIsShown)
{
    // The record holds ten samples at each of its four levels, so these zeros mean 40 wrong
    // answers. At a chance level of 0.5 guessing does that with a probability of 0.5 to the power
    // 40, far under the 0.001 in the note.
    Dictionary wrong = constantRecord();
    wrong.setValue("Scoring", col(Array{0, 0, 0, 0}));
    // dictionaryValue hands back the record's own Fitting, so the change reaches the record
    // without being set again.
    wrong.dictionaryValue("Fitting").setValue("Alpha", 27.9);
    wrong.dictionaryValue("Fitting").setValue("Beta", 1.0);
    // Alpha below the levels the scored trials tested: the first level was never scored.
    Dictionary alphaTrack = col(Array{2.5, 2.0, 1.5});
    alphaTrack.setValue("Estimate", 1.5);
    // This record keeps levels, scores and counts inside its Fitting. Level 1 has 0 samples, so
    // the levels tested run from 2 to 4 and alpha 1.5 lies outside them; were level 1 counted, 1.5
    // would lie within 1 to 4. Scores of 60, 90 and 100 % on four trials each come to 2, 4 and 4
    // right answers, 10 of 12.
    const Dictionary bayesian{{"MethodName", "Bayesian"},
                              {"Type", "Bayesian"},
                              {"Alpha", alphaTrack},
                              {"Fitting", Dictionary{{"Alpha", 1.5},
                                                     {"Beta", 3.0},
                                                     {"Chance Level", 0.5},
                                                     {"Miss Rate", 0.02},
                                                     {"Criterion", 0.75},
                                                     {"FittingFunction", 1},
                                                     {"Variable Name", "contrast"},
                                                     {"Levels", Array{1, 2, 3, 4}},
                                                     {"Scoring", Array{0, 60, 90, 100}},
                                                     {"Nb Samples", Array{0, 4, 4, 4}},
                                                     {"Training Trials", 2}}}};
    // The order of the records matters for what follows: table rows and groups both come out as
    // always wrong, Bayesian, sound.
    source.setResultsListWith(Array{wrong, bayesian, constantRecord()}, header(), Dictionary());
    const Dictionary experiment = source.experimentsList().first().toDictionary();

    const QString below = "answers below chance (binomial test p < 0.001): the response keys may have been swapped or "
                          "the instruction misread";
    // The parts of a note are joined by "; ", which occurs within none of them, so splitting there
    // gives back the separate legend lines.
    const QString marked = "threshold outside the levels tested (1 to 4); performance never above chance (50 %); " + below;
    // The two training trials come first and the 12 scored ones after them, so the last trial used
    // is 2 + 12 = 14.
    const QString trained = "estimated from trials 3 to 14 (trials 1 to 2 were training)";
    // Twelve scored answers at three levels cannot show the Bayesian observer's rise; ten of them
    // right are above chance all the same. The Bayesian estimate is its alpha, in its row too.
    const QString fewer = "answers above chance (binomial test p = 0.02) but not shown to depend on the level (trend "
                          "test p = 0.15); 12 scored trials are too few to place the threshold well";
    // The p of 0.02 is the probability of at least 10 right out of 12 by guessing: (66 + 12 + 1) /
    // 4096 = 0.019. The third entry is an empty string, so the column keeps as many rows as the
    // table has fits.
    EXPECT_EQ(table(experiment, "Fitting").value("Note"),
              Value(col(Array{marked, "alpha outside the levels tested (2 to 4); " + fewer + "; " + trained, ""})))
        << describe(table(experiment, "Fitting").value("Note")).toStdString();

    const Array groups = experiment.arrayValue("DataSets");
    ASSERT_EQ(groups.count(), 3);
    const Dictionary model = dataSet(groups.at(0).toDictionary(), QStringLiteral("Model/Fit (%1)").arg(functionName(1)));
    const Array legend = model.dictionaryValue("Markers").dictionaryValue("Legends").arrayValue("Text");
    // The criterion line comes first, then the three parts of the note, one to a line.
    ASSERT_EQ(legend.count(), 4);
    // The number is shown though it is doubtful. It begins with 2 and lies outside 1 to 4, so it
    // is 20 or more.
    EXPECT_TRUE(legend.at(0).toString().startsWith("Criterion =  75.0%, Threshold = 2")) << "the threshold stays";
    EXPECT_EQ(legend.at(1), Value("Threshold outside the levels tested (1 to 4)"));
    EXPECT_EQ(legend.at(2), Value("Performance never above chance (50 %)"));
    // Each part starts a legend line of its own, so its first letter is raised; in the table the
    // same words stay in lower case.
    EXPECT_EQ(legend.at(3), Value(below.left(1).toUpper() + below.mid(1)));
    // Beside the plot the note is one sentence: the parts joined again by "; ", with a capital at
    // the start and a full stop at the end.
    EXPECT_EQ(model.value("FitNote"), Value(asSentence(marked.split("; "))));

    // Here the track of alpha carries the notes, below its estimate, and they say "alpha" where
    // those of the constant stimuli say "threshold".
    const Dictionary alpha = dataSet(groups.at(1).toDictionary(), "Alpha across trials");
    EXPECT_EQ(alpha.dictionaryValue("Legends").value("Text"),
              Value(Array{"Alpha Estimate = 1.500", "Alpha outside the levels tested (2 to 4)",
                          "Answers above chance (binomial test p = 0.02) but not shown to depend on the level "
                          "(trend test p = 0.15)",
                          "12 scored trials are too few to place the threshold well",
                          "Estimated from trials 3 to 14 (trials 1 to 2 were training)"}));
    EXPECT_EQ(alpha.value("FitNote"), Value("Alpha outside the levels tested (2 to 4); " + fewer + "; " + trained + "."));

    const Dictionary sound = dataSet(groups.at(2).toDictionary(), QStringLiteral("Model/Fit (%1)").arg(functionName(1)));
    EXPECT_EQ(sound.dictionaryValue("Markers").dictionaryValue("Legends").arrayValue("Text").count(), 1);
    // The key is absent altogether, unlike the table row of the same fit, which has an empty cell.
    EXPECT_FALSE(sound.contains("FitNote"));
}

// The run keeps what its judgement weighed, and the window judges the record again with the same
// code: a direction the run chose from the answers is weighed both ways in the window too, the
// Bayesian alpha is the estimate in both, and a flat fit kept by an older run is no threshold.
TEST_F(ResultsList, TheWindowJudgesTheRunsRecordAsTheRunDid)
{
    // Five levels with three answers each. The scores stand for 1, 2, 1, 3 and 2 right answers, 9
    // of 15, which neither rise nor fall steadily.
    const Array levels{1, 2, 3, 4, 5};
    const Array scores{100.0 / 3, 200.0 / 3, 100.0 / 3, 100.0, 200.0 / 3};
    const Array counts{3, 3, 3, 3, 3};
    const std::vector<TestedLevel> tested = testedLevels(levels, scores, &counts);

    // Constant stimuli with the direction chosen from the answers: stored as the decreasing Weibull.
    Dictionary chosen = test::constantRecord();
    chosen.setValue("Levels", col(levels));
    chosen.setValue("Scoring", col(scores));
    chosen.setValue("Nb Samples", col(counts));
    // A handle on the record's own Fitting: the values set here and the note added below are in
    // the record when the source gets it.
    Dictionary fitting = chosen.dictionaryValue("Fitting");
    fitting.setValue("FittingFunction", 2);
    fitting.setValue("Alpha", 3.0);
    fitting.setValue("Beta", 2.0);
    double threshold = 0.0, slope = 0.0;
    // For constant stimuli the value judged is the level at the 75 % criterion, not alpha, so it
    // is computed first, from the values just stored.
    ASSERT_EQ(PsychometricCriterion(3.0, 2.0, 0.5, 0.02, 0.75, 2, &threshold, &slope), kCriterionFound);
    addStandingToFitting(fitting, judgeEstimate(threshold, tested, 0.5, EstimateEvidence{Rise::Either, std::nullopt}), "threshold");
    // A sound estimate gets no note, and the comparison further down would then have no wording to
    // compare.
    ASSERT_TRUE(fitting.contains(kFittingNoteKey));

    // A Bayesian alpha below the levels its scored trials tested.
    Dictionary bayesianFitting{{"Alpha", 0.6},
                               {"Beta", 3.0},
                               {"Chance Level", 0.5},
                               {"Miss Rate", 0.02},
                               {"Criterion", 0.75},
                               {"FittingFunction", 1},
                               {"Variable Name", "contrast"},
                               {"Levels", levels},
                               {"Scoring", Array{100, 100, 66.6667, 100, 100}},
                               {"Nb Samples", Array{2, 3, 3, 2, 2}},
                               {kAlphaPosteriorStdKey, 1.2},
                               {kAlphaPriorStdKey, 5.0}};
    // Given a name because testedLevels takes the counts by address.
    const Array bayesianCounts = bayesianFitting.arrayValue("Nb Samples");
    const std::vector<TestedLevel> bayesianTested =
        testedLevels(levels, bayesianFitting.arrayValue("Scoring"), &bayesianCounts);
    // The evidence is read from the fitting itself, which the source also has in the record, so
    // both can weigh the same posterior and prior spread of alpha. The value judged is alpha, 0.6,
    // below the lowest level tested, 1.
    addStandingToFitting(bayesianFitting,
                         judgeEstimate(0.6, bayesianTested, 0.5, evidenceOfFitting(bayesianFitting)), "alpha");
    ASSERT_TRUE(bayesianFitting.stringValue(kFittingNoteKey).startsWith("Alpha outside the levels tested (1 to 5)"));
    const Dictionary bayesian{{"MethodName", "Bayesian"}, {"Type", "Bayesian"}, {"Fitting", bayesianFitting}};

    // The plaid demo's level-blind answers, as an older run kept their flat fit.
    Dictionary flat = test::constantRecord();
    flat.setValue("Levels", col(Array{0, 2, 4, 6, 8}));
    flat.setValue("Scoring", col(Array{100.0 / 3, 100, 100.0 / 3, 0, 200.0 / 3}));
    flat.setValue("Nb Samples", col(counts));
    // A beta this close to zero leaves a curve that is practically level, so it does not climb to
    // the 75 % criterion. Entries not set here stay as constantRecord gives them.
    Dictionary flatFitting = flat.dictionaryValue("Fitting");
    flatFitting.setValue("Alpha", 5.05);
    flatFitting.setValue("Beta", 6.6e-15);
    flatFitting.setValue("Chance Level", 0.0);
    flatFitting.setValue("Miss Rate", 0.01);

    source.setResultsListWith(Array{chosen, bayesian, flat}, header(), Dictionary());
    const Dictionary experiment = source.experimentsList().first().toDictionary();
    // A column is a dictionary with its rows under "Data". The rows follow the records: chosen,
    // bayesian, flat.
    const Array notes = table(experiment, "Fitting").value("Note").toDictionary().arrayValue("Data");
    ASSERT_EQ(notes.count(), 3) << describe(notes).toStdString();
    // The table holds the note as lower-case parts and the fitting holds it as a sentence, so the
    // parts are made into a sentence before the two are compared.
    EXPECT_EQ(asSentence(notes.at(0).toString().split("; ")), fitting.stringValue(kFittingNoteKey));
    EXPECT_EQ(asSentence(notes.at(1).toString().split("; ")), bayesianFitting.stringValue(kFittingNoteKey));
    EXPECT_TRUE(notes.at(2).toString().startsWith(
        "Not fitted: the fitted function reaches the criterion at no finite level"))
        << notes.at(2).toString().toStdString();

    const Array groups = experiment.arrayValue("DataSets");
    ASSERT_EQ(groups.count(), 3);
    const Dictionary model = dataSet(groups.at(1).toDictionary(), QStringLiteral("Model/Fit (%1)").arg(functionName(1)));
    EXPECT_EQ(model.value("FitNote"), Value(bayesianFitting.stringValue(kFittingNoteKey)));
    // Looks at the start of the title, so that a curve would be found under whichever function's
    // name it was drawn.
    for (const Value& set : groups.at(2).toDictionary().arrayValue("DataSets"))
        EXPECT_FALSE(set.toDictionary().stringValue("TitleName").startsWith("Model/Fit")) << "a flat fit is drawn";
    // Searches the text of the whole experiment. The word boundary lets the "finite" of the note
    // above pass, but catches "inf" and "infinite" as words of their own.
    EXPECT_FALSE(describe(experiment).contains(QRegularExpression("\\binf(inite)?\\b"))) << "no threshold at infinity";
}

// The dots demo's sighted session as an earlier run kept it: a logistic fit whose alpha lies below
// zero and whose 75 % point lies above it, without a threshold. The window finds it, in the Fitting
// table and on the run's fit drawn over the coherences tested.
TEST_F(ResultsList, AFitWhoseAlphaLiesBelowZeroKeepsItsThresholdAboveIt)
{
    Dictionary dots = test::constantRecord();
    dots.setValue("Variable Name", "coherence");
    dots.setValue("Levels", col(Array{-40, -24, -8, 8, 24, 40}));
    dots.setValue("Scoring", col(Array{0, 0, 100.0 / 3, 200.0 / 3, 100, 100}));
    dots.setValue("Nb Samples", col(Array{3, 3, 3, 3, 3, 3}));
    Dictionary fitting = dots.dictionaryValue("Fitting");
    fitting.setValue("Alpha", -47.26);
    fitting.setValue("Beta", 63.36);
    fitting.setValue("Chance Level", 0.0);
    fitting.setValue("Miss Rate", 0.01);
    fitting.setValue("FittingFunction", 5);
    fitting.setValue("Variable Name", "coherence");

    source.setResultsListWith(Array{dots}, header(), Dictionary());
    const Dictionary experiment = source.experimentsList().first().toDictionary();
    // Worked out from the logistic itself: 0.99 / (1 + exp(-(x - alpha) / beta)) = 0.75 gives x =
    // alpha + beta * ln(0.75 / 0.24), where 0.24 is 1 - 0.01 - 0.75. That is -47.26 + 63.36 *
    // 1.139, about 24.93, between the tested levels 24 and 40.
    const double threshold = -47.26 + 63.36 * std::log(0.75 / 0.24);
    const Array shown = table(experiment, "Fitting").value("Coherence Threshold").toDictionary().arrayValue("Data");
    ASSERT_EQ(shown.count(), 1);
    EXPECT_NEAR(shown.at(0).toDouble(), threshold, 1e-9);

    const Dictionary model =
        dataSet(experiment.arrayValue("DataSets").first().toDictionary(), "Model/Fit (Increasing Logistic)");
    // The second of the three marker points is the one on the curve, at the threshold.
    EXPECT_NEAR(model.dictionaryValue("Markers").arrayValue("X").at(1).toDouble(), threshold, 1e-9);
    // The range comes from the lowest and highest level tested, so the curve is drawn over the
    // negative coherences too.
    EXPECT_EQ(model.value("XMin"), Value(-40.0f));
    EXPECT_EQ(model.value("XMax"), Value(40.0f));
}

// Records of a design whose trial rows carry their trial numbers, each with a track so that its root
// table is kept, and a procedure answering some of the second design's trials.
TEST_F(ResultsList, TrialsContinueAcrossRootTablesAndShortColumnsAreFilled)
{
    // Shade belongs to this design and Size to the next, so each column lacks a value for the
    // other design's trials.
    const Dictionary first{
        {"MethodName", "Design"},
        {"Variables", col(Array{Dictionary{{"Trial Index", 1}, {"Shade", 1}}, Dictionary{{"Trial Index", 2}, {"Shade", 2}}})},
        {"Level", col(Array{0.1, 0.2})}};
    // The third row has no Size: a gap inside a design that has the column, which the table marks
    // differently from a design without it.
    const Dictionary second{{"MethodName", "Design"},
                            {"Variables", col(Array{Dictionary{{"Trial Index", 1}, {"Size", 5}},
                                                    Dictionary{{"Trial Index", 2}, {"Size", 6}},
                                                    Dictionary{{"Trial Index", 3}}})},
                            {"Level", col(Array{0.3, 0.4, 0.5})}};
    // These trial numbers are those of the latest design, which follows two earlier trials: trial
    // 1 goes to row 2 + 1 = 3 and trial 3 to row 5.
    const Dictionary answers{
        {"MethodName", "Choice"},
        {"Measurements", Dictionary{{"Response", col(Array{"Hit", "Miss", "Hit"})},
                                    {"Input", col(Array{"a", "b", "a"})},
                                    {"RT", col(Array{0.4, -0.1, 0.6})},
                                    {"Anticipation", col(Array{"NO", "YES", "NO"})},
                                    {"Trial Index", col(Array{1, 3, 0})}}}};
    source.setResultsListWith(Array{first, second, answers}, header(), Dictionary{});
    const Dictionary trials = table(source.experimentsList().first().toDictionary(), "Trials");
    // The second design's trials 1 to 3 go on after the first design's two and become 3, 4 and 5.
    // The numbers within each design are kept as "Condition Index".
    EXPECT_EQ(trials.value("Trial Index"), Value(col(Array{1, 2, 3, 4, 5})));
    EXPECT_EQ(trials.value("Shade"), Value(col(Array{1, 2, "NA", "NA", "NA"})));
    // "NA" stands where the trial's design has no such column, "UNDEFINED" where the design has it
    // but the row gives no value.
    EXPECT_EQ(trials.value("Size"), Value(col(Array{"NA", "NA", 5, 6, "UNDEFINED"})));
    EXPECT_EQ(trials.value("Condition Index"), Value(col(Array{1, 2, 1, 2, 3})));
    EXPECT_EQ(trials.value("Response"), Value(col(Array{"NA", "NA", "Hit", "NA", "Miss"})))
        << "the answers at their trials of the latest design; trial number 0 has no place";
    EXPECT_EQ(trials.value("Anticipation"), Value(col(Array{"NA", "NA", "NO", "NA", "YES"})));
    // The third answer is left out with a message, and its values do not move to another trial.
    EXPECT_TRUE(log.contains("trial number 0 of Response is no trial"));
}

// A session chosen in the open panel by its data file is imported from its base path; a file of
// any other kind is handed on as it is.
TEST(SessionFiles, ASessionDataFileNamesItsSessionsBasePath)
{
    // The .dtspx ending alone is taken off. The dots of "s.2026.12.16" stay, where cutting at the
    // first dot would leave "/data/s". A path without an ending and a .csv file come back
    // unchanged.
    const struct {
        const char* chosen;
        const char* base;
    } files[] = {
        {"/data/Subject 1/run.dtspx", "/data/Subject 1/run"},
        {"/data/s.2026.12.16.dtspx", "/data/s.2026.12.16"},
        {"/data/run", "/data/run"},
        {"/data/run.csv", "/data/run.csv"},
    };
    for (const auto& file : files)
        EXPECT_EQ(sessionBasePath(QString::fromUtf8(file.chosen)), QString::fromUtf8(file.base)) << file.chosen;
}

}  // namespace
}  // namespace tp
