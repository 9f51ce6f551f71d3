// The staircase driven as the runner drives it, with scripted answers and with simulated observers:
// its steps, reversals, ends and threshold estimates, catch trials, limits, interleaved instances
// from a trial design's list, and the settings it refuses.

#include "methods/trialmethods/StaircaseMethod.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "support/methods/MethodDriver.h"
#include "support/PropertyChanges.h"
#include "support/methods/SimulatedObserver.h"
#include "support/methods/StaircaseSettings.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tp {
namespace {

// Short names let a script read as a track: with the settings used here, a run of C long enough
// moves the level down and a W moves it up.
constexpr long C = ProcedureResponse::Hit;
constexpr long W = ProcedureResponse::Miss;

// The common starting point of the tests: level 10, steps of 1, and an end at the tenth trough
// reversal. Tests replace single settings through with(), so a change to these defaults shifts the
// expected levels of many of them.
Dictionary twoDownOneUp()
{
    return test::twoDownOneUpStaircase(10);
}

using test::with;

// Built by push_back because the elements of an initializer list can only be copied, and the list
// owns its events through unique pointers.
EventList children(std::initializer_list<long> types)
{
    EventList list;
    for (long type : types)
        list.push_back(std::make_unique<test::StandInEvent>(type, "Choice"));
    return list;
}

// Fixture that builds staircases and the drivers that run them. A method works on the Experiment
// it was built in, so a test that builds a second staircase with the same level name needs a
// second Experiment: a level variable that already exists is refused. The driver must be given
// that same Experiment, or it would read the level from the wrong run.
class Staircase : public ::testing::Test {
protected:
    // A staircase over a text and a forced-choice procedure, built in the fixture's run or another.
    std::unique_ptr<StaircaseMethod> make(const Dictionary& properties, std::optional<Array> trials = std::nullopt,
                                          Experiment* in = nullptr)
    {
        // A method needs exactly one response from its children. The forced-choice event provides
        // it and the text provides none, so this pair is accepted. Trials left at nullopt stand
        // for a staircase outside any trial design.
        EventCreation creation{properties, "Method", "Stairs", children({EventType::Text, EventType::NAFC}),
                               in ? in : &run, nullptr, std::move(trials)};
        return StaircaseMethod::createEvent(creation);
    }

    test::MethodDriver driver(StaircaseMethod& method, Experiment* in = nullptr)
    {
        return test::MethodDriver(in ? *in : run, method, "[Contrast]");
    }

    // The index counts from 0 while the trials in the report count from 1, so entry 2 is trial 3.
    // Without catch trials, entry and trial keep in step.
    static Dictionary entry(const StaircaseMethod& method, qsizetype i)
    {
        return method.getReport().at(i).toDictionary();
    }
    static Dictionary trialInfo(const StaircaseMethod& method, qsizetype i)
    {
        return entry(method, i).dictionaryValue("Trial Info");
    }

