// The yes/no procedure over fake stimuli, with scripted presentations and waits and a scripted
// keyboard whose keys a, b and c answer yes, no and unsure.

#include "methods/procedures/ProcedureResponse.h"
#include "methods/procedures/YesNoProcedure.h"
#include "support/methods/ProbeProcedure.h"
#include "support/methods/ScriptedAnswers.h"

#include <cstdlib>

namespace tp {
namespace {

using namespace ProcedureResponse;

// One-based positions in the ResponseInput list a, b, c. The same numbers script the keyboard and
// come back as the decision's Selection, so kNo is 2, key b.
constexpr int kYes = 1, kNo = 2, kUnsure = 3;

// A seed whose first random() draw has the parity asked: odd exchanges the standard and the test.
unsigned seedDrawing(bool odd)
{
    // The search has no upper bound and stops at the first seed of the wanted parity, so every
    // call with the same argument gives the same seed on a given C library.
    for (unsigned seed = 1;; ++seed) {
        srandom(seed);
        if ((random() % 2 == 1) == odd) {
            // The parity check used up the first draw. Seeding again rewinds the generator, so the
            // code under test gets that checked value and not the second one, whose parity is
            // unknown.
            srandom(seed);
            return seed;
        }
    }
}

// Fixture that builds a procedure from a property dictionary and named children, then plays
// scripted answers into it. A test scripts its answer before Run, since the procedure takes its
// input from the scripted services while running, and reads codes, sounds and entries afterwards.
class YesNo : public test::ScriptedAnswers {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then a and b are added to the run with value 0. Decision
        // expressions refer to them as [a] and [b], and a trial's data gives them other values
        // under those bracketed keys.
        ScriptedAnswers::SetUp();
        run.addSessionVariables(Array{Dictionary{{"varName", "a"}, {"valueName", "0"}},
                                      Dictionary{{"varName", "b"}, {"valueName", "0"}}});
    }

    static Dictionary properties(const Dictionary& extra = {})
    {
        // Settings common to the tests: Feedback makes the right and wrong sounds observable, and
        // the ISI of 0.4 is what the expected waits of 0.1, 0.1 and 0.2 add up to.
        return with(Dictionary{{"ResponseDevice", "Keyboard"},
                               {"ResponseInput", Array{"a", "b", "c"}},
                               {"ISI", "0.4"},
                               {"Feedback", "Yes"}},
                    extra);
    }
    // Wraps each text as a varName entry, the shape DecisionVarList needs. An entry lacking that
    // key does not count as an expression, which the plain mode test relies on.
    static Array expressions(std::initializer_list<const char*> texts)
    {
        Array list;
        for (const char* text : texts)
            list.append(Dictionary{{"varName", text}});
        return list;
    }

    // Gives null when the set-up is refused, so callers assert on the result before using it.
    // Without names the procedure has the single child Disk.
    std::unique_ptr<YesNoProcedure> make(const Dictionary& p, std::initializer_list<const char*> names = {"Disk"})
    {
        EventCreation creation{p, "Procedure", "Detection", children(names), &run, node, std::nullopt};
        return YesNoProcedure::createEvent(creation, &services);
    }

