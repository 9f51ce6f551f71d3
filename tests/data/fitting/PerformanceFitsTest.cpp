// The quick fits of performance and reaction-time data sets, and the data set of a run's own fit.

#include "data/fitting/PerformanceFits_p.h"
#include "data/plot/PlotNames.h"
#include "data/results/ReactionTimes_p.h"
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
    for (double level = 0.5; level <= 4.01; level += 0.5) {
        x.append(level);
        y.append(100.0 * PsychometricFunction(level, 2.0, 3.0, 0.5, 0.0, tag));
    }
    return Dictionary{{"Type", "XY"}, {"X", x}, {"Y", y}};
}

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
    const Dictionary set = performanceSet();
    dataFit(set, weibullAt(75));

    const Dictionary fit = set.dictionaryValue("FitData");
    const Array parameters = fit.arrayValue("FitParams");
    ASSERT_EQ(parameters.count(), 2);
    EXPECT_NEAR(parameters.at(0).toDouble(), 2.0, 1e-4);
    EXPECT_NEAR(parameters.at(1).toDouble(), 3.0, 1e-4);
    EXPECT_EQ(fit.value("ParamsName"), Value(Array{"Alpha", "Beta"}));
    EXPECT_EQ(fit.value("FitStaticParams"), Value(Array{0.5, 1.0}));
    EXPECT_EQ(fit.value("FitFunction"), Value("Increasing Weibull"));
    EXPECT_EQ(set.value("FitFunction"), Value("Weibull"));
    EXPECT_EQ(set.value("FitDirection"), Value("Increasing"));
    EXPECT_EQ(set.value("FitTag"), Value(1));

    double threshold = 0;
    double slope = 0;
    ASSERT_EQ(PsychometricCriterion(parameters.at(0).toDouble(), parameters.at(1).toDouble(), 0.5, 0.0, 0.75, 1,
                                    &threshold, &slope),
              kCriterionFound);
    const Dictionary markers = set.dictionaryValue("Markers");
    EXPECT_EQ(markers.value("Type"), Value("SingleXY"));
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
    EXPECT_EQ(falling.dictionaryValue("Legends").value("Position"), Value("Top Right"));
}

TEST(PerformanceFit, LegendTextOfAGivenThreshold)
{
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
    ASSERT_TRUE(set.contains("Markers"));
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
    const Dictionary before = refused.deepMutableCopy();
    dataFit(refused, weibullAt(75));
    EXPECT_EQ(refused, before);

    Dictionary history{{"Type", "TrialHistory"}, {"Y", Array{1, 2}}};
    const Dictionary historyBefore = history.deepMutableCopy();
    dataFit(history, weibullAt(75));
    EXPECT_EQ(history, historyBefore);

    Dictionary untagged = performanceSet();
    dataFit(untagged, weibullAt(75));
    FitChoices none = weibullAt(75);
    none.xyFunction = "Spline";
    dataFit(untagged, none);
    EXPECT_FALSE(untagged.contains("FitTag"));
    EXPECT_FALSE(untagged.contains("Legends"));
    EXPECT_FALSE(untagged.contains("Markers"));
    EXPECT_TRUE(untagged.contains("FitData")) << "the earlier fit's values stay";
    EXPECT_TRUE(log.lines().isEmpty()) << "a pair without a tag is no error";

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
    Dictionary wrong{{"Type", "XY"},
                     {"X", Array{0.5, 1.375, 2.25, 3.125, 4.0}},
                     {"Y", Array{0.0, 0.0, 0.0, 0.0, 0.0}},
                     {"N", Array{3, 3, 3, 3, 3}}};
    dataFit(wrong, weibullAt(75));
    const Array lines = wrong.dictionaryValue("Legends").arrayValue("Text");
    ASSERT_EQ(lines.count(), 4);
    EXPECT_TRUE(lines.at(0).toString().startsWith("Criterion =  75.0%, Threshold = ")) << "the numbers stay";
    EXPECT_EQ(lines.at(1), Value("Threshold outside the levels tested (0.5 to 4)"));
    EXPECT_EQ(lines.at(2), Value("Performance never above chance (50 %)"));
    EXPECT_EQ(lines.at(3), Value("Answers below chance (binomial test p < 0.001): the response keys may have been "
                                 "swapped or the instruction misread"));
    EXPECT_EQ(wrong.value("FitNote"),
              Value("Threshold outside the levels tested (0.5 to 4); performance never above chance (50 %); answers "
                    "below chance (binomial test p < 0.001): the response keys may have been swapped or the "
                    "instruction misread."));
    EXPECT_EQ(fitNotesMessage(Array{wrong}), wrong.stringValue("FitNote"));

    // Refitted after answers that rise, ten a tilt, the same set loses its note.
    wrong.setValue("Y", Array{50.0, 60.0, 80.0, 90.0, 95.0});
    wrong.setValue("N", Array{10, 10, 10, 10, 10});
    dataFit(wrong, weibullAt(75));
    EXPECT_EQ(wrong.dictionaryValue("Legends").arrayValue("Text").count(), 1);
    EXPECT_FALSE(wrong.contains("FitNote"));
    EXPECT_EQ(fitNotesMessage(Array{wrong}), QString());
}

