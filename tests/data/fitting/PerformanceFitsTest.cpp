// The quick fits of performance and reaction-time data sets, and the data set of a run's own fit.

#include "data/fitting/PerformanceFits_p.h"
#include "data/plot/PlotNames.h"
#include "data/results/ReactionTimes_p.h"
#include "methods/estimates/EstimateRecord.h"
#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"
#include "model/values/ValueStrings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

// Percent correct of a Weibull (alpha 2, beta 3, increasing by default) between 50 % and 100 %.
Dictionary performanceSet(int tag = 1)
{
    Array x;
    Array y;
    // The bound of 4.01 lets the level 4.0 in whatever the rounding of the sum, which makes eight
    // levels from 0.5 to 4.0.
    for (double level = 0.5; level <= 4.01; level += 0.5) {
        x.append(level);
        // The function gives a fraction and the data set holds percentages. The scores carry no
        // noise, which is why a fit can be held to alpha 2 and beta 3 within 1e-4.
        y.append(100.0 * PsychometricFunction(level, 2.0, 3.0, 0.5, 0.0, tag));
    }
    return Dictionary{{"Type", "XY"}, {"X", x}, {"Y", y}};
}

// The pane's choices are in percent, while the psychometric functions take fractions. Chance 50
// and miss rate 0 match the 0.5 and 0.0 behind performanceSet, so that the fit starts from the
// right asymptotes.
FitChoices weibullAt(double criterion)
{
    FitChoices c;
    c.xyFunction = "Weibull";
    c.xyDirection = "Increasing";
    c.chanceLevel = 50;
    c.missRate = 0;
    c.criterion = criterion;
    return c;
}

TEST(PerformanceFit, TheFittedFunctionItsThresholdMarkerAndLegend)
{
    // The set is const and dataFit still leaves its results in it: the content is shared behind
    // the handle, and const does not protect it. A test that needs the state before a fit has to
    // take a deep copy.
    const Dictionary set = performanceSet();
    dataFit(set, weibullAt(75));

    const Dictionary fit = set.dictionaryValue("FitData");
    const Array parameters = fit.arrayValue("FitParams");
    ASSERT_EQ(parameters.count(), 2);
    EXPECT_NEAR(parameters.at(0).toDouble(), 2.0, 1e-4);
    EXPECT_NEAR(parameters.at(1).toDouble(), 3.0, 1e-4);
    EXPECT_EQ(fit.value("ParamsName"), Value(Array{"Alpha", "Beta"}));
    // The fixed parameters are the two asymptotes, the chance level and one minus the miss rate.
    EXPECT_EQ(fit.value("FitStaticParams"), Value(Array{0.5, 1.0}));
    // The function is named twice: in one piece inside FitData, and on the set itself as name and
    // direction apart.
    EXPECT_EQ(fit.value("FitFunction"), Value("Increasing Weibull"));
    EXPECT_EQ(set.value("FitFunction"), Value("Weibull"));
    EXPECT_EQ(set.value("FitDirection"), Value("Increasing"));
    EXPECT_EQ(set.value("FitTag"), Value(1));

    double threshold = 0;
    double slope = 0;
    // The expected threshold comes from the fitted parameters, not from the true 2 and 3, so the
    // marker and the legend can be compared exactly. The criterion goes in as the fraction 0.75.
    ASSERT_EQ(PsychometricCriterion(parameters.at(0).toDouble(), parameters.at(1).toDouble(), 0.5, 0.0, 0.75, 1,
                                    &threshold, &slope),
              kCriterionFound);
    const Dictionary markers = set.dictionaryValue("Markers");
    EXPECT_EQ(markers.value("Type"), Value("SingleXY"));
    // The marker is a path of three points: from the axis at 75 % across to the curve, then down
    // to the threshold on the level axis.
    EXPECT_EQ(markers.value("X"), Value(Array{0.0, threshold, threshold}));
    EXPECT_EQ(markers.value("Y"), Value(Array{75.0, 75.0, 0.0}));
    EXPECT_EQ(plotColour(markers.value("Color")), (RGBAColor{1, 0, 0, 1}));
    const Dictionary legend = set.dictionaryValue("Legends");
    EXPECT_EQ(legend.value("Position"), Value("Bottom Right"));
    EXPECT_EQ(legend.value("Text"),
              Value(Array{QStringLiteral("Criterion =  75.0%, Threshold = %1, Slope = %2")
                              .arg(formattedValueWithSignificantDigits(threshold, 0, 2),
                                   QString::asprintf("%.2f", slope * 100))}));

    const Dictionary falling = performanceSet(2);
    FitChoices decreasing = weibullAt(75);
    decreasing.xyDirection = "Decreasing";
    dataFit(falling, decreasing);
    EXPECT_EQ(falling.value("FitTag"), Value(2));
    // A falling curve is low on the right, so its legend goes to the top there; the rising one
    // above leaves the bottom right free.
    EXPECT_EQ(falling.dictionaryValue("Legends").value("Position"), Value("Top Right"));
}

