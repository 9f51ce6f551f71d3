// The fit settings as the pipelines take them, the progress a threaded fit expects, and the
// constraints between the fitting pane's percentages.

#include "data/fitting/FittingSettings_p.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// Plain functions on the fitting pane's choices are checked, for the most part from tables of
// cases. Edits of one percentage move the others within their bounds, titles become the numeric
// codes of a fit, and a run's stored fit is turned back into the pane's terms. The remaining
// checks cover the length of the progress bar and the opening of a flat range. Functions that
// change their arguments in place get copies of a case's values, and the tests share no state.
TEST(FittingSettings, PercentagesConstrainOneAnother)
{
    // One edit in the pane: the control that was changed and the value entered. The steps of a
    // case work on the same choices, so a later step meets the bounds that an earlier one left.
    struct Step {
        PercentControl sender;
        double value;
    };
    const struct {
        const char* name;
        FitChoices start;
        std::vector<Step> steps;
        // The criterion has two expected values because its field and its stepper can part. In
        // these cases the stepper moves only when the criterion itself is edited: 95 with 10
        // misses brings both to 100 - 10 = 90, while 30 misses bring the field to 99 - 30 = 69 and
        // leave the stepper at 80.
        double missRate, chanceLevel, criterionField, criterionStepper;
    } cases[] = {
        {"the criterion leaves room for the misses",
         {.missRate = 0, .chanceLevel = 50, .criterion = 75, .criterionStepper = 75},
         {{PercentControl::MissRate, 10}, {PercentControl::ChanceLevel, 50}, {PercentControl::Criterion, 95}},
         10, 50, 90, 90},
        {"misses bound the criterion field by 99, not its stepper",
         {.missRate = 0, .chanceLevel = 50, .criterion = 80, .criterionStepper = 80},
         {{PercentControl::MissRate, 30}},
         30, 50, 69, 80},
        {"a chance level above the criterion pulls it up",
         {.missRate = 0, .chanceLevel = 50, .criterion = 75, .criterionStepper = 75},
         {{PercentControl::ChanceLevel, 85}},
         0, 85, 85, 75},
        {"the chance level leaves room for the misses",
         {.missRate = 20, .chanceLevel = 50, .criterion = 75, .criterionStepper = 75},
         {{PercentControl::ChanceLevel, 90}},
         20, 80, 80, 75},
        {"the misses leave room for the chance level",
         {.missRate = 0, .chanceLevel = 50, .criterion = 75, .criterionStepper = 75},
         {{PercentControl::MissRate, 70}},
         50, 50, 49, 75},
        {"the criterion stays above chance",
         {.missRate = 0, .chanceLevel = 50, .criterion = 75, .criterionStepper = 75},
         {{PercentControl::Criterion, 30}},
         0, 50, 50, 50},
        {"other controls change nothing",
         {.missRate = 5, .chanceLevel = 50, .criterion = 75, .criterionStepper = 75},
         {{PercentControl::Other, 99}},
         5, 50, 75, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // constrainPercentages writes into the choices it is given, so it works on a copy of the
        // constant start.
        FitChoices choices = c.start;
        for (const Step& step : c.steps)
            constrainPercentages(choices, step.sender, step.value);
        EXPECT_EQ(choices.missRate, c.missRate);
        EXPECT_EQ(choices.chanceLevel, c.chanceLevel);
        EXPECT_EQ(choices.criterion, c.criterionField);
        EXPECT_EQ(choices.criterionStepper, c.criterionStepper);
    }
}

TEST(FittingSettings, ProgressCountsEveryStepOfTheFit)
{
    // The same choices are changed one at a time, so the differences show what a part adds: with
    // 200 iterations the stability check is worth 200 steps and the parametric bootstrap another
    // 200 over the standard fit.
    BootstrapChoices choices;
    choices.iterations = 200;
    choices.method = "Parametric Bootstrap";
    choices.stabilityCheck = true;
    EXPECT_EQ(fittingProgressMaximum(choices), 600);
    choices.stabilityCheck = false;
    EXPECT_EQ(fittingProgressMaximum(choices), 400);
    choices.method = "Standard";
    EXPECT_EQ(fittingProgressMaximum(choices), 200);
}

TEST(FittingSettings, CodesOfThePopUpTitles)
{
    // The goodness codes are bits: R 1, RMSE 2, ReducedChiSquared 4 and Q 8, so All is their sum,
    // 15. An unknown method counts as 1, like Standard, while unknown goodness, precision or
    // weighting titles give 0. Both structs are filled by position, so swapping two text fields in
    // BootstrapChoices would still compile and mix up the titles.
    const struct {
        BootstrapChoices choices;
        bool threaded;
        FitSettingCodes codes;
    } cases[] = {
        {{"None", 100, "All", "95% CIs", "Relative", true}, true, {0, 100, 15, 1, 2, true}},
        {{"Standard", 10, "R", "99% CIs", "Standard Deviation", false}, true, {1, 10, 1, 2, 1, false}},
        {{"Parametric Bootstrap", 5, "RMSE", "Standard Errors", "Poisson", false}, true, {2, 5, 2, 0, 3, false}},
        {{"Nonparametric Bootstrap", 5, "ReducedChiSquared", "other", "None", false}, true, {3, 5, 4, 0, 0, false}},
        {{"something else", 5, "Q", "95% CIs", "other", true}, true, {1, 5, 8, 1, 0, true}},
        {{"Something", 5, "other", "95% CIs", "Relative", true}, true, {1, 5, 0, 1, 2, true}},
        // Not threaded: the method only, as none or one.
        {{"Parametric Bootstrap", 200, "All", "95% CIs", "Relative", true}, false, {1, 0, 0, 0, 0, false}},
        {{"None", 200, "All", "95% CIs", "Relative", true}, false, {0, 0, 0, 0, 0, false}},
    };
    for (const auto& c : cases) {
        // The mode is part of the trace because "None" and "Parametric Bootstrap" occur both
        // threaded and not.
        SCOPED_TRACE(c.choices.method.toStdString() + (c.threaded ? " threaded" : ""));
        const FitSettingCodes codes = fitSettingCodes(c.choices, c.threaded);
        EXPECT_EQ(codes.method, c.codes.method);
        EXPECT_EQ(codes.iterations, c.codes.iterations);
        EXPECT_EQ(codes.goodnessBits, c.codes.goodnessBits);
        EXPECT_EQ(codes.precision, c.codes.precision);
        EXPECT_EQ(codes.weighting, c.codes.weighting);
        EXPECT_EQ(codes.stability, c.codes.stability);
    }
}

}  // namespace
}  // namespace tp

