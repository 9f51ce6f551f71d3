// The forced-choice procedure over fake stimuli, with scripted presentations, waits and a scripted
// keyboard whose keys a to d answer alternatives 1 to 4.

#include "fakes/FakeInputDevices.h"
#include "fakes/FakeStimulusEvent.h"
#include "fakes/ScriptedProcedureServices.h"
#include "methods/procedures/ProcedureResponse.h"
#include "methods/procedures/nAFCProcedure.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "support/methods/ScriptedAnswers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <set>

namespace tp {
namespace {

using test::FakeStimulusEvent;
using test::ScriptedDeviceTable;
using test::ScriptedProcedureServices;
using test::ScriptedSource;

// hold() adds the alternative's number less one to this usage, so alternative 3 gives 4 + 3 - 1 =
// 6, the key c.
constexpr int kUsageA = 4;  // keys a, b, c, d: usages 4 to 7

// A presentation answered at rt (-1 none).
TimingResult answered(double rt)
{
    // Besides -1, the tests pass -2 for an interval that ends by Escape; a value of zero or more
    // is the time of an answer.
    return test::scriptedPresentation(rt);
}

// Fixture that runs real procedures against one scripted keyboard, one service object and one
// experiment. A test makes a procedure, scripts the results and the key to hold, calls Run, then
// reads what the services, the fake stimuli and the procedure's report recorded. That state lives
// for the whole test, so a test looping over cases has to reset what the previous case left
// behind.
class ForcedChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table owns the scripted keyboard; the fixture keeps a plain pointer so that hold()
        // can change its presses in the middle of a trial.
        keyboard = &table.add(HIDUsage::Keyboard, "Keyboard");
        ASSERT_EQ(services.addDevice("Keyboard"), 0);
        // The name matches NameLevel in properties(). Tests that only create procedures do without
        // this variable in their own experiments, while those that run a trial define it.
        run.addSessionVariables(Array{Dictionary{{"varName", "Contrast"}, {"valueName", "0.5"}}});
    }

    // Two temporal intervals over keys a to d, ISI 0.4 s, level variable [Contrast]; extra replaces.
    static Dictionary properties(const Dictionary& extra = {})
    {
        // Four keys are given although AFCn is 2: surplus inputs are accepted, so a test can raise
        // AFCn to 3 or 4 without touching IntervalInput.
        Dictionary p{{"NameLevel", "Contrast"},        {"ResponseDevice", "Keyboard"},
                     {"IntervalInput", Array{"a", "b", "c", "d"}}, {"AFCType", "Temporal"},
                     {"AFCn", "2"},                    {"ISI", "0.4"}};
        // Applied after the defaults, so a key present in both takes its value from extra.
        extra.forEach([&](const QString& key, const Value& value) { p.setValue(key, value); });
        return p;
    }
    static Dictionary spatial(const char* layout, const char* alternatives, const Dictionary& extra = {})
    {
        // The extra entries go in first, so the type, layout, number of alternatives and
        // eccentricity set below win over entries of the same name in extra.
        Dictionary p = properties(extra);
        p.setValue("AFCType", "Spatial");
        p.setValue("AFCSpatialConf", layout);
        p.setValue("AFCn", alternatives);
        p.setValue("AFCEccentricity", "4");
        return p;
    }

    // Builds a procedure over the given number of fake disks, bound to the fixture's experiment
    // and services. The disks' ownership moves on with the event list, so they are reachable
    // through stimuli as long as the returned procedure lives.
    std::unique_ptr<nAFCProcedure> make(const Dictionary& p, int children = 1)
    {
        EventList list;
        // Earlier pointers belong to the children of an earlier procedure, which may already be
        // gone when a test calls make() once per case.
        stimuli.clear();
        for (int i = 0; i < children; ++i) {
            auto child = std::make_unique<FakeStimulusEvent>(EventType::Shape, QStringLiteral("Disk%1").arg(i), &run);
            stimuli.push_back(child.get());
            list.push_back(std::move(child));
        }
        EventCreation creation{p, "Procedure", "Choice", std::move(list), &run, node, std::nullopt};
        return nAFCProcedure::createEvent(creation, &services);
    }

