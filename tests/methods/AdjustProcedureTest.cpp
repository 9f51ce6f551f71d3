// The adjustment procedure through the runner's contract, with scripted presentations and waits and
// a scripted keyboard whose keys a, b and c increase, decrease and change the step or stop; and once
// through the runner's own factory and trial loop.

#include "methods/startup/MethodsStartUp.h"
#include "methods/procedures/AdjustProcedure.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/numerics/SeededRandom.h"
#include "model/parameters/Errors.h"
#include "runner/startup/EventCreators.h"
#include "support/methods/MethodDriver.h"
#include "support/methods/ScriptedAnswers.h"
#include "support/runs/TrialStandIns.h"

#include <cmath>
#include <cstdlib>

namespace tp {
namespace {

using namespace ProcedureResponse;
using test::AdjustmentDriver;

// One-based positions in the ResponseInput list, so 1 is key a, 2 is b and 3 is c. Zero stays
// free, and answering() uses it for a trial without an answer.
constexpr int kUp = 1, kDown = 2, kThird = 3;

// Fixture that declares the variables in the run and then builds procedures on it. The procedure
// writes its value to [Level] and the trial lists set [Size], so SetUp has both declared before a
// test calls make().
class Adjustment : public test::ScriptedAnswers {
protected:
    void SetUp() override
    {
        ScriptedAnswers::SetUp();
        // As the factory declares it before building the procedure.
        if (declaresLevel) {
            // A null return means that the variable was declared. Anything else ends the setup
            // here, before a test could read a level that does not exist.
            ASSERT_TRUE(run.addDependentVariable("Level", "Match").isNull());
        }
        ASSERT_TRUE(run.addDependentVariable("Size", "Design").isNull());
    }

    // Simple adjustment of [Level] from 10 without spread, fixed steps of 0.5; extra replaces.
    static Dictionary properties(const Dictionary& extra = {})
    {
        return with(Dictionary{{"NameLevel", "Level"},
                               {"ResponseDevice", "Keyboard"},
                               {"ResponseInput", Array{"a", "b", "c"}},
                               {"ISI", "0.2"},
                               {"AdjustMeanInit", "10"},
                               {"AdjustRangeInit", "0"},
                               {"AdjustStepSize", "0.5"}},
                    extra);
    }

    // Without trials the procedure runs a single adjustment, and with a list it runs one for each
    // entry. An absent list and an empty one are different cases: nullopt is valid, while an empty
    // Array is refused, as AProcedureThatCannotRunIsNotMade checks.
    std::unique_ptr<AdjustProcedure> make(const Dictionary& p, const std::optional<Array>& trials = std::nullopt)
    {
        EventCreation creation{p, "Procedure", "Match", children({"Patch"}), &run, node, trials};
        return AdjustProcedure::createEvent(creation, &services);
    }

    // The subject answers each trial with the next input of the list (0: no answer).
    AdjustmentDriver::Subject answering(std::vector<int> inputs)
    {
        // The position in the list lives inside the closure, hence mutable. A copy of the subject
        // carries its own position and goes on from where the original stood. Once the list is
        // used up, the remaining trials get no answer instead of a read past its end.
        return [this, inputs, next = std::size_t(0)](float) mutable {
            const int k = next < inputs.size() ? inputs[next++] : 0;
            if (k == 0)
                noAnswer();
            else
                answerDuring(k);
        };
    }

    // The variable is declared as Level but read as [Level], with the brackets.
    float level() { return run.getFloatVariable("[Level]"); }