TEST(PerformanceFit, LegendTextOfAGivenThreshold)
{
    // The criterion and the slope are given as fractions and shown times 100, 0.456 as 45.60; the
    // threshold keeps the unit of the level.
    EXPECT_EQ(criterionLegendText(0.75, 0.0123, 0.456),
              QStringLiteral("Criterion =  75.0%, Threshold = %1, Slope = 45.60")
                  .arg(formattedValueWithSignificantDigits(0.0123, 0, 2)));
}

// A criterion the function never meets gives no threshold: the fit is not kept without one, and
// says why.
TEST(PerformanceFit, ACriterionAtChanceHasNoThreshold)
{
    LogCapture log;
    const Dictionary set = performanceSet();
    dataFit(set, weibullAt(75));
    // The first fit has to succeed, or the missing markers further down would prove nothing about
    // their removal.
    ASSERT_TRUE(set.contains("Markers"));
    // A criterion equal to the chance level counts as outside the range, as the curve approaches
    // 50 % without crossing it.
    dataFit(set, weibullAt(50));
    const QString reason = "the criterion (50 %) lies outside the fitted function's range (50 % to 100 %)";
    EXPECT_EQ(set.dictionaryValue("Legends").value("Text"), Value(Array{"Not fitted: " + reason}));
    EXPECT_FALSE(set.contains("Markers"));
    EXPECT_FALSE(set.contains("FitTag"));
    EXPECT_TRUE(log.contains(reason));
}

TEST(PerformanceFit, WhatIsNotFittedStaysAsItWas)
{
    LogCapture log;
    Dictionary refused = performanceSet();
    refused.setValue("AllowFitting", false);
    refused.setValue("Legends", "earlier");
    // A plain copy would share its content with the set and change along with it, so the
    // comparison would pass whatever dataFit did.
    const Dictionary before = refused.deepMutableCopy();
    dataFit(refused, weibullAt(75));
    EXPECT_EQ(refused, before);

    Dictionary history{{"Type", "TrialHistory"}, {"Y", Array{1, 2}}};
    const Dictionary historyBefore = history.deepMutableCopy();
    dataFit(history, weibullAt(75));
    EXPECT_EQ(history, historyBefore);

    // The set is fitted first so that it has a tag, a legend and markers for the second call to
    // take away.
    Dictionary untagged = performanceSet();
    dataFit(untagged, weibullAt(75));
    FitChoices none = weibullAt(75);
    // A name that has no tag with the direction takes the shown fit away.
    none.xyFunction = "Spline";
    dataFit(untagged, none);
    EXPECT_FALSE(untagged.contains("FitTag"));
    EXPECT_FALSE(untagged.contains("Legends"));
    EXPECT_FALSE(untagged.contains("Markers"));
    EXPECT_TRUE(untagged.contains("FitData")) << "the earlier fit's values stay";
    // This has to come before the set with too few points, which does log an error. It also covers
    // the two sets above that were passed over.
    EXPECT_TRUE(log.lines().isEmpty()) << "a pair without a tag is no error";

    // A single point cannot settle the two parameters of the function.
    Dictionary tooFew{{"Type", "XY"}, {"X", Array{1.0}}, {"Y", Array{60.0}}};
    dataFit(tooFew, weibullAt(75));
    EXPECT_TRUE(log.contains("Error in dataFit: cannot fit XY dataset because of invalid arguments!"));
    EXPECT_FALSE(tooFew.contains("FitTag"));
}