    // The subject holds the key of an alternative (1 to 4) from now on.
    void hold(int alternative)
    {
        // Assigning the whole list drops the key held before, so a single alternative is down at a
        // time.
        keyboard->presses = {{kUsageA + alternative - 1, 0.0, 1000.0}};
        keyboard->restart();
    }
    // The key of the trial's target, or of the alternative after it, held during presentation i,
    // whose result is an answer.
    void answerDuring(std::size_t presentation, bool target, unsigned alternatives)
    {
        // The target is drawn inside Run, so it can't be known while the test is being scripted;
        // the hook reads it from the experiment once the presentation is under way. The parameters
        // are captured by value because the hook outlives this call.
        services.onPresentation = [=, this](std::size_t i) {
            if (i != presentation)
                return;
            const int drawn = run.getnFC().toInt();
            // The modulo wraps round to the first alternative: of 4, a target of 2 gives 3 and a
            // target of 4 gives 4 % 4 + 1 = 1. With two or more alternatives the result differs
            // from the target.
            hold(target ? drawn : int(unsigned(drawn) % alternatives) + 1);
        };
    }

    // The report grows by one entry per recorded trial, so the last one belongs to the latest Run.
    // A trial that has nothing to present adds no entry, and then there is nothing to read here.
    static Dictionary lastEntry(const nAFCProcedure& procedure)
    {
        return procedure.getReport().last().toDictionary();
    }

    ScriptedDeviceTable table;
    ScriptedSource* keyboard = nullptr;
    // Collects messages across all the cases of a test, which is why loops that look for a case's
    // own message clear it first.
    LogCapture log;
    // Procedures from make() share this experiment, so its aborted flag and warning state carry
    // over from one procedure to the next within a test.
    Experiment run;
    ScriptedProcedureServices services;
    std::shared_ptr<SimpleTreeNode> node =
        SimpleTreeNode::create(SimpleNodeData::leafDataWithName("Choice", "Procedure", false, 4));
    // Non-owning, in the order the children were added; index 0 is the first disk.
    std::vector<FakeStimulusEvent*> stimuli;
};

// For a spatial procedure the layout alone fixes how many stimuli there are, while the entered
// AFCn fixes how many responses are read. A disagreement is a warning and the procedure is still
// made, even for an unknown layout, which leaves it with no stimulus alternative.
TEST_F(ForcedChoice, LayoutsFixTheNumberOfStimulusAlternatives)
{
    // In the row with a vertical split and 3 entered, there are 2 alternatives but 3 responses,
    // hence the fragment "(3) and stimuli (2)". A null mismatch means that no warning is expected.
    // The temporal type has no layout, so its entered number counts for both.
    const struct {
        const char* type;
        const char* layout;
        const char* entered;
        unsigned alternatives, responses;
        long afcType, conf;
        const char* mismatch;
    } cases[] = {
        {"Spatial", "Vertical Split", "2", 2, 2, 2, 1, nullptr},
        {"Spatial", "Horizontal Split", "2", 2, 2, 2, 2, nullptr},
        {"Spatial", "Square Split", "4", 4, 4, 2, 3, nullptr},
        {"Spatial", "Diagonal Split", "4", 4, 4, 2, 4, nullptr},
        {"Spatial", "Vertical Split", "3", 2, 3, 2, 1, "(3) and stimuli (2)"},
        {"Spatial", "Spiral", "4", 0, 4, 2, 5, "(4) and stimuli (0)"},
        {"Temporal", "", "3", 3, 3, 1, 0, nullptr},
    };
    for (const auto& c : cases) {
        // A new experiment per case keeps a warning raised by an earlier row from satisfying the
        // check for this one.
        Experiment fresh;
        log.clear();
        Dictionary p = properties({{"AFCType", c.type}, {"AFCSpatialConf", c.layout}, {"AFCn", c.entered}});
        EventCreation creation{p, "Procedure", "Choice", EventList{}, &fresh, node, std::nullopt};
        auto procedure = nAFCProcedure::createEvent(creation, &services);
        ASSERT_NE(procedure, nullptr) << c.type << c.layout;
        EXPECT_EQ(procedure->getEventType(), EventType::NAFC);
        EXPECT_EQ(procedure->getAFCn(), c.alternatives) << c.type << c.layout;
        EXPECT_EQ(procedure->getNbResponses(), c.responses) << c.type << c.layout;
        EXPECT_EQ(procedure->getAFCType(), c.afcType) << c.type << c.layout;
        EXPECT_EQ(procedure->getAFCSpatialConf(), c.conf) << c.type << c.layout;
        EXPECT_EQ(fresh.IsWarning(), c.mismatch != nullptr) << c.type << c.layout;
        if (c.mismatch) {
            EXPECT_TRUE(log.contains(QStringLiteral("Mismatch between the provided numbers of alternative responses "
                                                    "%1 in nAFC Procedure 'Choice'")
                                         .arg(c.mismatch)))
                << c.layout;
        }
        EXPECT_EQ(procedure->getVariableName(), "[Contrast]");
    }
}