    // Read by SetUp, so a derived fixture has to change it in its constructor; googletest calls
    // SetUp only after construction.
    bool declaresLevel = true;
};

TEST_F(Adjustment, StepsAreFixedAmountsOrPercentagesOfTheValue)
{
    // Fixed steps add the amount itself: three ups of 0.5 take 10 to 11.5. Relative steps take a
    // percentage of the current value: 10 % of 20 is 2, giving 22 or 18.
    const struct {
        const char* name;
        Dictionary extra;
        std::vector<int> answers;
        std::vector<long> codes;
        float after;
    } cases[] = {
        {"fixed", {}, {kUp, kUp, kUp}, {Increment, Increment, Increment}, 11.5f},
        {"fixed down", {}, {kDown}, {Decrement}, 9.5f},
        {"relative up", {{"AdjustMeanInit", "20"}, {"AdjustStepSize", "10"}, {"AdjustStepSizeType", "Relative"}},
         {kUp}, {Increment}, 22.0f},
        {"relative down", {{"AdjustMeanInit", "20"}, {"AdjustStepSize", "10"}, {"AdjustStepSizeType", "Relative"}},
         {kDown}, {Decrement}, 18.0f},
    };
    // The cases share one run but each builds its own procedure, so the level starts again from
    // that case's AdjustMeanInit and not from where the case before left it.
    for (const auto& c : cases) {
        auto procedure = make(properties(c.extra));
        ASSERT_NE(procedure, nullptr) << c.name;
        EXPECT_EQ(procedure->getEventType(), EventType::Adjust);
        AdjustmentDriver driver(run, *procedure, "[Level]");
        const auto subject = answering(c.answers);
        // The trials are counted here because a simple adjustment with neither a stop nor a trial
        // limit does not finish; isEventFinished() is still false afterwards.
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            driver.trial(subject);
        EXPECT_EQ(driver.codes, c.codes) << c.name;
        EXPECT_FLOAT_EQ(level(), c.after) << c.name << ": the level holds the value of the next trial";
        EXPECT_FALSE(procedure->isEventFinished()) << c.name;
    }
}

TEST_F(Adjustment, TheThirdInputWalksTheStepSeriesAndItsLastPressStops)
{
    // The doubled backslashes are C++ escapes, so the property reads 1\2\4, a series of three
    // steps. From 10, up gives 11, the third input selects step 2, up gives 13, the third input
    // selects step 4, and up gives 17. The next third input finds no further step and stops.
    auto procedure = make(properties({{"AdjustStepSize", "1\\2\\4"}}));
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->getStepSizeCount(), 3);
    AdjustmentDriver driver(run, *procedure, "[Level]");
    driver.runUntilFinished(answering({kUp, kThird, kUp, kThird, kUp, kThird}));
    EXPECT_EQ(driver.codes, (std::vector<long>{Increment, StepSizeChange, Increment, StepSizeChange, Increment, Stop}));
    // These are the values shown during the trials. A change of step leaves the level alone, which
    // is why 11 and 13 both appear twice.
    EXPECT_EQ(driver.levels, (std::vector<float>{10, 11, 11, 13, 13, 17}));
    EXPECT_TRUE(procedure->isEventFinished());
    EXPECT_EQ(services.releases.size(), 3u) << "every press of the third input is waited out";

    const Dictionary last = lastEntry(*procedure);
    // A simple adjustment takes its last value as the setting: the mean is the 17 on show when the
    // subject confirmed, and the deviation of that single value is 0.
    EXPECT_EQ(last.value("Threshold"), Value(Dictionary{{"Mean", 17.0f},
                                                        {"Std", 0.0f},
                                                        {"Variable Name", "Level"},
                                                        {"Reached", true},
                                                        {"Ending", "Confirmed"}}));
    EXPECT_EQ(last.value("Trial Info"), Value(Dictionary{{"Index Trial", 6u}, {"Threshold", 17.0f}}));
    EXPECT_FALSE(last.contains("Response")) << "the codes go to the runner, not the report";
    // The fifth of the six entries. The threshold belongs to the entry of the finishing trial, so
    // an earlier one must not carry it.
    EXPECT_FALSE(procedure->getReport().at(4).toDictionary().contains("Threshold"));
}

// Steps that run out before the subject's confirming answer leave no setting: the value last shown
// is kept beside a mean that is no number, and the run log says so. A confirmation on the last step
// allowed is a setting.
TEST_F(Adjustment, AnAdjustmentNeverConfirmedIsNotSet)
{
    // Both cases show 10, 10.5 and 11 and differ only in the third answer. This proves that the
    // confirming answer makes the setting, not the value reached or the number of trials.
    const struct {
        const char* name;
        std::vector<int> answers;
        std::vector<long> codes;
        float mean;  // NaN: not set
        const char* ending;
    } cases[] = {
        // In this order: the run's warnings are not cleared between them.
        {"confirmed on the last step", {kUp, kUp, kThird}, {Increment, Increment, Stop}, 11.0f, "Confirmed"},
        {"the steps ran out", {kUp, kUp, kUp}, {Increment, Increment, Increment}, NAN, "Out of steps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is searched for a line of this case, so lines of the previous case must be gone.
        // Clearing it does not reset run.IsWarning(), so the case without a warning has to come
        // first.
        log.clear();
        auto procedure = make(properties({{"AdjustMaxTrials", "3"}}));
        ASSERT_NE(procedure, nullptr);
        AdjustmentDriver driver(run, *procedure, "[Level]");
        EXPECT_EQ(driver.runUntilFinished(answering(c.answers)), 3);
        EXPECT_EQ(driver.codes, c.codes);
        EXPECT_EQ(driver.levels, (std::vector<float>{10, 10.5f, 11}));
        const Dictionary threshold = lastEntry(*procedure).dictionaryValue("Threshold");
        // NaN compares unequal even to itself, so the missing setting has to be recognised with
        // isnan and not by comparison with the expected mean.
        const bool set = !std::isnan(c.mean);
        EXPECT_EQ(threshold.value("Reached"), Value(set));
        EXPECT_EQ(threshold.value("Ending"), Value(c.ending));
        EXPECT_EQ(threshold.value("Variable Name"), Value("Level"));
        if (set) {
            EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), c.mean);
            EXPECT_FLOAT_EQ(threshold.floatValue("Std"), 0.0f);
            EXPECT_FALSE(threshold.contains("Last Value"));
            EXPECT_FALSE(run.IsWarning());
        } else {
            EXPECT_TRUE(std::isnan(threshold.floatValue("Mean"))) << "not a setting of 11";
            EXPECT_TRUE(std::isnan(threshold.floatValue("Std")));
            // The third up would move the level on to 11.5, but the report keeps 11, the value the
            // subject last saw.
            EXPECT_EQ(threshold.value("Last Value"), Value(11.0f));
            EXPECT_TRUE(run.IsWarning());
            EXPECT_TRUE(log.contains("Warning in Adjustment 'Match': Level not set, steps ran out, never confirmed"));
        }
        EXPECT_FALSE(threshold.contains("Reversals")) << "a simple adjustment counts none";
    }
}