// The orientation demo's tilts answered always wrong: the quick fit's threshold lies far beyond
// them, and its legend and note say so beside the numbers; answers that rise above chance again
// take the marks away.
TEST(PerformanceFit, AThresholdOutsideTheLevelsOrFromAnswersAtChanceIsMarked)
{
    // The scores are percentages and N counts the trials of a level: none right in 5 times 3
    // trials. Guessing would do that with a probability of 0.5 to the 15th, about 0.00003, hence
    // the p < 0.001 below.
    Dictionary wrong{{"Type", "XY"},
                     {"X", Array{0.5, 1.375, 2.25, 3.125, 4.0}},
                     {"Y", Array{0.0, 0.0, 0.0, 0.0, 0.0}},
                     {"N", Array{3, 3, 3, 3, 3}}};
    dataFit(wrong, weibullAt(75));
    const Array lines = wrong.dictionaryValue("Legends").arrayValue("Text");
    // The line with the numbers comes first, followed by one line for each of the three findings.
    ASSERT_EQ(lines.count(), 4);
    EXPECT_TRUE(lines.at(0).toString().startsWith("Criterion =  75.0%, Threshold = ")) << "the numbers stay";
    EXPECT_EQ(lines.at(1), Value("Threshold outside the levels tested (0.5 to 4)"));
    EXPECT_EQ(lines.at(2), Value("Performance never above chance (50 %)"));
    EXPECT_EQ(lines.at(3), Value("Answers below chance (binomial test p < 0.001): the response keys may have been "
                                 "swapped or the instruction misread"));
    // The note holds the same findings as the legend, run together: joined by semicolons, with a
    // capital at the start only and a full stop at the end.
    EXPECT_EQ(wrong.value("FitNote"),
              Value("Threshold outside the levels tested (0.5 to 4); performance never above chance (50 %); answers "
                    "below chance (binomial test p < 0.001): the response keys may have been swapped or the "
                    "instruction misread."));
    // With one noted set the message is the note itself, without a title before it.
    EXPECT_EQ(fitNotesMessage(Array{wrong}), wrong.stringValue("FitNote"));

    // Refitted after answers that rise, ten a tilt, the same set loses its note.
    wrong.setValue("Y", Array{50.0, 60.0, 80.0, 90.0, 95.0});
    wrong.setValue("N", Array{10, 10, 10, 10, 10});
    dataFit(wrong, weibullAt(75));
    // The marks are worked out anew at a refit: the line with the numbers is left, and the old
    // note is removed rather than kept beside it.
    EXPECT_EQ(wrong.dictionaryValue("Legends").arrayValue("Text").count(), 1);
    EXPECT_FALSE(wrong.contains("FitNote"));
    EXPECT_EQ(fitNotesMessage(Array{wrong}), QString());
}

