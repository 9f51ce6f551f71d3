// The run's variables on their own, with the run log and the run state they are given: the reserved
// variables, references between variables, what a new set-up empties, and the preview read from
// the run's state as it is at each call.

#include "model/files/Log.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunState.h"
#include "runner/session/RunVariables_p.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// Builds the fixture for a RunVariables tied to a run log and a run state, and checks what its
// getters give back after values are set, declared or cleared. Names are declared bare here
// ("Base") and read in brackets ("[Base]"). The tests judge a read by its value and by the log,
// since a missing variable and a cycle both read as 0 and only the missing one, outside a preview,
// is an error.
Array sessionVariables(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Array array;
    for (const auto& [name, value] : entries)
        array.append(Dictionary{{"varName", name}, {"valueName", value}});
    return array;
}

class VariableStore : public ::testing::Test {
protected:
    LogCapture captured;
    ExperimentLog log;
    RunState state;
    // Declared after the log and the state because members are built in declaration order and this
    // one takes both.
    RunVariables variables{log, state};
};

TEST_F(VariableStore, ReservedVariablesHoldWhatTheRunSetsAndANullRemovesThem)
{
    variables.setTrialWith(4);
    variables.setnFCWith(2);
    variables.setSelectionWith(QStringLiteral("left"));
    variables.setnFCIndexWith(Dictionary{{"Index", 1}});
    EXPECT_EQ(variables.getTrial(), Value(4));
    EXPECT_EQ(variables.getFloatVariable(QStringLiteral("[NFC]")), 2.0f);
    EXPECT_EQ(variables.getStringVariable(QStringLiteral("[SELECTION]")), QStringLiteral("left"));
    EXPECT_EQ(variables.getStringVariable(QStringLiteral("[NFCINDEX]")), describe(Dictionary{{"Index", 1}}));

    variables.setnFCWith(Value());
    variables.setSelectionWith(Value());
    EXPECT_TRUE(variables.getnFC().isNull());
    EXPECT_FALSE(variables.tagsList().contains(QStringLiteral("[SELECTION]")));
    // Removing two reserved variables must leave the third as it was set.
    EXPECT_EQ(variables.getTrial(), Value(4));
    EXPECT_FALSE(log.IsError());
}

TEST_F(VariableStore, AVariableReadsTheOneItNamesAndACycleEndsAtZero)
{
    // [Alias] goes through [Base] to 0.5. [Ping] and [Pong] name each other, so the lookup has to
    // stop by itself and give 0 without logging an error.
    variables.addSessionVariables(
        sessionVariables({{"Base", "0.5"}, {"Alias", "[Base]"}, {"Ping", "[Pong]"}, {"Pong", "[Ping]"}}));
    EXPECT_EQ(variables.getFloatVariable(QStringLiteral("[Alias]")), 0.5f);
    EXPECT_EQ(variables.getFloatVariable(QStringLiteral("[Ping]")), 0.0f);
    EXPECT_FALSE(log.IsError());
}

TEST_F(VariableStore, ANewSetUpEmptiesTheStoreAndTheDeclarationsApart)
{
    variables.addSessionVariables(sessionVariables({{"Contrast", "0.5"}}));
    // A null return means the declaration was accepted.
    ASSERT_TRUE(variables.addDependentVariable(QStringLiteral("Level"), QStringLiteral("Staircase")).isNull());
    variables.clearTags();
    EXPECT_TRUE(variables.tagsList().isEmpty());
    // The declaration outlives clearTags(), so Level still counts as declared but without a value.
    EXPECT_TRUE(variables.isUninitializedDependentVariable(QStringLiteral("[Level]")));
    variables.clearDependentVariables();
    EXPECT_FALSE(variables.isUninitializedDependentVariable(QStringLiteral("[Level]")));
    EXPECT_TRUE(variables.addDependentVariable(QStringLiteral("Level"), QStringLiteral("Other")).isNull());
}

TEST_F(VariableStore, APreviewIsReadFromTheRunStateAtEachCall)
{
    state.preview = true;
    EXPECT_EQ(variables.getFloatVariable(QStringLiteral("[Missing]")), 0.0f);
    EXPECT_EQ(variables.getCopyVariable(QStringLiteral("[$Missing]")), 0.0f);
    // With no variable Gain set, a preview takes the 2 after the colon as its value: 2 * 3 gives
    // the Float 6. Outside a preview the same text stays an Expression.
    EXPECT_EQ(variables.getVariableFormat(QStringLiteral("[Gain:2]*3")),
              (Dictionary{{"FormatType", "Float"}, {"Value", 6.0f}}));
    EXPECT_EQ(log.errorCount(), 0);

    state.preview = false;
    EXPECT_EQ(variables.getFloatVariable(QStringLiteral("[Missing]")), 0.0f);
    // Counted before the format is asked for again, so the one error belongs to the read of
    // [Missing].
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(captured.contains(QStringLiteral("Variable [Missing] does not exist!")));
    EXPECT_EQ(variables.getVariableFormat(QStringLiteral("[Gain:2]*3"))->stringValue(QStringLiteral("FormatType")),
              QStringLiteral("Expression"));
}

}  // namespace
}  // namespace tp