TEST_F(Adjustment, AdaptiveAdjustmentEstimatesFromTheLastReversals)
{
    // With AdjustAdaptive on, the adjustment ends by counting changes of direction and not by a
    // confirming press. Six reversals are asked for and the last four go into the estimate, so the
    // first two are left out.
    auto procedure = make(properties({{"AdjustAdaptive", "1"},
                                      {"AdjustStepSize", "1"},
                                      {"AdjustNbReversals", "6"},
                                      {"AdjustAnalyzedReversals", "4"}}));
    ASSERT_NE(procedure, nullptr);
    AdjustmentDriver driver(run, *procedure, "[Level]");
    // Up and down in turn: every trial after the first reverses, at 11, 10, 11, ...
    const int trials = driver.runUntilFinished(answering({kUp, kDown, kUp, kDown, kUp, kDown, kUp, kDown, kUp}));
    // The first trial has no earlier direction to reverse, so six reversals take seven trials. The
    // last two of the nine scripted answers stay unused.
    EXPECT_EQ(trials, 7) << "finished at the sixth reversal";
    // Seven up and down answers lead to a single wait for release, unlike the third input, where
    // every press is waited out.
    EXPECT_EQ(services.releases.size(), 1u);
    // The log numbers reversals from 0. #1 is therefore the second reversal, at 10, and still left
    // out; #2 is the third, at 11, and the first of the four that count.
    EXPECT_TRUE(log.contains("Adjustment #0 Reversal #1 Value = 10.000000 (Not used for estimation)"));
    EXPECT_TRUE(log.contains("Adjustment #0 Reversal #2 Value = 11.000000 (Used for estimation)"));
    const Dictionary threshold = lastEntry(*procedure).dictionaryValue("Threshold");
    // Reversals 3 to 6: 11, 10, 11, 10.
    EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), 10.5f);
    // The deviation divides by the number of samples: 11, 10, 11 and 10 each lie 0.5 from 10.5,
    // which gives 0.5. Dividing by one less would give about 0.58.
    EXPECT_FLOAT_EQ(threshold.floatValue("Std"), 0.5f);
    EXPECT_EQ(threshold.value("Reached"), Value(true));
    EXPECT_EQ(threshold.value("Ending"), Value("Last reversal"));
    EXPECT_EQ(threshold.value("Reversals"), Value(6u));
    EXPECT_EQ(threshold.value("Reversals Asked"), Value(6u));
    EXPECT_EQ(threshold.value("Samples"), Value(4u));
}

