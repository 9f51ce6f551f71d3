// The Bayesian method driven as the runner drives it: training and scored trials, what each trial
// reports, interleaved instances each on its own grid, the answers it scores as correct or as half,
// the settings it refuses, its settings dump, and simulated observers whose threshold it finds.

#include "methods/estimates/EstimateRecord.h"
#include "methods/trialmethods/BayesianMethod.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "support/methods/MethodDriver.h"
#include "support/PropertyChanges.h"
#include "support/methods/SimulatedObserver.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace tp {
namespace {

using test::with;

// Short names for the two answers the scripted observers below give; in this file a hit counts as
// correct and a miss as wrong.
constexpr long C = ProcedureResponse::Hit;
constexpr long W = ProcedureResponse::Miss;

// Level "Contrast" on a small Weibull grid: alpha 0.5..3 (8), beta 1..5 (5), levels 0.2..4 (9).
Dictionary bayesian(int training, int trials)
{
    // All settings are texts. The three rates are percentages, which the fitting later reports as
    // 0.01, 0.5 and 0.75. ParametersRange lists minimum, maximum and count for alpha, beta and
    // level in that order, and an entry may also name a variable, such as [Top].
    return Dictionary{{"MethodName", "Bayesian"},
                      {"NameLevel", "Contrast"},
                      {"NbTraining", QString::number(training)},
                      {"NbTrials", QString::number(trials)},
                      {"SelectionLevel", "Uniform"},
                      {"FittingName", "Weibull"},
                      {"FittingDirection", "Increasing"},
                      {"MissRate", "1"},
                      {"ChanceLevel", "50"},
                      {"Criterion", "75"},
                      {"ParametersRange", Array{"0.5", "3", "8", "1", "5", "5", "0.2", "4", "9"}}};
}

Array ranges(std::initializer_list<const char*> texts)
{
    Array list;
    for (const char* text : texts)
        list.append(text);
    return list;
}

EventList children(std::initializer_list<long> types)
{
    // Filled in a loop because the elements of an initializer list are const, so the move-only
    // unique pointers could not be moved out of one. The name Choice is the one the hand-written
    // answer records carry as EventName.
    EventList list;
    for (long type : types)
        list.push_back(std::make_unique<test::StandInEvent>(type, "Choice"));
    return list;
}

class Bayesian : public ::testing::Test {
protected:
    std::unique_ptr<BayesianMethod> make(const Dictionary& properties, std::optional<Array> trials = std::nullopt)
    {
        // The Text child shows that events other than procedures are accepted beside the single
        // procedure. The method is given the address of the fixture's run, so the variables it
        // sets and the errors it raises are read from there.
        EventCreation creation{properties, "Method", "Bayes", children({EventType::Text, EventType::NAFC}), &run,
                               nullptr, std::move(trials)};
        return BayesianMethod::createEvent(creation);
    }
    test::MethodDriver driver(BayesianMethod& method) { return test::MethodDriver(run, method, "[Contrast]"); }
    static Dictionary entry(const BayesianMethod& method, qsizetype i)
    {
        return method.getReport().at(i).toDictionary();
    }

    // Declared before the experiment, so it is constructed first and destroyed last, and the
    // capture spans the experiment's whole life.
    LogCapture log;
    Experiment run;
};

TEST_F(Bayesian, TrainingThenScoredTrialsUntilTheFitting)
{
    // Fixes the sequence of random(), so the run and its training levels repeat from one execution
    // to the next.
    srandom(7);
    auto method = make(bayesian(3, 10));
    ASSERT_TRUE(method);
    auto drive = driver(*method);
    // The observer is a sharp step at 1.5, correct above it and wrong otherwise. The run ends by
    // itself after 3 + 10 = 13 trials; the limit of 100 merely stops a method that does not
    // finish.
    const int trials = drive.runUntilFinished([](float level) { return level > 1.5f ? C : W; }, 100);
    EXPECT_EQ(trials, 13);
    EXPECT_TRUE(method->isEventFinished());
    const BayesianData& grid = method->grid(0);
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        // The axis holds doubles while the driver saw the level as a float, so the axis value is
        // narrowed before the exact comparison.
        EXPECT_TRUE(std::any_of(grid.levelValues.begin(), grid.levelValues.end(),
                                [&](double level) { return float(level) == drive.levels[std::size_t(t)]; }))
            << "a training level is a level of the axis";
    }
    // Trials are numbered from 0 with the training included, so the first scored one is #3 and the
    // last #12. Only the scored ones log a correct or wrong response, hence 10 and not 13.
    EXPECT_TRUE(log.contains("* 0 Testing Intensity #3 = "));
    EXPECT_TRUE(log.contains("0 Testing Intensity #12 = "));
    EXPECT_EQ(log.lines().count("Correct Response") + log.lines().count("Wrong Response"), 10);

