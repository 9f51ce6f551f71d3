// The method of constant stimuli driven as the runner drives it, with scripted answers and simulated
// observers: its level sources and the settings it refuses, the trials of each level, scoring with
// unsure answers in the slice of each procedure, interleaved instances, the fit with its threshold
// and slope, and the method built by the runner's factory and run by its trial loop.

#include "methods/estimates/EstimateRecord.h"
#include "methods/trialmethods/ConstantStimuliMethod.h"
#include "methods/startup/MethodsStartUp.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "support/methods/ConstantStimuliSettings.h"
#include "support/methods/MethodDriver.h"
#include "support/methods/ObserverProcedure.h"
#include "support/PropertyChanges.h"
#include "support/methods/SimulatedObserver.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace tp {
namespace {

using test::with;
using Results = std::initializer_list<std::pair<const char*, long>>;

constexpr long Hit = ProcedureResponse::Hit;
constexpr long Miss = ProcedureResponse::Miss;

// Custom levels "1" to "n" (as text, in order).
Dictionary customLevels(int n, int trialsLevel)
{
    // Level i has the value i and the index i - 1, and whole numbers are exact as floats, so the
    // tables of answers below can use them as keys.
    Array values;
    for (int i = 1; i <= n; ++i)
        values.append(QString::number(i));
    // Under custom spacing the list alone sets the levels; the count of 2 and the bounds 0 and 1
    // given to the helper have no effect.
    return with(test::uniformConstantStimuli(2, "0", "1", trialsLevel), {{"SelectionLevel", "Custom"}, {"Values", values}});
}

// Answers to the first presentations of each level, as a table of codes by level; Miss once a
// level's codes are used up.
test::MethodDriver::Responder scripted(std::map<float, std::vector<long>> codes)
{
    // The counters sit behind a shared pointer so that copies of the responder go on counting
    // together, and so that the lambda, which is not mutable, can still advance them.
    auto given = std::make_shared<std::map<float, std::size_t>>();
    return [codes = std::move(codes), given](float level) {
        // A level missing from the table throws std::out_of_range. The keys must therefore equal
        // the presented float exactly, which is why the tests use levels such as 1.375 that binary
        // floats hold without rounding.
        const std::vector<long>& list = codes.at(level);
        const std::size_t i = (*given)[level]++;
        return i < list.size() ? list[i] : Miss;
    };
}

// The first hits[level] presentations of each level answered Hit.
test::MethodDriver::Responder hitsPerLevel(const std::map<float, int>& hits)
{
    std::map<float, std::vector<long>> codes;
    // A level with 0 hits still gets an entry, an empty list: the lookup then succeeds and every
    // presentation is answered Miss.
    for (const auto& [level, n] : hits)
        codes[level] = std::vector<long>(std::size_t(n), Hit);
    return scripted(codes);
}

// Builds methods and steps them through trials. Tests that loop over cases create a fresh
// Experiment in each turn, since variables and the error state belong to the run and would carry
// over to the next case. That Experiment is declared before the method, so it is destroyed after
// it.
class ConstantStimuli : public ::testing::Test {
protected:
    // A method over a text and procedure children of the given types and names ("Choice": one
    // forced-choice procedure), built in the fixture's run or another.
    std::unique_ptr<ConstantStimuliMethod> make(const Dictionary& properties, std::optional<Array> trials = std::nullopt,
                                                Experiment* in = nullptr,
                                                std::initializer_list<std::pair<long, const char*>> procedures = {
                                                    {EventType::NAFC, "Choice"}})
    {
        // The text event comes first so that the method has to pick its procedures out of mixed
        // children and cannot count every child as one that answers.
        EventList children;
        children.push_back(std::make_unique<test::StandInEvent>(EventType::Text, "Cue"));
        for (const auto& [type, name] : procedures)
            children.push_back(std::make_unique<test::StandInEvent>(type, name));
        // The children and trials are moved into the creation record, while the run is passed as a
        // plain pointer and stays with the caller.
        EventCreation creation{properties, "Method", "Levels", std::move(children), in ? in : &run, nullptr,
                               std::move(trials)};
        return ConstantStimuliMethod::createEvent(creation);
    }

    test::MethodDriver driver(ConstantStimuliMethod& method, Experiment* in = nullptr)
    {
        // The bracketed name is the run variable in which Prerun places the level of the trial;
        // the method's own settings and reports give it without brackets.
        return test::MethodDriver(in ? *in : run, method, "[Contrast]");
    }

    // One trial whose procedures answered the records {procedure name, code}.
    static void trial(ConstantStimuliMethod& method, Results results)
    {
        // Prerun has to come first: it chooses the level that the answers given to Run are then
        // scored for.
        method.Prerun(std::nullopt);
        Array responses;
        // Answers carry the name of their procedure and are matched by it, not by position, so
        // leaving one out of the list stands for a procedure that reported nothing.
        for (const auto& [name, code] : results)
            responses.append(Dictionary{{"Response", code}, {"EventName", name}});
        method.Run(responses, std::nullopt, 1.0);
    }

    static Dictionary entry(const ConstantStimuliMethod& method, qsizetype i)
    {
        return method.getReport().at(i).toDictionary();
    }
    static Dictionary lastEntry(const ConstantStimuliMethod& method)
    {
        return method.getReport().last().toDictionary();
    }

