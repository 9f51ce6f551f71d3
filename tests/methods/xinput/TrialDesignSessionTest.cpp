// A trial design session on Xvfb, as the designer starts one: two conditions of a "Size" variable,
// interleaved, handed as instances to a staircase over the two-interval forced choice the methods
// register at start-up, which shows a text target in each interval. The intervals are shown through
// the real frame loop paced by a fixed 60 Hz refresh. A simulated subject presses Escape through
// XTest to start and to leave the end message, and answers every trial with the key of an interval:
// the target's while the level is above 9.5, the other one below, so that each staircase's levels,
// answers and threshold are known beforehand. They are read back from the session data file and
// the events report.

#include <gtest/gtest.h>

#include "support/methods/ForcedChoiceSettings.h"
#include "support/methods/StaircaseSettings.h"

#include "support/methods/MethodSession.h"

namespace tp {
namespace {

using namespace std::chrono_literals;
using test::treeNode;

using TrialDesignSession = test::MethodSession;

constexpr float kSubjectThreshold = 9.5f;
constexpr int kTrialsPerStaircase = 6;
constexpr int kTrials = 2 * kTrialsPerStaircase;

Dictionary sizeCondition(const QString& name, const QString& size)
{
    const Dictionary value{{"ValuesName", size}, {"TrialsName", "1"}};
    return Dictionary{{"ConditionName", name},
                      {"VarName", Array{Dictionary{{"VarName", "Size"}, {"ValuesName", Array{value}}}}}};
}

// Lines of the application log holding the fragment.
int linesWith(const LogCapture& log, const QString& fragment)
{
    int count = 0;
    for (const QString& line : log.lines())
        count += line.contains(fragment) ? 1 : 0;
    return count;
}

// One trial as the subject met it.
struct Answered {
    float level = 0.0f;
    int target = 0;  // the interval holding the target, from 1
    bool correct = false;
};

// The subject: once a trial's intervals are over and the procedure waits for the answer (it logs
// that no interval was chosen yet), reads the trial's level and target interval from the run and
// holds the key of its answer down. The run is then blocked on that very key, so the values it set
// for the trial are read while it writes none, ordered after their writes by the log's lock. Should
// the press go unseen, the procedure still waits and the same key is pressed again.
class StaircaseSubject {
public:
    explicit StaircaseSubject(test::SessionRun& session) : session(session) {}

    void answer(int trials, const std::atomic<bool>& ended)
    {
        for (int trial = 1; trial <= trials; ++trial) {
            if (!test::waitFor([&] { return waitingForAnswers() >= trial || ended.load(); }, 60s) || ended)
                return;
            Answered answered;
            answered.level = session.run.getFloatVariable(QStringLiteral("[Contrast]"));
            answered.target = session.run.getnFC().toInt();
            answered.correct = answered.level > kSubjectThreshold;
            met.push_back(answered);
            const bool first = answered.target == 1;
            const test::KeySymbol key = answered.correct == first ? XK_j : XK_k;
            for (int attempt = 0; attempt < 3; ++attempt) {
                test::pressKeyLater(key, 0ms, 250ms);
                if (test::waitFor([&] { return choicesReported() >= trial || ended.load(); }, 15s))
                    break;
            }
        }
    }

    // The trials in the order met; read once the subject's thread has ended.
    std::vector<Answered> met;

private:
    int waitingForAnswers() const
    {
        return linesWith(session.log, QStringLiteral("selectedInterval (nbResponses = 2)"));
    }
    int choicesReported() const { return test::reportedPresentations(session.log, QStringLiteral("Choice")); }

