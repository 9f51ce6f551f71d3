// The discrimination procedure over fake stimuli, with scripted presentations and waits and a
// scripted keyboard whose keys a to d choose alternatives 1 to 4.

#include "methods/procedures/DiscProcedure.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/parameters/Errors.h"
#include "support/methods/ScriptedAnswers.h"

namespace tp {
namespace {

using namespace ProcedureResponse;

// A comparison of a decision set: the left expression, the right one.
Dictionary comparison(const char* left, const char* right)
{
    return Dictionary{{"varName", left}, {"valueName", right}};
}

// The combination goes in as text, "&" when every comparison must hold and "|" when one is enough.
// The procedure keeps it as a number, as the read-back of its sets below shows.
Dictionary decisionSet(const char* combination, Array comparisons)
{
    return Dictionary{{"Combination", combination}, {"Variables", comparisons}};
}

// Fixture whose run holds a = 1 and b = 2. Tests build a procedure through make, script the
// answer, and only then call Run, which takes its answer from that script.
class Discrimination : public test::ScriptedAnswers {
protected:
    void SetUp() override
    {
        ScriptedAnswers::SetUp();
        // These values apply when Run is given no data, so both default decision sets hold. Data
        // passed to Run under the bracketed name wins over them: [a] = 0 turns the first
        // alternative into a miss.
        run.addSessionVariables(Array{Dictionary{{"varName", "a"}, {"valueName", "1"}},
                                      Dictionary{{"varName", "b"}, {"valueName", "2"}}});
    }

    // Two alternatives over keys a and b; the first right when [a] is 1, the second when [b] is 2.
    static Dictionary properties(const Dictionary& extra = {})
    {
        // An entry in extra replaces the default of the same key, so a test states only what it
        // changes. Four keys are listed although DiscN is 2; only the first two then belong to
        // alternatives.
        return with(Dictionary{{"ResponseDevice", "Keyboard"},
                               {"IntervalInput", Array{"a", "b", "c", "d"}},
                               {"DiscN", "2"},
                               {"ISI", "0.2"},
                               {"Feedback", "Yes"},
                               {"DecisionVarList", Array{decisionSet("&", Array{comparison("[a]", "1")}),
                                                         decisionSet("&", Array{comparison("[b]", "2")})}}},
                    extra);
    }

    // A refused creation comes back as a null pointer, so callers check the result before they use
    // it.
    std::unique_ptr<DiscProcedure> make(const Dictionary& p)
    {
        EventCreation creation{p, "Procedure", "Odd One", children({"Disk"}), &run, node, std::nullopt};
        return DiscProcedure::createEvent(creation, &services);
    }