    // Every trial presented is in the report, the training ones too, each with the level it
    // presented; the estimate stays the prior's until the first scored answer.
    ASSERT_EQ(method->getReport().count(), 13);
    // Under a uniform prior the posterior mean is the plain average of the axis: (0.5 + 3) / 2 =
    // 1.75 for alpha over its 8 values and (1 + 5) / 2 = 3 for beta over its 5. Training answers
    // must leave both where they are.
    const double priorAlpha = std::accumulate(grid.alphaValues.begin(), grid.alphaValues.end(), 0.0) / 8.0;
    const double priorBeta = std::accumulate(grid.betaValues.begin(), grid.betaValues.end(), 0.0) / 5.0;
    for (qsizetype i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        const Dictionary e = entry(*method, i);
        EXPECT_EQ(e.value("Instance Index"), Value(0));
        EXPECT_EQ(e.value("Kind"), Value("Method"));
        // The fitting is attached to the entry of the instance's last trial and to no earlier one.
        // The report numbers trials from 1, unlike the log.
        EXPECT_EQ(e.contains("Fitting"), i == 12);
        const Dictionary info = e.dictionaryValue("Trial Info");
        EXPECT_EQ(info.value("Index Trial"), Value(int(i + 1)));
        EXPECT_EQ(info.value("Parameter Value"), Value(drive.levels[std::size_t(i)]));
        if (i < 3) {
            EXPECT_NEAR(info.doubleValue("Alpha"), priorAlpha, 1e-6);
            EXPECT_NEAR(info.doubleValue("Beta"), priorBeta, 1e-6);
        }
    }

    const Dictionary last = entry(*method, 12);
    EXPECT_EQ(last.value("Type"), Value("Bayesian"));
    const Dictionary fitting = last.dictionaryValue("Fitting");
    // The fitting keeps the estimate in double, whereas the trial information holds it as a float;
    // comparing the latter with the unrounded mean would fail.
    EXPECT_EQ(fitting.value("Alpha"), Value(grid.meanAlpha));
    EXPECT_EQ(fitting.value("Beta"), Value(grid.meanBeta));
    EXPECT_EQ(last.dictionaryValue("Trial Info").value("Alpha"), Value(float(grid.meanAlpha)));
    EXPECT_EQ(fitting.value("Chance Level"), Value(0.5));
    EXPECT_EQ(fitting.value("Miss Rate"), Value(0.01));
    EXPECT_EQ(fitting.value("Criterion"), Value(0.75));
    EXPECT_EQ(fitting.value("FittingFunction"), Value(1));
    EXPECT_EQ(fitting.value("Variable Name"), Value("Contrast"));
    EXPECT_EQ(fitting.arrayValue("Levels").count(), 9);
    EXPECT_EQ(fitting.arrayValue("Levels").at(8), Value(4.0));
    // Rebuilds the totals from the fitting's per-level lists. Scoring is a percentage of the
    // samples at that level, and a level without samples must report 0, not the result of 0 / 0.
    int samples = 0, correct = 0;
    for (qsizetype l = 0; l < 9; ++l) {
        const int n = fitting.arrayValue("Nb Samples").at(l).toInt();
        samples += n;
        const float score = fitting.arrayValue("Scoring").at(l).toFloat();
        EXPECT_EQ(score, n ? 100.0f * float(grid.nbCorrect[std::size_t(l)]) / float(n) : 0.0f);
        correct += grid.nbCorrect[std::size_t(l)];
    }
    EXPECT_EQ(samples, 10);
    // Counts the expected correct answers from the levels presented, starting at index 3, because
    // the three training answers do not enter the grid.
    int answeredCorrectly = 0;
    for (std::size_t t = 3; t < 13; ++t)
        answeredCorrectly += drive.levels[t] > 1.5f ? 1 : 0;
    EXPECT_EQ(correct, answeredCorrectly);