    // Declared before the run, so the capture begins before the run is constructed and ends after
    // it is destroyed.
    LogCapture log;
    Experiment run;
};

TEST_F(ConstantStimuli, LevelsFromEachSource)
{
    struct Case {
        const char* name;
        Dictionary properties;
        const char* association;  // the run's association parameter "Contrast", when given
        std::vector<float> levels;
    };
    const Dictionary uniform = test::uniformConstantStimuli(3, "0", "10", 1);
    // Uniform levels may descend: 1 to -1 in 5 steps by -0.5. The shifted logarithmic case keeps
    // the minimum of 0 and takes 1, 10, 100, 1000 less 1. A custom list keeps its stored order and
    // accepts numbers, padded texts and exponents alike. An association is a list separated by
    // question marks; it is sorted and overrides the spacing setting, so even "Whatever" is no
    // error there.
    const Case cases[] = {
        {"uniform", uniform, nullptr, {0, 5, 10}},
        {"uniform, descending", with(uniform, {{"NbLevels", "5"}, {"MinLevel", "1"}, {"MaxLevel", "-1"}}), nullptr,
         {1, 0.5f, 0, -0.5f, -1}},
        {"log 10", with(uniform, {{"SelectionLevel", "Log 10"}, {"MinLevel", "1"}, {"MaxLevel", "100"}}), nullptr,
         {1, 10, 100}},
        {"log 10 shifted", with(uniform, {{"SelectionLevel", "Log 10"}, {"NbLevels", "4"}, {"MaxLevel", "999"}}),
         nullptr, {0, 9, 99, 999}},
        {"custom, as stored", with(uniform, {{"SelectionLevel", "Custom"}, {"Values", Array{"0.5", " 2 ", 1.25, "1e-3"}}}),
         nullptr, {0.5f, 2, 1.25f, 0.001f}},
        {"association, sorted", with(uniform, {{"SelectionLevel", "Whatever"}}), "4?1?2.5", {1, 2.5f, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        if (c.association) {
            // The variable has to exist before the method is built, because the method looks up
            // its level name in the run during creation.
            ASSERT_TRUE(fresh.addVariable("Contrast", c.association));
        }
        auto method = make(c.properties, std::nullopt, &fresh);
        ASSERT_TRUE(method);
        EXPECT_EQ(method->levelValues(), c.levels);
        EXPECT_FALSE(fresh.IsError());
    }
    EXPECT_TRUE(log.contains("Method of Constant Stimuli 'Levels' uses Association parameter 'Contrast'"));
}

TEST_F(ConstantStimuli, AnAssociationParameterTakesTheLevelOfEachTrial)
{
    ASSERT_TRUE(run.addVariable("Contrast", "0.2?0.1"));
    auto method = make(test::uniformConstantStimuli(3, "0", "10", 2));
    ASSERT_TRUE(method);
    // The settings ask for uniform spacing from 0 to 10, yet the method reports Custom, because
    // its levels 0.1 and 0.2 come from the association.
    EXPECT_EQ(method->spacing(), LevelSpacing::Custom);
    method->Prerun(std::nullopt);
    // The association variable held the whole list; after Prerun it reads as the single level
    // drawn for this trial.
    EXPECT_EQ(run.getCopyVariable("[Contrast]"), method->levelValues()[std::size_t(method->currentLevel())]);
}

TEST_F(ConstantStimuli, SettingsThatCannotRunAreRefusedNamingTheMethod)
{
    struct Case {
        const char* name;
        Dictionary properties;
        const char* association;
        const char* message;
    };
    const Dictionary uniform = test::uniformConstantStimuli(3, "0", "10", 4);
    // Each case breaks one setting of a valid base. An empty Value replaces a setting by nothing,
    // which reads as '' for a text and as 0 for a number. The last two cases differ in their
    // variable: a list separated by question marks is taken as an association, whose entries must
    // be numbers, while the single value 3 is a name already in use.
    const Case cases[] = {
        {"unknown spacing", with(uniform, {{"SelectionLevel", "Linear"}}), nullptr,
         "Error in Constant Stimuli event 'Levels': level selection 'Linear' is none of"},
        {"no spacing", with(uniform, {{"SelectionLevel", Value()}}), nullptr, "level selection '' is none of"},
        {"one uniform level", with(uniform, {{"NbLevels", "1"}}), nullptr,
         "'NbLevels' is 1, but uniform and logarithmic spacing need at least 2 levels"},
        {"no logarithmic level", with(uniform, {{"SelectionLevel", "Log 10"}, {"NbLevels", Value()}}), nullptr,
         "'NbLevels' is 0"},
        {"empty custom list", with(uniform, {{"SelectionLevel", "Custom"}}), nullptr, "its list of levels is empty"},
        {"a custom level that is no number", with(uniform, {{"SelectionLevel", "Custom"}, {"Values", Array{"1", "2x"}}}),
         nullptr, "level '2x' is not a number"},
        {"an association of names", uniform, "'left'?'right'", "level ''left'' is not a number"},
        {"no trial per level", with(uniform, {{"TrialsLevel", "0"}}), nullptr,
         "'TrialsLevel' is 0, but every level needs at least one trial"},
        {"negative trials per level", with(uniform, {{"TrialsLevel", "-2"}}), nullptr, "'TrialsLevel' is -2"},
        {"no level name", with(uniform, {{"NameLevel", ""}}), nullptr, "Error in event 'Levels': parameter name not set"},
        {"a level name in use", uniform, "3",
         "Warning in event 'Levels': parameter name 'Contrast' already declared in a different event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        if (c.association) {
            ASSERT_TRUE(fresh.addVariable("Contrast", c.association));
        }
        // Cleared for each case, so that a message left by an earlier refusal cannot satisfy the
        // check.
        log.clear();
        // A refusal shows in three ways that callers can rely on: no method is returned, the run
        // is set to its error state, and the log names the event.
        EXPECT_FALSE(make(c.properties, std::nullopt, &fresh));
        EXPECT_TRUE(fresh.IsError());
        EXPECT_TRUE(log.contains(c.message));
    }

    // Without a procedure that answers, the method is still built so that its settings are logged;
    // the error stops the run.
    log.clear();
    // This one is built in the fixture's own run, which no case above has touched, so the error
    // state found below comes from this method. An adjustment procedure gives no answer that can
    // be scored, hence the count of 0.
    auto unscored = make(uniform, std::nullopt, nullptr, {{EventType::Adjust, "Tune"}});
    ASSERT_TRUE(unscored);
    EXPECT_EQ(unscored->getNbProcedureResponses(), 0u);
    EXPECT_TRUE(run.IsError());
    EXPECT_TRUE(log.contains("Error in Method event 'Levels': number of provided responses (0) is not valid"));
}

TEST_F(ConstantStimuli, EveryLevelGetsItsTrialsInRandomOrderThenTheMethodFinishes)
{
    std::vector<std::vector<float>> orders;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        // The order of levels is drawn from the C library's random(), so a fixed seed makes each
        // order repeatable.
        srandom(seed);
        Experiment fresh;
        auto method = make(test::uniformConstantStimuli(2, "1", "2", 3), std::nullopt, &fresh);
        ASSERT_TRUE(method);
        auto drive = driver(*method, &fresh);
        // Two levels of three trials make six. The method must still be unfinished after the fifth
        // and finished right after the sixth.
        for (int t = 0; t < 5; ++t) {
            drive.trial(Hit);
            EXPECT_FALSE(method->isEventFinished());
        }
        drive.trial(Hit);
        EXPECT_TRUE(method->isEventFinished());
        EXPECT_EQ(std::count(drive.levels.begin(), drive.levels.end(), 1.0f), 3);
        EXPECT_EQ(std::count(drive.levels.begin(), drive.levels.end(), 2.0f), 3);
        orders.push_back(drive.levels);

        // With one scored procedure there is one report entry per trial; several procedures would
        // add one each.
        ASSERT_EQ(method->getReport().count(), 6);
        const Dictionary first = entry(*method, 0);
        EXPECT_EQ(first.value("Kind"), Value("Method"));
        EXPECT_EQ(first.value("Name"), Value("Levels (Choice)"));
        EXPECT_EQ(first.value("StartTime"), Value(1.0));
        EXPECT_EQ(first.value("Instance Index"), Value(0));
        EXPECT_EQ(first.value("Trial Info"),
                  Value(Dictionary{{"Level Value", drive.levels[0]}, {"Level Index", drive.levels[0] == 1.0f ? 0 : 1}}));
        // Scores are attached to the last entry of an instance, so the entry before it must not
        // hold any.
        EXPECT_FALSE(entry(*method, 4).contains("Scoring"));
        const Dictionary last = lastEntry(*method);
        EXPECT_EQ(last.value("Levels"), Value(Array{1.0, 2.0}));
        EXPECT_EQ(last.value("Scoring"), Value(Array{100.0, 100.0}));
        EXPECT_EQ(last.value("Nb Samples"), Value(Array{3, 3}));
        EXPECT_EQ(last.value("Type"), Value("Constant"));
        EXPECT_EQ(last.value("Variable Name"), Value("Contrast"));
    }
    // Three trials at each of two levels allow 20 different orders, so two seeds may well agree.
    // The check therefore asks for one of the later orders to differ from the first, not for all
    // to be distinct.
    EXPECT_GT(std::count_if(orders.begin(), orders.end(), [&](const auto& order) { return order != orders[0]; }), 0)
        << "the order changes with the draws";
}

TEST_F(ConstantStimuli, UnsureAnswersCountHalfAndOtherCodesNothing)
{
    constexpr long U = ProcedureResponse::Unsure;
    constexpr long Yes = ProcedureResponse::Yes;
    constexpr long No = ProcedureResponse::No;
    constexpr long None = ProcedureResponse::NoResponse;
    auto method = make(with(customLevels(2, 10), {{"FittingName", ""}}));
    ASSERT_TRUE(method);
    auto drive = driver(*method);
    // Level 1 has 7 hits and 2 unsure answers in 10: 7 + 2 x 0.5 = 8, or 80 %. Level 2 has 6 yes
    // and 1 unsure: 6.5 of 10, or 65 %. The missing response at level 2 adds nothing to the score
    // but still counts among the ten trials, and it is logged as invalid with its code.
    EXPECT_EQ(drive.runUntilFinished(scripted({{1.0f, {Hit, Hit, Hit, U, Hit, Hit, Miss, Hit, U, Hit}},
                                               {2.0f, {Yes, No, U, Yes, None, Yes, Yes, No, Yes, Yes}}})),
              20);
    EXPECT_EQ(lastEntry(*method).value("Scoring"), Value(Array{80.0, 65.0}));
    EXPECT_TRUE(log.contains("Invalid response in Method of Constant Stimuli: 5"));
    EXPECT_FALSE(lastEntry(*method).contains("Fitting"));
}

TEST_F(ConstantStimuli, EachProcedureIsScoredInItsOwnSlice)
{
    auto method = make(with(customLevels(1, 4), {{"FittingName", ""}}), std::nullopt, nullptr,
                       {{EventType::NAFC, "First"}, {EventType::YesNo, "Second"}, {EventType::Adjust, "Tune"}});
    ASSERT_TRUE(method);
    // The forced-choice and the yes-no procedure are counted; the adjustment is not, and its
    // answer in the third trial is met with a warning instead of a score.
    EXPECT_EQ(method->getNbProcedureResponses(), 2u);
    trial(*method, {{"First", Hit}, {"Second", Miss}});
    // The first procedure gets no report entry for this trial, but the trial stays in the number
    // its score is divided by.
    trial(*method, {{"Second", Hit}});  // the first procedure reported nothing
    trial(*method, {{"First", Hit}, {"Second", Miss}, {"Tune", ProcedureResponse::Increment}});
    trial(*method, {{"First", Hit}, {"Second", Miss}});
    ASSERT_TRUE(method->isEventFinished());

    std::vector<QString> names;
    for (const Value& value : method->getReport())
        names.push_back(value.toDictionary().stringValue("Name"));
    // Four trials of two procedures would give eight entries; the silent one leaves seven. Within
    // a trial the entries follow the order of the procedures.
    EXPECT_EQ(names, (std::vector<QString>{"Levels (First)", "Levels (Second)", "Levels (Second)", "Levels (First)",
                                           "Levels (Second)", "Levels (First)", "Levels (Second)"}));
    // The final trial holds the last entry of both procedures, so both carry scores: First has 3
    // hits in 4 trials, 75 %, and Second has 1 in 4, 25 %. Mixing up the slices would swap or
    // blend these values.
    EXPECT_EQ(entry(*method, 5).value("Scoring"), Value(Array{75.0}));
    EXPECT_EQ(entry(*method, 6).value("Scoring"), Value(Array{25.0}));
    EXPECT_TRUE(log.contains("Warning in Method of Constant Stimuli 'Levels': the response of 'Tune' is not scored"));
    // A procedure that reported nothing is different from one that reported an unknown code: it
    // must not be logged as an invalid response.
    EXPECT_FALSE(log.contains("Invalid response in Method of Constant Stimuli"));
}

TEST_F(ConstantStimuli, InterleavedInstancesTakeTurnsAndPreorderedOnesRunToTheirEnd)
{
    // One entry per instance; the report's "Instance Index" is the position in this array.
    const Array trials{Dictionary{{"[Size]", "1"}, {"ConditionName", "Small"}},
                       Dictionary{{"[Size]", "2"}, {"ConditionName", "Large"}}};
    struct Case {
        long conditionOrder;
        std::vector<int> instances;
    };
    // Each instance has 2 levels of 2 trials, so 4 trials, and 8 in all. Condition order 4
    // alternates between the instances, while order 1 finishes instance 0 before instance 1
    // begins.
    const Case cases[] = {{4, {0, 1, 0, 1, 0, 1, 0, 1}}, {1, {0, 0, 0, 0, 1, 1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conditionOrder);
        Experiment fresh;
        auto method = make(with(customLevels(2, 2), {{"FittingName", ""}}), trials, &fresh);
        ASSERT_TRUE(method);
        EXPECT_EQ(method->nbInstances(), 2);
        auto drive = driver(*method, &fresh);
        drive.info = Dictionary{{"ConditionOrder", c.conditionOrder}, {"TrialOrder", 3}};
        EXPECT_EQ(drive.runUntilFinished([](float) { return Hit; }), 8);

        std::vector<int> instances;
        for (const Value& value : method->getReport())
            instances.push_back(value.toDictionary().intValue("Instance Index"));
        EXPECT_EQ(instances, c.instances);
        // The variables handed out with a trial must be those of the instance that the report
        // names for it, or answers would be filed under the wrong condition.
        for (std::size_t t = 0; t < instances.size(); ++t)
            EXPECT_EQ(drive.data[t], trials.at(instances[t]).toDictionary()) << "trial " << t;
        // Each instance is scored at its own last trial. When they alternate, instance 0 ends at
        // entry 6 and instance 1 at entry 7; when they run in turn, instance 0 ends at entry 3.
        EXPECT_TRUE(entry(*method, 6).contains("Scoring") == (c.conditionOrder == 4));
        EXPECT_TRUE(entry(*method, 3).contains("Scoring") == (c.conditionOrder == 1));
        EXPECT_TRUE(lastEntry(*method).contains("Scoring"));
        // The last trial belongs to instance 1 in both orders, so the run variable is left at that
        // instance's value.
        EXPECT_EQ(fresh.getFloatVariable("[Size]"), 2.0f);
    }
}

TEST_F(ConstantStimuli, AFamilyWithoutDirectionFollowsTheScores)
{
    struct Case {
        const char* name;
        std::map<float, int> hits;  // of 10
        long tag;
    };
    // The rising scores cross 75 % between level 3 (70 %) and level 4 (90 %), the falling ones
    // between level 2 (90 %) and level 3 (70 %). The last number is the function expected in the
    // report.
    const Case cases[] = {
        {"rising scores", {{1, 5}, {2, 6}, {3, 7}, {4, 9}, {5, 10}}, 5},
        {"falling scores", {{1, 10}, {2, 9}, {3, 7}, {4, 6}, {5, 5}}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        auto method = make(customLevels(5, 10), std::nullopt, &fresh);
        ASSERT_TRUE(method);
        // Before the run the method holds the undirected choice, 15. The direction is settled when
        // the scores are fitted, and the report then names 5 or 6 instead.
        EXPECT_EQ(method->fittingFunction(), 15) << "\"Logistic\" without direction";
        auto drive = driver(*method, &fresh);
        drive.runUntilFinished(hitsPerLevel(c.hits));

        const Dictionary last = lastEntry(*method);
        const Dictionary fitting = last.dictionaryValue("Fitting");
        EXPECT_EQ(fitting.value("FittingFunction"), Value(c.tag));
        // The report gives chance, miss rate and criterion as fractions, while the settings give
        // them in percent.
        EXPECT_EQ(fitting.value("Chance Level"), Value(0.5));
        EXPECT_EQ(fitting.value("Miss Rate"), Value(0.0));
        EXPECT_EQ(fitting.value("Criterion"), Value(0.75));
        EXPECT_EQ(fitting.value("Variable Name"), Value("Contrast"));
        const double threshold = last.dictionaryValue("Threshold").doubleValue("Mean");
        const double slope = last.dictionaryValue("Slope").doubleValue("Mean");
        // 75 % lies between the second and the fourth level either way.
        EXPECT_GT(threshold, 2.0);
        EXPECT_LT(threshold, 4.0);
        // The sign of the slope has to agree with the direction chosen: positive with function 5,
        // negative with 6.
        EXPECT_EQ(slope > 0, c.tag == 5) << slope;
        EXPECT_EQ(last.dictionaryValue("Slope").value("Variable Name"), Value("Contrast"));
    }
}

TEST_F(ConstantStimuli, TheThresholdOfASimulatedObserverLiesAtItsCriterion)
{
    // The increasing Weibull with alpha 1, beta 3 and chance 50 % reaches 75 % at (ln 2)^(1/3), with a
    // slope of 0.587 there. A least-squares fit of 40 trials per level scatters by about 0.08 around it.
    const double truth = std::cbrt(std::log(2.0));
    // Seven levels from 0.4 to 1.6 step by 0.2 and surround the true threshold of about 0.885. At
    // 40 trials each they make the 280 trials counted below.
    const Dictionary properties = with(test::uniformConstantStimuli(7, "0.4", "1.6", 40),
                                       {{"FittingName", "Weibull"}, {"FittingDirection", "Increasing"}});
    double thresholds = 0.0;
    double slopes = 0.0;
    constexpr unsigned kSeeds = 10;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE(seed);
        // Two sources of chance are fixed by the same seed: random() for the order of the levels,
        // and the observer's own draws for the answers.
        srandom(seed);
        Experiment fresh;
        auto method = make(properties, std::nullopt, &fresh);
        ASSERT_TRUE(method);
        // Function 1 with alpha 1, beta 3 and chance 0.5 is the curve behind the expected
        // threshold and slope, and the fit must report the same function number.
        test::SimulatedObserver observer(1, 1.0, 3.0, 0.5, 0.0, seed);
        auto drive = driver(*method, &fresh);
        EXPECT_EQ(drive.runUntilFinished([&](float level) { return observer.respond(level); }), 280);

        const Dictionary last = lastEntry(*method);
        EXPECT_EQ(last.dictionaryValue("Fitting").value("FittingFunction"), Value(1));
        ASSERT_TRUE(last.contains("Threshold"));
        const double threshold = last.dictionaryValue("Threshold").doubleValue("Mean");
        const double slope = last.dictionaryValue("Slope").doubleValue("Mean");
        // The bound for a single run is wide, 2.5 times the scatter of 0.08. The mean of ten runs
        // scatters by about 0.08 / sqrt(10) = 0.025, so the bound of 0.05 after the loop is the
        // one that would reveal a systematic shift.
        EXPECT_NEAR(threshold, truth, 0.2);
        EXPECT_GT(slope, 0.0);
        thresholds += threshold;
        slopes += slope;
    }
    EXPECT_NEAR(thresholds / kSeeds, truth, 0.05);
    EXPECT_NEAR(slopes / kSeeds, 0.587, 0.15);
}

// The orientation demo's method: five tilts from 0.5 to 4 degrees, three trials each (and ten, to
// show what more trials tell), an increasing Weibull with chance at 50 % and 1 % misses.
TEST_F(ConstantStimuli, AThresholdOutsideTheTiltsOrFromAnswersNeverAboveChanceIsMarked)
{
    struct Case {
        const char* name;
        int trials;
        std::map<float, int> hits;
        // atChance is wider than its name: it is also expected where the answers lie above chance
        // but are not shown to depend on the level.
        bool outside, neverAboveChance, atChance;
        const char* note;  // empty: none
    };
    // With chance at one half, 0 right of 15 has probability 0.5^15, about 0.00003, hence p <
    // 0.001. For 13 or more right of 15 it is (105 + 15 + 1) / 32768 = 0.0037, given as 0.004. The
    // last case has 39 right of 50 with a steady rise and earns no mark.
    const Case cases[] = {
        // Always wrong is below chance: keys swapped, or the instruction misread.
        {"always wrong", 3, {{0.5f, 0}, {1.375f, 0}, {2.25f, 0}, {3.125f, 0}, {4.0f, 0}}, true, true, true,
         "Threshold outside the levels tested (0.5 to 4); performance never above chance (50 %); answers below "
         "chance (binomial test p < 0.001): the response keys may have been swapped or the instruction misread."},
        // Three answers a tilt cannot show a rise that two of three right at the easiest tilts leaves;
        // 13 of 15 right are above chance all the same.
        {"sees from 2 degrees on", 3, {{0.5f, 2}, {1.375f, 2}, {2.25f, 3}, {3.125f, 3}, {4.0f, 3}}, false, false, true,
         "Answers above chance (binomial test p = 0.004) but not shown to depend on the level (trend test p = 0.11); "
         "15 scored trials are too few to place the threshold well."},
        {"sees more as the tilt grows, ten answers a tilt", 10,
         {{0.5f, 5}, {1.375f, 7}, {2.25f, 8}, {3.125f, 9}, {4.0f, 10}}, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        // The five tilts step by 0.875, so 0.5, 1.375, 2.25, 3.125 and 4 are exact floats and
        // match the keys of the hit tables.
        auto method = make(with(test::uniformConstantStimuli(5, "0.5", "4", c.trials),
                                {{"NameLevel", "Contrast"}, {"FittingName", "Weibull"}, {"FittingDirection", "Increasing"},
                                 {"MissRate", "1"}}),
                           std::nullopt, &fresh);
        ASSERT_TRUE(method);
        driver(*method, &fresh).runUntilFinished(hitsPerLevel(c.hits));

        const Dictionary last = lastEntry(*method);
        const Dictionary fitting = last.dictionaryValue("Fitting");
        SCOPED_TRACE(describe(last).toStdString());
        EXPECT_EQ(fitting.value("Outside Tested Levels"), Value(c.outside));
        EXPECT_EQ(fitting.value("Never Above Chance"), Value(c.neverAboveChance));
        EXPECT_EQ(fitting.value(kAnswersAtChanceKey), Value(c.atChance));
        // The whole text is compared, so a change of wording, of rounding or of the order of the
        // remarks shows up here.
        EXPECT_EQ(fitting.stringValue("Note"), QString::fromUtf8(c.note));
        // The numbers stay as computed: the marks only say how to read them.
        ASSERT_TRUE(last.contains("Threshold"));
        // The marked threshold lies above the highest tilt. It is still reported as a number, so a
        // reader of the data has to look at the marks as well.
        EXPECT_EQ(last.dictionaryValue("Threshold").doubleValue("Mean") > 4.0, c.outside);
    }
}

// The plaid demo's method answered yes and no blind to the contrast: a Weibull flat enough to follow
// such scores meets the criterion nowhere, and its threshold at infinity is no result. A sighted
// observer's scores that no function follows say where they step.
TEST_F(ConstantStimuli, AFitWithoutAFiniteThresholdIsNotFittedAndSaysWhatTheScoresShow)
{
    struct Case {
        const char* name;
        const char* chance;
        std::map<float, int> hits;  // of 3
        const char* reason;         // how the reason ends
        const char* shows;          // what the note says of the scores; empty: nothing
    };
    // The first scores, 1, 3, 1, 0 and 2 of 3, go up and down without a trend; a function can be
    // fitted, but it is too flat to reach the criterion. The second jump from 1 of 3 at level 2 to
    // 3 of 3 at level 4, with no level in between to show how steep the rise is, and there the fit
    // itself fails.
    const Case cases[] = {
        {"level-blind yes and no", "0", {{0, 1}, {2, 3}, {4, 1}, {6, 0}, {8, 2}},
         "fit gives no threshold: the fitted function reaches the criterion at no finite level",
         "Answers not shown to depend on the level (trend test p = 0.70)."},
        {"a step in two intervals", "50", {{0, 0}, {2, 1}, {4, 3}, {6, 3}, {8, 3}},
         "cannot be fitted to the scores (0, 33.3, 100, 100, 100 %)", " The scores rise from 33.3 % at 2 to 100 % at 4."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        auto method = make(with(test::uniformConstantStimuli(5, "0", "8", 3),
                                {{"NameLevel", "Contrast"}, {"FittingName", "Weibull"}, {"FittingDirection", "Increasing"},
                                 {"MissRate", "1"}, {"ChanceLevel", c.chance}}),
                           std::nullopt, &fresh);
        ASSERT_TRUE(method);
        driver(*method, &fresh).runUntilFinished(hitsPerLevel(c.hits));
        const Dictionary last = lastEntry(*method);
        const Dictionary fitting = last.dictionaryValue("Fitting");
        SCOPED_TRACE(describe(last).toStdString());
        EXPECT_TRUE(fitting.contains(kNotFittedKey));
        // Neither a threshold nor fitted parameters may remain beside the reason, or a later
        // reader of the record could take them for a result.
        EXPECT_FALSE(last.contains("Threshold"));
        EXPECT_FALSE(fitting.contains("Alpha"));
        // Only the end is compared, because the reason opens with words about the function that
        // the table leaves out.
        EXPECT_TRUE(fitting.stringValue(kNotFittedKey).endsWith(QString::fromUtf8(c.reason)));
        EXPECT_TRUE(fitting.stringValue("Note").endsWith(QString::fromUtf8(c.shows))) << fitting.stringValue("Note").toStdString();
    }
}

// A marked estimate, and a fit not made, is a warning of the run log in the note's own words; a
// sound one is not.
TEST_F(ConstantStimuli, AMarkedEstimateIsAWarningOfTheRunLog)
{
    struct Case {
        const char* name;
        std::map<float, int> hits;
        bool marked;
    };
    const Case cases[] = {
        {"always wrong", {{0.5f, 0}, {1.375f, 0}, {2.25f, 0}, {3.125f, 0}, {4.0f, 0}}, true},
        {"sees more as the tilt grows", {{0.5f, 5}, {1.375f, 7}, {2.25f, 8}, {3.125f, 9}, {4.0f, 10}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        auto method = make(with(test::uniformConstantStimuli(5, "0.5", "4", 10),
                                {{"NameLevel", "Contrast"}, {"FittingName", "Weibull"}, {"FittingDirection", "Increasing"},
                                 {"MissRate", "1"}}),
                           std::nullopt, &fresh);
        ASSERT_TRUE(method);
        // Cleared after the method is built, so the count below covers what the trials and the fit
        // write, not the settings.
        log.clear();
        driver(*method, &fresh).runUntilFinished(hitsPerLevel(c.hits));

        const Dictionary last = lastEntry(*method);
        const QString note = last.dictionaryValue("Fitting").stringValue("Note");
        // Ties the table to the record: a marked case must really have a note, otherwise the
        // comparison with the log below would prove nothing.
        ASSERT_EQ(!note.isEmpty(), c.marked);
        const QString warning = QStringLiteral("Warning in Method '%1': %2").arg(last.stringValue("Name"), note);
        // Whole log lines are counted, so the warning has to repeat the note word for word and
        // appear once, not once per trial.
        EXPECT_EQ(log.lines().count(warning), c.marked ? 1 : 0) << log.lines().join('\n').toStdString();
    }

    Experiment refused;
    // Scores of 100, 75 and 50 % fall, which an increasing function cannot follow, so this run
    // takes the path of a fit not made.
    auto method = make(with(customLevels(3, 4), {{"FittingDirection", "Increasing"}}), std::nullopt, &refused);
    ASSERT_TRUE(method);
    log.clear();
    driver(*method, &refused).runUntilFinished(hitsPerLevel({{1, 4}, {2, 3}, {3, 2}}));
    const Dictionary last = lastEntry(*method);
    const Dictionary fitting = last.dictionaryValue("Fitting");
    ASSERT_TRUE(fitting.contains(kNotFittedKey));
    // The session log's line of a fit not made gives its reason and the marks the file gives.
    const QString note = fitting.stringValue("Note");
    // The note begins with the same reason that the record stores under its own key, so the two
    // texts have to be changed together.
    EXPECT_TRUE(note.startsWith("Not fitted: " + fitting.stringValue(kNotFittedKey))) << note.toStdString();
    EXPECT_TRUE(note.contains("answers ")) << note.toStdString();
    EXPECT_EQ(log.lines().count(QStringLiteral("Warning in Method '%1': %2").arg(last.stringValue("Name"), note)), 1)
        << log.lines().join('\n').toStdString();
}

// A run stopped before an instance finished: the entry of its last trial keeps the scores of the
// levels answered so far, with their counts, and the fit is not made for that reason, which the run
// log gives with what the answers show; without a function the scores alone.
TEST_F(ConstantStimuli, AnInstanceStoppedEarlyKeepsTheScoresOfItsAnsweredTrials)
{
    auto method = make(with(customLevels(3, 4), {{"FittingName", "Weibull"}, {"FittingDirection", "Increasing"}}));
    ASSERT_TRUE(method);
    auto drive = driver(*method);
    // Hit, Miss, Hit, Miss, Hit: five scored trials of the twelve that 3 levels of 4 trials would
    // need.
    for (int t = 0; t < 5; ++t)
        drive.trial(t % 2 == 0 ? Hit : Miss);
    // The trial the stop cut short is answered "aborted" and not scored.
    drive.trial(ProcedureResponse::Aborted);
    ASSERT_FALSE(method->isEventFinished());
    log.clear();
    // Scores are normally attached when an instance finishes. Here this call has to do it, adding
    // them to the entry of the last trial already reported.
    method->runEndedEarly(EarlyEnd::StoppedByUser);

    const Dictionary last = lastEntry(*method);
    int answered = 0;
    // The counts add up to the five scored trials; a sum of 6 would mean that the aborted one was
    // taken in.
    for (const Value& n : last.arrayValue("Nb Samples"))
        answered += n.toInt();
    EXPECT_EQ(answered, 5);
    // Levels without an answer are left out of both arrays, so a score belongs to the level at the
    // same position here, not to the level index of the method. Which levels those are depends on
    // the random order, so the test checks them against what was presented.
    EXPECT_EQ(last.arrayValue("Levels").count(), last.arrayValue("Scoring").count());
    for (const Value& level : last.arrayValue("Levels"))
        EXPECT_TRUE(std::count(drive.levels.begin(), drive.levels.end(), level.toFloat()) > 0) << "a level answered";
    EXPECT_EQ(last.value("Type"), Value("Constant"));
    const Dictionary fitting = last.dictionaryValue("Fitting");
    // The total of 12 is what the settings planned; the aborted trial is not among the 5.
    EXPECT_EQ(fitting.value(kNotFittedKey), Value("the session was stopped by the user after 5 of 12 trials"));
    const QString note = fitting.stringValue("Note");
    EXPECT_TRUE(note.startsWith("Not fitted: the session was stopped by the user after 5 of 12 trials. "))
        << note.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Warning in Method '%1': %2").arg(last.stringValue("Name"), note)));

    Experiment other;
    auto plain = make(with(customLevels(3, 4), {{"FittingName", "None"}}), std::nullopt, &other);
    ASSERT_TRUE(plain);
    auto plainDrive = driver(*plain, &other);
    plainDrive.trial(Hit);
    plain->runEndedEarly(EarlyEnd::StoppedByError);
    // One trial was answered, so the array holds one score, whichever of the three levels was
    // drawn.
    EXPECT_EQ(lastEntry(*plain).value("Scoring"), Value(Array{100.0f}));
    EXPECT_FALSE(lastEntry(*plain).contains("Fitting")) << "no function was chosen";
}

TEST_F(ConstantStimuli, WithoutAFitOrThresholdTheScoresAreStillReported)
{
    struct Case {
        const char* name;
        Dictionary changes;
        const char* reason;
    };
    const Case cases[] = {
        // Scores that fall cannot come from an increasing function.
        {"falling scores, increasing family", {{"FittingDirection", "Increasing"}},
         "cannot be fitted to the scores (100, 75, 50 %); the scores are reported without a fit"},
        {"a display-gamma model", {{"FittingName", "Gamma Power"}},
         "cannot be fitted to the scores (100, 75, 50 %); the scores are reported without a fit"},
        // A criterion at the upper asymptote is never reached: the fit gives no threshold, and says so
        // rather than keep its parameters without one.
        {"criterion of 100 %", {{"Criterion", "100"}},
         "fit gives no threshold: the criterion (100 %) lies outside the fitted function's range (50 % to 100 %); "
         "the scores are reported without a fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        Dictionary properties = customLevels(3, 4);
        // The changes are laid over the custom list, so each case differs from the others in its
        // fit settings alone.
        properties.addEntries(c.changes);
        auto method = make(properties, std::nullopt, &fresh);
        ASSERT_TRUE(method);
        log.clear();
        // With four trials per level, 4, 3 and 2 hits give 100, 75 and 50 %, the scores quoted in
        // the expected reasons.
        driver(*method, &fresh).runUntilFinished(hitsPerLevel({{1, 4}, {2, 3}, {3, 2}}));

        const Dictionary last = lastEntry(*method);
        EXPECT_EQ(last.value("Scoring"), Value(Array{100.0, 75.0, 50.0}));
        // A fit that could not be made says why in the file as well as in the log, and holds no
        // parameters.
        const Dictionary fitting = last.dictionaryValue("Fitting");
        EXPECT_TRUE(fitting.contains(kNotFittedKey));
        EXPECT_FALSE(fitting.contains("Alpha") || fitting.contains("Beta"));
        EXPECT_TRUE(fitting.stringValue("Note").startsWith("Not fitted: the ")) << fitting.stringValue("Note").toStdString();
        EXPECT_TRUE(log.contains("Warning in Constant Stimuli event 'Levels': the "));
        EXPECT_TRUE(log.contains(c.reason)) << log.lines().join('\n').toStdString();
        EXPECT_FALSE(last.contains("Threshold"));
        EXPECT_FALSE(last.contains("Slope"));
        // A fit that fails costs the estimate, not the session: it is logged as a warning, and the
        // run must not enter its error state.
        EXPECT_FALSE(fresh.IsError());
    }
}

TEST_F(ConstantStimuli, TheSettingsDumpNamesSpacingAndFunction)
{
    auto method = make(with(test::uniformConstantStimuli(3, "0.5", "2", 4),
                            {{"SelectionLevel", "Log 10"}, {"FittingDirection", "Decreasing"}, {"MissRate", "2"}}));
    ASSERT_TRUE(method);
    method->NSLog();
    // Whole lines are compared, tabs included. Bounds are printed with six decimals whatever their
    // text in the settings, rates are printed in percent, and direction and function name are
    // joined into one label.
    for (const char* line : {"\tConstant Stimuli Event:", "\t\tNbLevels: 3", "\t\tTrialsLevel: 4",
                             "\t\tMinLevel: 0.500000", "\t\tMaxLevel: 2.000000", "\t\tLog10 Selection",
                             "\t\tvariableName: [Contrast]", "\t\tPreferred Psychometric Function:Decreasing Logistic",
                             "\t\tMiss Rate: 2%", "\t\tChance Level: 50%", "\t\tCriterion: 75%"})
        EXPECT_TRUE(log.lines().contains(line)) << line;

    // "None" is a choice: the dump says the scores go unfitted and leaves out the fit's rates.
    auto unfitted = make(with(test::uniformConstantStimuli(3, "0.5", "2", 4), {{"FittingName", "None"}}));
    ASSERT_TRUE(unfitted);
    // Removes the first method's dump, whose "Miss Rate" line would otherwise fail the check that
    // this one has none.
    log.clear();
    unfitted->NSLog();
    EXPECT_TRUE(log.lines().contains("\t\tNo psychometric function: the scores per level are reported without a fit"));
    EXPECT_FALSE(log.contains("Miss Rate")) << qPrintable(log.lines().join(u'\n'));
    EXPECT_FALSE(log.contains("should be an error"));
}

// Through the runner's factory and trial loop: the creator registered for "Constant Stimuli", a
// procedure child answering as a subject, and the result record the session data file keeps.
TEST_F(ConstantStimuli, TheFactoryBuildsItAndTheTrialLoopRunsItToItsResults)
{
    // Has to stand before the registrations below, so that they are undone at the end of the test
    // and do not reach the tests that follow.
    test::ScopedEventCreators restoreCreators;
    startUpMethods();
    std::vector<test::ObserverProcedure*> observers;
    // Registered under the name that the procedure node gives as "ProcedureName", so the factory
    // builds the simulated subject there. The observers are collected as plain pointers; the
    // events built below own them, so the pointers are valid as long as those events are.
    eventCreators().add("Procedure", "nAFC",
                        test::observerProcedureCreator("[Contrast]", hitsPerLevel({{1, 2}, {2, 3}, {3, 4}}), &observers));
    // Starts the trial count at 0, so that it reads 12 after the 3 levels of 4 trials.
    run.setTrialWith(Value(0));
    auto root = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Experiment", "Experiment", false, 0));
    const auto procedure = test::treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}});
    root->insertChild(test::treeNode("Method", "Levels", customLevels(3, 4), {procedure}), 0);
    // The group's children become the events, so the method, its only child, is the first of them.
    std::optional<EventList> events = run.processGroupEvent(root);
    ASSERT_TRUE(events);
    auto* method = dynamic_cast<ConstantStimuliMethod*>(events->front().get());
    ASSERT_TRUE(method);
    EXPECT_EQ(method->getEventType(), EventType::ConstantStimuli);
    EXPECT_TRUE(log.contains("\tConstant Stimuli Event:"));

    EXPECT_TRUE(run.Run(*events).isEmpty());
    ASSERT_EQ(observers.size(), 1u);
    EXPECT_EQ(observers[0]->levels.size(), 12u);
    EXPECT_TRUE(method->isEventFinished());
    EXPECT_EQ(run.getTrial(), Value(12));

    // The result list is read after this call, which gathers the records from the events of the
    // finished run.
    run.collectResults(&*events);
    const Array results = run.getResultsList();
    // The record is looked up by name, since the list may hold records of other events and its
    // order is not part of this test.
    const auto found = std::find_if(results.begin(), results.end(), [](const Value& record) {
        return record.toDictionary().value("MethodName") == Value("Levels (Choice)");
    });
    ASSERT_NE(found, results.end());
    const Dictionary record = found->toDictionary();
    // 2, 3 and 4 hits of 4 are 50, 75 and 100 %. Unlike in the method's own report, the arrays are
    // wrapped here in a dictionary and found under "Data".
    EXPECT_EQ(record.dictionaryValue("Scoring").value("Data"), Value(Array{50.0, 75.0, 100.0}));
    EXPECT_EQ(record.dictionaryValue("Levels").value("Data"), Value(Array{1.0, 2.0, 3.0}));
    EXPECT_EQ(record.value("Type"), Value("Constant"));
    EXPECT_EQ(record.dictionaryValue("Fitting").value("FittingFunction"), Value(5));
    // The 50 % at level 1 and the 100 % at level 3 lie equally far from the 75 % criterion, so the
    // fitted curve must cross it at level 2.
    EXPECT_NEAR(record.dictionaryValue("Threshold").doubleValue("Mean"), 2.0, 0.01) << "the scores are symmetric";
    // The levels presented are kept per trial, 12 values, next to the three scores per level.
    EXPECT_EQ(record.dictionaryValue("Level Value").value("Data").toArray().count(), 12);
}

}  // namespace
}  // namespace tp