    test::SessionRun& session;
};

TEST_F(TrialDesignSession, EachConditionsStaircaseOverATwoIntervalChoiceRunsToItsThreshold)
{
    test::SessionRun session;
    const auto node = session.experiment(keyboard, "Design", "A trial design");
    const Dictionary design{{"MethodName", "Trial Design"},
                            {"BlockDesign", Array{sizeCondition("Small", "1"), sizeCondition("Large", "2")}},
                            {"BlockRepeat", "1"},
                            {"ConditionOrder", "Interleaved"},
                            {"TrialOrder", "Preorder"}};
    // The answer is taken once both intervals are over, with no time limit: it has no window to miss.
    const auto procedure =
        treeNode("Procedure", "Choice", test::twoIntervalChoice(true), {test::textNode("Target", "X", "0.25")});
    const auto staircase = treeNode("Method", "Stairs", test::twoDownOneUpStaircase(2), {procedure});
    node->insertChild(treeNode("Method", "Design", design, {staircase}), 0);

    StaircaseSubject subject(session);
    std::atomic<bool> ended{false};
    std::thread answering([&] { subject.answer(kTrials, ended); });
    const int status = session.present(node, "Choice", kTrials);
    ended = true;
    answering.join();
    EXPECT_EQ(status, 0) << session.document.toPlainText().toStdString();

    // Every trial was answered once its intervals were over.
    const std::vector<Answered>& met = subject.met;
    ASSERT_EQ(met.size(), std::size_t(kTrials));
    for (const Answered& trial : met)
        EXPECT_TRUE(trial.target == 1 || trial.target == 2) << trial.target;

    // Per condition, the staircase's record with the condition's variables, the level of every trial
    // and the threshold; and the procedure's record of that condition's trials: their place in the
    // session, levels, answers, and the keys the subject chose for the targets it met.
    const std::optional<Array> results = session.dataRecords();
    ASSERT_TRUE(results.has_value());
    const Array trialLevels{10, 10, 9, 10, 10, 9};
    const Value levels(trialLevels);
    int staircases = 0, answerSets = 0;
    for (const Value& value : *results) {
        const Dictionary record = value.toDictionary();
        const Dictionary variables = record.dictionaryValue("Variables");
        SCOPED_TRACE(describe(record).toStdString());
        EXPECT_TRUE(record.value("MethodName") == Value("Design") || variables.value("[Size]") == Value("1")
                    || variables.value("[Size]") == Value("2"));
        if (record.value("MethodName") == Value("Stairs")) {
            ++staircases;
            const Dictionary threshold = record.dictionaryValue("Threshold");
            EXPECT_EQ(threshold.value("Data"), levels);
            EXPECT_EQ(threshold.value("Mean"), Value(9.0));
            EXPECT_EQ(threshold.value("Std"), Value(0.0));
            EXPECT_EQ(threshold.value("Variable Name"), Value("Contrast"));
            EXPECT_EQ(record.dictionaryValue("Number of Reversals").value("Data"), Value(Array{0, 0, 1, 1, 1, 2}));
        } else if (record.value("MethodName") == Value("Choice")) {
            ++answerSets;
            const Dictionary measurements = record.dictionaryValue("Measurements");
            EXPECT_EQ(measurements.dictionaryValue("[Contrast]").value("Data"), levels);
            EXPECT_EQ(measurements.dictionaryValue("Response").value("Data"),
                      Value(Array{"Hit", "Hit", "Miss", "Hit", "Hit", "Miss"}));
            const Array places = measurements.dictionaryValue("Trial Index").arrayValue("Data");
            const Array inputs = measurements.dictionaryValue("Input").arrayValue("Data");
            ASSERT_EQ(places.count(), kTrialsPerStaircase);
            ASSERT_EQ(inputs.count(), kTrialsPerStaircase);
            for (int i = 0; i < kTrialsPerStaircase; ++i) {
                const int place = places.at(i).toInt();
                ASSERT_TRUE(place >= 1 && place <= kTrials) << place;
                const Answered& trial = met[std::size_t(place - 1)];
                EXPECT_EQ(trial.level, trialLevels.at(i).toFloat()) << place;
                EXPECT_EQ(inputs.at(i), Value((trial.target == 2) == trial.correct ? "k" : "j")) << place;
            }
        }
    }
    EXPECT_EQ(staircases, 2);
    EXPECT_EQ(answerSets, 2);

    // The events report: twelve staircase trials of two intervals each, two thresholds, one entry of
    // the design itself.
    const QString records = session.eventsReport();
    EXPECT_EQ(records.count(QLatin1String("Name = Stairs;")), kTrials);
    EXPECT_EQ(records.count(QLatin1String("Name = Choice;")), kTrials);
    EXPECT_EQ(records.count(QLatin1String("Mean = ")), 2);
    EXPECT_EQ(records.count(QLatin1String("Name = Design;")), 1);
    EXPECT_EQ(records.count(QLatin1String("Name = Target;")), 2 * kTrials);
}

}  // namespace
}  // namespace tp