    // The training trials are left out by design; the fit says which trials it came from.
    EXPECT_EQ(fitting.value("Training Trials"), Value(3));
    EXPECT_EQ(fitting.value("Never Above Chance"), Value(false));
    EXPECT_TRUE(fitting.stringValue("Note").endsWith("Estimated from trials 4 to 13 (trials 1 to 3 were training)."))
        << fitting.stringValue("Note").toStdString();
}

TEST_F(Bayesian, AnEstimateFromAnswersNeverAboveChanceIsMarked)
{
    // Every answer a miss. On the small grid alpha stays among the levels the scored trials tested;
    // with alphas up to twice the highest level it goes beyond them.
    struct Case {
        const char* name;
        const char* alphaMax;
        bool outside;
        const char* notePrefix;
    };
    // The levels stop at 4. An alpha axis ending at 3 cannot place the estimate beyond them, while
    // one ending at 8 can, since unbroken misses push alpha towards the top of its axis.
    const Case cases[] = {
        {"alpha within the levels", "3", false, "Performance never above chance (50 %); answers below chance"},
        {"alpha beyond the levels", "8", true, "Alpha outside the levels tested ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        Dictionary properties = bayesian(2, 12);
        properties.setValue("ParametersRange", ranges({"0.5", c.alphaMax, "8", "1", "5", "5", "0.2", "4", "9"}));
        EventCreation creation{properties, "Method", "Bayes", children({EventType::Text, EventType::NAFC}), &fresh,
                               nullptr, std::nullopt};
        auto method = BayesianMethod::createEvent(creation);
        ASSERT_TRUE(method);
        // Seeded again for each case, so both start from the same random sequence and differ only
        // in the alpha range.
        srandom(7);
        EXPECT_EQ(test::MethodDriver(fresh, *method, "[Contrast]").runUntilFinished([](float) { return W; }, 100), 14);
        const Dictionary fitting = method->getReport().last().toDictionary().dictionaryValue("Fitting");
        SCOPED_TRACE(describe(fitting).toStdString());
        EXPECT_EQ(fitting.value("Never Above Chance"), Value(true));
        EXPECT_EQ(fitting.value("Outside Tested Levels"), Value(c.outside));
        // 4 is the highest level of the axis, so the flag must agree with the estimate itself and
        // not merely with the table.
        EXPECT_EQ(fitting.doubleValue("Alpha") > 4.0, c.outside);
        // Twelve misses out of twelve at a chance level of 0.5 have probability 0.5^12 = 1/4096,
        // about 0.00024, which is where p < 0.001 comes from. The phrase is searched without its
        // first letter because it is capitalised only where it opens the note; in the second case
        // the remark on alpha comes first.
        const QString note = fitting.stringValue("Note");
        EXPECT_TRUE(note.startsWith(QString::fromUtf8(c.notePrefix)));
        // Every answer wrong is below chance, and said so.
        EXPECT_TRUE(note.contains("erformance never above chance (50 %); answers below chance (binomial test "
                                  "p < 0.001): the response keys may have been swapped or the instruction misread."));
        EXPECT_EQ(fitting.value(kChanceFindingKey), Value("Below Chance"));
        EXPECT_EQ(fitting.value(kAnswersAtChanceKey), Value(true));
        // The posterior of alpha must be narrower than its prior: the answers did carry
        // information, even though all of them were wrong.
        EXPECT_GT(fitting.doubleValue(kAlphaPosteriorStdKey), 0.0);
        EXPECT_GT(fitting.doubleValue(kAlphaPriorStdKey), fitting.doubleValue(kAlphaPosteriorStdKey));
        EXPECT_TRUE(note.endsWith(" Estimated from trials 3 to 14 (trials 1 to 2 were training)."));
    }
}

TEST_F(Bayesian, WithoutTrainingTheFirstPrerunBuildsTheGridAndChooses)
{
    auto method = make(bayesian(0, 2));
    ASSERT_TRUE(method);
    EXPECT_FALSE(method->grid(0).isBuilt()) << "built at the instance's first trial";
    // The first Prerun does three things in order: it builds the grid, picks the level and writes
    // it to the experiment variable. That variable is a float, hence the cast in the comparison
    // below.
    method->Prerun(std::nullopt);
    EXPECT_TRUE(method->grid(0).isBuilt());
    EXPECT_TRUE(log.contains("initBayesian #0 - Alpha: [0.500000-3.000000]/8\tBeta: [1.000000-5.000000]/5\tLevel: "
                             "[0.200000-4.000000]/9"));
    EXPECT_TRUE(log.contains(QString::asprintf("* 0 Testing Intensity #0 = %f", method->grid(0).selectedLevel)));
    EXPECT_EQ(run.getFloatVariable("[Contrast]"), float(method->grid(0).selectedLevel));
    // Hands the method the answer record a child event would have left. With no training this
    // first answer already counts, so the log shows one scored response.
    method->Run(Array{Dictionary{{"Response", C}, {"EventName", "Choice"}}}, std::nullopt, 1.0);
    EXPECT_EQ(log.lines().count("Correct Response"), 1) << "every trial is scored";
}

// An answer counts as correct where the procedure calls it right or, without a rule, where it is a
// yes; an unsure answer counts half and leaves the grid as it was, whatever code its mode gives it.
TEST_F(Bayesian, RightAnswersOfEveryProcedureCountAndAnUnsureOneHalf)
{
    enum Count { Correct, Wrong, Half };
    struct Case {
        const char* name;
        Dictionary record;  // empty: no record
        Count count;
    };
    // Builds the record a procedure leaves. The Unsure key is written only when asked for, so
    // ordinary answers are tested without it. The key matters because an unsure answer may carry
    // the code of a miss and could not be told apart by its code.
    const auto answer = [](long code, bool unsure = false) {
        Dictionary record{{"Response", code}, {"EventName", "Choice"}};
        if (unsure)
            record.setValue("Unsure", true);
        return record;
    };
    const Case cases[] = {
        {"hit", answer(C), Correct},
        {"correct rejection of a yes/no with a rule", answer(ProcedureResponse::CorrectRejection), Correct},
        {"test interval", answer(ProcedureResponse::Test), Correct},
        {"yes of a yes/no without a rule", answer(ProcedureResponse::Yes), Correct},
        {"miss", answer(W), Wrong},
        {"false alarm", answer(ProcedureResponse::FalseAlarm), Wrong},
        {"no of a yes/no without a rule", answer(ProcedureResponse::No), Wrong},
        {"standard interval", answer(ProcedureResponse::Standard), Wrong},
        {"no response", answer(ProcedureResponse::NoResponse), Wrong},
        {"aborted", answer(ProcedureResponse::Aborted), Wrong},
        {"no record", Dictionary(), Wrong},
        {"unsure of a yes/no without a rule", answer(ProcedureResponse::Unsure), Half},
        {"unsure of a yes/no with a rule, given a miss's code", answer(W, true), Half},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own experiment and method, so it is judged on the first answer of an
        // untouched grid.
        Experiment fresh;
        EventCreation creation{bayesian(0, 5), "Method", "Bayes", children({EventType::NAFC}), &fresh, nullptr,
                               std::nullopt};
        auto method = BayesianMethod::createEvent(creation);
        ASSERT_TRUE(method);
        method->Prerun(std::nullopt);
        // A copy, taken after Prerun has built the grid and before Run can change it; a reference
        // would compare the prior with itself.
        const std::vector<double> prior = method->grid(0).prior;
        // An empty dictionary stands for no record at all, so the method receives an empty array;
        // a missing answer is scored as wrong.
        method->Run(c.record.isEmpty() ? Array() : Array{c.record}, std::nullopt, 1.0);
        const BayesianData& grid = method->grid(0);
        // Exactly one counter moves for a correct or an unsure answer and neither for a wrong one.
        // The prior moves for correct and wrong answers alike.
        EXPECT_EQ(std::accumulate(grid.nbCorrect.begin(), grid.nbCorrect.end(), 0), c.count == Correct ? 1 : 0);
        EXPECT_EQ(std::accumulate(grid.nbUnsure.begin(), grid.nbUnsure.end(), 0), c.count == Half ? 1 : 0);
        EXPECT_EQ(grid.prior == prior, c.count == Half) << "only an unsure answer leaves the grid as it was";
    }

    // The scores count an unsure answer half: four unsure answers and one right score 60 %.
    srandom(3);
    // Drops the messages of the cases above, which include unsure responses, so that the count of
    // 4 at the end belongs to this run alone.
    log.clear();
    auto method = make(bayesian(0, 5));
    ASSERT_TRUE(method);
    driver(*method).script({ProcedureResponse::Unsure, ProcedureResponse::Unsure, ProcedureResponse::Unsure,
                            ProcedureResponse::Unsure, C});
    ASSERT_TRUE(method->isEventFinished());
    const Dictionary fitting = entry(*method, 4).dictionaryValue("Fitting");
    double counted = 0.0;
    int samples = 0;
    for (qsizetype l = 0; l < fitting.arrayValue("Levels").count(); ++l) {
        const int n = fitting.arrayValue("Nb Samples").at(l).toInt();
        // Turns each percentage back into a number of answers. Four halves and one full answer
        // make 3 out of 5, the 60 % stated above, however the trials were spread over the levels.
        counted += n * fitting.arrayValue("Scoring").at(l).toDouble() / 100.0;
        samples += n;
    }
    EXPECT_EQ(samples, 5);
    EXPECT_NEAR(counted, 3.0, 1e-5);
    EXPECT_EQ(log.lines().count("Unsure Response"), 4);
}

TEST_F(Bayesian, InstancesTakeTurnsEachOnAGridOfItsOwnRanges)
{
    // Gives [Top] a value in the experiment itself, different from both trial entries. The axis
    // ends checked below, 2 and 8, can therefore come only from the entry of each instance.
    run.setVariableWithFloatValue("[Top]", 1.0f);
    const Array trials{Dictionary{{"[Top]", "2"}, {"ConditionName", "Near"}},
                       Dictionary{{"[Top]", "8"}, {"ConditionName", "Far"}}};
    auto method =
        make(with(bayesian(1, 2), {{"ParametersRange", ranges({"0.5", "3", "8", "1", "5", "5", "0.2", "[Top]", "9"})}}),
             trials);
    ASSERT_TRUE(method);
    EXPECT_EQ(method->nbInstances(), 2);
    auto drive = driver(*method);
    std::vector<unsigned> instances;
    // The instance is noted before its trial runs, since the trial moves the method on to the next
    // one. The bound of 20 keeps a method that never finishes from hanging the test; 2 instances
    // of 1 + 2 trials need 6.
    while (!method->isEventFinished() && instances.size() < 20) {
        instances.push_back(method->currentInstance());
        drive.trial(C);
    }
    EXPECT_EQ(instances, (std::vector<unsigned>{0, 1, 0, 1, 0, 1}));
    // Each grid is built from the ranges evaluated for its own instance, so the same text [Top]
    // ends one axis at 2 and the other at 8.
    EXPECT_EQ(method->grid(0).levelValues.back(), 2.0);
    EXPECT_EQ(method->grid(1).levelValues.back(), 8.0);
    EXPECT_EQ(drive.data[1], trials.at(1).toDictionary()) << "the children get the instance's entry";
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_TRUE(method->isInstanceFinished(i));
        EXPECT_EQ(method->grid(i).nbTrials, 3u);
    }
    // Each instance's last trial carries its fitting.
    EXPECT_TRUE(entry(*method, 4).contains("Fitting"));
    EXPECT_TRUE(entry(*method, 5).contains("Fitting"));
    EXPECT_EQ(entry(*method, 5).value("Instance Index"), Value(1));
}