// A fit whose parameters ran away is shown as no fit: no curve, no marker, and its legend and note
// give the reason, which the log has too.
TEST(PerformanceFit, AFitThatRanAwayIsShownAsNotFittedWithItsReason)
{
    LogCapture log;
    Dictionary set{{"Type", "XY"}, {"X", Array{-40, 40}}, {"Y", Array{50, 50}}, {"FitTag", 5}, {"Markers", Dictionary()}};
    markNotFitted(set, "alpha -9.9e+13 lies far outside the levels tested (-40 to 40)",
                  {"answers not shown to depend on the level (trend test p = 0.57)"}, "Bottom Right");
    EXPECT_FALSE(set.contains("FitTag"));
    EXPECT_FALSE(set.contains("Markers"));
    EXPECT_EQ(set.dictionaryValue("Legends").value("Text"),
              Value(Array{"Not fitted: alpha -9.9e+13 lies far outside the levels tested (-40 to 40)",
                          "Answers not shown to depend on the level (trend test p = 0.57)"}));
    EXPECT_EQ(set.value("FitNote"), Value("Not fitted: alpha -9.9e+13 lies far outside the levels tested (-40 to 40); "
                                          "answers not shown to depend on the level (trend test p = 0.57)."));
    EXPECT_TRUE(log.contains("Warning in dataFit: alpha -9.9e+13 lies far outside the levels tested (-40 to 40); the "
                             "points are shown without a fit"));
}

// The plaid demo's level-blind yes and no refitted in the window: no fit meets the criterion at a
// finite contrast, and none is kept as a threshold at infinity.
TEST(PerformanceFit, AFitWithoutAFiniteThresholdIsShownAsNotFitted)
{
    LogCapture quiet;
    Dictionary plaid{{"Type", "XY"},
                     {"X", Array{0, 2, 4, 6, 8}},
                     {"Y", Array{100.0 / 3, 100, 100.0 / 3, 0, 200.0 / 3}},
                     {"N", Array{3, 3, 3, 3, 3}}};
    FitChoices yesNo = weibullAt(75);
    yesNo.chanceLevel = 0;
    yesNo.missRate = 1;
    dataFit(plaid, yesNo);
    const QString note = plaid.stringValue("FitNote");
    SCOPED_TRACE(describe(plaid).toStdString());
    if (plaid.contains("Markers")) {
        const double threshold = plaid.dictionaryValue("Markers").arrayValue("X").at(1).toDouble();
        EXPECT_TRUE(std::isfinite(threshold));
    } else {
        EXPECT_TRUE(note.startsWith("Not fitted: ")) << note.toStdString();
        EXPECT_FALSE(plaid.contains("FitTag"));
    }
    EXPECT_FALSE(describe(plaid.value("Legends")).contains("infinite"));
}

TEST(PerformanceFit, TheMessageBesideThePlotNamesEachNotedSetWhenThereAreSeveral)
{
    const Dictionary noted{{"TitleName", "Performance (Tilt)"}, {"FitNote", "Performance never above chance (50 %)."}};
    const Dictionary model{{"TitleName", "Model/Fit (Increasing Weibull)"},
                           {"FitNote", "Threshold outside the levels tested (0.5 to 4)."}};
    const Dictionary plain{{"TitleName", "Level Value across trials"}};
    EXPECT_EQ(fitNotesMessage(Array{plain, model}), "Threshold outside the levels tested (0.5 to 4).");
    EXPECT_EQ(fitNotesMessage(Array{noted, plain, model}),
              "Performance (Tilt): Performance never above chance (50 %).\n"
              "Model/Fit (Increasing Weibull): Threshold outside the levels tested (0.5 to 4).");
    EXPECT_EQ(fitNotesMessage(Array{plain}), QString());
}