TEST_F(Adjustment, AdaptiveEstimatesNeedUsedReversals)
{
    // The step is 0.5 unless a case replaces it. In the third case the levels are 10, 10.5, 10,
    // 10.5 and the reversals 10.5, 10, 10.5. Their sum is 31 and the sum of their squares 320.5,
    // hence a mean of 31/3 and a deviation of about 0.236. In the last case the step is 0, yet
    // reversals are counted, because they follow the direction of the answers and not a change of
    // the value.
    const struct {
        const char* name;
        Dictionary extra;
        std::vector<int> answers;
        int trials;
        float mean;  // NaN: no estimate
        float std;
        const char* ending;  // reached only at its last reversal, with reversals in the estimate
        const char* warning;  // the run-log line of an estimate not reached, or null
    } cases[] = {
        // No termination count: the first answered trial ends it; an unanswered one does not.
        {"no reversals asked", {}, {0, kUp}, 2, NAN, NAN, "Last reversal",
         "Warning in Adjustment 'Match': Level threshold not reached, after 0 of 0 reversals"},
        {"trial limit before a reversal", {{"AdjustNbReversals", "6"}, {"AdjustMaxTrials", "3"}},
         {kUp, kUp, kUp}, 3, NAN, NAN, "Out of steps",
         "Warning in Adjustment 'Match': Level threshold not reached, steps ran out, after 0 of 6 reversals"},
        {"trial limit after three used reversals",
         {{"AdjustNbReversals", "6"}, {"AdjustAnalyzedReversals", "6"}, {"AdjustMaxTrials", "4"}},
         {kUp, kDown, kUp, kDown}, 4, 31.0f / 3.0f, std::sqrt(320.5f / 3.0f - (31.0f / 3.0f) * (31.0f / 3.0f)),
         "Out of steps",
         "Warning in Adjustment 'Match': Level threshold not reached, steps ran out, after 3 of 6 reversals"},
        // Equal values whose single-precision variance rounds below 0.
        {"equal reversal values",
         {{"AdjustMeanInit", "0.1744"}, {"AdjustStepSize", "0"}, {"AdjustNbReversals", "3"}},
         {kUp, kDown, kUp, kDown}, 4, 0.1744f, 0.0f, "Last reversal", nullptr},
    };
    for (const auto& c : cases) {
        log.clear();
        auto procedure = make(properties(with({{"AdjustAdaptive", "true"}}, c.extra)));
        ASSERT_NE(procedure, nullptr) << c.name;
        AdjustmentDriver driver(run, *procedure, "[Level]");
        EXPECT_EQ(driver.runUntilFinished(answering(c.answers)), c.trials) << c.name;
        const Dictionary threshold = lastEntry(*procedure).dictionaryValue("Threshold");
        ASSERT_TRUE(threshold.contains("Mean")) << c.name;
        // The line must be logged exactly when there is no mean, so this one comparison checks
        // both its presence and its absence.
        EXPECT_EQ(log.contains("Not enough reversals to estimate mean \u00B1 std"), std::isnan(c.mean)) << c.name;
        if (std::isnan(c.mean)) {
            EXPECT_TRUE(std::isnan(threshold.floatValue("Mean"))) << c.name;
            EXPECT_TRUE(std::isnan(threshold.floatValue("Std"))) << c.name;
        } else {
            EXPECT_NEAR(threshold.floatValue("Mean"), c.mean, 1e-5) << c.name;
            // The deviation gets a wider tolerance than the mean. It comes from the small
            // difference of two large numbers, about 106.83 and 106.78 in the third case, and
            // single precision loses digits there.
            EXPECT_NEAR(threshold.floatValue("Std"), c.std, 1e-3) << c.name;
            // A variance that rounds slightly below 0 would give NaN under a plain square root;
            // for equal values the report must hold a number near 0.
            EXPECT_FALSE(std::isnan(threshold.floatValue("Std"))) << c.name;
        }
        EXPECT_EQ(threshold.value("Ending"), Value(c.ending)) << c.name;
        // QLatin1String compares the characters; == on the two char pointers would compare
        // addresses. The ending alone is not enough: with no reversals asked, the adjustment ends
        // at its last reversal but has no estimate, so it is not reached.
        const bool reached = QLatin1String(c.ending) == QLatin1String("Last reversal") && !std::isnan(c.mean);
        EXPECT_EQ(threshold.value("Reached"), Value(reached)) << c.name;
        // Checks the table itself: a case has a warning text exactly when its estimate is not
        // reached.
        EXPECT_EQ(c.warning == nullptr, reached) << c.name;
        if (c.warning)
            EXPECT_TRUE(log.contains(c.warning)) << c.name << "\n" << log.lines().join("\n").toStdString();
        else
            EXPECT_FALSE(log.contains("not reached")) << c.name;
    }
}