    // Declared before the run so that it is already capturing when the run is built and still
    // there when the run is destroyed.
    LogCapture log;
    Experiment run;
};

TEST_F(Staircase, TwoDownOneUpStepsAndCountsItsFirstTroughReversal)
{
    auto stairs = make(twoDownOneUp());
    ASSERT_TRUE(stairs);
    EXPECT_EQ(run.getFloatVariable("[Contrast]"), 10.0f) << "set when the method is built";
    auto drive = driver(*stairs);
    // The first C only starts a run of correct answers, the second completes it and lowers the
    // level to 9, and the W at 9 raises it again. That turn from down to up is the trough that
    // counts as reversal 1.
    drive.script({C, C, W});
    drive.trial(C);
    EXPECT_EQ(drive.levels, (std::vector<float>{10, 10, 9, 10}));
    EXPECT_EQ(stairs->instance(0).nbreversal, 1u);

    ASSERT_EQ(stairs->getReport().count(), 4);
    const Dictionary third = entry(*stairs, 2);
    EXPECT_EQ(third.value("Kind"), Value("Method"));
    EXPECT_EQ(third.value("Name"), Value("Stairs"));
    EXPECT_EQ(third.value("StartTime"), Value(3.0));
    EXPECT_EQ(third.value("Instance Index"), Value(0));
    // "Threshold" here is the level presented on this trial, not an estimate. The number of
    // reversals already includes the one this trial's answer caused, so the entry is written after
    // the answer has been processed.
    EXPECT_EQ(third.value("Trial Info"), Value(Dictionary{{"Index Trial", 3},
                                                          {"Threshold", 9.0},
                                                          {"Parameter Rate", 1.0},
                                                          {"Number of Reversals", 1.0}}));
    // At the top level of an entry the same key means the final estimate, which appears only with
    // the trial that ends the staircase.
    EXPECT_FALSE(third.contains("Threshold"));
    EXPECT_TRUE(log.contains("ParamVal(3) = 9.000000"));
    EXPECT_FALSE(stairs->isEventFinished());
}

TEST_F(Staircase, RelativeStepsArePercentOfTheLevel)
{
    auto stairs = make(with(twoDownOneUp(), {{"StepSize", "Relative"},
                                             {"IncRate", "50"},
                                             {"DecRateBeforeFirstReversal", "50"},
                                             {"NbGood", "1"},
                                             {"InitValue", "8"}}));
    ASSERT_TRUE(stairs);
    auto drive = driver(*stairs);
    drive.script({C, W, W});
    // The percentage is taken from the current level, so equal rates up and down do not undo each
    // other: 8 less 50 % is 4, and 4 plus 50 % is 6, not 8.
    EXPECT_EQ(drive.levels, (std::vector<float>{8, 4, 6}));
    // paramVal is already the level for the next trial, 6 plus 50 %, which the driver has not
    // presented.
    EXPECT_EQ(stairs->instance(0).paramVal, 9.0f);
}

// One-down one-up from 10 by 1, ending at the third trough reversal; the answers give troughs at 8, 8
// and 10 (the levels of the wrong answers after a down step) and peaks at 10 (trough number 1) and
// 11 (trough number 2).
TEST_F(Staircase, TheReversalsThatEnterTheEstimate)
{
    // The number of samples is stated beside the mean, because different sets of reversals could
    // average to the same value.
    struct Case {
        const char* troughsPeaks;
        int firstReversal;
        unsigned samples;
        float mean;
    };
    // Troughs average (8 + 8 + 10) / 3 and peaks (10 + 11) / 2. A peak carries the number of the
    // trough before it, so starting from reversal 2 drops the first trough and the first peak and
    // leaves 8, 11 and 10, whose mean is 29 / 3.
    const Case cases[] = {
        {"Troughs", 1, 3, 26.0f / 3}, {"Peaks", 1, 2, 10.5f}, {"Troughs & Peaks", 1, 5, 47.0f / 5},
        {"Troughs", 2, 2, 9.0f},      {"Peaks", 2, 1, 11.0f}, {"Troughs & Peaks", 2, 3, 29.0f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.troughsPeaks << " from reversal " << c.firstReversal);
        // Each case sets [Contrast] anew, and a run that already holds that variable would refuse
        // the next staircase.
        Experiment fresh;
        auto stairs = make(with(twoDownOneUp(), {{"NbGood", "1"},
                                                 {"LastReversal", "3"},
                                                 {"TroughsPeaks", c.troughsPeaks},
                                                 {"FirstReversal", QString::number(c.firstReversal)}}),
                           std::nullopt, &fresh);
        ASSERT_TRUE(stairs);
        auto drive = driver(*stairs, &fresh);
        // Two answers more than the track needs: the third trough comes at trial 11, and the
        // levels below show that the last two answers are not used.
        drive.script({C, C, W, W, C, C, W, W, W, C, W, C, C});
        EXPECT_EQ(drive.levels, (std::vector<float>{10, 9, 8, 9, 10, 9, 8, 9, 10, 11, 10})) << "ends at trial 11";
        EXPECT_TRUE(stairs->isEventFinished());
        EXPECT_EQ(stairs->instance(0).nballreversals, c.samples);

        const qsizetype last = stairs->getReport().count() - 1;
        // Asserted, not just expected, because the following lines index the report by this
        // number.
        ASSERT_EQ(last, 10);
        EXPECT_FALSE(entry(*stairs, last - 1).contains("Threshold"));
        const Dictionary threshold = entry(*stairs, last).dictionaryValue("Threshold");
        EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), c.mean);
        EXPECT_EQ(threshold.value("Variable Name"), Value("Contrast"));
        // The reversal settings went in as text and are reported as the numbers that were used, so
        // a reader of the report need not evaluate them again.
        EXPECT_EQ(threshold.value("Options"), Value(Dictionary{{"FirstReversal", c.firstReversal},
                                                               {"LastReversal", 3},
                                                               {"MeanCalculation", "Arithmetic"},
                                                               {"TroughsPeaks", c.troughsPeaks}}));
    }
    // Single precision throughout: the spread of 8, 8 and 10 is 0.942807 (0.942809 in double).
    EXPECT_TRUE(log.contains("Staircase #0 (3 samples): mean = 8.666667 std = 0.942807"));
}

TEST_F(Staircase, TheGeometricMeanOfTwoAndEightIsFour)
{
    // Troughs at 2 and 8 with absolute steps of 6.
    auto stairs = make(with(twoDownOneUp(), {{"NbGood", "1"},
                                             {"IncRate", "6"},
                                             {"DecRateBeforeFirstReversal", "6"},
                                             {"DecRateAfterFirstReversal", "6"},
                                             {"InitValue", "8"},
                                             {"LastReversal", "2"},
                                             {"MeanCalculation", "Geometric"}}));
    ASSERT_TRUE(stairs);
    auto drive = driver(*stairs);
    // From 8 a correct answer goes down to 2, where the W makes the first trough. The track climbs
    // to 14, comes down to 8, and the W there makes the second trough and ends it.
    drive.script({C, W, W, C, W});
    EXPECT_EQ(drive.levels, (std::vector<float>{8, 2, 8, 14, 8}));
    ASSERT_TRUE(stairs->isEventFinished());
    const Dictionary threshold = entry(*stairs, 4).dictionaryValue("Threshold");
    // The mean is taken on logarithms, exp((ln 2 + ln 8) / 2) = 4, where the arithmetic mean would
    // be 5.
    EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), 4.0f);
    // For a geometric mean the spread is a factor and not a distance in level units: 4 divided and
    // multiplied by 2 gives back the troughs 2 and 8.
    EXPECT_FLOAT_EQ(threshold.floatValue("Std"), 2.0f) << "the spread of the logarithms is ln 2";
    EXPECT_EQ(threshold.dictionaryValue("Options").value("MeanCalculation"), Value("Geometric"));
}