    // One trial answered with input k during the presentation (0: not at all); its code and sounds.
    long trial(YesNoProcedure& procedure, int k, const std::optional<Dictionary>& data = std::nullopt)
    {
        // Emptied for each trial because one procedure often serves several cases, and the sound
        // checks expect this trial's feedback alone.
        services.sounds.clear();
        if (k == 0)
            noAnswer();
        else
            answerDuring(k);
        return procedure.Run(data);
    }
};

// The signal is present when [a]>0 holds. With a at 1, yes is a Hit and no a Miss; with a at 0,
// yes is a FalseAlarm and no a CorrectRejection. Unsure is coded as a Miss either way and plays no
// sound.
TEST_F(YesNo, CorrectIncorrectScoresTheAnswerAgainstTheSignal)
{
    const struct {
        int answer;
        bool signal;
        long code;
        const char* sound;
    } cases[] = {
        {kYes, true, Hit, "right"},     {kYes, false, FalseAlarm, "wrong"},
        {kNo, true, Miss, "wrong"},     {kNo, false, CorrectRejection, "right"},
        {kUnsure, true, Miss, nullptr}, {kUnsure, false, Miss, nullptr},
    };
    // A list holding a real expression turns on correct/incorrect scoring. The combine sign is
    // given even for one expression, since an empty one is reported as an error.
    auto procedure = make(properties({{"DecisionVarList", expressions({"[a]>0"})}, {"DecisionVarCombine", "&"}}));
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->getEventType(), EventType::YesNo);
    EXPECT_TRUE(procedure->getCorrectIncorrect());
    for (const auto& c : cases) {
        // The data key carries the brackets, exactly as the variable stands in the expression. The
        // value goes in as text and is recorded in the decision as a float.
        const Dictionary data{{"[a]", c.signal ? "1" : "0"}};
        EXPECT_EQ(trial(*procedure, c.answer, data), c.code) << c.answer << c.signal;
        EXPECT_EQ(services.sounds, c.sound ? QStringList{c.sound} : QStringList{}) << c.answer << c.signal;
        const Dictionary decision = lastEntry(*procedure).dictionaryValue("Decision");
        EXPECT_EQ(decision.value("[a]"), Value(c.signal ? 1.0f : 0.0f));
        EXPECT_EQ(decision.value("Selection"), Value(c.answer));
        // An unsure answer's code is a miss's; the procedure still tells it apart.
        EXPECT_EQ(procedure->answeredUnsure(), c.answer == kUnsure);
    }
}

// With a at 1 and b at 0, & finds no signal and yes becomes a FalseAlarm, while | needs just one
// true condition. An empty combine counts as no signal even when both conditions hold.
TEST_F(YesNo, ConditionsCombineByAllOrAny)
{
    const struct {
        const char* combine;
        const char* a;
        const char* b;
        long code;  // the answer is yes: Hit when the signal was there
    } cases[] = {
        {"&", "1", "1", Hit}, {"&", "1", "0", FalseAlarm}, {"|", "0", "1", Hit},
        {"|", "0", "0", FalseAlarm}, {"", "1", "1", FalseAlarm},
    };
    for (const auto& c : cases) {
        auto procedure =
            make(properties({{"DecisionVarList", expressions({"[a]>0", "[b]>0"})}, {"DecisionVarCombine", c.combine}}));
        ASSERT_NE(procedure, nullptr);
        // Cleared after the set-up, so the message looked for below can come only from this
        // trial's Run.
        log.clear();
        EXPECT_EQ(trial(*procedure, kYes, Dictionary{{"[a]", c.a}, {"[b]", c.b}}), c.code) << c.combine << c.a << c.b;
        // The error is expected in the empty combine row and must be absent from the others.
        EXPECT_EQ(log.contains("Error in YesNoProcedure Run: value for DecisionVarCombine 0 unvalid!"),
                  QString(c.combine).isEmpty())
            << c.combine;
    }
}

// Without decision expressions there is no correct answer to compare with: yes and no both earn
// the right sound, and unsure the wrong one.
TEST_F(YesNo, PlainModeReportsTheAnswerAsGiven)
{
    const struct {
        int answer;
        long code;
        const char* sound;
        const char* response;
    } cases[] = {{kYes, Yes, "right", "Yes"}, {kNo, No, "right", "No"}, {kUnsure, Unsure, "wrong", "Unsure"}};
    auto procedure = make(properties({{"DecisionVarList", Array{Dictionary{{"other", "x"}}}}}));
    ASSERT_NE(procedure, nullptr);
    EXPECT_FALSE(procedure->getCorrectIncorrect()) << "an entry without an expression leaves plain mode";
    for (const auto& c : cases) {
        EXPECT_EQ(trial(*procedure, c.answer), c.code);
        EXPECT_EQ(services.sounds, QStringList{c.sound});
        const Dictionary entry = lastEntry(*procedure);
        EXPECT_EQ(entry.value("Response"), Value(c.response));
        // Turns the answer number back into its key: kNo gives 'a' + 2 - 1, which is b. Lower case
        // is forced so that the case of the recorded key does not matter.
        EXPECT_EQ(entry.stringValue("Input").toLower(), QString(QChar(u'a' + c.answer - 1)));
    }
}