TEST_F(Adjustment, InterleavedAdjustmentsNumberTheirOwnTrialsAndFinishedOnesAreSkipped)
{
    const Array trials{Dictionary{{"[Size]", "1"}, {"ConditionName", "Small"}},
                       Dictionary{{"[Size]", "2"}, {"ConditionName", "Large"}}};
    auto procedure = make(properties(), trials);
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->nbInstances(), 2);
    AdjustmentDriver driver(run, *procedure, "[Level]");
    // With ConditionOrder 4 the first adjustment is not drawn, as the next test checks, so the run
    // starts with adjustment 0 and the expected sequence is fixed.
    driver.info = Dictionary{{"ConditionOrder", 4}, {"TrialOrder", 3}};
    std::vector<float> sizes;
    // The answers are shared out in trial order. Adjustment 0 gets up and stop, at trials 1 and 3.
    // Adjustment 1 gets down, up, up, up and stop, at trials 2, 4, 5, 6 and 7.
    const auto subject = answering({kUp, kDown, kThird, kUp, kUp, kUp, kThird});
    while (!procedure->isEventFinished()) {
        // The size is read during the presentation, when the condition has to be in the run
        // already. The wrapper captures subject by reference, so its position in the answer list
        // carries over from trial to trial.
        driver.trial([&](float level) {
            sizes.push_back(run.getFloatVariable("[Size]"));
            subject(level);
        });
    }
    // Adjustment 0 stops at its second trial; from then on only adjustment 1 runs.
    const Array report = procedure->getReport();
    ASSERT_EQ(report.count(), 7);
    // Index Trial counts within each adjustment. The fourth entry is the second trial of
    // adjustment 1 and so has index 2, not 4.
    const int instances[] = {0, 1, 0, 1, 1, 1, 1};
    const int indices[] = {1, 1, 2, 2, 3, 4, 5};
    for (int i = 0; i < 7; ++i) {
        const Dictionary entry = report.at(i).toDictionary();
        EXPECT_EQ(entry.intValue("Instance Index"), instances[i]) << i;
        EXPECT_EQ(entry.dictionaryValue("Trial Info").intValue("Index Trial"), indices[i]) << i;
        EXPECT_EQ(Value(*driver.data[std::size_t(i)]), trials.at(instances[i])) << i;
        EXPECT_FLOAT_EQ(sizes[std::size_t(i)], float(instances[i] + 1)) << i << ": the condition is in the run";
    }
    EXPECT_EQ(driver.levels, (std::vector<float>{10, 10, 10.5f, 9.5f, 10, 10.5f, 11}));
    // Adjustment 0 has its threshold in the entry before. This entry belongs to adjustment 1,
    // which is still running, and must not repeat it.
    EXPECT_EQ(report.at(3).toDictionary().value("Threshold"), Value()) << "the stop of adjustment 0 was trial 3";
    EXPECT_TRUE(report.at(2).toDictionary().contains("Threshold"));
    EXPECT_EQ(report.at(2).toDictionary().dictionaryValue("Threshold").value("Mean"), Value(10.5f));
}

TEST_F(Adjustment, TheFirstAdjustmentIsDrawnOnlyForOrdersThatAskForIt)
{
    // The sizes are the index plus one, so [Size] shows which adjustment's condition was put into
    // the run.
    const Array trials{Dictionary{{"[Size]", "1"}}, Dictionary{{"[Size]", "2"}}, Dictionary{{"[Size]", "3"}}};
    const struct {
        std::optional<long> order;
        bool drawn;
    } cases[] = {{std::nullopt, false}, {1, false}, {2, true}, {3, true}, {4, false}, {5, true}};
    for (const auto& c : cases) {
        auto procedure = make(properties(), trials);
        ASSERT_NE(procedure, nullptr);
        const std::optional<Dictionary> info =
            c.order ? std::optional<Dictionary>(Dictionary{{"ConditionOrder", int(*c.order)}}) : std::nullopt;
        // The generator is seeded twice with the same number: once to work out the expected draw,
        // once so that Prerun meets the same sequence. This holds only while Prerun picks with its
        // first random() modulo the three adjustments; another random number taken before it would
        // shift the result.
        srandom(7);
        const long draw = random() % 3;
        srandom(7);
        procedure->Prerun(info);
        EXPECT_EQ(procedure->getAdjustmentIndex(), c.drawn ? unsigned(draw) : 0u) << c.order.value_or(0);
        EXPECT_FLOAT_EQ(run.getFloatVariable("[Size]"), float(procedure->getAdjustmentIndex() + 1));
    }
}