TEST_F(Staircase, AGeometricMeanOfManySmallLevelsStaysFinite)
{
    // Troughs at 0.009 and peaks at 0.01, 59 reversals: their product is far below the smallest float.
    auto stairs = make(with(twoDownOneUp(), {{"NbGood", "1"},
                                             {"IncRate", "0.001"},
                                             {"DecRateBeforeFirstReversal", "0.001"},
                                             {"DecRateAfterFirstReversal", "0.001"},
                                             {"InitValue", "0.01"},
                                             {"LastReversal", "30"},
                                             {"TroughsPeaks", "Troughs & Peaks"},
                                             {"MeanCalculation", "Geometric"}}));
    ASSERT_TRUE(stairs);
    auto drive = driver(*stairs);
    bool correct = true;
    // The flag flips before it is read, so the first answer is C and the answers then alternate.
    // Thirty pairs of C and W make the 60 trials.
    EXPECT_EQ(drive.runUntilFinished([&](float) { return (correct = !correct) ? W : C; }, 200), 60);
    // There are 30 troughs but 29 peaks, because the first step down from the start level has no
    // step up before it and so is no reversal.
    EXPECT_EQ(stairs->instance(0).nballreversals, 59u);
    const Dictionary threshold = stairs->getReport().last().toDictionary().dictionaryValue("Threshold");
    // Summing logarithms is what keeps this finite: the product of the 59 levels is near 1e-119,
    // which a float would round to 0, and the mean would come out as 0.
    const double expected = std::exp((30 * std::log(0.009) + 29 * std::log(0.01)) / 59);
    EXPECT_NEAR(threshold.doubleValue("Mean"), expected, 1e-6);
    // The logarithms of 0.009 and 0.01 differ by about 0.105. With nearly equal numbers of each
    // the spread is half of that, and exp(0.053) is about 1.05.
    EXPECT_NEAR(threshold.doubleValue("Std"), 1.05, 0.01);
}

TEST_F(Staircase, AnEstimateOfEqualLevelsHasNoSpreadAndOneWithoutReversalsIsNotANumber)
{
    // Steps of 0: seven troughs at the same level, whose logarithms' variance rounds below 0.
    auto equal = make(with(twoDownOneUp(), {{"NbGood", "1"},
                                            {"IncRate", "0"},
                                            {"DecRateBeforeFirstReversal", "0"},
                                            {"DecRateAfterFirstReversal", "0"},
                                            {"InitValue", "0.0274"},
                                            {"LastReversal", "7"},
                                            {"MeanCalculation", "Geometric"}}));
    ASSERT_TRUE(equal);
    auto drive = driver(*equal);
    bool correct = false;
    // The flag starts as false here, so the first answer is again C. A reversal follows from the
    // direction of the steps and not from a change in level, so a staircase with steps of 0 still
    // reaches its seventh trough and ends.
    drive.runUntilFinished([&](float) { return (correct = !correct) ? C : W; }, 100);
    const Dictionary threshold = equal->getReport().last().toDictionary().dictionaryValue("Threshold");
    EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), 0.0274f);
    // In single precision, as the method computes, the variance of the equal logarithms keeps a
    // rounding of about 1e-6: the spread is that of the method's rule, next to none.
    float sum = 0.0f;
    float squares = 0.0f;
    // Repeats the sums in float and in the same order as a running total, so that the rounding
    // comes out the same. A closed form or double arithmetic would give a spread of exactly 1 or
    // nearly so, and the comparison would fail.
    for (int k = 0; k < 7; ++k) {
        const float logLevel = std::log(0.0274f);
        sum += logLevel;
        squares += logLevel * logLevel;
    }
    const float average = sum / 7.0f;
    // Rounding can leave the mean of the squares slightly below the square of the mean. Without
    // the floor at 0 the square root would then be NaN.
    const float spread = std::sqrt(std::max(0.0f, squares / 7.0f - average * average));
    EXPECT_FLOAT_EQ(threshold.floatValue("Std"), std::exp(spread));
    EXPECT_NEAR(threshold.floatValue("Std"), 1.0f, 2e-3f);

    // Only peaks count, and the staircase ends at its first trough.
    Experiment other;
    auto none = make(with(twoDownOneUp(), {{"NbGood", "1"}, {"LastReversal", "1"}, {"TroughsPeaks", "Peaks"}}),
                     std::nullopt, &other);
    ASSERT_TRUE(none);
    auto second = driver(*none, &other);
    // The C moves from 10 to 9 and the W at 9 is the first trough, which ends the track before any
    // peak has occurred.
    second.script({C, W});
    ASSERT_TRUE(none->isEventFinished());
    const Dictionary empty = none->getReport().last().toDictionary().dictionaryValue("Threshold");
    // An estimate without samples is NaN, so it cannot be taken for a measured level as a 0 could.
    // The run is not put in error by it.
    EXPECT_TRUE(std::isnan(empty.doubleValue("Mean")));
    EXPECT_TRUE(std::isnan(empty.doubleValue("Std")));
    EXPECT_TRUE(log.contains("Not enough reversals to estimate mean ± std"));
    EXPECT_FALSE(other.IsError());
}