TEST_F(YesNo, TheStandardAndTestOrderNamesTheEventPicked)
{
    // Yes picks the event shown second and no the one shown first, so an exchange flips both
    // codes. Test is qualified because inside a test body the bare name finds the googletest base
    // class first.
    const struct {
        bool swapped;
        int answer;
        long code;
    } cases[] = {
        {false, kYes, ProcedureResponse::Test}, {false, kNo, Standard}, {true, kYes, Standard}, {true, kNo, ProcedureResponse::Test},
        {false, kUnsure, Unsure},
    };
    const Dictionary p = properties({{"RandomizeStandardTest", "Yes"},
                                     {"ISIBetweenTestStandard", "Yes"},
                                     {"StandardEvent", "Reference"},
                                     {"TestEvent", "Probe"}});
    for (const auto& c : cases) {
        auto procedure = make(p, {"Fixation", "Reference", "Probe"});
        ASSERT_NE(procedure, nullptr);
        EXPECT_EQ(procedure->getStandardEventIndex(), 1);
        EXPECT_EQ(procedure->getTestEventIndex(), 2);
        stimuli[1]->duration = 0.25f;  // the standard's record is told by its length
        services.presentations.clear();
        services.clears.clear();
        services.sounds.clear();
        hold(c.answer);
        // One result per presentation, in order. -1 stands for no answer, so the key held is
        // reported only in the third presentation, at 0.3.
        services.presentationResults = {presented(-1), presented(-1), presented(0.3)};
        // Seeded right before Run, because any random() call in between would use up the draw
        // whose parity was chosen.
        seedDrawing(c.swapped);
        EXPECT_EQ(procedure->Run(std::nullopt), c.code) << c.swapped << c.answer;
        EXPECT_EQ(services.sounds, QStringList{c.code == Unsure ? "wrong" : "right"});

        // One presentation per record, each from frame 0, the two exchanged after an odd draw.
        ASSERT_EQ(services.presentations.size(), 3u);
        // Fixation keeps the first place with 0.5. The standard's 0.25 comes second in the given
        // order and third after an exchange.
        const float durations[] = {0.5f, c.swapped ? 0.5f : 0.25f, c.swapped ? 0.25f : 0.5f};
        for (std::size_t i = 0; i < 3; ++i) {
            ASSERT_EQ(services.presentations[i].events.size(), 1u);
            EXPECT_EQ(services.presentations[i].events[0].duration, durations[i]) << i;
            EXPECT_EQ(services.presentations[i].events[0].onset, 0.0f) << i;
            EXPECT_EQ(services.presentations[i].events[0].firstframe, 0u) << i;
        }
        // Before the trial, and before the second and third records.
        EXPECT_EQ(services.clears.size(), 3u);
    }
}

// Expressions take precedence over naming the event picked: the code is Hit, not Test or Standard.
// No seed is set, as yes with the signal present scores the same in either order.
TEST_F(YesNo, DecisionExpressionsScoreAnOrderedTrial)
{
    auto procedure = make(properties({{"DecisionVarList", expressions({"[a]>0"})},
                                      {"DecisionVarCombine", "&"},
                                      {"RandomizeStandardTest", "Yes"},
                                      {"StandardEvent", "Reference"},
                                      {"TestEvent", "Probe"}}),
                          {"Reference", "Probe"});
    ASSERT_NE(procedure, nullptr);
    hold(kYes);
    services.presentationResults = {presented(-1), presented(0.3)};
    EXPECT_EQ(procedure->Run(Dictionary{{"[a]", "1"}}), Hit);
    EXPECT_EQ(services.presentations.size(), 2u);
}