    // The code of a trial whose first alternative is chosen, under the first set given.
    long chooseFirst(const Dictionary& set, const std::optional<Dictionary>& data = std::nullopt)
    {
        // DiscN goes down to 1 together with the single set, because a list with fewer sets than
        // alternatives is refused at creation.
        auto procedure = make(properties({{"DiscN", "1"}, {"DecisionVarList", Array{set}}}));
        EXPECT_NE(procedure, nullptr);
        // The ASSERT macros return void and cannot be used in a function returning long, so the
        // null case is left by hand after the failed EXPECT.
        if (!procedure)
            return -1;
        answerDuring(1);
        return procedure->Run(data);
    }
};

// With a = 1 and b = 2, "[a]+1" gives 2 and equals [b], so both sides of a comparison are
// evaluated. Numbers are compared as floats: 0.1 and 0.100000001 round to the same float, while
// 0.1000001 lies several float steps away. An expression that cannot be evaluated fails its
// comparison even against the identical text.
TEST_F(Discrimination, TheChosenAlternativeIsRightWhenItsSetHolds)
{
    const struct {
        const char* name;
        Dictionary set;
        long code;
    } cases[] = {
        {"all hold under &", decisionSet("&", Array{comparison("[a]", "1"), comparison("[b]", "[a]+1")}), Hit},
        {"one fails under &", decisionSet("&", Array{comparison("[a]", "1"), comparison("[b]", "3")}), Miss},
        {"one holds under |", decisionSet("|", Array{comparison("[a]", "5"), comparison("[b]", "2")}), Hit},
        {"none holds under |", decisionSet("|", Array{comparison("[a]", "5"), comparison("[b]", "5")}), Miss},
        {"same single precision", decisionSet("&", Array{comparison("0.1", "0.100000001")}), Hit},
        {"different single precision", decisionSet("&", Array{comparison("0.1", "0.1000001")}), Miss},
        {"a failed expression never matches", decisionSet("&", Array{comparison("w", "w")}), Miss},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseFirst(c.set), c.code) << c.name;
}

// Quotes around the right-hand word make the comparison one of text; without them both sides are
// evaluated as expressions.
TEST_F(Discrimination, TheSelectionIsComparedAsTextWithAQuotedWord)
{
    const struct {
        const char* selection;
        const char* right;
        long code;
    } cases[] = {
        {"left", "'left'", Hit},
        {"right", "'left'", Miss},
        // Unquoted, both sides are evaluated: the selection's number against the number.
        {"2", "2", Hit},
        {"3", "2", Miss},
    };
    for (const auto& c : cases) {
        // The selection is set on the run before the trial and is what the set sees. With "2"
        // stored, choosing alternative 1 still scores a hit against 2, so the choice just made
        // does not replace it before the judgement.
        run.setSelectionWith(Value(c.selection));
        EXPECT_EQ(chooseFirst(decisionSet("&", Array{comparison("[SELECTION]", c.right)})), c.code)
            << c.selection << " " << c.right;
    }
}

// One procedure runs all the cases in turn, so its report gathers an entry per trial, which the
// checks after the loop rely on.
TEST_F(Discrimination, EachAlternativeIsJudgedByItsOwnSet)
{
    auto procedure = make(properties());
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->getEventType(), EventType::Disc);
    const struct {
        int choice;
        // Values given to this trial only. In the third case [a] keeps its session value, and
        // choice 2 is judged by the second set alone.
        Dictionary data;
        long code;
        const char* response;
    } cases[] = {
        {1, {{"[a]", "1"}}, Hit, "Hit"},
        {1, {{"[a]", "0"}}, Miss, "Miss"},
        {2, {{"[b]", "2"}}, Hit, "Hit"},
    };
    for (const auto& c : cases) {
        // The services keep sounds from one trial to the next; without clearing, the comparison
        // with a one-sound list would fail from the second case on.
        services.sounds.clear();
        answerAfter(c.choice);
        EXPECT_EQ(procedure->Run(c.data), c.code) << c.choice;
        EXPECT_EQ(services.sounds, QStringList{c.code == Hit ? "right" : "wrong"});
        const Dictionary entry = lastEntry(*procedure);
        EXPECT_EQ(entry.value("Response"), Value(c.response));
        EXPECT_EQ(entry.dictionaryValue("Decision").value("Selection"), Value(c.choice));
    }
    // The decision sets are written out in the first entry only; later entries leave out
    // "Choices".
    const Array report = procedure->getReport();
    EXPECT_EQ(report.at(0).toDictionary().dictionaryValue("Decision").value("Choices"),
              Value(procedure->getDecisionVariableSets()));
    EXPECT_FALSE(report.at(1).toDictionary().dictionaryValue("Decision").contains("Choices"));
    // The kept form differs from the properties given: "&" has become 1, and varName and valueName
    // have become variable and value, with the expressions still unevaluated text.
    const Dictionary firstSet = procedure->getDecisionVariableSets().at(0).toDictionary();
    EXPECT_EQ(firstSet.value("Combination"), Value(1));
    EXPECT_EQ(firstSet.value("Variables"), Value(Array{Dictionary{{"variable", "[a]"}, {"value", "1"}}}));
}

// A trial without an answer still gives the "wrong" feedback and records "NA" as its input, while
// an aborted one records "ESC".
TEST_F(Discrimination, NoAnswerAndEscapeEndTheTrialWithTheirCodes)
{
    auto procedure = make(properties());
    ASSERT_NE(procedure, nullptr);
    noAnswer();
    EXPECT_EQ(procedure->Run(std::nullopt), NoResponse);
    EXPECT_TRUE(log.contains("No response given!!!"));
    EXPECT_EQ(services.sounds, QStringList{"wrong"});
    EXPECT_EQ(lastEntry(*procedure).value("Input"), Value("NA"));

    hold(0);
    services.presentationResults = {presented(-2)};
    // The abort is raised from inside the presentation, so Run starts normally and meets the flag
    // only once the stimulus has been shown.
    services.onPresentation = [&](std::size_t) { run.setHasAborted(true); };
    EXPECT_EQ(procedure->Run(std::nullopt), Aborted);
    EXPECT_TRUE(log.contains("Abortion detected"));
    EXPECT_EQ(lastEntry(*procedure).value("Input"), Value("ESC"));
    // The waits are not cleared between the two trials: the single one counted belongs to the
    // unanswered trial, and the aborted trial adds none.
    EXPECT_TRUE(services.responseWaits.size() == 1u) << "no wait after an abort";
}

// The main switch gates the flags: when it is off, flags that are on still give 0. When on, total
// duration and press-release detection give 1 | 8 = 9, and the other two flags give 2 | 4 = 6.
TEST_F(Discrimination, MultipleResponseCollectionSetsItsBitsOnlyWhenOn)
{
    const struct {
        const char* on;
        Dictionary flags;
        long bits;
    } cases[] = {
        {"false", {{"ReportTotalDuration", "true"}, {"ReportSelectionNumber", "1"}, {"PressReleaseDetection", "YES"}}, 0},
        {"true", {{"ReportTotalDuration", "true"}, {"PressReleaseDetection", "1"}}, 1 | 8},
        {"1", {{"ReportSelectionNumber", "true"}, {"ReportSwappingStatistics", "true"}}, 2 | 4},
    };
    for (const auto& c : cases) {
        auto procedure = make(properties(with({{"MultipleResponseCollection", c.on}}, c.flags)));
        ASSERT_NE(procedure, nullptr);
        EXPECT_EQ(procedure->getMultipleResponseCollectionProperties(), c.bits) << c.on;
        services.presentations.clear();
        // The collection is supplied in every case, even with the switch off, so a missing
        // "MultipleInputs" there comes from the procedure and not from a lack of data.
        services.multipleCollection =
            Dictionary{{"Analysis", Dictionary{{"a", Dictionary{{"Duration", 0.75}, {"NbPressed", 3}}}}}};
        answerDuring(1);
        procedure->Run(Dictionary{{"[a]", "1"}});
        ASSERT_EQ(services.presentations.size(), 1u);
        EXPECT_EQ(services.presentations[0].input.multiple, c.bits) << c.on;
        const Dictionary entry = lastEntry(*procedure);
        EXPECT_EQ(entry.contains("MultipleInputs"), c.bits != 0) << c.on;
        // The entry's key joins the response key and the measure, "a" and "Duration". The third
        // case, with bits 6, skips this check.
        if (c.bits & 1) {
            EXPECT_EQ(entry.dictionaryValue("MultipleInputs").value("a Duration"), Value(0.75));
        }
    }
}

// Each case must be refused with a null procedure and the decision-set message. The last two cases
// add a second fault to show which check comes first.
TEST_F(Discrimination, DecisionSetsAreCheckedBeforeAnythingElse)
{
    const struct {
        const char* name;
        Dictionary extra;
    } cases[] = {
        {"absent", {{"DecisionVarList", Value()}}},
        {"empty", {{"DecisionVarList", Array{}}}},
        {"a set of another combination",
         {{"DecisionVarList", Array{decisionSet("&", Array{}), decisionSet("+", Array{comparison("[a]", "1")})}}}},
        {"fewer sets than alternatives", {{"DiscN", "3"}}},
        // A faulty interval and a missing device would be refused too, after the sets.
        {"before a faulty interval", {{"DecisionVarList", Array{}}, {"ISI", "2*(["}}},
        {"before the response device", {{"DecisionVarList", Array{}}, {"ResponseDevice", "Mouse"}}},
    };
    for (const auto& c : cases) {
        Experiment fresh;
        // The log is shared by the cases, so it is emptied to keep an earlier refusal from
        // satisfying this one.
        log.clear();
        EventCreation creation{properties(c.extra), "Procedure", "Odd One", EventList{}, &fresh, node, std::nullopt};
        auto procedure = DiscProcedure::createEvent(creation, &services);
        EXPECT_EQ(procedure, nullptr) << c.name;
        // The refusal names the decision sets, whatever else is wrong.
        const QStringList errors = log.lines().filter("Error in");
        // This has to stop the test, since last() must not be called on an empty list.
        ASSERT_FALSE(errors.isEmpty()) << c.name;
        EXPECT_TRUE(errors.last().contains(ConversionErrorMsg(ParameterDecisionVariablesMissing, "Odd One")))
            << c.name << ": " << log.lines().join('\n').toStdString();
    }
}

TEST_F(Discrimination, TheSettingsDumpNamesEveryAlternative)
{
    auto procedure = make(properties({{"DiscN", "2"}}));
    ASSERT_NE(procedure, nullptr);
    // Drops what creation logged, so the lines checked below can only come from the dump.
    log.clear();
    procedure->NSLog();
    for (const char* line : {"\tDisc Event with 2 decision choices:", "\t\tResponse for interval # 1: a",
                             "\t\tResponse for interval # 2: b"})
        EXPECT_TRUE(log.lines().contains(line)) << line;
    // A third key is configured, but the dump stops at DiscN, which is 2.
    EXPECT_FALSE(log.lines().contains("\t\tResponse for interval # 3: c"));
}

}  // namespace
}  // namespace tp