TEST_F(Staircase, CatchTrialsPresentZeroAndLeaveTheStaircaseAlone)
{
    // The subject answers correctly above 9.5: the staircase hovers there, catch trials or not.
    const auto subject = [](float level) { return level > 9.5f ? C : W; };
    auto plain = make(twoDownOneUp());
    auto reference = driver(*plain);
    reference.runUntilFinished(subject, 40);

    // Whether a trial is a catch trial is drawn at random, so the seed fixes how many occur and
    // keeps the count below repeatable.
    srandom(11);
    Experiment other;
    auto withCatch = make(with(twoDownOneUp(), {{"CatchProportion", "30"}}), std::nullopt, &other);
    ASSERT_TRUE(withCatch);
    auto drive = driver(*withCatch, &other);
    // Drops the lines of the reference track, so that the "Report: " lines counted further down
    // belong to the track with catch trials alone.
    log.clear();
    drive.runUntilFinished(subject, 100);
    ASSERT_TRUE(withCatch->isEventFinished());

    std::vector<float> staircaseLevels;
    int catches = 0;
    for (float level : drive.levels) {
        // A level of 0 identifies a catch trial here because the staircase itself only presents 9
        // and 10. With settings that let the level reach 0 the two could not be told apart this
        // way.
        if (level == 0.0f)
            ++catches;
        else
            staircaseLevels.push_back(level);
    }
    EXPECT_GT(catches, 5);
    // Taking out the catch trials must leave the reference track exactly. An answer to a catch
    // trial that counted towards a run or a reversal would shift the levels after it.
    EXPECT_EQ(staircaseLevels, reference.levels);
    // The trial counter includes catch trials although the report does not, so nbtrial cannot
    // serve as an index into the report once there are catch trials.
    EXPECT_EQ(withCatch->instance(0).nbtrial, unsigned(drive.levels.size()));
    EXPECT_EQ(withCatch->getReport().count(), qsizetype(staircaseLevels.size())) << "catch trials are not added";
    int written = 0;
    for (const QString& line : log.lines())
        written += line.startsWith("Report: ") ? 1 : 0;
    EXPECT_EQ(written, int(drive.levels.size())) << "but every trial is written";
    // On a catch trial the level is 0, below 9.5, so the simulated subject answers W, and that
    // wrong answer is passed over instead of raising the level.
    EXPECT_TRUE(log.contains("Catch trial: incorrect response skipped"));
}

TEST_F(Staircase, LimitsClampTheLevelOrEndTheInstance)
{
    struct Case {
        const char* name;
        std::initializer_list<std::pair<QString, Value>> changes;
        std::initializer_list<long> answers;
        std::vector<float> levels;
        bool finished;
        const char* warning;  // or null
    };
    // A limit belongs to the permitted levels: with a minimum of 8 the level 8 is presented, and
    // only the step to 7 ends the track. A start beyond the limit is still presented once, because
    // the check follows an answer. With the mode "None" the maximum of 5 has no effect at all.
    const Case cases[] = {
        {"clamped above", {{"MaximumValue", "11"}, {"MaximumMode", "Clamp"}}, {W, W, W}, {10, 11, 11}, false, nullptr},
        {"clamped below", {{"NbGood", "1"}, {"MinimumValue", "9"}, {"MinimumMode", "Clamp"}}, {C, C, C}, {10, 9, 9},
         false, nullptr},
        {"ended below",
         {{"NbGood", "1"}, {"MinimumValue", "8"}, {"MinimumMode", "Abort"}},
         {C, C, C, C},
         {10, 9, 8},
         true,
         "The staircase 'Stairs' aborted because the parameter '[Contrast]' went below 8.000000!"},
        {"ended above",
         {{"MaximumValue", "11.5"}, {"MaximumMode", "Abort"}},
         {W, W, W},
         {10, 11},
         true,
         "The staircase 'Stairs' aborted because the parameter '[Contrast]' exceeded 11.500000!"},
        {"started beyond",
         {{"MaximumValue", "5"}, {"MaximumMode", "Abort"}},
         {C, C},
         {10},
         true,
         "Warning in Staircase 'Stairs': Contrast threshold not reached, above the maximum, after 0 of 10 reversals"},
        {"mode without value", {{"MaximumMode", "None"}, {"MaximumValue", "5"}}, {W, W}, {10, 11}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        LogCapture captured;
        auto stairs = make(with(twoDownOneUp(), c.changes), std::nullopt, &fresh);
        ASSERT_TRUE(stairs);
        auto drive = driver(*stairs, &fresh);
        // Some rows list more answers than the track takes, so the end is checked before each one;
        // a trial after the end would add a level to the list.
        for (long answer : c.answers)
            if (!stairs->isEventFinished())
                drive.trial(answer);
        EXPECT_EQ(drive.levels, c.levels);
        EXPECT_EQ(stairs->isEventFinished(), c.finished);
        // Clamping is ordinary behaviour and stays silent. Only an end caused by a limit puts the
        // run in its warning state.
        EXPECT_EQ(fresh.IsWarning(), c.warning != nullptr);
        if (c.warning) {
            EXPECT_TRUE(captured.contains(c.warning));
        }
    }
}

// The "Threshold" entry says whether the estimate stands for the threshold the staircase was run
// for: reached at its last reversal, or cut short at a level limit with the reversals it had.
TEST_F(Staircase, TheThresholdSaysWhetherItWasReachedAndHowTheTrackEnded)
{
    // Reversals and samples are separate fields because they can differ: "Reversals" counts the
    // troughs that bring the track to its end, while "Samples" counts the levels that entered the
    // estimate.
    struct Case {
        const char* name;
        std::initializer_list<std::pair<QString, Value>> changes;
        std::initializer_list<long> answers;
        std::vector<float> levels;
        float mean;  // NaN: no estimate
        bool reached;
        const char* ending;
        unsigned reversals, asked, samples;
        const char* warning;  // the run-log line of an estimate not reached, or null
    };
    // The second row fixes the precedence: the W at 9 is the last reversal and also steps to 11,
    // past 10.5, and the ending is the reversal. The last row shows that finishing is not enough
    // for "Reached": the one trough asked for occurred, but only peaks count, so there are 0
    // samples.
    const Case cases[] = {
        {"ended at its last reversal", {{"LastReversal", "2"}}, {C, C, W, C, C, W}, {10, 10, 9, 10, 10, 9}, 9.0f, true,
         "Last reversal", 2, 2, 2, nullptr},
        {"its last reversal's step also passed the maximum",
         {{"LastReversal", "1"}, {"IncRate", "2"}, {"MaximumValue", "10.5"}, {"MaximumMode", "Abort"}}, {C, C, W},
         {10, 10, 9}, 9.0f, true,
         "Last reversal", 1, 1, 1, nullptr},
        {"cut short at the maximum after one of four reversals",
         {{"LastReversal", "4"}, {"MaximumValue", "12"}, {"MaximumMode", "Abort"}}, {C, C, W, W, W, W},
         {10, 10, 9, 10, 11, 12}, 9.0f, false, "Above maximum", 1, 4, 1,
         "Warning in Staircase 'Stairs': Contrast threshold not reached, above the maximum, after 1 of 4 reversals"},
        {"cut short at the minimum before any reversal",
         {{"LastReversal", "4"}, {"NbGood", "1"}, {"MinimumValue", "8"}, {"MinimumMode", "Abort"}}, {C, C, C},
         {10, 9, 8}, NAN, false, "Below minimum", 0, 4, 0,
         "Warning in Staircase 'Stairs': Contrast threshold not reached, below the minimum, after 0 of 4 reversals"},
        {"its one reversal outside the estimate", {{"LastReversal", "1"}, {"TroughsPeaks", "Peaks"}}, {C, C, W},
         {10, 10, 9}, NAN, false, "Last reversal", 1, 1, 0,
         "Warning in Staircase 'Stairs': Contrast threshold not reached, after 1 of 1 reversals, none in the estimate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        LogCapture captured;
        auto stairs = make(with(twoDownOneUp(), c.changes), std::nullopt, &fresh);
        ASSERT_TRUE(stairs);
        auto drive = driver(*stairs, &fresh);
        drive.script(c.answers);
        EXPECT_EQ(drive.levels, c.levels);
        ASSERT_TRUE(stairs->isEventFinished());
        const Dictionary threshold = stairs->getReport().last().toDictionary().dictionaryValue("Threshold");
        // NaN compares unequal to itself, so the case without an estimate needs its own check.
        if (std::isnan(c.mean)) {
            EXPECT_TRUE(std::isnan(threshold.floatValue("Mean")));
        } else {
            EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), c.mean) << "the estimate from the reversals it had";
        }
        EXPECT_EQ(threshold.value("Reached"), Value(c.reached));
        EXPECT_EQ(threshold.value("Ending"), Value(c.ending));
        EXPECT_EQ(threshold.value("Reversals"), Value(c.reversals));
        EXPECT_EQ(threshold.value("Reversals Asked"), Value(c.asked));
        EXPECT_EQ(threshold.value("Samples"), Value(c.samples));
        EXPECT_TRUE(threshold.contains("Options"));
        if (c.warning) {
            EXPECT_TRUE(captured.contains(c.warning));
            EXPECT_TRUE(fresh.IsWarning());
        } else {
            EXPECT_FALSE(captured.contains("threshold not reached"));
        }
        // A threshold that was not reached is a warning about the data. It must not be an error,
        // because the track itself ran correctly.
        EXPECT_FALSE(fresh.IsError());
    }
}