// Both names must match a child once the order is randomized. Leaving TestEvent out is refused
// like a wrong name and is reported as the empty name ''.
TEST_F(YesNo, AnOrderOfAMissingChildIsRefusedAtSetUp)
{
    const struct {
        Dictionary extra;
        const char* error;
    } cases[] = {
        {{{"StandardEvent", "Nowhere"}, {"TestEvent", "Probe"}},
         "Error in Yes/No Procedure 'Detection': the standard event 'Nowhere' names no child event"},
        {{{"StandardEvent", "Reference"}},
         "Error in Yes/No Procedure 'Detection': the test event '' names no child event"},
    };
    for (const auto& c : cases) {
        // A separate experiment for each case, so the error flag checked below cannot be left over
        // from the previous case or mark the fixture's run.
        Experiment fresh;
        EventCreation creation{properties(with({{"RandomizeStandardTest", "Yes"}}, c.extra)), "Procedure", "Detection",
                               children({"Reference", "Probe"}), &fresh, node, std::nullopt};
        auto procedure = YesNoProcedure::createEvent(creation, &services);
        EXPECT_EQ(procedure, nullptr) << c.error;
        EXPECT_TRUE(fresh.IsError());
        EXPECT_TRUE(log.contains(c.error)) << log.lines().join('\n').toStdString();
    }
}

// An exchange needs exactly one record from each of the two children. With none or two from the
// standard, the order stays as given and the run gets a warning.
TEST_F(YesNo, AnOrderOverChildrenWithoutOneRecordEachKeepsTheirPlaces)
{
    const Dictionary p = properties({{"RandomizeStandardTest", "Yes"},
                                     {"StandardEvent", "Reference"},
                                     {"TestEvent", "Probe"}});
    for (int records : {0, 2}) {
        auto procedure = make(p, {"Reference", "Probe"});
        ASSERT_NE(procedure, nullptr);
        stimuli[0]->records = records;
        services.presentations.clear();
        hold(kYes);
        // The standard's records go unanswered and the test's single record gets the answer at
        // 0.3, which makes one presentation for zero records and three for two.
        services.presentationResults.assign(std::size_t(records), presented(-1));
        services.presentationResults.push_back(presented(0.3));
        // An odd draw would normally exchange the two, so a code of Test for yes shows that the
        // exchange was held back.
        seedDrawing(true);
        EXPECT_EQ(procedure->Run(std::nullopt), ProcedureResponse::Test) << records << ": presented and scored unexchanged";
        EXPECT_EQ(services.presentations.size(), std::size_t(records + 1)) << "every record once";
        EXPECT_TRUE(run.IsWarning());
    }
}

// The expression texts are stored under Choices in the first trial's decision and not repeated in
// the second, so a reader of the report must take them from the first entry. Selection is still
// written for both.
TEST_F(YesNo, OnlyTheFirstDecisionRecordHoldsTheChoices)
{
    auto procedure = make(properties({{"DecisionVarList", expressions({"[a]>0", "yes"})}, {"DecisionVarCombine", "|"}}));
    ASSERT_NE(procedure, nullptr);
    trial(*procedure, kYes);
    trial(*procedure, kNo);
    const Array report = procedure->getReport();
    ASSERT_EQ(report.count(), 2);
    const Dictionary first = report.at(0).toDictionary().dictionaryValue("Decision");
    const Dictionary second = report.at(1).toDictionary().dictionaryValue("Decision");
    EXPECT_EQ(first.value("Choices"), Value(Array{"[a]>0", "yes"}));
    EXPECT_FALSE(second.contains("Choices"));
    EXPECT_EQ(second.value("Selection"), Value(kNo));
}

// Silence is an ordinary trial result with the wrong sound and leaves the run going, while escape
// marks the whole run as aborted. The escape trial comes last because the check before it needs a
// run that has not aborted.
TEST_F(YesNo, NoAnswerAndEscapeEndTheTrialWithTheirCodes)
{
    auto procedure = make(properties());
    ASSERT_NE(procedure, nullptr);
    services.sounds.clear();
    noAnswer();
    EXPECT_EQ(procedure->Run(std::nullopt), NoResponse);
    EXPECT_EQ(lastEntry(*procedure).value("Input"), Value("NA"));
    EXPECT_EQ(services.sounds, QStringList{"wrong"});
    EXPECT_FALSE(run.hasAborted());

    escape();
    EXPECT_EQ(procedure->Run(std::nullopt), Aborted);
    EXPECT_EQ(lastEntry(*procedure).value("Input"), Value("ESC"));
    EXPECT_EQ(lastEntry(*procedure).value("Response"), Value("Aborted"));
    EXPECT_TRUE(run.hasAborted());
}