// The namespace is closed above this test. widenFlatRange takes plain floats, which bring in no
// namespace of their own, so it has to be visible at global scope; the tp names further down are
// written out.
TEST(FittingSettings, AFlatRangeOpensOutAroundItsValueAndAnOpenOneStays)
{
    struct Case {
        float low, high;
        float wantLow, wantHigh;
    };
    const Case cases[] = {
        {0, 0, -1, 1},       // around zero
        {2, 2, 1, 3},        // half the value either way
        {-2, -2, -3, -1},    // a negative value: still low below high
        {0.5f, 4, 0.5f, 4},  // not flat: kept
    };
    for (const Case& c : cases) {
        // widenFlatRange puts its result into its two arguments, hence variables rather than the
        // constant case.
        float low = c.low;
        float high = c.high;
        widenFlatRange(low, high);
        EXPECT_FLOAT_EQ(low, c.wantLow) << c.low;
        EXPECT_FLOAT_EQ(high, c.wantHigh) << c.high;
    }
}

// The pane's function, direction and percentages taken from a run's fit as its data file holds it;
// a fit that names no psychometric function leaves the pane's own.
TEST(FittingSettings, TheRunsOwnFitSettingsInThePanesTerms)
{
    struct Case {
        int tag;
        const char* function;
        const char* direction;
    };
    const Case cases[] = {
        {1, "Weibull", "Increasing"},
        {8, "Right Gumbel", "Decreasing"},
        {17, "Left Gumbel", "Increasing"},
        {21, "Cauchy", "Decreasing"},
        {9, "Logistic", "Decreasing"},  // a distribution, not a psychometric function
        {0, "Logistic", "Decreasing"},
    };
    tp::FitChoices pane;
    // Logistic and Decreasing are expected just in the rows whose tag is not taken over, so the
    // name alone tells further down which miss rate to expect.
    pane.xyFunction = "Logistic";
    pane.xyDirection = "Decreasing";
    pane.missRate = 4.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The run stores fractions and the pane shows percentages: 0.01 becomes 1, clearly apart
        // from the pane's own 4.
        const tp::Dictionary fitting{{"FittingFunction", c.tag}, {"Miss Rate", 0.01}, {"Chance Level", 0.5},
                                     {"Criterion", 0.75}};
        const tp::FitChoices shown = tp::runsFitChoices(fitting, pane);
        EXPECT_EQ(shown.xyFunction, c.function);
        EXPECT_EQ(shown.xyDirection, c.direction);
        EXPECT_DOUBLE_EQ(shown.missRate, QString(c.function) == "Logistic" ? 4.0 : 1.0);
    }
    const tp::FitChoices partial = tp::runsFitChoices(tp::Dictionary{{"FittingFunction", 5}}, pane);
    EXPECT_DOUBLE_EQ(partial.missRate, 4.0) << "a value the fit does not state stays the pane's";
    // The pane was given no criterion above, so this 75 is the default of FitChoices.
    EXPECT_DOUBLE_EQ(partial.criterion, 75.0);
}