// A fit whose parameters ran away is shown as no fit: no curve, no marker, and its legend and note
// give the reason, which the log has too.
TEST(PerformanceFit, AFitThatRanAwayIsShownAsNotFittedWithItsReason)
{
    LogCapture log;
    // The tag and the markers stand for an earlier fit, so that their removal can be seen.
    // markNotFitted is called directly, which spares the test from having to provoke a fit that
    // runs away.
    Dictionary set{{"Type", "XY"}, {"X", Array{-40, 40}}, {"Y", Array{50, 50}}, {"FitTag", 5}, {"Markers", Dictionary()}};
    markNotFitted(set, "alpha -9.9e+13 lies far outside the levels tested (-40 to 40)",
                  {"answers not shown to depend on the level (trend test p = 0.57)"}, "Bottom Right");
    EXPECT_FALSE(set.contains("FitTag"));
    EXPECT_FALSE(set.contains("Markers"));
    // The reason gets "Not fitted: " before it and the further finding its own line with a
    // capital; the note below joins the two in one sentence.
    EXPECT_EQ(set.dictionaryValue("Legends").value("Text"),
              Value(Array{"Not fitted: alpha -9.9e+13 lies far outside the levels tested (-40 to 40)",
                          "Answers not shown to depend on the level (trend test p = 0.57)"}));
    EXPECT_EQ(set.value("FitNote"), Value("Not fitted: alpha -9.9e+13 lies far outside the levels tested (-40 to 40); "
                                          "answers not shown to depend on the level (trend test p = 0.57)."));
    // The log line carries the reason but is not asked for the further finding.
    EXPECT_TRUE(log.contains("Warning in dataFit: alpha -9.9e+13 lies far outside the levels tested (-40 to 40); the "
                             "points are shown without a fit"));
}

// The plaid demo's level-blind yes and no refitted in the window: no fit meets the criterion at a
// finite contrast, and none is kept as a threshold at infinity.
TEST(PerformanceFit, AFitWithoutAFiniteThresholdIsShownAsNotFitted)
{
    LogCapture quiet;
    // The scores are 1, 3, 1, 0 and 2 yes out of 3, which neither rise nor fall steadily with the
    // contrast.
    Dictionary plaid{{"Type", "XY"},
                     {"X", Array{0, 2, 4, 6, 8}},
                     {"Y", Array{100.0 / 3, 100, 100.0 / 3, 0, 200.0 / 3}},
                     {"N", Array{3, 3, 3, 3, 3}}};
    // For yes/no answers the chance level is 0, not the 50 that weibullAt sets for two
    // alternatives.
    FitChoices yesNo = weibullAt(75);
    yesNo.chanceLevel = 0;
    yesNo.missRate = 1;
    dataFit(plaid, yesNo);
    const QString note = plaid.stringValue("FitNote");
    SCOPED_TRACE(describe(plaid).toStdString());
    // Two outcomes are accepted, since the test does not fix where the optimiser ends: a marker at
    // a finite level, or no tag and a note with the reason. A marker at infinity fits neither.
    if (plaid.contains("Markers")) {
        // The middle of the marker's three X values is the threshold; the first is the axis at 0.
        const double threshold = plaid.dictionaryValue("Markers").arrayValue("X").at(1).toDouble();
        EXPECT_TRUE(std::isfinite(threshold));
    } else {
        EXPECT_TRUE(note.startsWith("Not fitted: ")) << note.toStdString();
        EXPECT_FALSE(plaid.contains("FitTag"));
    }
    EXPECT_FALSE(describe(plaid.value("Legends")).contains("infinite"));
}

