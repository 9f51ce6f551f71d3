/*
 * Tests how a procedure's decision texts become numbers, yes/no conditions and a record of the
 * variables involved. A text is evaluated against the variables of a run; a failure gives NaN, a
 * log message and an error on the run, and since NaN is not above 0 such a condition does not
 * hold. Results of several texts are then combined by an any or all rule. The record takes the
 * method's levels before the run's own and writes them back to the run, so later evaluations
 * depend on it having been made.
 */
#include "fakes/ScriptedProcedureServices.h"
#include "methods/procedures/DecisionExpressions_p.h"
#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "runner/experiment/Experiment.h"
#include "support/methods/ProbeProcedure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

using test::ProbeProcedure;
using test::ScriptedProcedureServices;

// A run with the variables v = 3, a = 0, b = 0.2 and tiny = 1e-7, and a procedure in it.
struct DecisionRun {
    DecisionRun()
    {
        run.addSessionVariables(Array{Dictionary{{"varName", "v"}, {"valueName", "3"}},
                                      Dictionary{{"varName", "a"}, {"valueName", "0"}},
                                      Dictionary{{"varName", "b"}, {"valueName", "0.2"}},
                                      Dictionary{{"varName", "tiny"}, {"valueName", "0.0000001"}}});
    }
    // The procedure receives pointers to the run and the services, so both are declared before it:
    // they are built first and destroyed last.
    Experiment run;
    ScriptedProcedureServices services;
    ProbeProcedure procedure{Dictionary{}, &run, &services};
};

TEST(DecisionExpressions, EvaluateToTheTrialsValueOrNotANumberWithARunError)
{
    // A null error means that the run must stay free of errors. Otherwise the text is a part of
    // the expected message. A bare v is accepted like [v], while the unknown w fails; [v]/([v]-3)
    // divides 3 by 0, and 1,2,3 yields more than one value.
    const struct {
        const char* text;
        float value;  // NaN: the expression fails
        const char* error;
    } cases[] = {
        {" YES ", 1.0f, nullptr},
        {"No", 0.0f, nullptr},
        {"0.5", 0.5f, nullptr},
        {"[v]", 3.0f, nullptr},
        {"[v]>2", 1.0f, nullptr},
        {"[v]<2", 0.0f, nullptr},
        // Values below the fixed notation's sixth decimal still reach the expression.
        {"[tiny]>0", 1.0f, nullptr},
        {"v", 3.0f, nullptr},
        {"w", NAN, "Expression 'w' has incorrect format: make sure to add [ ] around variables!"},
        {"[TIME]", NAN,
         "Some system-defined variables ([TIME],[DURATION],[SELECTION]) are not supported in decision statements: "
         "revise expression '[TIME]'!"},
        {"[SELECTION]>1", NAN, "are not supported in decision statements"},
        {"[v]/([v]-3)", NAN, "An error occurred while evaluating expression '[v]/([v]-3)' !"},
        {"1,2,3", NAN, "Format for expression '1,2,3' is not supported in decision statement!"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // Built anew for each text, because an error left on the run by one case would spoil the
        // check of the next.
        DecisionRun fixture;
        const float value = evalDecisionExpression(c.text, fixture.procedure);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value)) << c.text << " gave " << value;
        } else {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(fixture.run.IsError(), c.error != nullptr) << c.text;
        if (c.error) {
            EXPECT_TRUE(log.contains(c.error)) << c.text;
        }
    }
}

TEST(DecisionExpressions, AFailedEvaluationAlsoReportsItsCode)
{
    LogCapture log;
    DecisionRun fixture;
    evalDecisionExpression("[v]/([v]-3)", fixture.procedure);
    // The reported expression has lost its brackets but not gained the values, while the plain log
    // line shows the program that was run, with v=3 in front.
    const Dictionary info{{"ErrorCode", 3}, {"Expression", "v/(v-3)"}};
    EXPECT_TRUE(log.contains(ConversionErrorMsgWithInfo(ParameterEvaluationError, "Probe", info)));
    EXPECT_TRUE(log.contains("Error #3 when evaluating expression 'v=3;v/(v-3)' in evalDecisionExpression"));
}