// A run stopped before a staircase finished: the entry of its last trial says what it had, not
// reached, with the reversals it had and how it ended, and the run log warns of it; an instance that
// finished, or never ran, is left as it was.
TEST_F(Staircase, AStaircaseStoppedEarlyStatesWhatItHad)
{
    struct Case {
        const char* name;
        EarlyEnd how;
        std::initializer_list<long> answers;
        float mean;  // NaN: no estimate
        const char* ending;
        unsigned reversals, samples;
        const char* warning;
    };
    // The second row separates the estimate from the level: the trough at 9 gives the mean, and
    // the fourth trial was presented at 10 after the step up. In the first row the level only went
    // down, so there is neither a reversal nor a mean.
    const Case cases[] = {
        {"stopped by the user before any reversal", EarlyEnd::StoppedByUser, {C, C, C}, NAN, "Stopped by the user", 0, 0,
         "Warning in Staircase 'Stairs': Contrast threshold not reached, after 0 of 4 reversals, stopped by the user"},
        {"stopped by an error after one reversal", EarlyEnd::StoppedByError, {C, C, W, C}, 9.0f,
         "Stopped by an error", 1, 1,
         "Warning in Staircase 'Stairs': Contrast threshold not reached, after 1 of 4 reversals, stopped by an error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        LogCapture captured;
        auto stairs = make(with(twoDownOneUp(), {{"LastReversal", "4"}}), std::nullopt, &fresh);
        ASSERT_TRUE(stairs);
        auto drive = driver(*stairs, &fresh);
        drive.script(c.answers);
        // runEndedEarly acts only on an instance still under way, so a track that had already
        // finished would make the rest of the case meaningless.
        ASSERT_FALSE(stairs->isEventFinished());
        stairs->runEndedEarly(c.how);
        // Read after the call, because runEndedEarly adds the "Threshold" part to the entry the
        // last trial had already written and does not append an entry of its own.
        const Dictionary last = stairs->getReport().last().toDictionary();
        const Dictionary threshold = last.dictionaryValue("Threshold");
        if (std::isnan(c.mean))
            EXPECT_TRUE(std::isnan(threshold.floatValue("Mean")));
        else
            EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), c.mean);
        EXPECT_EQ(threshold.value("Reached"), Value(false));
        EXPECT_EQ(threshold.value("Ending"), Value(c.ending));
        EXPECT_EQ(threshold.value("Reversals"), Value(c.reversals));
        EXPECT_EQ(threshold.value("Reversals Asked"), Value(4));
        EXPECT_EQ(threshold.value("Samples"), Value(c.samples));
        EXPECT_TRUE(threshold.contains("Options"));
        EXPECT_EQ(last.dictionaryValue("Trial Info").value("Threshold"), Value(drive.levels.back()))
            << "the trial's own level stays";
        EXPECT_TRUE(captured.contains(c.warning));
    }

    // A staircase that finished keeps its ending; one that never ran says nothing.
    Experiment finished;
    auto done = make(with(twoDownOneUp(), {{"LastReversal", "1"}}), std::nullopt, &finished);
    auto drive = driver(*done, &finished);
    drive.script({C, C, W});
    ASSERT_TRUE(done->isEventFinished());
    // The call must not overwrite the ending of a finished track, so it may be made for a run
    // without first asking which staircases are done.
    done->runEndedEarly(EarlyEnd::StoppedByUser);
    EXPECT_EQ(done->getReport().last().toDictionary().dictionaryValue("Threshold").value("Ending"),
              Value("Last reversal"));
    Experiment idle;
    auto never = make(twoDownOneUp(), std::nullopt, &idle);
    never->runEndedEarly(EarlyEnd::StoppedByUser);
    // Without a trial there is no entry to add the outcome to, and none is made up for it.
    EXPECT_TRUE(never->getReport().isEmpty());
}