// Settings without which no trial could be run are refused at creation: the result is null, the
// experiment is marked with an error and the log names the cause.
TEST_F(ForcedChoice, AProcedureThatCannotRunIsNotMade)
{
    // The input count is checked against AFCn: one key for the default of 2 alternatives gives "1
    // of 2 inputs". An unknown AFCType is an error here, unlike an unknown spatial layout, which
    // passes creation with a warning.
    const struct {
        const char* name;
        Dictionary extra;
        QString error;
    } cases[] = {
        {"no level variable", {{"NameLevel", ""}}, ConversionErrorMsg(ParameterNameNotSet, "Choice")},
        {"device the window lacks", {{"ResponseDevice", "Mouse"}, {"IntervalInput", Array{"Left Button", "Button 2"}}},
         ConversionErrorMsgWithInfo(InputDeviceMissing, "Choice", Value("Mouse"))},
        {"too few inputs", {{"IntervalInput", Array{"a"}}},
         ConversionErrorMsgWithInfo(InputUnknownEvent, "Choice",
                                    Dictionary{{"Device", "Keyboard"}, {"Event", "1 of 2 inputs"}})},
        {"a type that is neither spatial nor temporal", {{"AFCType", "Other"}},
         "Error in nAFC Procedure 'Choice': AFCType 'Other' is neither Spatial nor Temporal"},
        {"no type", {{"AFCType", ""}}, "Error in nAFC Procedure 'Choice': AFCType '' is neither Spatial nor Temporal"},
    };
    for (const auto& c : cases) {
        // The error flag must come from this case, so each gets its own experiment and an emptied
        // log.
        Experiment fresh;
        log.clear();
        EventCreation creation{properties(c.extra), "Procedure", "Choice", EventList{}, &fresh, node, std::nullopt};
        auto procedure = nAFCProcedure::createEvent(creation, &services);
        EXPECT_EQ(procedure, nullptr) << c.name;
        EXPECT_TRUE(fresh.IsError()) << c.name;
        EXPECT_TRUE(log.contains(c.error)) << c.name << ": " << log.lines().join('\n').toStdString();
    }
}

// One child serves all four locations: it is started once per corner with a different reference
// point, and the four starts share a single presentation.
TEST_F(ForcedChoice, SquareSplitPlacesEachAlternativeAtItsCornerAndMarksTheTarget)
{
    auto procedure = make(spatial("Square Split", "4"));
    ASSERT_NE(procedure, nullptr);
    services.presentationResults = {answered(0.3)};
    answerDuring(0, true, 4);
    EXPECT_EQ(procedure->Run(std::nullopt), ProcedureResponse::Hit);

    ASSERT_EQ(services.presentations.size(), 1u) << "the locations are shown together";
    EXPECT_EQ(services.presentations[0].events.size(), 4u);
    // Each coordinate is the eccentricity times half the square root of 2, here about 2.83, which
    // puts each corner at a distance of 4 from the centre.
    const double d = 4.0 * 1.4142135 * 0.5;
    // Listed in the order of the alternatives, so the index plus one is the number that getnFC()
    // reports for a target at that corner.
    const QPointF corners[] = {{-d, d}, {d, d}, {d, -d}, {-d, -d}};
    const FakeStimulusEvent& disk = *stimuli[0];
    ASSERT_EQ(disk.starts.size(), 4u);
    const int target = run.getnFC().toInt();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(disk.starts[i].refPoint.x(), corners[i].x(), 1e-5) << i;
        EXPECT_NEAR(disk.starts[i].refPoint.y(), corners[i].y(), 1e-5) << i;
        EXPECT_EQ(disk.starts[i].onset, 0.0f) << i;
        // The start record carries 2 for the target and 1 for the other alternatives.
        EXPECT_EQ(disk.starts[i].isTarget, int(i) + 1 == target ? 2 : 1) << i;
    }
    // Four starts but one end, because the locations share one presentation; temporal intervals
    // are ended one by one.
    EXPECT_EQ(disk.ends.size(), 1u);
    // The index of the current alternative is back at zero once the trial is over.
    EXPECT_EQ(run.getTag("[NFCINDEX]"), Value("0"));
}