// A refit of the run's own function is judged from the run's record by the same code with the same
// inputs, and says what the file says; judged from the function's tag alone, each of these refits
// would say nothing at all.
TEST(PerformanceFit, ARefitOfTheRunsFunctionIsJudgedFromTheRunsRecord)
{
    LogCapture quiet;
    struct Case {
        const char* name;
        Array x, y, n;
        const char* function;
        const char* direction;
        double chance;
        Dictionary judged;  // what the run's record adds to its levels, function and rates
        const char* says;   // a phrase of the file that the refit says too
    };
    const Case cases[] = {
        // The orientation demo whose direction was chosen from its answers, 3, 3, 2, 2 and 1 right of
        // 3: a trend weighed both ways.
        {"a two-sided stored direction", Array{0.5, 1.375, 2.25, 3.125, 4.0}, Array{100.0, 100.0, 200.0 / 3, 200.0 / 3, 100.0 / 3},
         Array{3, 3, 3, 3, 3}, "Weibull", "Decreasing", 0.5, Dictionary{{kJudgedDirectionKey, "Either"}},
         "answers not shown to depend on the level (trend test p = 0.07)"},
        // A yes/no session of 2 of 10 yes against 7 of 10.
        {"a yes/no session of 2/10 against 7/10", Array{1.0, 2.0}, Array{20.0, 70.0}, Array{10, 10}, "Weibull",
         "Increasing", 0.0, Dictionary{{kJudgedDirectionKey, "Either"}},
         "answers not shown to depend on the level (trend test p = 0.07)"},
        // The Bayesian method's alpha outside the levels, from answers that rise with the level but
        // are not above chance as a whole: its rule needs both.
        {"a Bayesian outside mark", Array{1.0, 2.0, 3.0, 4.0}, Array{25.0, 50.0, 75.0, 100.0}, Array{4, 4, 4, 4},
         "Logistic", "Increasing", 0.5,
         Dictionary{{"Alpha", 9.0}, {kJudgedEstimateKey, "alpha"}, {kAlphaPosteriorStdKey, 2.0}, {kAlphaPriorStdKey, 5.0}},
         "alpha outside the levels tested (1 to 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitChoices choices = weibullAt(75);
        choices.xyFunction = c.function;
        choices.xyDirection = c.direction;
        choices.chanceLevel = 100.0 * c.chance;
        const long tag = functionTag(c.function, c.direction);
        // The case is constant and its content shared, so the record is completed on a deep copy.
        Dictionary run = c.judged.deepMutableCopy();
        // What nearly any run states is filled in from the case. A value that the case's judged
        // entries already hold is left alone by the test inside the loop.
        for (const auto& [key, value] : {std::pair<const char*, Value>{"Chance Level", c.chance}, {"Miss Rate", 0.0},
                                         {"Criterion", 0.75}, {"FittingFunction", qint64(tag)}, {"Levels", c.x},
                                         {"Scoring", c.y}, {"Nb Samples", c.n}})
            if (!run.contains(QLatin1String(key)))
                run.setValue(QLatin1String(key), value);
        // A case that states its own alpha keeps it, with a beta of 1 to complete the record. The
        // others get the parameters of a fit to the same levels, scores, tag and asymptotes as the
        // refit uses, so that the two agree on the curve.
        if (!run.contains("Alpha")) {
            const Array asymptotes{c.chance, 1.0};
            const std::optional<Array> fitted = fitDataSet(c.x, c.y, tag, nullptr, &asymptotes);
            ASSERT_TRUE(fitted);
            run.setValue("Alpha", fitted->at(0));
            run.setValue("Beta", fitted->at(1));
        } else {
            run.setValue("Beta", 1.0);
        }
        const QString name = judgedEstimateName(run);
        // A threshold is handed over only where the run is judged by its alpha; in the first two
        // cases there is none, and their phrases come from the answers alone.
        const QStringList file =
            runFitPhrases(run, Dictionary(), name == "alpha" ? std::optional(run.doubleValue("Alpha")) : std::nullopt, name);
        // The file has to say the phrase in the first place, or the comparison with the refit
        // would be empty.
        ASSERT_TRUE(file.contains(QString::fromUtf8(c.says))) << file.join(" | ").toStdString();

        // The same points without the run's record, as the counterpart that shows what the record
        // adds.
        Dictionary blind{{"Type", "XY"}, {"X", c.x}, {"Y", c.y}, {"N", c.n}};
        dataFit(blind, choices);
        // A refused fit would also lack the phrase, so the fit has to have been made.
        ASSERT_TRUE(blind.contains("FitTag"));
        // Weighed in the one direction of the tag, the p of the first two cases is half of 0.07,
        // about 0.035, and the phrase does not come up. In the third, nothing tells the refit that
        // alpha was the estimate.
        EXPECT_FALSE(blind.stringValue("FitNote").contains(QString::fromUtf8(c.says))) << "judged from the tag alone";

        Dictionary refit{{"Type", "XY"}, {"X", c.x}, {"Y", c.y}, {"N", c.n}, {kRunFitKey, run}};
        dataFit(refit, choices);
        const QString note = refit.stringValue("FitNote");
        // The first letter is cut off before the search because the note begins with a capital
        // where the phrase does not.
        EXPECT_TRUE(note.contains(QString::fromUtf8(c.says).mid(1))) << note.toStdString();
        for (const QString& phrase : file)
            EXPECT_TRUE(note.contains(phrase.mid(1))) << "the file's " << phrase.toStdString() << " in " << note.toStdString();

        // Another function is the user's own question, judged by its own tag.
        FitChoices other = choices;
        // None of the cases uses this function, so the record attached to the set is that of
        // another function and must not decide what is said.
        other.xyFunction = "Cumulative Gaussian";
        Dictionary asked{{"Type", "XY"}, {"X", c.x}, {"Y", c.y}, {"N", c.n}, {kRunFitKey, run}};
        dataFit(asked, other);
        EXPECT_FALSE(asked.stringValue("FitNote").contains(QString::fromUtf8(c.says))) << asked.stringValue("FitNote").toStdString();
    }
}

// Where the refit's own finding differs from the run's, it says both, the run's as the run's.
TEST(PerformanceFit, ARefitSaysWhereItDiffersFromTheRun)
{
    const Array x{0.5, 1.375, 2.25, 3.125, 4.0};
    const Array y{50.0, 60.0, 80.0, 90.0, 100.0};
    const Array n{10, 10, 10, 10, 10};
    // An alpha of 40 puts the run's threshold far beyond the highest level of 4, while the scores
    // themselves rise cleanly through 75 %.
    const Dictionary run{{"Chance Level", 0.5}, {"Miss Rate", 0.0}, {"Criterion", 0.75}, {"FittingFunction", 1},
                         {"Alpha", 40.0}, {"Beta", 3.0}, {"Levels", x}, {"Scoring", y}, {"Nb Samples", n}};
    // The refit's threshold of 2.0 lies within the levels, so the finding is the run's alone and
    // is worded as such.
    EXPECT_EQ(judgedFitPhrases(x, y, &n, 0.5, 1, 2.0, &run),
              QStringList{"the run's threshold outside the levels tested (0.5 to 4)"});
    // With 27.0 the refit finds the same as the run, and the phrase comes once, without naming the
    // run.
    EXPECT_EQ(judgedFitPhrases(x, y, &n, 0.5, 1, 27.0, &run), QStringList{"threshold outside the levels tested (0.5 to 4)"});
    // A deep copy keeps the refusal out of run, which the last check uses again.
    Dictionary refused = run.deepMutableCopy();
    refused.setValue(kNotFittedKey, "the session was stopped by the user after 5 of 45 trials");
    // A run that made no fit is quoted with its reason, and its alpha of 40 is no longer judged.
    // The second phrase names the neighbouring levels whose scores, 60 % and 80 %, have the
    // criterion of 75 % between them.
    EXPECT_EQ(judgedFitPhrases(x, y, &n, 0.5, 1, 2.0, &refused),
              (QStringList{"the run's own fit was not made: the session was stopped by the user after 5 of 45 trials",
                           "the scores rise from 60 % at 1.375 to 80 % at 2.25"}));
    // At a chance level of the user's own, what the run said at its own is not repeated.
    EXPECT_EQ(judgedFitPhrases(x, y, &n, 0.4, 1, 2.0, &run), QStringList{});
}

TEST(PerformanceFit, TheMessageBesideThePlotNamesEachNotedSetWhenThereAreSeveral)
{
    const Dictionary noted{{"TitleName", "Performance (Tilt)"}, {"FitNote", "Performance never above chance (50 %)."}};
    const Dictionary model{{"TitleName", "Model/Fit (Increasing Weibull)"},
                           {"FitNote", "Threshold outside the levels tested (0.5 to 4)."}};
    const Dictionary plain{{"TitleName", "Level Value across trials"}};
    // A set without a note does not count, so this is the case of a single noted set and the title
    // is left out.
    EXPECT_EQ(fitNotesMessage(Array{plain, model}), "Threshold outside the levels tested (0.5 to 4).");
    // With two noted sets each note gets its title and its own line, in the order of the array.
    EXPECT_EQ(fitNotesMessage(Array{noted, plain, model}),
              "Performance (Tilt): Performance never above chance (50 %).\n"
              "Model/Fit (Increasing Weibull): Threshold outside the levels tested (0.5 to 4).");
    EXPECT_EQ(fitNotesMessage(Array{plain}), QString());
}

TEST(ReactionTimeFit, AWeibullDistributionThroughTheHistogram)
{
    // The times are computed, not drawn, so the histogram is the same in each run. They go from
    // just above 0.3 to just below 0.7, and the power of 1.5 crowds them towards the short end,
    // which gives the longer tail on the right.
    Array times;
    for (int i = 0; i < 200; ++i)
        times.append(0.3 + 0.4 * std::pow((i + 0.5) / 200.0, 1.5));
    const RTWindow window{0.0f, 10.0f};
    const std::optional<Dictionary> statistics = Statistics(times, false, window);
    ASSERT_TRUE(statistics);
    // CurrentSet is the key under which RTSets holds the statistics of the times in the histogram;
    // the two names have to agree.
    Dictionary set{{"Type", "RT"},
                   {"HistoXY", MakeHistoXY(times, 0.05f, window)},
                   {"CurrentSet", "Stimulus RT"},
                   {"RTSets", Dictionary{{"Stimulus RT", Dictionary{{"Statistics", *statistics}}}}}};
    FitChoices choices;
    dataFit(set, choices);
    EXPECT_EQ(set.value("FitTag"), Value(9));
    EXPECT_EQ(set.value("FitFunction"), Value("Weibull Distribution"));
    const Dictionary fit = set.dictionaryValue("FitData");
    EXPECT_EQ(fit.value("ParamsName"), Value(Array{"alpha", "beta", "gamma"}));
    EXPECT_EQ(fit.arrayValue("FitParams").count(), 3);
    EXPECT_EQ(fit.value("FitFunction"), Value(functionName(9)));

    // A histogram with no counts and no statistics: the chosen function still gets its tag, but
    // there are no fitted values.
    Dictionary empty{{"Type", "RT"},
                     {"HistoXY", Dictionary{{"X", Array{0.0, 0.5}}, {"Y", Array{0.0, 0.0}}, {"XStep", 0.5}}},
                     {"CurrentSet", "Stimulus RT"}};
    dataFit(empty, choices);
    EXPECT_EQ(empty.value("FitTag"), Value(9));
    EXPECT_FALSE(empty.contains("FitData"));

    choices.rtFunction = "Gamma";
    dataFit(empty, choices);
    // An unknown distribution sets the tag to 0, unlike a performance set, where an unknown
    // function removes the tag.
    EXPECT_EQ(empty.value("FitTag"), Value(0));
    EXPECT_FALSE(empty.contains("FitData"));
}

TEST(RunFit, ThePerformanceCurveOfARunsFunctionWithItsPoints)
{
    const Dictionary withLevels{{"Alpha", 2.0},
                                {"Beta", 3.0},
                                {"Chance Level", 0.5},
                                {"Miss Rate", 0.02},
                                {"FittingFunction", 1},
                                {"Levels", Array{0.5, 1, 4}},
                                {"Scoring", Array{50, 60, 98}},
                                {"Nb Samples", Array{10, 10, 10}},
                                {"Variable Name", "contrast level"}};
    const Dictionary set = createXYFromFittingFunction(withLevels);
    EXPECT_EQ(set.value("ObjectType"), Value("DataSet"));
    EXPECT_EQ(set.value("doPlot"), Value(false));
    EXPECT_EQ(set.value("Type"), Value("Function"));
    EXPECT_EQ(set.value("Function"), Value("Increasing Weibull"));
    EXPECT_EQ(set.value("FitParams"), Value(Array{2.0, 3.0}));
    // The upper asymptote is one minus the run's miss rate, 1 - 0.02 = 0.98.
    EXPECT_EQ(set.value("StaticParams"), Value(Array{0.5, 0.98}));
    // The curve is drawn over the levels of the run, from the lowest to the highest.
    EXPECT_EQ(set.value("XMin"), Value(0.5));
    EXPECT_EQ(set.value("XMax"), Value(4.0));
    EXPECT_EQ(set.value("YMax"), Value(100));
    EXPECT_EQ(set.value("XTitle"), Value("Contrast Level"));
    EXPECT_EQ(set.dictionaryValue("Legends").value("Position"), Value("Middle Right"));
    EXPECT_EQ(set.dictionaryValue("Legends").arrayValue("Text").count(), 3);
    const Dictionary points = set.arrayValue("Subplots").first().toDictionary();
    // The points are those that createXYSubPlotFromLevel makes from the same three arrays, so both
    // ways of plotting a run's scores stay alike.
    EXPECT_EQ(points, createXYSubPlotFromLevel(Array{0.5, 1, 4}, Array{50, 60, 98}, Array{10, 10, 10}));
    EXPECT_EQ(points.value("Symbols"), Value("Filled Square"));

    // What a reader is told of a run's fit: its threshold judged against the levels of the fit itself,
    // else of the method's record (columns), and the trials after training.
    EXPECT_EQ(runFitPhrases(withLevels, Dictionary(), 1.5), QStringList());
    EXPECT_EQ(runFitPhrases(withLevels, Dictionary(), 27.0),
              QStringList{"threshold outside the levels tested (0.5 to 4)"});
    // The record keeps its levels and scores as columns with "Data", where the fit above has plain
    // arrays. It is used because constantFit states no levels.
    const Dictionary constantRecord{{"Levels", Dictionary{{"Data", Array{0.5, 4.0}}}},
                                    {"Scoring", Dictionary{{"Data", Array{0.0, 0.0}}}}};
    const Dictionary constantFit{{"Chance Level", 0.5}};
    // The record has no trial counts, so no binomial test can be made, and the phrase about
    // answers below chance is not expected although all scores are 0.
    EXPECT_EQ(runFitPhrases(constantFit, constantRecord, std::nullopt),
              QStringList{"performance never above chance (50 %)"}) << "the criterion out of reach";
    Dictionary bayesian = withLevels.deepMutableCopy();
    bayesian.setValue("Training Trials", 2);
    // The level 0.5 has no scored trial, so the tested range begins at 1. The 5 and 7 trials make
    // 12, and after 2 training trials they are trials 3 to 14. By guessing, 10 or more right of 12
    // has a probability of 79/4096, about 0.02, while 9 or more has 299/4096, about 0.07, which is
    // not enough.
    bayesian.setValue("Nb Samples", Array{0, 5, 7});
    // Twelve answers on two levels cannot show a rise from 60 to 98 %.
    EXPECT_EQ(runFitPhrases(bayesian, Dictionary(), 0.7),
              (QStringList{"threshold outside the levels tested (1 to 4)",
                           "answers not shown to depend on the level (trend test p = 0.18)",
                           "answers not shown to be above chance (binomial test p = 0.07)",
                           "12 scored trials can show answers above chance (10 or more right) but are too few to "
                           "show a steady rise with the level",
                           "estimated from trials 3 to 14 (trials 1 to 2 were training)"}))
        << "a level never scored was not tested: "
        << runFitPhrases(bayesian, Dictionary(), 0.7).join(" | ").toStdString();

    // Without levels the range runs between 0 and twice alpha. A negative alpha puts twice alpha
    // at the low end, -4 to 0, so that XMin stays below XMax, and there are no points to add as a
    // subplot.
    const Dictionary negative = createXYFromFittingFunction(Dictionary{{"Alpha", -2.0}, {"FittingFunction", 3}});
    EXPECT_EQ(negative.value("XMin"), Value(-4.0));
    EXPECT_EQ(negative.value("XMax"), Value(0.0));
    EXPECT_FALSE(negative.contains("Subplots"));
}

}  // namespace
}  // namespace tp