TEST_F(Staircase, InvalidAnswersCountAsTrialsWithoutMovingTheLevel)
{
    auto stairs = make(with(twoDownOneUp(), {{"NbGood", "1"}}));
    ASSERT_TRUE(stairs);
    auto drive = driver(*stairs);
    // The first two answers give no judgement and leave the level at 10. Test then counts as
    // correct and, with NbGood at 1, lowers the level to 9, and Standard counts as wrong and makes
    // a trough there.
    drive.script({ProcedureResponse::NoResponse, ProcedureResponse::None, ProcedureResponse::Test,
                  ProcedureResponse::Standard});
    EXPECT_EQ(drive.levels, (std::vector<float>{10, 10, 10, 9}));
    EXPECT_EQ(stairs->instance(0).nbtrial, 4u);
    // Unlike a catch trial, an invalid answer keeps its place in the report, so these trials can
    // still be found there.
    EXPECT_EQ(stairs->getReport().count(), 4);
    EXPECT_TRUE(log.contains("Invalid response in Staircase Method: 5"));
    EXPECT_TRUE(log.contains("Invalid response in Staircase Method: 0"));
    EXPECT_EQ(stairs->instance(0).nbreversal, 1u) << "Test is correct, Standard wrong";
}

TEST_F(Staircase, ParametersGivenAsFormatsAreEvaluatedPerTrial)
{
    // A run of correct answers as long as a run variable says, and a start level drawn from a list
    // that would change every half second during a presentation: a method evaluates it per trial.
    run.setVariableWithFloatValue("[Good]", 1.0f);
    auto stairs = make(with(twoDownOneUp(), {{"NbGood", "[Good]"}, {"InitValue", "20,30(0.5)"}}));
    ASSERT_TRUE(stairs);
    auto drive = driver(*stairs);
    // The start level is drawn at random from the two in the list, so the expectations below are
    // written relative to whichever came up.
    const float start = drive.trial(C);
    EXPECT_TRUE(start == 20.0f || start == 30.0f) << start;
    // Changed in mid-run to show that the run length is read anew: with 1 a single C lowered the
    // level, and now it takes both of the following ones to lower it again.
    run.setVariableWithFloatValue("[Good]", 2.0f);
    drive.script({C, C});
    EXPECT_EQ(drive.levels, (std::vector<float>{start, start - 1, start - 1}));
    EXPECT_EQ(stairs->instance(0).paramVal, start - 2);
    EXPECT_FALSE(run.IsError());
}

TEST_F(Staircase, RepeatedTrialListEntriesBecomeNumberedInstances)
{
    const Dictionary a{{"[Size]", "1"}, {"ConditionName", "A"}};
    const Dictionary b{{"[Size]", "2"}, {"ConditionName", "B"}};
    const Array five{a, a, a, a, a};
    auto stairs = make(twoDownOneUp(), five);
    ASSERT_TRUE(stairs);
    EXPECT_EQ(stairs->nbInstances(), 5);
    // Numbers start at 1 although the index of an instance starts at 0. They let otherwise equal
    // entries be told apart in the results.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stairs->getVariableAtIndex(i)->value("Instance"), Value(i + 1));
    EXPECT_FALSE(five.at(0).toDictionary().contains("Instance")) << "the trial design's list is left alone";

    Experiment other;
    // The numbering covers only equal entries that follow one another. The first two get 1 and 2,
    // while the last one, cut off from them by a different entry, stays without a number even
    // though its content is the same.
    EventCreation mixedMade{twoDownOneUp(), "Method", "Mixed", children({EventType::NAFC}), &other, nullptr,
                            Array{a, a, b, a}};
    auto mixed = StaircaseMethod::createEvent(mixedMade);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->getVariableAtIndex(0)->value("Instance"), Value(1));
    EXPECT_EQ(mixed->getVariableAtIndex(1)->value("Instance"), Value(2));
    EXPECT_EQ(mixed->getVariableAtIndex(2), b);
    EXPECT_EQ(mixed->getVariableAtIndex(3), a);
}