TEST(ReactionTimeFit, AWeibullDistributionThroughTheHistogram)
{
    Array times;
    for (int i = 0; i < 200; ++i)
        times.append(0.3 + 0.4 * std::pow((i + 0.5) / 200.0, 1.5));
    const RTWindow window{0.0f, 10.0f};
    const std::optional<Dictionary> statistics = Statistics(times, false, window);
    ASSERT_TRUE(statistics);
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

    Dictionary empty{{"Type", "RT"},
                     {"HistoXY", Dictionary{{"X", Array{0.0, 0.5}}, {"Y", Array{0.0, 0.0}}, {"XStep", 0.5}}},
                     {"CurrentSet", "Stimulus RT"}};
    dataFit(empty, choices);
    EXPECT_EQ(empty.value("FitTag"), Value(9));
    EXPECT_FALSE(empty.contains("FitData"));

    choices.rtFunction = "Gamma";
    dataFit(empty, choices);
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
    EXPECT_EQ(set.value("StaticParams"), Value(Array{0.5, 0.98}));
    EXPECT_EQ(set.value("XMin"), Value(0.5));
    EXPECT_EQ(set.value("XMax"), Value(4.0));
    EXPECT_EQ(set.value("YMax"), Value(100));
    EXPECT_EQ(set.value("XTitle"), Value("Contrast Level"));
    EXPECT_EQ(set.dictionaryValue("Legends").value("Position"), Value("Middle Right"));
    EXPECT_EQ(set.dictionaryValue("Legends").arrayValue("Text").count(), 3);
    const Dictionary points = set.arrayValue("Subplots").first().toDictionary();
    EXPECT_EQ(points, createXYSubPlotFromLevel(Array{0.5, 1, 4}, Array{50, 60, 98}, Array{10, 10, 10}));
    EXPECT_EQ(points.value("Symbols"), Value("Filled Square"));

    // What a reader is told of a run's fit: its threshold judged against the levels of the fit itself,
    // else of the method's record (columns), and the trials after training.
    EXPECT_EQ(runFitPhrases(withLevels, Dictionary(), 1.5), QStringList());
    EXPECT_EQ(runFitPhrases(withLevels, Dictionary(), 27.0),
              QStringList{"threshold outside the levels tested (0.5 to 4)"});
    const Dictionary constantRecord{{"Levels", Dictionary{{"Data", Array{0.5, 4.0}}}},
                                    {"Scoring", Dictionary{{"Data", Array{0.0, 0.0}}}}};
    const Dictionary constantFit{{"Chance Level", 0.5}};
    EXPECT_EQ(runFitPhrases(constantFit, constantRecord, std::nullopt),
              QStringList{"performance never above chance (50 %)"}) << "the criterion out of reach";
    Dictionary bayesian = withLevels.deepMutableCopy();
    bayesian.setValue("Training Trials", 2);
    bayesian.setValue("Nb Samples", Array{0, 5, 7});
    // Twelve answers on two levels cannot show a rise from 60 to 98 %.
    EXPECT_EQ(runFitPhrases(bayesian, Dictionary(), 0.7),
              (QStringList{"threshold outside the levels tested (1 to 4)",
                           "answers not shown to depend on the level (trend test p = 0.18)",
                           "answers not shown to be above chance (binomial test p = 0.07)",
                           "12 scored trials are too few to tell an observer from chance",
                           "estimated from trials 3 to 14 (trials 1 to 2 were training)"}))
        << "a level never scored was not tested: "
        << runFitPhrases(bayesian, Dictionary(), 0.7).join(" | ").toStdString();

    const Dictionary negative = createXYFromFittingFunction(Dictionary{{"Alpha", -2.0}, {"FittingFunction", 3}});
    EXPECT_EQ(negative.value("XMin"), Value(-4.0));
    EXPECT_EQ(negative.value("XMax"), Value(0.0));
    EXPECT_FALSE(negative.contains("Subplots"));
}

}  // namespace
}  // namespace tp