TEST_F(Adjustment, AnUnansweredTrialKeepsTheValueAndEscapeAborts)
{
    auto procedure = make(properties());
    ASSERT_NE(procedure, nullptr);
    AdjustmentDriver driver(run, *procedure, "[Level]");
    EXPECT_EQ(driver.trial([this](float) { noAnswer(); }), NoResponse);
    EXPECT_TRUE(log.contains("No response given: trial will be repeated!!!"));
    EXPECT_EQ(lastEntry(*procedure).value("Input"), Value("NA"));
    // Nothing has been added or taken away, so the repeated trial shows 10 again. It still uses up
    // a trial number: the escape that follows is trial 2.
    EXPECT_FLOAT_EQ(level(), 10.0f);

    EXPECT_EQ(driver.trial([this](float) { escape(); }), Aborted);
    EXPECT_TRUE(run.hasAborted());
    const Dictionary entry = lastEntry(*procedure);
    EXPECT_EQ(entry.value("Input"), Value("ESC"));
    EXPECT_EQ(entry.dictionaryValue("Trial Info").intValue("Index Trial"), 2) << "the trial still counts";
}

TEST_F(Adjustment, AProcedureThatCannotRunIsNotMade)
{
    // Each refusal must show in three ways: no procedure is returned, the run is in error, and the
    // log names the cause. A trial list that is given but empty is refused, while nullopt in the
    // other cases stands for no list at all.
    const struct {
        const char* name;
        Dictionary extra;
        std::optional<Array> trials;
        QString error;
    } cases[] = {
        {"empty trial list", {}, Array{},
         "Error in Adjustment procedure 'Match': the trial list of its Trial Design holds no trial"},
        {"no level variable", {{"NameLevel", ""}}, std::nullopt, ConversionErrorMsg(ParameterNameNotSet, "Match")},
        {"too few inputs", {{"ResponseInput", Array{"a", "b"}}}, std::nullopt,
         ConversionErrorMsgWithInfo(InputUnknownEvent, "Match",
                                    Dictionary{{"Device", "Keyboard"}, {"Event", "2 of 3 inputs"}})},
    };
    for (const auto& c : cases) {
        // Each case gets its own run, so an error raised by one case cannot make IsError() true
        // for the next.
        Experiment fresh;
        log.clear();
        EventCreation creation{properties(c.extra), "Procedure", "Match", EventList{}, &fresh, node, c.trials};
        auto procedure = AdjustProcedure::createEvent(creation, &services);
        EXPECT_EQ(procedure, nullptr) << c.name;
        EXPECT_TRUE(fresh.IsError()) << c.name;
        EXPECT_TRUE(log.contains(c.error)) << c.name << ": " << log.lines().join('\n').toStdString();
    }
}

// A subject who sees the level with Gaussian noise of its own and presses up while it looks below
// the point of subjective equality, down while above.
class NoisyMatcher {
public:
    NoisyMatcher(float pse, float noise, unsigned seed) : pse(pse), noise(noise), random(seed) {}

    int answer(float level)
    {
        // Box-Muller from the subject's own generator.
        const double u1 = (double(random.next()) + 1.0) / 2147483649.0;
        const double u2 = double(random.next()) / 2147483648.0;
        const double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
        // With a point of equality of 5 and noise of 0.3, a level of 4.9 and z = 1 look like 5.2,
        // so the answer is down although the level is below the point.
        return level + float(z) * noise < pse ? kUp : kDown;
    }

private:
    float pse;
    float noise;
    // Kept apart from the global random() that the procedure draws from, so the subject's noise
    // does not shift the procedure's draws.
    SeededRandom random;
};

TEST_F(Adjustment, AnAdaptiveRunFindsASimulatedSubjectsPointOfSubjectiveEquality)
{
    constexpr float kPse = 5.0f;
    double sum = 0.0;
    for (unsigned seed : {11u, 23u, 37u, 41u, 59u}) {
        // The global generator and the subject are both seeded, so the start value, spread around
        // 3 by AdjustRangeInit, and the noise are the same in every execution of the test.
        srandom(seed);
        auto procedure = make(properties({{"AdjustAdaptive", "Yes"},
                                          {"AdjustMeanInit", "3"},
                                          {"AdjustRangeInit", "1"},
                                          {"AdjustStepSize", "0.8\\0.4\\0.2"},
                                          {"AdjustNbReversals", "10"},
                                          {"AdjustAnalyzedReversals", "6"}}));
        ASSERT_NE(procedure, nullptr);
        NoisyMatcher subject(kPse, 0.3f, seed);
        AdjustmentDriver driver(run, *procedure, "[Level]");
        // The limit of 500 keeps an adjustment that does not reach its ten reversals from running
        // on; the assertion below then reports the seed.
        driver.runUntilFinished([&](float level) { answerDuring(subject.answer(level)); }, 500);
        ASSERT_TRUE(procedure->isEventFinished()) << seed;
        const float mean = lastEntry(*procedure).dictionaryValue("Threshold").floatValue("Mean");
        EXPECT_NEAR(mean, kPse, 0.6) << seed;
        sum += mean;
    }
    // Averaging five runs reduces their random error by about the square root of 5, from 0.6 to
    // roughly 0.27, so the average can be held to a tighter bound than a single run.
    EXPECT_NEAR(sum / 5.0, kPse, 0.25);
}