TEST_F(Staircase, InterleavedInstancesTakeTurnsUntilTheLastFinishes)
{
    const Array trials{Dictionary{{"[Size]", "1"}, {"ConditionName", "Small"}},
                       Dictionary{{"[Size]", "4"}, {"ConditionName", "Large"}}};
    auto stairs = make(with(twoDownOneUp(), {{"NbGood", "1"}, {"LastReversal", "1"}}), trials);
    ASSERT_TRUE(stairs);
    EXPECT_EQ(run.getFloatVariable("[Size]"), 1.0f) << "the first entry's variables are set when it is built";
    auto drive = driver(*stairs);
    // With these two orders the instances alternate from the first one. Other values may draw the
    // instance at random, which would break the fixed sequences expected below.
    drive.info = Dictionary{{"ConditionOrder", 4}, {"TrialOrder", 0}};
    std::vector<float> sizes;
    // Instance 0 ends at its first trough (trial 3); instance 1 then runs alone to its own.
    for (long answer : {C, C, W, C, C, W}) {
        ASSERT_FALSE(stairs->isEventFinished());
        // The size is read while the trial is being answered, when the method must already have
        // set the variables of the instance whose turn it is.
        drive.trial([&](float) {
            sizes.push_back(run.getFloatVariable("[Size]"));
            return answer;
        });
    }
    EXPECT_EQ(sizes, (std::vector<float>{1, 4, 1, 4, 4, 4}));
    std::vector<int> instances;
    for (const Value& value : stairs->getReport())
        instances.push_back(value.toDictionary().intValue("Instance Index"));
    // Instance 0 gives 10 and 9 and ends at its trough on trial 3. Instance 1 goes on by itself
    // through 9, 8 and 7, where its W is the trough that ends the whole method.
    EXPECT_EQ(instances, (std::vector<int>{0, 1, 0, 1, 1, 1}));
    EXPECT_EQ(drive.data[1], trials.at(1).toDictionary()) << "the children get the instance's entry";
    EXPECT_TRUE(stairs->isEventFinished()) << "set by the trial that finished the last instance";
    // Each instance leaves its estimate in the entry of its own last trial. Reading only the final
    // entry of the report would miss the estimate of an instance that finished earlier.
    EXPECT_TRUE(entry(*stairs, 2).contains("Threshold"));
    EXPECT_TRUE(entry(*stairs, 5).contains("Threshold"));
}

// The settings dump names each condition of the trial list with the values it sets; a staircase
// outside any trial design has no list, and no line for it.
TEST_F(Staircase, TheSettingsDumpNamesTheConditionsOfItsTrialList)
{
    auto alone = make(twoDownOneUp());
    ASSERT_TRUE(alone);
    // Building the method writes to the log too, so it is emptied to leave only the lines of the
    // dump.
    log.clear();
    alone->NSLog();
    EXPECT_FALSE(log.contains("Trials List")) << qPrintable(log.lines().join(u'\n'));

    Experiment other;
    // The second entry has no "ConditionName", so the dump falls back on its position, counted
    // from 1, and calls it #2.
    const Array trials{Dictionary{{"[Size]", "1"}, {"ConditionName", "Small"}}, Dictionary{{"[Size]", "4"}}};
    auto designed = make(twoDownOneUp(), trials, &other);
    ASSERT_TRUE(designed);
    log.clear();
    designed->NSLog();
    EXPECT_TRUE(log.lines().contains("\t\tTrials List: Small ([Size] = 1), #2 ([Size] = 4)"))
        << qPrintable(log.lines().join(u'\n'));
}

TEST_F(Staircase, RandomOrdersDrawTheFirstInstance)
{
    const Array trials{Dictionary{{"[Size]", "1"}}, Dictionary{{"[Size]", "2"}}, Dictionary{{"[Size]", "3"}}};
    srandom(3);
    // Replays the random draws ahead of time: building the method takes two per instance, six for
    // three entries, and the seventh picks the instance of the first trial. If building ever takes
    // more or fewer draws, this loop has to change with it.
    for (int i = 0; i < 3; ++i)  // the start levels and catch flags drawn when the method is built
        random(), random();
    const int drawn = int(random() % 3);
    // The same seed again, so that the method meets the sequence that was just replayed.
    srandom(3);
    auto stairs = make(twoDownOneUp(), trials);
    ASSERT_TRUE(stairs);
    auto drive = driver(*stairs);
    drive.info = Dictionary{{"ConditionOrder", 2}};
    drive.trial(C);
    EXPECT_EQ(stairs->getReport().at(0).toDictionary().intValue("Instance Index"), drawn);
    EXPECT_EQ(drive.data[0], trials.at(drawn).toDictionary());
}