TEST_F(YesNo, AnAnswerAfterThePresentationIsTimedFromItsOnset)
{
    auto procedure = make(properties({{"CollectRT", "Yes"}}));
    ASSERT_NE(procedure, nullptr);
    answerAfter(kNo);
    EXPECT_EQ(procedure->Run(std::nullopt), No);
    ASSERT_EQ(services.responseWaits.size(), 1u);
    // The wait's answer time counts from 1.9, not from the presentation's onset at 2.0. An answer
    // at 0.4 is therefore 2.3 on the clock, a reaction time of 0.3.
    EXPECT_EQ(services.responseWaits[0].since, 1.9);
    const Dictionary entry = lastEntry(*procedure);
    EXPECT_NEAR(entry.doubleValue("poststimulusRT"), 0.4 + 1.9 - 2.0, 1e-9);
    EXPECT_FALSE(entry.contains("stimulusRT"));
}

// The stimulus lasts 0.5, so an answer at 0.3 is a stimulusRT and one at 0.8 a poststimulusRT. The
// latter stays 0.8, measured from the onset and not from the stimulus's end.
TEST_F(YesNo, TheReactionTimesFollowTheResponseWindow)
{
    const struct {
        const char* name;
        Dictionary extra;
        double presentedRT;  // the presentation's answer, -1 none
        std::optional<double> stimulusRT, poststimulusRT;  // none: not reported
    } cases[] = {
        {"answered in the stimulus", {}, 0.3, 0.3, std::nullopt},
        {"answered in the limited window after it", {{"ResponseTimeLimited", "Yes"}, {"ResponseTime", "1"}}, 0.8,
         std::nullopt, 0.8},
        {"answered in the stimulus, limited window", {{"ResponseTimeLimited", "Yes"}, {"ResponseTime", "1"}}, 0.3, 0.3,
         std::nullopt},
        {"awaited after it", {}, -1.0, std::nullopt, 0.4 + 1.9 - 2.0},
    };
    for (const auto& c : cases) {
        auto procedure = make(properties(with({{"CollectRT", "Yes"}}, c.extra)));
        ASSERT_NE(procedure, nullptr) << c.name;
        hold(kYes);
        services.presentationResults = {presented(c.presentedRT)};
        // Used by the row that gets no answer from its presentation. In the limited window rows
        // even an answer after the stimulus arrives through the presentation's result.
        services.responseWaitResults = {0.4};
        EXPECT_EQ(procedure->Run(std::nullopt), Yes) << c.name;
        const Dictionary entry = lastEntry(*procedure);
        // Presence is checked apart from the value, so a time reported under the wrong key fails
        // as well as a missing one.
        EXPECT_EQ(entry.contains("stimulusRT"), c.stimulusRT.has_value()) << c.name;
        EXPECT_EQ(entry.contains("poststimulusRT"), c.poststimulusRT.has_value()) << c.name;
        if (c.stimulusRT) {
            EXPECT_NEAR(entry.doubleValue("stimulusRT"), *c.stimulusRT, 1e-9) << c.name;
        }
        if (c.poststimulusRT) {
            EXPECT_NEAR(entry.doubleValue("poststimulusRT"), *c.poststimulusRT, 1e-9) << c.name;
        }
    }
}