// The adjustment built by the runner's factory from an experiment tree, through the creator the
// methods register, on the scripted services and with a patch to present.
class AdjustmentInTheRun : public Adjustment {
protected:
    // The factory declares the level itself in these tests, so the fixture must not declare it
    // beforehand. The constructor runs before SetUp, which reads the flag.
    AdjustmentInTheRun() { declaresLevel = false; }

    void SetUp() override
    {
        Adjustment::SetUp();
        startUpMethods();
        // This has to come before the add below, or it would find the test's own creator and say
        // nothing about the registered one.
        ASSERT_TRUE(eventCreators().find("Procedure", "Adjust"));
        // Takes the place of the registered creator, so the factory builds the procedure on the
        // scripted services. The lambda keeps a pointer to the fixture and must not be called
        // after the test has ended.
        eventCreators().add("Procedure", "Adjust", [this](EventCreation& c) -> std::unique_ptr<RunEvent> {
            // The tree node brings no stimulus, so a patch is appended to whatever children it
            // has. The list is moved out and back because its events are held by unique_ptr and
            // cannot be copied.
            EventList patch = c.children ? std::move(*c.children) : EventList{};
            patch.push_back(std::make_unique<test::FakeStimulusEvent>(EventType::Shape, "Patch", c.run));
            c.children = std::move(patch);
            return AdjustProcedure::createEvent(c, &services);
        });
        // A known start for [TRIAL]: a single adjustment counts up from it to 1, while under a
        // trial design it must still read 0.
        run.setTrialWith(Value(0));
    }

    std::optional<EventList> build(const std::shared_ptr<SimpleTreeNode>& child)
    {
        root = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Experiment", "Experiment", false, 0));
        root->insertChild(child, 0);
        return run.processGroupEvent(root);
    }

    static std::shared_ptr<SimpleTreeNode> adjustNode()
    {
        return test::treeNode("Procedure", "Match", with(properties(), {{"ProcedureName", "Adjust"}}));
    }

    // The subject answers each presentation with the next input; the trial number is kept.
    void answerInTurn(std::vector<int> inputs)
    {
        // When the list runs out, the subject presses the third input, not nothing. With the
        // single step of 0.5 this confirms the setting and ends the trial loop, which would
        // otherwise go on without an answer.
        services.onPresentation = [this, inputs, next = std::size_t(0)](std::size_t) mutable {
            trialNumbers.push_back(run.getTrial().toInt());
            answerDuring(next < inputs.size() ? inputs[next++] : kThird);
        };
    }

    // The results record of the adjustment with the variables given, or none.
    std::optional<Dictionary> resultsRecord(const std::optional<Dictionary>& variables) const
    {
        // Returns the first match. Without variables the method name is enough; with them the
        // whole dictionary must be equal, including ConditionName, which is how the two conditions
        // of a design are told apart.
        for (const Value& value : run.getResultsList()) {
            const Dictionary record = value.toDictionary();
            if (record.value("MethodName") == Value("Match")
                && (!variables || record.value("Variables") == Value(*variables)))
                return record;
        }
        return std::nullopt;
    }

    // Constructed with the fixture, before SetUp changes the creators, and destroyed with it after
    // the test.
    test::ScopedEventCreators restoreCreators;
    // Held here so that the tree lives until the test ends, along with the events built from it.
    std::shared_ptr<SimpleTreeNode> root;
    std::vector<int> trialNumbers;
};