TEST_F(Staircase, SetUpErrorsRefuseTheMethod)
{
    // Each row changes one thing in a set-up that would otherwise be accepted, so the message can
    // be traced to that change.
    struct Case {
        const char* name;
        std::initializer_list<long> children;
        std::initializer_list<std::pair<QString, Value>> changes;
        std::optional<Array> trials;
        const char* error;
    };
    // Adjust counts as providing no response that a staircase can use, as does Text. A null
    // "LastReversal" is read as 0 and refused like a negative one. Run lengths below 1 are refused
    // too, since the level could then not move in that direction.
    const Case cases[] = {
        {"no procedure", {EventType::Text}, {}, std::nullopt,
         "Error in Method event 'Stairs': number of provided responses (0) is not valid"},
        {"an adjustment", {EventType::Adjust}, {}, std::nullopt,
         "Error in Method event 'Stairs': number of provided responses (0) is not valid"},
        {"two procedures", {EventType::NAFC, EventType::YesNo}, {}, std::nullopt,
         "Error in Method event 'Stairs': number of provided responses (2) is not valid"},
        {"no level name", {EventType::NAFC}, {{"NameLevel", nullptr}}, std::nullopt,
         "Error in event 'Stairs': parameter name not set"},
        {"a level in use", {EventType::NAFC}, {{"NameLevel", "Taken"}}, std::nullopt,
         "Warning in event 'Stairs': parameter name 'Taken' already declared in a different event"},
        {"an empty trial list", {EventType::NAFC}, {}, Array(),
         "Error in Method event 'Stairs': the trial list of its Trial Design holds no trial"},
        {"no last reversal", {EventType::NAFC}, {{"LastReversal", nullptr}}, std::nullopt,
         "Error in Staircase event 'Stairs': 'LastReversal' is 0, so the staircase would never end"},
        {"a negative last reversal", {EventType::NAFC}, {{"LastReversal", "-2"}}, std::nullopt,
         "Error in Staircase event 'Stairs': 'LastReversal' is -2, so the staircase would never end"},
        {"no good run", {EventType::NAFC}, {{"NbGood", "0"}}, std::nullopt,
         "Error in Staircase event 'Stairs': 'NbGood' is 0, so the level would never move down"},
        {"half a wrong run", {EventType::NAFC}, {{"NbWrong", "0.5"}}, std::nullopt,
         "Error in Staircase event 'Stairs': 'NbWrong' is 0.5, so the level would never move up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        // Set before the method is built, so that the name "Taken" is already in use when the
        // staircase tries to claim it.
        fresh.setVariableWithFloatValue("[Taken]", 1.0f);
        LogCapture captured;
        EventCreation creation{with(twoDownOneUp(), c.changes), "Method", "Stairs", children(c.children), &fresh,
                               nullptr, c.trials};
        auto stairs = StaircaseMethod::createEvent(creation);
        EXPECT_FALSE(stairs);
        // A refusal is an error of the run whatever the wording: the line about a name in use
        // begins with "Warning", and the run is in error all the same.
        EXPECT_TRUE(fresh.IsError());
        EXPECT_TRUE(captured.contains(c.error));
    }
}

// A two-down one-up staircase with equal steps converges on the level answered correctly 70.7 % of
// the time: for an increasing Weibull with alpha 1, beta 3 and a guess rate of 0.5, 0.811. The
// reversals of the descent from 1.5 are left out of the estimate. Over other sets of 30 observers the
// mean lies between 0.79 and 0.83.
TEST(StaircaseObservers, TwoDownOneUpFindsTheSeventyOnePercentPoint)
{
    LogCapture quiet;
    const Dictionary properties{{"NameLevel", "Contrast"},     {"StepSize", "Absolute"},
                                {"IncRate", "0.05"},           {"DecRateBeforeFirstReversal", "0.1"},
                                {"DecRateAfterFirstReversal", "0.05"}, {"NbGood", "2"},
                                {"NbWrong", "1"},              {"InitValue", "1.5"},
                                {"RangeValue", "0"},           {"FirstReversal", "6"},
                                {"LastReversal", "30"},        {"TroughsPeaks", "Troughs & Peaks"}};
    // The track is in balance where two correct answers in a row are as likely as not, so p * p =
    // 0.5 and p = 0.7071. Solving 1 - 0.5 * exp(-x^3) = p gives exp(-x^3) = 0.5858 and x of about
    // 0.8117.
    const double target = std::cbrt(-std::log(1.0 - 2.0 * (1.0 / std::sqrt(2.0) - 0.5)));
    ASSERT_NEAR(target, 0.811, 0.001);
    double sum = 0.0;
    const int observers = 30;
    // Fixes the draws made through random(). Each observer has a seed of its own as well, so the
    // answers differ between observers but repeat from one execution to the next.
    srandom(1);
    for (int i = 0; i < observers; ++i) {
        // A new run for each observer, declared before the staircase that points to it, so the
        // staircase is destroyed first.
        Experiment run;
        EventCreation creation{properties, "Method", "Stairs", children({EventType::NAFC}), &run, nullptr, std::nullopt};
        auto stairs = StaircaseMethod::createEvent(creation);
        ASSERT_TRUE(stairs);
        test::SimulatedObserver observer(1, 1.0, 3.0, 0.5, 0.0, unsigned(100 + i));
        test::MethodDriver drive(run, *stairs, "[Contrast]");
        // The cap keeps a track that does not converge from looping on; the assertion after it
        // tells such a track apart from a finished one.
        drive.runUntilFinished([&](float level) { return observer.respond(level); }, 2000);
        ASSERT_TRUE(stairs->isEventFinished());
        sum += stairs->getReport().last().toDictionary().dictionaryValue("Threshold").doubleValue("Mean");
    }
    // A single track scatters too much to be held to 3 %, so the mean over 30 observers is
    // compared, with a tolerance of about 0.024.
    EXPECT_NEAR(sum / observers, target, 0.03 * target);
}

}  // namespace
}  // namespace tp