// The target is drawn among the two locations shown, not among the three responses entered, yet
// the third key still counts as an answer and is scored as a miss.
TEST_F(ForcedChoice, ALayoutOfFewerLocationsDrawsAmongThemAndStillReadsEveryInput)
{
    auto procedure = make(spatial("Vertical Split", "3"));
    ASSERT_NE(procedure, nullptr);
    EXPECT_TRUE(run.IsWarning());
    std::set<int> targets;
    // Thirty draws make it practically certain that both locations come up: a fair draw would miss
    // one of them with a probability of about 2 in a billion.
    for (int trial = 0; trial < 30; ++trial) {
        // The fake adds to its starts on every trial, so they are emptied to count those of this
        // one.
        stimuli[0]->starts.clear();
        services.presentationResults = {answered(0.3)};
        // The third input answers, though no third location is shown: never the target.
        services.onPresentation = [&](std::size_t) { hold(3); };
        EXPECT_EQ(procedure->Run(std::nullopt), ProcedureResponse::Miss);
        EXPECT_EQ(stimuli[0]->starts.size(), 2u);
        targets.insert(run.getnFC().toInt());
    }
    EXPECT_EQ(targets, (std::set<int>{1, 2}));
    EXPECT_EQ(lastEntry(*procedure).stringValue("Input").toLower(), "c");
}

TEST_F(ForcedChoice, TheTargetIsDrawnUniformly)
{
    auto procedure = make(spatial("Square Split", "4"));
    ASSERT_NE(procedure, nullptr);
    // Seeds random(), so that draws taken from it repeat from one run of the test to the next.
    srandom(20240506);
    constexpr int kTrials = 800;
    int counts[4] = {};
    for (int trial = 0; trial < kTrials; ++trial) {
        procedure->Run(std::nullopt);
        // The drawn number starts at 1, hence the shift; a draw outside 1 to 4 would index past
        // the array.
        ++counts[run.getnFC().toInt() - 1];
        log.clear();
    }
    // Each alternative is expected 800 / 4 = 200 times. Counts of 220, 180, 200 and 200, for
    // instance, would give 400 / 200 twice, a sum of 4, well under the limit.
    double chiSquare = 0.0;
    for (int count : counts)
        chiSquare += std::pow(count - kTrials / 4.0, 2) / (kTrials / 4.0);
    // The 0.1 % critical value of chi-square with 3 degrees of freedom.
    EXPECT_LT(chiSquare, 16.27) << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3];
}