TEST(DecisionExpressions, NumbersAndWordsLeaveTheExpressionLanguageAlone)
{
    DecisionRun fixture;
    float kept = 0.0f;
    char program[] = "kept=4";
    // A lone assignment yields no value, which the evaluator reports as -1, but the variable stays
    // in its shared store. That makes kept a marker: it vanishes as soon as something clears the
    // store.
    ASSERT_EQ(EvaluateExpression(program, &kept, 1), -1);
    // None of these needs the evaluator, since [v] alone is a plain lookup, so the marker must
    // survive.
    for (const char* text : {"0.5", "yes", "[v]"}) {
        evalDecisionExpression(text, fixture.procedure);
        EXPECT_NE(GetVariablesExpression("kept"), nullptr) << text;
    }
    evalDecisionExpression("[v]>2", fixture.procedure);
    EXPECT_EQ(GetVariablesExpression("kept"), nullptr) << "an expression starts from an empty store";
}

TEST(DecisionExpressions, VariablesAreListedInTheOrderTheExpressionNamesThem)
{
    DecisionRun fixture;
    // The second row names [b] twice: it is listed once, at the place where it first appears.
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"[a]+[b]", {"[a]", "[b]"}},
        {"[b]*[a]-[b]", {"[b]", "[a]"}},
        {"[v]", {"[v]"}},
        {"0.5", {}},
        {"yes", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listDecisionVariables(c.text, fixture.run), c.names) << c.text;
}

TEST(DecisionExpressions, ConditionsCombineByTheirRule)
{
    DecisionRun fixture;
    // Yes/no conditions: an expression holds when its value is above 0.
    const bool held[] = {evalDecisionExpression("[a]", fixture.procedure) > 0.0f,
                         evalDecisionExpression("[b]", fixture.procedure) > 0.0f};
    EXPECT_TRUE(combineDecisionConditions(decisionCombination("|"), held, "YesNoProcedure"));
    EXPECT_FALSE(combineDecisionConditions(decisionCombination("&"), held, "YesNoProcedure"));

    const bool failed[] = {evalDecisionExpression("w", fixture.procedure) > 0.0f};
    EXPECT_FALSE(combineDecisionConditions(DecisionCombination::Any, failed, "YesNoProcedure"))
        << "a failed expression never makes a condition hold";

    // Capture starts only here, after the failed expression above has logged its own errors,
    // because the check below compares the complete log with a single line.
    LogCapture log;
    const bool all[] = {true, true};
    EXPECT_EQ(decisionCombination("+"), DecisionCombination::None);
    // Both conditions hold, yet an unknown rule must give false and log its value, 0.
    EXPECT_FALSE(combineDecisionConditions(decisionCombination("+"), all, "DiscProcedure"));
    EXPECT_EQ(log.lines(), QStringList{"Error in DiscProcedure Run: value for DecisionVarCombine 0 unvalid!"});
}

TEST(DecisionExpressions, TheRecordHoldsEachVariableOnceWithTheMethodsLevelFirst)
{
    DecisionRun fixture;
    fixture.run.setSelectionWith(Value("left"));
    const Dictionary method{{"[v]", "5"}};
    const Dictionary record =
        decisionRecord(fixture.procedure, {"[v]>2", "[a]+[v]", "[SELECTION]", "yes"}, method);
    // The level 5 wins over the session's 3, [v] appears once although two texts name it, and
    // "yes" adds nothing. [SELECTION] is allowed in a record, though an expression may not use it.
    EXPECT_EQ(record, (Dictionary{{"[v]", 5.0f}, {"[a]", 0.0f}, {"[SELECTION]", "left"}}));
    EXPECT_FLOAT_EQ(fixture.run.getCopyVariable("[v]"), 5.0f) << "the expressions see the method's level";
    // False with the session's value 3, so this shows that the level 5 has really been stored in
    // the run.
    EXPECT_FLOAT_EQ(evalDecisionExpression("[v]>4", fixture.procedure), 1.0f);
    EXPECT_EQ(fixture.procedure.getFatalError(), 0);
}

TEST(DecisionExpressions, ARecordWithoutTheTrialsSelectionIsAnError)
{
    LogCapture log;
    DecisionRun fixture;
    const Dictionary record = decisionRecord(fixture.procedure, {"[SELECTION]", "[b]"}, std::nullopt);
    // The missing selection does not cut the record short: [b] comes after it and is still
    // recorded.
    EXPECT_EQ(record, (Dictionary{{"[b]", 0.2f}}));
    EXPECT_EQ(fixture.procedure.getFatalError(), ParameterSelectionUndefined);
    EXPECT_TRUE(log.contains(ConversionErrorMsg(ParameterSelectionUndefined, "Probe")));
    EXPECT_TRUE(fixture.run.IsError());
}

}  // namespace
}  // namespace tp