TEST_F(AdjustmentInTheRun, ItRunsAtItsPlaceNumberedInTRIALUntilFinished)
{
    std::optional<EventList> events = build(adjustNode());
    ASSERT_TRUE(events) << log.lines().join('\n').toStdString();
    // A plain pointer for looking at the procedure; the event list still owns it and must outlive
    // its use.
    auto* procedure = dynamic_cast<AdjustProcedure*>(events->front().get());
    ASSERT_TRUE(procedure);

    answerInTurn({kUp, kUp, kDown, kThird});
    const Array codes = run.Run(*events);
    EXPECT_TRUE(procedure->isEventFinished());
    EXPECT_EQ(trialNumbers, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(codes, (Array{Dictionary{{"Response", Increment}, {"EventName", "Match"}},
                            Dictionary{{"Response", Increment}, {"EventName", "Match"}},
                            Dictionary{{"Response", Decrement}, {"EventName", "Match"}},
                            Dictionary{{"Response", Stop}, {"EventName", "Match"}}}));

    run.collectResults(&*events);
    const std::optional<Dictionary> record = resultsRecord(std::nullopt);
    ASSERT_TRUE(record) << describe(run.getResultsList()).toStdString();
    const Dictionary threshold = record->dictionaryValue("Threshold");
    // Data holds the level of every trial in order, and the value confirmed at the fourth, 10.5,
    // is the mean.
    EXPECT_EQ(threshold.arrayValue("Data"), (Array{10.0f, 10.5f, 11.0f, 10.5f}));
    EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), 10.5f);
    EXPECT_EQ(threshold.value("Variable Name"), Value("Level"));
}

TEST_F(AdjustmentInTheRun, UnderATrialDesignEachConditionIsAnAdjustmentWithItsResults)
{
    const Array trials{Dictionary{{"[Size]", "1"}, {"ConditionName", "Small"}},
                       Dictionary{{"[Size]", "2"}, {"ConditionName", "Large"}}};
    std::vector<test::StandInTrialDesign*> designs;
    eventCreators().add("Method", "Trial Design",
                        test::standInCreator<test::StandInTrialDesign>(EventType::TrialDesign, &designs, trials));
    std::optional<EventList> events =
        build(test::treeNode("Method", "Design", {{"MethodName", "Trial Design"}}, {adjustNode()}));
    ASSERT_TRUE(events) << log.lines().join('\n').toStdString();
    ASSERT_EQ(designs.size(), 1u);
    EXPECT_FALSE(designs[0]->getSelfManaged()) << "the adjustment sets the trial variables";
    auto* procedure = dynamic_cast<AdjustProcedure*>(designs[0]->getChildrenEventList()->front().get());
    ASSERT_TRUE(procedure);
    EXPECT_EQ(procedure->nbInstances(), 2);

    // Interleaved: Small up, Large down, Small stops, Large up, Large stops.
    answerInTurn({kUp, kDown, kThird, kUp, kThird});
    run.Run(*events);
    EXPECT_TRUE(procedure->isEventFinished());
    EXPECT_EQ(trialNumbers, (std::vector<int>{0, 0, 0, 0, 0})) << "[TRIAL] counts only a single adjustment";

    run.collectResults(&*events);
    // Small shows 10 and 10.5 and stops there. Large shows 10, goes down to 9.5, up to 10 and
    // stops. Each record holds the data of its own condition only, although the trials were
    // interleaved.
    const struct {
        int condition;
        Array data;
        float mean;
    } expected[] = {{0, Array{10.0f, 10.5f}, 10.5f}, {1, Array{10.0f, 9.5f, 10.0f}, 10.0f}};
    for (const auto& e : expected) {
        const std::optional<Dictionary> record = resultsRecord(trials.at(e.condition).toDictionary());
        ASSERT_TRUE(record) << e.condition << describe(run.getResultsList()).toStdString();
        const Dictionary threshold = record->dictionaryValue("Threshold");
        EXPECT_EQ(threshold.arrayValue("Data"), e.data) << e.condition;
        EXPECT_FLOAT_EQ(threshold.floatValue("Mean"), e.mean) << e.condition;
    }
}

TEST_F(Adjustment, TheSettingsDumpDescribesTheAdjustment)
{
    auto procedure = make(properties({{"AdjustAdaptive", "Yes"},
                                      {"AdjustNbReversals", "8"},
                                      {"AdjustAnalyzedReversals", "4"},
                                      {"AdjustStepSizeType", "Relative"}}));
    ASSERT_NE(procedure, nullptr);
    // Drops what building the procedure logged, so the lines checked below come from the dump.
    log.clear();
    procedure->NSLog();
    // These must match whole lines, leading tabs included, while the check after the loop looks
    // for a part of a line.
    for (const char* line : {"\tAdjustment Event:", "\t\tAdaptive Adjustment",
                             "\t\tTermination criterion based on 8 reversals", "\t\tEstimation based on last 4 reversals",
                             "\t\tResponse for interval # 3: c"})
        EXPECT_TRUE(log.lines().contains(line)) << line;
    EXPECT_TRUE(log.contains("with initial value: 10.000000 \u00B1 0.000000, and relative step size: 0.500000 %"));
}

}  // namespace
}  // namespace tp