// A temporal trial has to show every interval before it can be judged, so the setting that lets a
// response end the stimulus has no effect on the intervals, and the time limit applies to the last
// of them.
TEST_F(ForcedChoice, OnlyTheLastIntervalHasTheResponseWindowAndTheAnswerNeverEndsAnInterval)
{
    auto procedure = make(properties({{"AFCn", "3"},
                                      {"ResponseEndStimulus", "Yes"},
                                      {"ResponseTimeLimited", "Yes"},
                                      {"ResponseTime", "1.5"}}));
    ASSERT_NE(procedure, nullptr);
    // One result per interval; the answer comes in the third, whose index is 2 in the hook below.
    services.presentationResults = {answered(-1), answered(-1), answered(0.2)};
    answerDuring(2, true, 3);
    EXPECT_EQ(procedure->Run(std::nullopt), ProcedureResponse::Hit);

    ASSERT_EQ(services.presentations.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const WaitGenericInputEvent& input = services.presentations[i].input;
        const bool last = i == 2;
        // The same value is expected for all intervals although ResponseEndStimulus is "Yes".
        EXPECT_EQ(input.terminate, 3) << i;
        // A limit of -1 stands for none, so the earlier intervals carry no response window;
        // likewise the ISI is passed on with the last one alone.
        EXPECT_EQ(input.timelimited, last ? 1.5 : -1.0) << i;
        EXPECT_NEAR(input.isi, last ? 0.4 : 0.0, 1e-6) << i;
    }
    const FakeStimulusEvent& disk = *stimuli[0];
    ASSERT_EQ(disk.starts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(disk.starts[i].isTarget, int(i) + 1 == run.getnFC().toInt() ? 2 : 1) << i;
    EXPECT_EQ(disk.ends.size(), 3u);
    // The answer fell within the last interval, so the separate wait for a response is not
    // entered.
    EXPECT_TRUE(services.responseWaits.empty());
}

// Checks the order of the service calls as well as their durations. With an ISI of 0.4 s, the
// spatial trial waits a quarter before the sound, a quarter after it and half at the end; the
// temporal one waits half on either side of each sound and half at the end.
TEST_F(ForcedChoice, TheInterStimulusIntervalIsSpentAroundThePresentations)
{
    const struct {
        const char* name;
        Dictionary properties;
        QStringList calls;
        std::vector<double> waits;
        std::vector<long> clearTags;
    } cases[] = {
        {"spatial",
         spatial("Vertical Split", "2", {{"AuditoryInd", "Yes"}}),
         {"ClearStimuluswithBackColor", "WaitSecs", "playSound", "WaitSecs", "WaitGenericEventRT", "WaitSecs"},
         {0.1, 0.1, 0.2},
         {0x45}},
        {"temporal",
         properties({{"AuditoryInd", "Yes"}}),
         {"ClearStimuluswithBackColor", "WaitSecs", "playSound", "WaitSecs", "WaitGenericEventRT",
          "ClearStimuluswithBackColor", "WaitSecs", "playSound", "WaitSecs", "WaitGenericEventRT", "WaitSecs"},
         {0.2, 0.2, 0.2, 0.2, 0.2},
         {5, 5}},
    };
    for (const auto& c : cases) {
        // Calls, waits, clears and sounds pile up in the services, so each case records into its
        // own object, which needs the keyboard added as in SetUp.
        ScriptedProcedureServices fresh;
        fresh.addDevice("Keyboard");
        EventList children;
        children.push_back(std::make_unique<FakeStimulusEvent>(EventType::Shape, "Disk", &run));
        EventCreation creation{c.properties, "Procedure", "Choice", std::move(children), &run, node, std::nullopt};
        auto procedure = nAFCProcedure::createEvent(creation, &fresh);
        ASSERT_NE(procedure, nullptr) << c.name;
        // Answered during the last presentation: nothing is awaited after it.
        fresh.presentationResults.assign(c.clearTags.size() - 1, answered(-1));
        // There is one clear per presentation, so clearTags also gives the number of results: none
        // unanswered and one answered for the spatial case, one of each for the temporal case.
        fresh.presentationResults.push_back(answered(0.2));
        hold(1);
        procedure->Run(std::nullopt);
        EXPECT_EQ(fresh.calls, c.calls) << c.name;
        ASSERT_EQ(fresh.waits.size(), c.waits.size()) << c.name;
        for (std::size_t i = 0; i < c.waits.size(); ++i)
            EXPECT_NEAR(fresh.waits[i], c.waits[i], 1e-6) << c.name << i;
        ASSERT_EQ(fresh.clears.size(), c.clearTags.size()) << c.name;
        for (std::size_t i = 0; i < c.clearTags.size(); ++i) {
            EXPECT_EQ(fresh.clears[i].tag, c.clearTags[i]) << c.name << i;
            EXPECT_EQ(fresh.clears[i].colour, nullptr) << c.name << i;
        }
        EXPECT_EQ(fresh.sounds, QStringList(qsizetype(c.clearTags.size()), "auditory")) << c.name;
    }
}

// CollectRT is set in both cases, but a temporal trial leaves the reaction time entries out of its
// report.
TEST_F(ForcedChoice, ReactionTimesAreCollectedOnlyWhenTheAlternativesAreShownTogether)
{
    const struct {
        const char* name;
        Dictionary properties;
        bool reported;
    } cases[] = {
        {"temporal", properties({{"CollectRT", "Yes"}}), false},
        {"spatial", spatial("Vertical Split", "2", {{"CollectRT", "Yes"}}), true},
    };
    for (const auto& c : cases) {
        auto procedure = make(c.properties);
        ASSERT_NE(procedure, nullptr) << c.name;
        // Two results suit the two intervals of the temporal case; the spatial case has a single
        // presentation, so its list is replaced by one answer.
        services.presentationResults = {answered(-1), answered(0.25)};
        if (c.reported)
            services.presentationResults = {answered(0.25)};
        hold(1);
        procedure->Run(std::nullopt);
        const Dictionary entry = lastEntry(*procedure);
        EXPECT_EQ(entry.contains("preRTduration"), c.reported) << c.name;
        EXPECT_EQ(entry.contains("stimulusRT"), c.reported) << c.name;
        if (c.reported) {
            EXPECT_DOUBLE_EQ(entry.doubleValue("stimulusRT"), 0.25) << c.name;
        }
    }
}

// The scripted result of -2 and the aborted flag arrive together in the second interval. The trial
// stops there, without a wait for a response, and is still reported with the variables that were
// passed to Run.
TEST_F(ForcedChoice, EscapeInAnIntervalAbortsTheTrialBeforeTheNextOne)
{
    auto procedure = make(properties({{"AFCn", "3"}}));
    ASSERT_NE(procedure, nullptr);
    services.presentationResults = {answered(-1), answered(-2)};
    services.onPresentation = [&](std::size_t i) {
        if (i == 1)
            run.setHasAborted(true);
    };
    EXPECT_EQ(procedure->Run(Dictionary{{"[Level]", "1"}}), ProcedureResponse::Aborted);
    EXPECT_EQ(services.presentations.size(), 2u) << "the third interval is never shown";
    EXPECT_TRUE(run.hasAborted());
    EXPECT_TRUE(services.responseWaits.empty());
    const Dictionary entry = lastEntry(*procedure);
    EXPECT_EQ(entry.value("Response"), Value("Aborted"));
    EXPECT_EQ(entry.value("Input"), Value("ESC"));
    EXPECT_EQ(entry.value("Variables"), Value(Dictionary{{"[Level]", "1"}}));
    // The interrupted interval is ended as well, so each stimulus that was started gets its end.
    EXPECT_EQ(stimuli[0]->ends.size(), 2u);
}

// Covers when the answer comes and whether it matches the target. With two alternatives, the wrong
// key is the other one: a target of 1 gives 2, and a target of 2 gives 1 through the modulo.
TEST_F(ForcedChoice, AnAnswerIsScoredAgainstTheTargetWithItsFeedback)
{
    // A null sound means that none is played, as in the rows without Feedback. A null input means
    // that the report holds the name of a key, which depends on the drawn target and so is just
    // checked for being non-empty.
    const struct {
        const char* name;
        Dictionary extra;
        std::optional<bool> answersTarget;  // none: no answer
        std::deque<double> responseWait;
        long code;
        const char* sound;
        const char* input;
        bool waited;
    } cases[] = {
        {"target", {{"Feedback", "Yes"}}, true, {}, ProcedureResponse::Hit, "right", nullptr, false},
        {"other", {{"Feedback", "Yes"}}, false, {}, ProcedureResponse::Miss, "wrong", nullptr, false},
        {"none within the time limit",
         {{"Feedback", "Yes"}, {"ResponseTimeLimited", "Yes"}, {"ResponseTime", "1"}},
         std::nullopt,
         {},
         ProcedureResponse::NoResponse,
         "wrong",
         "NA",
         false},
        {"none, then Escape in the wait", {}, std::nullopt, {-2.0}, ProcedureResponse::Aborted, nullptr, "ESC", true},
        {"answer awaited after the stimulus", {}, true, {0.3}, ProcedureResponse::Hit, nullptr, nullptr, true},
    };
    for (const auto& c : cases) {
        auto procedure = make(properties(c.extra));
        ASSERT_NE(procedure, nullptr) << c.name;
        // The services, the experiment and the keyboard outlive each case: a leftover sound, wait,
        // aborted flag or held key would be taken for this one's.
        services.presentations.clear();
        services.sounds.clear();
        services.responseWaits.clear();
        run.setHasAborted(false);
        keyboard->presses.clear();
        // Answered during the second interval, or in the wait after it.
        const bool duringStimulus = c.answersTarget && c.responseWait.empty();
        // For an answer in the wait, both presentations stay unanswered, and the key pressed
        // during the second is still down when the wait returns 0.3.
        services.presentationResults = {answered(-1), answered(duringStimulus ? 0.2 : -1)};
        services.responseWaitResults = c.responseWait;
        services.onPresentation = nullptr;
        if (c.answersTarget)
            answerDuring(1, *c.answersTarget, 2);
        EXPECT_EQ(procedure->Run(std::nullopt), c.code) << c.name;
        EXPECT_EQ(services.sounds, c.sound ? QStringList{c.sound} : QStringList{}) << c.name;
        EXPECT_EQ(!services.responseWaits.empty(), c.waited) << c.name;
        const Dictionary entry = lastEntry(*procedure);
        if (c.input) {
            EXPECT_EQ(entry.value("Input"), Value(c.input)) << c.name;
        } else {
            EXPECT_FALSE(entry.stringValue("Input").isEmpty()) << c.name << ": the key's name";
        }
    }
}

// The wait counts from the presentation's input origin, whereas the reported time counts from the
// stimulus onset, so the difference between the two has to be taken off.
TEST_F(ForcedChoice, TheAwaitedAnswerIsTimedFromTheStimulusOnset)
{
    auto procedure = make(spatial("Vertical Split", "2", {{"CollectRT", "Yes"}}));
    ASSERT_NE(procedure, nullptr);
    services.presentationResults = {answered(-1)};
    services.responseWaitResults = {0.3};
    answerDuring(0, true, 2);
    EXPECT_EQ(procedure->Run(std::nullopt), ProcedureResponse::Hit);
    ASSERT_EQ(services.responseWaits.size(), 1u);
    EXPECT_EQ(services.responseWaits[0].since, 1.9) << "from the presentation's input origin";
    EXPECT_EQ(services.responseWaits[0].escape, run.GetKeyboardHID());
    const Dictionary entry = lastEntry(*procedure);
    // The scripted origin is 1.9 and the onset 2.0, so an answer 0.3 after the origin is reported
    // as 0.2.
    EXPECT_NEAR(entry.doubleValue("poststimulusRT"), 0.3 + 1.9 - 2.0, 1e-9);
    EXPECT_FALSE(entry.contains("stimulusRT"));
}

// A key pressed in the delay before the stimulus is reported as a prestimulus time if responses
// are taken throughout the trial, and left out otherwise. Either way the stimulus is shown and an
// answer is awaited.
TEST_F(ForcedChoice, AnAnticipationCountsOnlyWhenResponsesAreTakenDuringTheWholeTrial)
{
    const struct {
        const char* name;
        const char* postStimulus;
        bool anticipation;
    } cases[] = {{"whole trial", "No", true}, {"after the stimulus only", "Yes", false}};
    for (const auto& c : cases) {
        auto procedure = make(spatial("Vertical Split", "2",
                                      {{"CollectRT", "Yes"},
                                       {"RTdelayType", "Uniform"},
                                       {"RTdelayMean", "0.5"},
                                       {"RTdelayRange", "0"},
                                       {"ResponsePostStimulus", c.postStimulus}}));
        ASSERT_NE(procedure, nullptr) << c.name;
        services.responseWaits.clear();
        hold(1);
        services.onPresentation = nullptr;
        // Answers the wait before the stimulus at 0.2 s. A uniform delay with mean 0.5 and range 0
        // lasts exactly 0.5 s, so the reported time is 0.2 - 0.5 = -0.3, negative because it
        // precedes the onset.
        services.inputWaitResults = {0.2};
        services.presentationResults = {answered(-1)};
        services.responseWaitResults = {0.4};
        procedure->Run(std::nullopt);
        const Dictionary entry = lastEntry(*procedure);
        EXPECT_EQ(entry.contains("prestimulusRT"), c.anticipation) << c.name;
        if (c.anticipation) {
            EXPECT_NEAR(entry.doubleValue("prestimulusRT"), 0.2 - 0.5, 1e-6) << c.name;
        }
        EXPECT_EQ(services.responseWaits.size(), 1u) << c.name << ": an anticipation does not end the trial";
        EXPECT_TRUE(entry.contains("poststimulusRT")) << c.name;
    }
}

// The drawn value must lie within the bounds of its type and be the same in both intervals, or the
// pedestal itself would tell them apart.
TEST_F(ForcedChoice, ThePedestalIsDrawnForEveryTrial)
{
    const struct {
        const char* type;
        long code;
        float low, high;
    } cases[] = {{"", 0, 0.0f, 0.0f}, {"Fixed", 1, 1.0f, 1.0f}, {"Uniform", 2, 0.5f, 1.5f}, {"Gaussian", 3, -5.0f, 7.0f}};
    for (const auto& c : cases) {
        auto procedure =
            make(properties({{"PedestalType", c.type}, {"PedestalValue", "1"}, {"PedestalRange", "0.5"}}));
        ASSERT_NE(procedure, nullptr) << c.type;
        EXPECT_EQ(procedure->getPedestalType(), c.code) << c.type;
        procedure->Run(std::nullopt);
        const FakeStimulusEvent& disk = *stimuli[0];
        ASSERT_EQ(disk.starts.size(), 2u) << c.type;
        EXPECT_EQ(disk.starts[0].pedestal, disk.starts[1].pedestal) << c.type << ": one pedestal per trial";
        EXPECT_GE(disk.starts[0].pedestal, c.low) << c.type;
        EXPECT_LE(disk.starts[0].pedestal, c.high) << c.type;
    }
}

// Each location gets a record of every child, so 2 locations with 2 children make 4 records; the
// repeated fixation stimulus is kept in the list but disabled.
TEST_F(ForcedChoice, AFixationStimulusIsDrawnOnceForAllLocations)
{
    auto procedure = make(spatial("Vertical Split", "2"), 2);
    ASSERT_NE(procedure, nullptr);
    // Set between creation and Run, as the first child is to be treated as the fixation stimulus
    // in this trial.
    stimuli[0]->fixation = true;
    procedure->Run(std::nullopt);
    ASSERT_EQ(services.presentations.size(), 1u);
    const auto& records = services.presentations[0].events;
    ASSERT_EQ(records.size(), 4u);
    // Per location: the fixation stimulus, then the other one.
    EXPECT_TRUE(records[0].enabled);
    EXPECT_TRUE(records[1].enabled);
    EXPECT_FALSE(records[2].enabled);
    EXPECT_TRUE(records[3].enabled);
}

// Both settings pass creation, one with an AFCn of 0 and one with an unknown layout, and are
// caught when the trial starts. Run then returns None and marks the error before presenting or
// reporting.
TEST_F(ForcedChoice, ATrialWithoutStimulusAlternativeIsARunError)
{
    const Dictionary cases[] = {properties({{"AFCn", "0"}}), spatial("Spiral", "4")};
    for (const Dictionary& p : cases) {
        Experiment fresh;
        fresh.addSessionVariables(Array{Dictionary{{"varName", "Contrast"}, {"valueName", "0.5"}}});
        EventCreation creation{p, "Procedure", "Choice", EventList{}, &fresh, node, std::nullopt};
        auto procedure = nAFCProcedure::createEvent(creation, &services);
        ASSERT_NE(procedure, nullptr);
        services.presentations.clear();
        EXPECT_EQ(procedure->Run(std::nullopt), ProcedureResponse::None);
        EXPECT_TRUE(fresh.IsError());
        EXPECT_TRUE(log.contains("Error in nAFC Procedure 'Choice': no stimulus alternative to present"));
        EXPECT_TRUE(services.presentations.empty());
        // Nothing is added to the report, so such a trial can't be mistaken for one without an
        // answer.
        EXPECT_EQ(procedure->getReport().count(), 0);
    }
}

// Each expected text must equal a whole line of the log, tabs and six decimals included, so a
// change to the format of the dump shows up here. Responses are numbered from 1, in the order of
// IntervalInput.
TEST_F(ForcedChoice, TheSettingsDumpDescribesTheAlternatives)
{
    auto procedure = make(spatial("Square Split", "4", {{"PedestalType", "Fixed"}, {"PedestalValue", "0.2"}}));
    ASSERT_NE(procedure, nullptr);
    log.clear();
    procedure->NSLog();
    const QStringList lines = log.lines();
    for (const char* line : {"\tnAFC Event with 4 stimulus alternatives:",
                             "\t\tSpatial nFC with Square Split at Eccentricity: 4.000000 deg",
                             "\t\tFixed Pedestal with Value: 0.200000", "\t\tISI: 0.400000",
                             "\t\tResponse for interval # 1: a", "\t\tResponse for interval # 4: d"})
        EXPECT_TRUE(lines.contains(line)) << line;
}

}  // namespace
}  // namespace tp
