// The built-in psychometric fit of a performance data set with the bootstrap settings: error bars,
// fixed parameters, the threshold and slope drawn from the fit's deviations, legend, markers and
// ranges.

#include "data/fitting/BuiltinFitting.h"

#include "data/fitting/PerformanceFits_p.h"
#include "methods/estimates/EstimateRecord.h"
#include "methods/estimates/StandingPhrases.h"
#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/FitRandom.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"
#include "model/numerics/ParallelWork.h"
#include "support/data/FittingData.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>

namespace tp {
namespace {

FitChoices weibull(double criterion = 75, double chance = 50, double miss = 0, const char* direction = "Increasing")
{
    FitChoices c;
    c.xyFunction = "Weibull";
    c.xyDirection = direction;
    c.chanceLevel = chance;
    c.missRate = miss;
    c.criterion = criterion;
    return c;
}

FitSettingCodes bootstrap(int iterations)
{
    FitSettingCodes s;
    s.method = 2;
    s.iterations = iterations;
    return s;
}

QString legendText(const Dictionary& set)
{
    return set.dictionaryValue("Legends").arrayValue("Text").first().toString();
}

BuiltinFitResult fitted(const Dictionary& data, const FitChoices& choices, const FitSettingCodes& settings)
{
    return builtinFitting(builtinFitRequest(data, choices, settings, 11), nullptr);
}

TEST(BuiltinFitting, ABootstrapGivesThresholdAndSlopeWithTheirSpreadAndMarksTheMeanThreshold)
{
    LogCapture quiet;
    const Dictionary data = test::observedPerformance();
    const BuiltinFitResult result = fitted(data, weibull(), bootstrap(100));
    ASSERT_TRUE(result.fitted);
    const Dictionary& set = result.dataSet;
    const Dictionary fit = set.dictionaryValue("FitData");
    EXPECT_EQ(fit.arrayValue("ParamsName").at(0), Value("Alpha"));
    EXPECT_EQ(fit.value("FitStaticParams"), Value(Array{0.5, 1.0}));
    EXPECT_EQ(fit.value("FitName"), Value("Increasing Weibull"));
    EXPECT_EQ(fit.arrayValue("FitStDeviations").count(), fit.arrayValue("FitParams").count());
    EXPECT_EQ(set.value("FitTag"), Value(1));
    EXPECT_NEAR(fit.arrayValue("FitParams").at(0).toDouble(), 2.0, 0.3);

    const QString text = legendText(set);
    EXPECT_TRUE(text.startsWith("Criterion =  75.0%, Threshold = ")) << text.toStdString();
    EXPECT_EQ(text.count(u'±'), 2) << text.toStdString();
    EXPECT_EQ(set.dictionaryValue("Legends").value("Position"), Value("Bottom Right"));

    const Array markerX = set.dictionaryValue("Markers").arrayValue("X");
    ASSERT_EQ(markerX.count(), 3);
    const double threshold = markerX.at(1).toDouble();
    EXPECT_EQ(markerX.at(2).toDouble(), threshold);
    EXPECT_EQ(set.dictionaryValue("Markers").value("Y"), Value(Array{75.0, 75.0, 0.0}));
    // The mean of the draws lies near the threshold of the fitted parameters.
    double single = 0, slope = 0;
    ASSERT_EQ(PsychometricCriterion(fit.arrayValue("FitParams").at(0).toDouble(),
                                    fit.arrayValue("FitParams").at(1).toDouble(), 0.5, 0.0, 0.75, 1, &single, &slope),
              kCriterionFound);
    EXPECT_NEAR(threshold, single, 0.1);
    EXPECT_NE(threshold, single) << "the markers stand at the mean of the draws";

    // Error bars and ranges, in single precision, clamped to 0-100.
    EXPECT_EQ(set.arrayValue("+Y").count(), 7);
    EXPECT_EQ(set.value("XMin"), Value(0.5f));
    EXPECT_EQ(set.value("XMax"), Value(3.5f));
    EXPECT_LE(set.floatValue("YMax"), 100.0f);
    EXPECT_GE(set.floatValue("YMin"), 0.0f);
    EXPECT_EQ(set.value("XTitle"), Value("Contrast"));
    EXPECT_TRUE(set.boolValue("doPlot"));
}

// The orientation demo answered always wrong, refitted in the window with the pane's defaults: the
// refit is read as the run's own fit is, its marks in its legend and in the note beside the plot.
TEST(BuiltinFitting, ARefitIsJudgedAsTheRunsOwnFitIs)
{
    LogCapture quiet;
    const Dictionary wrong{{"Type", "XY"},
                           {"X", Array{0.5, 1.375, 2.25, 3.125, 4.0}},
                           {"Y", Array{0.0, 0.0, 0.0, 0.0, 0.0}},
                           {"N", Array{3, 3, 3, 3, 3}}};
    FitSettingCodes standard;
    standard.method = 1;
    const BuiltinFitResult result = fitted(wrong, weibull(), standard);
    const QString note = result.dataSet.stringValue("FitNote");
    EXPECT_TRUE(note.contains("performance never above chance (50 %); answers below chance (binomial test p < "
                              "0.001): the response keys may have been swapped or the instruction misread."))
        << note.toStdString();
    const Array legend = result.dataSet.dictionaryValue("Legends").arrayValue("Text");
    ASSERT_GE(legend.count(), 3);
    EXPECT_TRUE(legend.contains(Value("Answers below chance (binomial test p < 0.001): the response keys may have been "
                                      "swapped or the instruction misread")));

    // Answers that rise, ten a tilt, leave nothing to say.
    const Dictionary seen{{"Type", "XY"},
                          {"X", Array{0.5, 1.375, 2.25, 3.125, 4.0}},
                          {"Y", Array{50.0, 70.0, 80.0, 90.0, 100.0}},
                          {"N", Array{10, 10, 10, 10, 10}}};
    const BuiltinFitResult sound = fitted(seen, weibull(), standard);
    ASSERT_TRUE(sound.fitted);
    EXPECT_FALSE(sound.dataSet.contains("FitNote")) << sound.dataSet.stringValue("FitNote").toStdString();
}

// The quick fit shown when a data set is chosen and a refit of the same answers with the pane's
// settings read the same data: they keep or refuse the fit alike, or the refused one says why it
// differs. The orientation demo answered always wrong is kept by the quick fit (below chance, far
// beyond the tilts); the data drawn around its curve by a parametric bootstrap scatter far more
// than the answers, and some resampled fits run away with the bootstrap's mean. The plaid demo's
// scores that no Weibull follows are refused by the quick fit, and by every refit in its words.
TEST(BuiltinFitting, ARefitAndTheQuickFitOfTheSameAnswersGiveOneVerdictOrSayWhyNot)
{
    LogCapture quiet;
    const Dictionary wrong{{"Type", "XY"},
                           {"X", Array{0.5, 1.375, 2.25, 3.125, 4.0}},
                           {"Y", Array{0.0, 0.0, 0.0, 0.0, 0.0}},
                           {"N", Array{3, 3, 3, 3, 3}}};
    const Dictionary flat{{"Type", "XY"},
                          {"X", Array{0, 2, 4, 6, 8}},
                          {"Y", Array{100.0 / 3, 100.0, 100.0 / 3, 0.0, 200.0 / 3}},
                          {"N", Array{3, 3, 3, 3, 3}}};
    const auto settings = [](long method, long weighting) {
        FitSettingCodes s;
        s.method = method;
        s.iterations = 200;
        s.weighting = weighting;
        return s;
    };
    const struct {
        const char* name;
        const Dictionary& data;
        FitChoices choices;
        FitSettingCodes settings;
        bool differs;  // the refit is refused where the quick fit stands, and says why
        const char* why;
    } cases[] = {
        {"always wrong, standard", wrong, weibull(75, 50, 1), settings(1, 0), false, ""},
        {"always wrong, standard weighted", wrong, weibull(75, 50, 1), settings(1, 1), false, ""},
        {"always wrong, non-parametric bootstrap", wrong, weibull(75, 50, 1), settings(3, 0), false, ""},
        {"always wrong, parametric bootstrap", wrong, weibull(75, 50, 1), settings(2, 0), true,
         " of the parametric bootstrap's 200 resampled fits ran away, and their mean with them: alpha "},
        {"flat, standard", flat, weibull(75, 0, 1), settings(1, 0), false, ""},
        {"flat, parametric bootstrap", flat, weibull(75, 0, 1), settings(2, 0), false, ""},
        {"flat, non-parametric bootstrap", flat, weibull(75, 0, 1), settings(3, 0), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary quick = c.data.deepMutableCopy();
        dataFit(quick, c.choices);
        const bool quickKept = quick.contains("FitTag");
        const QString quickNote = quick.stringValue("FitNote");
        const BuiltinFitResult refit = fitted(c.data, c.choices, c.settings);
        const QString note = refit.dataSet.stringValue("FitNote");
        if (!c.differs) {
            // Kept and marked alike, or refused alike in the same words.
            EXPECT_EQ(refit.fitted, quickKept);
            EXPECT_EQ(note, quickNote);
            continue;
        }
        ASSERT_TRUE(quickKept);
        EXPECT_FALSE(refit.fitted);
        EXPECT_FALSE(refit.dataSet.contains("FitTag"));
        EXPECT_TRUE(note.startsWith("Not fitted: ")) << note.toStdString();
        EXPECT_TRUE(note.contains(c.why)) << note.toStdString();
        // The quick fit's estimate stands beside it, in the numbers its legend shows.
        const QString threshold = quick.dictionaryValue("Markers").arrayValue("X").at(1).toString();
        EXPECT_TRUE(note.contains("the fit to the answers themselves stands, with alpha "
                                  + quick.dictionaryValue("FitData").arrayValue("FitParams").at(0).toString().left(5)))
            << note.toStdString();
        EXPECT_TRUE(note.contains("and threshold " + threshold.left(5))) << note.toStdString();
        EXPECT_TRUE(note.endsWith("answers below chance (binomial test p < 0.001): the response keys may have been "
                                  "swapped or the instruction misread."))
            << note.toStdString();
        const Array legend = refit.dataSet.dictionaryValue("Legends").arrayValue("Text");
        ASSERT_GE(legend.count(), 2);
        EXPECT_TRUE(legend.at(1).toString().startsWith("The fit to the answers themselves stands")) << "a line of its own";
    }
}

// The sighted orientation observer at 12 of 15 (67, 33, 100, 100 and 100 % from the smallest tilt
// up), whose scores no Weibull follows: the run kept the fit as not made, and its reason is what the
// plot, the quick refit and every refit by the pipeline show, in the run's words, with what the run's
// record says beside it; the log never calls the values invalid arguments.
TEST(BuiltinFitting, ARefusedFitShowsItsReasonWhereverTheFitWouldBe)
{
    LogCapture log;
    const Array x{0.5, 1.375, 2.25, 3.125, 4.0};
    const Array y{200.0 / 3, 100.0 / 3, 100.0, 100.0, 100.0};
    const Array n{3, 3, 3, 3, 3};
    const QString reason = unfittableScoresReason(1, y);
    ASSERT_EQ(reason, "the Increasing Weibull function cannot be fitted to the scores (66.7, 33.3, 100, 100, 100 %)");
    const FitChoices choices = weibull(75, 50, 1);
    ASSERT_FALSE(fitToAnswers(x, y, &n, 1, choices).parameters) << "the scores the run could not fit";

    // The run's record of the same answers, as its method keeps it.
    Dictionary run{{"Chance Level", 0.5}, {"Miss Rate", 0.01}, {"Criterion", 0.75}, {"FittingFunction", 1},
                   {"Variable Name", "Tilt"}, {"Levels", x},   {"Scoring", y},      {"Nb Samples", n},
                   {kNotFittedKey, reason}};
    const QString runNote = asSentence(runFitPhrases(run, Dictionary(), std::nullopt));
    ASSERT_TRUE(runNote.startsWith("Not fitted: " + reason + "; ")) << runNote.toStdString();
    const Dictionary performance{{"Type", "XY"}, {"X", x}, {"Y", y}, {"N", n}, {kRunFitKey, run}};

    Dictionary quick = performance.deepMutableCopy();
    dataFit(quick, choices);
    EXPECT_FALSE(quick.contains("FitTag"));
    EXPECT_EQ(quick.stringValue("FitNote"), runNote) << "the quick refit says what the run said";
    const Array legend = quick.dictionaryValue("Legends").arrayValue("Text");
    ASSERT_FALSE(legend.isEmpty());
    EXPECT_EQ(legend.first(), Value("Not fitted: " + reason)) << "the plot's legend gives the reason first";
    EXPECT_EQ(fitNotesMessage(Array{quick}), runNote) << "and the note beside the plot";

    const auto settings = [](long method) {
        FitSettingCodes s;
        s.method = method;
        s.iterations = 50;
        return s;
    };
    for (const long method : {1L, 2L}) {
        SCOPED_TRACE(method);
        const BuiltinFitResult refit = fitted(performance, choices, settings(method));
        EXPECT_FALSE(refit.fitted);
        EXPECT_FALSE(refit.dataSet.contains("FitTag"));
        EXPECT_FALSE(refit.dataSet.contains("FitData"));
        EXPECT_EQ(refit.dataSet.stringValue("FitNote"), runNote);
        EXPECT_EQ(refit.dataSet.dictionaryValue("Legends").arrayValue("Text").first(), Value("Not fitted: " + reason));
    }
    // The non-parametric bootstrap starts its fits at random and may find one: it then says what the
    // run said beside its own estimate.
    const BuiltinFitResult resampled = fitted(performance, choices, settings(3));
    if (resampled.fitted)
        EXPECT_TRUE(resampled.dataSet.stringValue("FitNote").contains("the run's own fit was not made: " + reason))
            << resampled.dataSet.stringValue("FitNote").toStdString();
    else
        EXPECT_EQ(resampled.dataSet.stringValue("FitNote"), runNote);
    EXPECT_TRUE(log.contains("Warning in dataFit: " + reason + "; the points are shown without a fit"));
    EXPECT_FALSE(log.contains("invalid arguments"));

    // Values that are no arguments of the fit (fewer than its parameters) are called so, and shown alike.
    Dictionary one{{"Type", "XY"}, {"X", Array{1.0}}, {"Y", Array{60.0}}};
    dataFit(one, choices);
    EXPECT_TRUE(log.contains("Error in dataFit: cannot fit XY dataset because of invalid arguments!"));
    EXPECT_EQ(one.dictionaryValue("Legends").arrayValue("Text").first(),
              Value("Not fitted: the Increasing Weibull function cannot be fitted to the scores (60 %)"));

    // A stop by the user shows the points alone, and the log says why.
    FitSettingCodes stopped = settings(2);
    stopped.iterations = 100000;
    struct Stop final : FitMonitor {
        void incrementBy(double) override {}
        bool stopRequested() override { return true; }
    } stop;
    const Dictionary seen = test::observedPerformance();
    log.clear();
    const BuiltinFitResult halted = builtinFitting(builtinFitRequest(seen, weibull(), stopped, 11), &stop);
    EXPECT_FALSE(halted.dataSet.contains("Legends"));
    EXPECT_FALSE(halted.dataSet.contains("FitTag"));
    EXPECT_TRUE(log.contains("The parametric bootstrap was stopped by the user; the points are shown without a fit"));
    EXPECT_FALSE(log.contains("invalid arguments"));
}

TEST(BuiltinFitting, TheSameSeedGivesTheSamePlotOnOneThreadAndOnEight)
{
    LogCapture quiet;
    const Dictionary data = test::observedPerformance();
    FitSettingCodes settings = bootstrap(150);
    settings.stability = true;
    setParallelThreadLimit(1);
    const BuiltinFitResult one = fitted(data, weibull(), settings);
    setParallelThreadLimit(8);
    const BuiltinFitResult eight = fitted(data, weibull(), settings);
    setParallelThreadLimit(0);
    ASSERT_TRUE(one.fitted);
    EXPECT_EQ(one.dataSet, eight.dataSet);
}

TEST(BuiltinFitting, ErrorBarsHaveAFloorAtNoneAndAllCorrect)
{
    const std::vector<double> sigmas = performanceSigmas(Array{100, 50, 0}, Array{20, 100, 10});
    ASSERT_EQ(sigmas.size(), 3u);
    EXPECT_NEAR(sigmas[0], 100 * std::sqrt(0.000999 / 20), 1e-12);
    EXPECT_NEAR(sigmas[0], 0.707, 0.001);
    EXPECT_NEAR(sigmas[1], 5.0, 1e-12);
    EXPECT_NEAR(sigmas[2], 100 * std::sqrt(0.000999 / 10), 1e-12);
}

TEST(BuiltinFitting, LegendsOfTheCases)
{
    LogCapture quiet;
    const Dictionary data = test::observedPerformance();
    const struct {
        const char* name;
        FitChoices choices;
        FitSettingCodes settings;
        const char* text;  // the legend begins so
        int plusMinus;
        bool markers;
    } cases[] = {
        {"the single solution of a fit without deviations", weibull(), FitSettingCodes{}, "Criterion =  75.0%, Threshold = ",
         0, true},
        // A criterion the function never meets gives no threshold: the fit says so, as the quick fit does.
        {"a criterion at chance, single", weibull(50), FitSettingCodes{},
         "Not fitted: the criterion (50 %) lies outside the fitted function's range (50 % to 100 %)", 0, false},
        {"a criterion at chance, drawn", weibull(50), bootstrap(50),
         "Not fitted: the criterion (50 %) lies outside the fitted function's range (50 % to 100 %)", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BuiltinFitResult result = fitted(data, c.choices, c.settings);
        EXPECT_EQ(result.fitted, c.markers);
        const QString text = legendText(result.dataSet);
        EXPECT_TRUE(text.startsWith(QLatin1String(c.text))) << text.toStdString();
        EXPECT_EQ(text.count(u'±'), c.plusMinus) << text.toStdString();
        EXPECT_EQ(result.dataSet.contains("Markers"), c.markers);
    }
}

TEST(BuiltinFitting, ADecreasingFunctionPutsTheLegendAtTheTopRight)
{
    LogCapture quiet;
    Dictionary data = test::observedPerformance();
    Array reversed;
    const Array y = data.arrayValue("Y");
    for (qsizetype i = y.count() - 1; i >= 0; --i)
        reversed.append(y.at(i));
    data.setValue("Y", reversed);
    const BuiltinFitResult result = fitted(data, weibull(75, 50, 0, "Decreasing"), FitSettingCodes{});
    ASSERT_TRUE(result.fitted);
    EXPECT_EQ(result.dataSet.dictionaryValue("Legends").value("Position"), Value("Top Right"));
}

TEST(BuiltinFitting, WithoutAFitThePointsAreShownAlone)
{
    LogCapture log;
    // "None": no fit and nothing said of one, no error-bar keys without "N", and the percentages read
    // on their whole scale.
    const Dictionary flat{{"Type", "XY"}, {"X", Array{1, 2, 3}}, {"Y", Array{50, 50, 50}}};
    FitSettingCodes none;
    none.method = 0;
    const BuiltinFitResult result = fitted(flat, weibull(), none);
    EXPECT_FALSE(result.fitted);
    EXPECT_FALSE(result.dataSet.contains("FitTag"));
    EXPECT_FALSE(result.dataSet.contains("Legends"));
    EXPECT_FALSE(result.dataSet.contains("+Y"));
    EXPECT_EQ(result.dataSet.value("YMin"), Value(0.0f));
    EXPECT_EQ(result.dataSet.value("YMax"), Value(100.0f));
    EXPECT_FALSE(log.contains("invalid arguments")) << "no fit was asked for, of arguments that are valid";

    // An observer always wrong: scores of 0 with their error bars still read on 0-100 %, not on the
    // bars' few percent.
    const Dictionary wrong{{"Type", "XY"}, {"X", Array{1, 2, 3}}, {"Y", Array{0, 0, 0}}, {"N", Array{20, 20, 20}}};
    const Dictionary wrongShown = fitted(wrong, weibull(), none).dataSet;
    EXPECT_TRUE(wrongShown.contains("+Y"));
    EXPECT_EQ(wrongShown.value("YMin"), Value(0.0f));
    EXPECT_EQ(wrongShown.value("YMax"), Value(100.0f));

    // Values beyond 0-100 are clamped; an unknown function names no model; other types are left alone.
    const Dictionary wide{{"Type", "XY"}, {"X", Array{1, 2}}, {"Y", Array{-10, 120}}};
    EXPECT_EQ(fitted(wide, weibull(), none).dataSet.value("YMin"), Value(0.0f));
    EXPECT_EQ(fitted(wide, weibull(), none).dataSet.value("YMax"), Value(100.0f));
    FitChoices unknown = weibull();
    unknown.xyFunction = "Unknown";
    EXPECT_TRUE(fitted(wide, unknown, none).noTag);
    EXPECT_TRUE(fitted(Dictionary{{"Type", "RT"}}, weibull(), none).notXY);
}

// The plaid demo answered 1, 0, 1, 0 and 2 yes of 3 from the lowest contrast up: the run's fit stands,
// outside the contrasts, while a parametric bootstrap's resampled fits scatter into steps whose beta
// runs away. No number of theirs is shown as an estimate: the refit is refused, with its reason.
TEST(BuiltinFitting, ARunawayBootstrapIsRefusedWithItsReason)
{
    LogCapture quiet;
    const Dictionary plaid{{"Type", "XY"},
                           {"X", Array{0, 2, 4, 6, 8}},
                           {"Y", Array{100.0 / 3, 0.0, 100.0 / 3, 0.0, 200.0 / 3}},
                           {"N", Array{3, 3, 3, 3, 3}}};
    const BuiltinFitResult result = fitted(plaid, weibull(75, 0, 1), bootstrap(200));
    EXPECT_FALSE(result.fitted);
    EXPECT_FALSE(result.dataSet.contains("FitData"));
    EXPECT_FALSE(result.dataSet.contains("Markers"));
    const QString note = result.dataSet.stringValue("FitNote");
    EXPECT_TRUE(note.startsWith("Not fitted: ")) << note.toStdString();
    EXPECT_TRUE(note.contains(QRegularExpression(": beta [0-9]+ has a spread \\(sd [0-9]+\\) many times its value")))
        << note.toStdString();
    EXPECT_TRUE(note.contains("the fit to the answers themselves stands, with alpha 7.98")) << note.toStdString();
    EXPECT_TRUE(legendText(result.dataSet).startsWith("Not fitted: ")) << legendText(result.dataSet).toStdString();

    // The quick fit of the same answers stands, marked outside the contrasts.
    Dictionary quick = plaid.deepMutableCopy();
    dataFit(quick, weibull(75, 0, 1));
    EXPECT_TRUE(quick.contains("FitTag"));
    EXPECT_TRUE(quick.stringValue("FitNote").startsWith("Threshold outside the levels tested (0 to 8)"))
        << quick.stringValue("FitNote").toStdString();
}

TEST(BuiltinFitting, DrawsGiveTheirMeanAndSpreadAndASingleSolutionNone)
{
    FitRandom random(5);
    const CriterionEstimate drawn = estimateCriterion(2.0, 3.0, 0.1, 0.3, 0.5, 0.0, 0.75, 1, 500, random);
    EXPECT_EQ(drawn.draws, 500);
    EXPECT_NEAR(drawn.threshold, 2.0 * std::pow(std::log(2.0), 1.0 / 3.0), 0.02);
    EXPECT_GT(drawn.thresholdSd, 0.05);
    EXPECT_LT(drawn.thresholdSd, 0.15);
    const CriterionEstimate single = estimateCriterion(2.0, 3.0, 0.0, 0.0, 0.5, 0.0, 0.75, 1, 1000, random);
    EXPECT_EQ(single.draws, 1);
    EXPECT_EQ(single.thresholdSd, 0.0);
    // Deviations without iterations: the single solution, not a division by no draws.
    const CriterionEstimate undrawn = estimateCriterion(2.0, 3.0, 0.1, 0.3, 0.5, 0.0, 0.75, 1, 0, random);
    EXPECT_EQ(undrawn.draws, 1);
    EXPECT_EQ(undrawn.threshold, single.threshold);
    EXPECT_FALSE(criterionEstimateLegend(0.75, undrawn).contains(u'±'));
    EXPECT_EQ(criterionEstimateLegend(0.75, CriterionEstimate{}), "Impossible to compute threshold & slope!");
}

}  // namespace
}  // namespace tp