TEST_F(Bayesian, RandomOrdersDrawTheFirstInstanceAndTheNextOnes)
{
    const Array trials{Dictionary{{"[Size]", "1"}}, Dictionary{{"[Size]", "2"}}, Dictionary{{"[Size]", "3"}}};
    auto method = make(bayesian(0, 2), trials);
    ASSERT_TRUE(method);
    auto drive = driver(*method);
    drive.info = Dictionary{{"ConditionOrder", 5}, {"TrialOrder", 1}};
    srandom(3);
    // Predicts the method's first draw: the same seed is set twice, once to take the number here
    // and once for the method. This holds only while the choice of instance is the first use of
    // random() in the trial. Size is the instance index plus 1, hence first + 1 below.
    const long first = random() % 3;
    srandom(3);
    drive.trial(C);
    EXPECT_EQ(run.getFloatVariable("[Size]"), float(first + 1));
    // Three instances of two trials make 6, and one has already been run.
    EXPECT_EQ(drive.runUntilFinished([](float) { return C; }), 5);
}

TEST_F(Bayesian, SetUpErrorsRefuseTheMethod)
{
    struct Case {
        const char* name;
        std::initializer_list<long> children;
        std::initializer_list<std::pair<QString, Value>> changes;
        std::optional<Array> trials;
        const char* error;
    };
    // Each case changes one thing in an otherwise valid set-up, so the message can come only from
    // that change. In the last one the count is a plain number, which lets the method refuse it
    // while being created; the next test covers a count held in a variable.
    const Case cases[] = {
        {"no procedure", {EventType::Text}, {}, std::nullopt,
         "Error in Method event 'Bayes': number of provided responses (0) is not valid"},
        {"two procedures", {EventType::NAFC, EventType::Disc}, {}, std::nullopt,
         "Error in Method event 'Bayes': number of provided responses (2) is not valid"},
        {"an empty trial list", {EventType::NAFC}, {}, Array(),
         "Error in Method event 'Bayes': the trial list of its Trial Design holds no trial"},
        {"no level name", {EventType::NAFC}, {{"NameLevel", nullptr}}, std::nullopt,
         "Error in event 'Bayes': parameter name not set"},
        {"a level in use", {EventType::NAFC}, {{"NameLevel", "Taken"}}, std::nullopt,
         "Warning in event 'Bayes': parameter name 'Taken' already declared in a different event"},
        {"no scored trial", {EventType::NAFC}, {{"NbTrials", "0"}}, std::nullopt,
         "Error in Bayesian event 'Bayes': 'NbTrials' is 0, so an instance would never finish"},
        {"negative training", {EventType::NAFC}, {{"NbTraining", "-1"}}, std::nullopt,
         "Error in Bayesian event 'Bayes': 'NbTraining' is -1, so an instance would never finish"},
        {"an unknown selection", {EventType::NAFC}, {{"SelectionLevel", "Cubic"}}, std::nullopt,
         "Error in Bayesian event 'Bayes': the selection 'Cubic' is neither 'Uniform' nor 'Log 10'"},
        {"no psychometric function", {EventType::NAFC}, {{"FittingName", "Gamma Power"}}, std::nullopt,
         "Error in Bayesian event 'Bayes': 'Increasing Gamma Power' is not a psychometric function"},
        {"eight ranges", {EventType::NAFC}, {{"ParametersRange", ranges({"0.5", "3", "8", "1", "5", "5", "0.2", "4"})}},
         std::nullopt, "Error in Bayesian event 'Bayes': 'ParametersRange' holds 8 texts instead of 9"},
        {"one beta", {EventType::NAFC},
         {{"ParametersRange", ranges({"0.5", "3", "8", "1", "5", "1", "0.2", "4", "9"})}}, std::nullopt,
         "Error in Bayesian event 'Bayes': the Beta axis has 1 samples; a grid needs at least 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Experiment fresh;
        // Declared before the method is created, so that a level named Taken, whose variable would
        // be [Taken], meets an existing one.
        fresh.setVariableWithFloatValue("[Taken]", 1.0f);
        // A capture for each case, so a message from an earlier case cannot satisfy the check of a
        // later one.
        LogCapture captured;
        EventCreation creation{with(bayesian(0, 5), c.changes), "Method", "Bayes", children(c.children), &fresh,
                               nullptr, c.trials};
        auto method = BayesianMethod::createEvent(creation);
        EXPECT_FALSE(method);
        EXPECT_TRUE(fresh.IsError());
        EXPECT_TRUE(captured.contains(c.error));
    }
}

TEST_F(Bayesian, ACountEvaluatedBelowTwoStopsTheRunAtTheInstancesFirstTrial)
{
    // The value 1 makes the alpha axis too short, but the range holds only the variable's name, so
    // the count is not looked at until the instance's first trial evaluates it.
    run.setVariableWithFloatValue("[Count]", 1.0f);
    const Array counted = ranges({"0.5", "3", "[Count]", "1", "5", "5", "0.2", "4", "9"});
    auto method = make(with(bayesian(0, 5), {{"ParametersRange", counted}}));
    ASSERT_TRUE(method) << "not known when the method is built";
    EXPECT_FALSE(run.IsError());
    auto drive = driver(*method);
    drive.trial(C);
    EXPECT_TRUE(run.IsError());
    EXPECT_TRUE(log.contains("Error in Bayesian event 'Bayes': the Alpha axis of instance 0 has 1 samples; a grid "
                             "needs at least 2"));
    EXPECT_FALSE(method->grid(0).isBuilt());
    // The trial was stopped before it could be presented, so nothing may appear in the report.
    EXPECT_TRUE(method->getReport().isEmpty());
}

TEST_F(Bayesian, AGridWhereTheFunctionGivesNoProbabilityStopsTheRunAtTheInstancesFirstTrial)
{
    // Every axis from 0: a Weibull of alpha 0 has no value at level 0, which would pass for the most
    // informative level and leave every answer there unused.
    const Array fromZero = ranges({"0", "100", "20", "0", "100", "20", "0", "100", "20"});
    auto method = make(with(bayesian(0, 5), {{"ParametersRange", fromZero}}));
    ASSERT_TRUE(method);
    auto drive = driver(*method);
    // Twenty samples from 0 to 100 lie 100 / 19 = 5.26316 apart. The message names that beta and
    // not 0, because a power of exponent 0 is 1 even for 0 / 0.
    drive.trial(C);
    EXPECT_TRUE(run.IsError());
    EXPECT_TRUE(log.contains("Error in Bayesian event 'Bayes': the Increasing Weibull function gives no probability "
                             "at alpha 0, beta 5.26316 and level 0; the ranges of alpha, beta and level must keep to "
                             "where it is defined"))
        << qPrintable(log.lines().join(u'\n'));
    // The fault can be found only once the tables exist, so the grid has to be released again
    // afterwards.
    EXPECT_FALSE(method->grid(0).isBuilt());
    EXPECT_TRUE(method->getReport().isEmpty());
}

TEST_F(Bayesian, AnAnswerTheGridHeldImpossibleIsAWarning)
{
    // No guesses, no lapses and every level 0: the grid is certain of a wrong answer.
    const Array zeroLevels = ranges({"1", "3", "3", "1", "5", "3", "0", "0", "2"});
    auto method =
        make(with(bayesian(0, 3), {{"ChanceLevel", "0"}, {"MissRate", "0"}, {"ParametersRange", zeroLevels}}));
    ASSERT_TRUE(method);
    auto drive = driver(*method);
    drive.trial(C);
    EXPECT_TRUE(log.contains("Warning in Bayesian event 'Bayes': the grid gave a correct answer at level 0.000000 a "
                             "probability of 0; its estimate is left unchanged"));
    // Unlike a grid that cannot be built, an impossible answer does not stop the run: it is logged
    // and the prior keeps its nine equal weights.
    EXPECT_FALSE(run.IsError());
    EXPECT_EQ(method->grid(0).prior, std::vector<double>(9, 1.0 / 9.0));
}

TEST_F(Bayesian, TheSettingsDump)
{
    run.setVariableWithFloatValue("[Top]", 4.0f);
    auto method = make(with(bayesian(2, 30), {{"SelectionLevel", "Log 10"},
                                              {"MissRate", "2"},
                                              {"ParametersRange", ranges({"0.5", "3", "8", "1", "5", "5", "0.2",
                                                                          "[Top]", "9"})}}));
    ASSERT_TRUE(method);
    // Discards what was logged while the method was created, since the comparison below is with
    // the whole list of lines.
    log.clear();
    // Range numbers are printed with six decimals, the counts too, while a range given by a
    // variable keeps its name: the upper level appears as [Top] although it holds 4.
    method->NSLog();
    EXPECT_EQ(log.lines(), (QStringList{"\tBayesian Event:",
                                        "\t\tvariableName: [Contrast]",
                                        "\t\tNumber of Testing Trials: 30",
                                        "\t\tNumber of Training Trials: 2",
                                        "\t\tLog10 Selection",
                                        "\t\tvariableName: [Contrast]",
                                        "\t\tAlpha: [0.500000,3.000000] with 8.000000 samples",
                                        "\t\tBeta: [1.000000,5.000000] with 5.000000 samples",
                                        "\t\tLevel: [0.200000,[Top]] with 9.000000 samples",
                                        "\t\tIncreasing Weibull Model",
                                        "\t\tMiss Rate: 2%",
                                        "\t\tChance Level: 50%",
                                        "\t\tCriterion: 75%"}));
}

// Simulated observers of a Weibull with alpha 1.5, beta 3, a guess rate of 0.5 and a lapse rate of
// 0.01, on a grid of 40 alphas, 20 betas and 50 levels: after 100 scored trials the posterior means
// of alpha average within 5 % of the truth. Over other sets of 10 observers the average lies between
// 1.46 and 1.53.
TEST(BayesianObservers, APosteriorMeanFindsTheThreshold)
{
    LogCapture quiet;
    // Only the number of trials and the ranges change. The guess and lapse rates of the grid
    // remain 50 % and 1 %, the same as the observers', so alpha and beta are all it has to find,
    // and both true values lie inside their axes.
    const Dictionary properties =
        with(bayesian(0, 100), {{"ParametersRange", ranges({"0.5", "3", "40", "1", "6", "20", "0.1", "4", "50"})}});
    double sum = 0.0;
    const int observers = 10;
    for (int i = 0; i < observers; ++i) {
        Experiment run;
        EventCreation creation{properties, "Method", "Bayes", children({EventType::NAFC}), &run, nullptr, std::nullopt};
        auto method = BayesianMethod::createEvent(creation);
        ASSERT_TRUE(method);
        // Seeds 200 to 209 give ten different observers that answer the same way each time the
        // test runs, which makes the average below repeatable.
        test::SimulatedObserver observer(1, 1.5, 3.0, 0.5, 0.01, unsigned(200 + i));
        test::MethodDriver drive(run, *method, "[Contrast]");
        // The run has to end by itself at the 100 scored trials; 1000 is only a stop for a method
        // that does not finish.
        EXPECT_EQ(drive.runUntilFinished([&](float level) { return observer.respond(level); }, 1000), 100);
        sum += method->getReport().last().toDictionary().dictionaryValue("Fitting").doubleValue("Alpha");
    }
    // The tolerance is 0.05 x 1.5 = 0.075 on the average of ten estimates; a single observer may
    // stray further without failing the test.
    EXPECT_NEAR(sum / observers, 1.5, 0.05 * 1.5);
}

}  // namespace
}  // namespace tp