// A range of 0 fixes the delay at 0.5, and the answer at 0.2 falls inside it. As answers need not
// wait for the stimulus and also end it, nothing is left to present and only prestimulusRT is
// reported.
TEST_F(YesNo, AnAnswerBeforeAStimulusItEndsPresentsNothing)
{
    auto procedure = make(properties({{"CollectRT", "Yes"},
                                      {"RTdelayType", "Uniform"},
                                      {"RTdelayMean", "0.5"},
                                      {"RTdelayRange", "0"},
                                      {"ResponsePostStimulus", "No"},
                                      {"ResponseEndStimulus", "Yes"}}));
    ASSERT_NE(procedure, nullptr);
    hold(kYes);
    services.inputWaitResults = {0.2};
    EXPECT_EQ(procedure->Run(std::nullopt), Yes);
    EXPECT_TRUE(services.presentations.empty());
    EXPECT_TRUE(services.responseWaits.empty());
    // The children's entries are closed with a presentation marked missing.
    ASSERT_EQ(stimuli[0]->ends.size(), 1u);
    EXPECT_EQ(stimuli[0]->ends[0].onset, -1.0);
    EXPECT_EQ(stimuli[0]->ends[0].nbframes, 0);
    const Dictionary entry = lastEntry(*procedure);
    EXPECT_TRUE(entry.contains("prestimulusRT"));
    EXPECT_FALSE(entry.contains("stimulusRT"));
    EXPECT_FALSE(entry.contains("poststimulusRT"));
}

// At 60 frames per second two frames take about 0.033, so an interval of 0.02 gets no refresh and
// 0.04 gets one. The two waits still add up to half the interval, 0.01 and 0.02.
TEST_F(YesNo, AnIntervalUnderTwoFramesSkipsTheRefreshButKeepsTheWaits)
{
    const struct {
        float isi;
        std::size_t clears;
    } cases[] = {{0.02f, 0}, {0.04f, 1}};
    for (const auto& c : cases) {
        // New services for each case, so the clears and waits counted come from this single call,
        // made directly without running a trial.
        test::ScriptedProcedureServices fresh;
        test::ProbeProcedure probe(Dictionary{}, &run, &fresh);
        probe.FrameDuration = 1.0f / 60.0f;
        probe.ISI = c.isi;
        probe.waitBeforePresentation(c.isi * 0.25f, 0x45);
        EXPECT_EQ(fresh.clears.size(), c.clears) << c.isi;
        ASSERT_EQ(fresh.waits.size(), 2u) << c.isi;
        EXPECT_FLOAT_EQ(float(fresh.waits[0] + fresh.waits[1]), c.isi * 0.5f) << c.isi;
    }
}

// The 0.4 interval is split into two quarters before the presentation and a half after it. The
// auditory signal sounds between the quarters, and the second sound is the feedback, played before
// the closing wait.
TEST_F(YesNo, TheTrialSpendsItsIntervalAroundThePresentation)
{
    auto procedure = make(properties({{"AuditoryInd", "Yes"}}));
    ASSERT_NE(procedure, nullptr);
    answerDuring(kYes);
    procedure->Run(std::nullopt);
    EXPECT_EQ(services.calls, (QStringList{"ClearStimuluswithBackColor", "WaitSecs", "playSound", "WaitSecs",
                                           "WaitGenericEventRT", "playSound", "WaitSecs"}));
    // Float literals on purpose: the waits are compared exactly, and 0.1f widened to double
    // differs from 0.1.
    EXPECT_EQ(services.waits, (std::vector<double>{0.1f, 0.1f, 0.2f}));
    ASSERT_EQ(services.clears.size(), 1u);
    EXPECT_EQ(services.clears[0].tag, 0x45);
}

TEST_F(YesNo, TheSettingsDumpNamesTheThreeInputs)
{
    auto procedure = make(properties({{"CollectRT", "Yes"}, {"RTdelayType", "Gaussian"}}));
    ASSERT_NE(procedure, nullptr);
    // Drops what the set-up logged, so the lines found below come from the dump itself.
    log.clear();
    procedure->NSLog();
    // These are compared as whole lines, leading tabs included. Inputs are numbered from 1, so # 3
    // is the unsure key c.
    for (const char* line : {"\tYes/No Event:", "\t\tRTs collection", "\t\tResponse for interval # 1: a",
                             "\t\tResponse for interval # 3: c"})
        EXPECT_TRUE(log.lines().contains(line)) << line;
    EXPECT_TRUE(log.contains("Pre-stimulus random delay with Gaussian distribution"));
}

}  // namespace
}  // namespace tp
