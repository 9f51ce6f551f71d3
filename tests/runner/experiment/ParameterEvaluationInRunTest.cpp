/*
 * Checks how the text of an event property becomes a number during a run. storeValue parses the
 * text into a format and, where nothing in it changes during the run, also writes the final value.
 * Otherwise getVariableValue evaluates the format for the current trial, or TimeVaryingSamples
 * fills one value per frame. On the way the event gathers the variables it uses, the names of its
 * time-varying properties and any fatal error code, while the run counts the errors. The fixture's
 * format and value are overwritten by each store, so an evaluation refers to the latest text
 * stored.
 */
#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/experiment/Experiment.h"
#include "support/RecordingEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

using namespace format;
using test::FixedTrial;
using test::RecordingEvent;

// Supplies a run at trial 0 with Contrast as the single value 3, Size as the list "1,2" and [NYQ]
// set directly to 30.
class ParameterEvaluationInRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        Array session;
        session.append(Dictionary{{"varName", "Contrast"}, {"valueName", "3"}});
        session.append(Dictionary{{"varName", "Size"}, {"valueName", "1,2"}});
        run.addSessionVariables(session);
        run.setTrialWith(0);
        run.setVariableWithFloatValue(QStringLiteral("[NYQ]"), 30.0f);
        // Drops whatever the setup logged, so that a test finds only its own lines.
        log.clear();
    }

    // Stores one property text; answers whether it is time-varying.
    bool store(const char* text, bool* precomputable = nullptr)
    {
        const Dictionary properties{{QStringLiteral("P"), text}};
        return storeValue(&event, QStringLiteral("P"), properties, &format, &value, precomputable);
    }

    LogCapture log;
    Experiment run;
    // Built on the run's address, so it has to be declared after the run.
    RecordingEvent event{&run};
    std::optional<Dictionary> format;
    float value = 0.0f;
};

TEST_F(ParameterEvaluationInRun, IndependentConstantsAreFinalAtConstruction)
{
    bool precomputable = true;
    // The 2 after the colon is only a default, and the session's value 3 wins over it.
    EXPECT_FALSE(store("[Contrast:2]", &precomputable));
    EXPECT_EQ(value, 3.0f);
    EXPECT_TRUE(format);
    EXPECT_TRUE(precomputable);
    EXPECT_EQ(event.varList, QStringList{QStringLiteral("[Contrast]")});

    EXPECT_FALSE(store("[NYQ]", &precomputable));
    EXPECT_EQ(value, 30.0f);
    EXPECT_TRUE(precomputable);

    EXPECT_FALSE(store("2*[Contrast]+[NYQ]", &precomputable));
    // 2 * 3 + 30 = 36, so an expression is final too when all its parts are.
    EXPECT_EQ(value, 36.0f);
    EXPECT_TRUE(precomputable);

    // Size holds two values, so it can't be settled in advance although it doesn't vary with time.
    EXPECT_FALSE(store("[Size]", &precomputable));
    EXPECT_FALSE(precomputable);
}

TEST_F(ParameterEvaluationInRun, TrialDependentExpressionsAreEvaluatedPerTrial)
{
    bool precomputable = true;
    // A value that no evaluation would give: finding it unchanged shows that storeValue left the
    // expression for later.
    value = -1.0f;
    EXPECT_FALSE(store("[TRIAL]*10", &precomputable));
    EXPECT_FALSE(precomputable);
    EXPECT_EQ(value, -1.0f);
    // Only session variables are listed on the event, and [TRIAL] is not one.
    EXPECT_TRUE(event.varList.isEmpty());
    for (int trial = 1; trial <= 3; ++trial) {
        run.setTrialWith(trial);
        EXPECT_EQ(getVariableValue(&event, format, 0.0f, QString(), nullptr), trial * 10.0f);
    }
}

TEST_F(ParameterEvaluationInRun, TimeVaryingExpressions)
{
    bool precomputable = true;
    EXPECT_TRUE(store("[Contrast]*[TIME]", &precomputable));
    EXPECT_FALSE(precomputable);
    EXPECT_TRUE(event.timeVarying.contains(QStringLiteral("P")));
    EXPECT_EQ(event.varList, QStringList{QStringLiteral("[Contrast]")});
    std::vector<float> samples(4);
    // The last of four samples lies three frames after the start, at 3/60 s, which gives 3 * 0.05
    // = 0.15. Multiplying by the 0.0167 passed in would give 0.1503, outside the tolerance, so the
    // step has to be a true 1/60 s.
    TimeVaryingSamples(samples.data(), *format, 0.0167f, 4, &event, nullptr);
    EXPECT_NEAR(samples[3], 3.0f * 3.0f / 60.0f, 1e-6);

    // Asking for a single value of a time-varying format gives 0 and a log line, not the value at
    // some moment.
    EXPECT_EQ(getVariableValue(&event, format, 0.0f, QString(), nullptr), 0.0f);
    EXPECT_TRUE(log.contains(QStringLiteral("attempt to evaluate time-varying expression")));

    // This run has no session variables, so [a:4] falls back on its default: 4 * 3/60 = 0.2.
    Experiment preview;
    preview.setPreviewMode(true);
    RecordingEvent previewEvent(&preview);
    TimeVaryingSamples(samples.data(), *getVariableFormat(QStringLiteral("[a:4]*[TIME]"), nullptr), 0.0167f, 4,
                       &previewEvent, nullptr);
    EXPECT_NEAR(samples[3], 4.0f * 3.0f / 60.0f, 1e-6);
}

TEST_F(ParameterEvaluationInRun, TheLevelVariableReadsTheTrial)
{
    store("[Contrast]*2");
    const FixedTrial target(10.0f, 2, QStringLiteral("[Contrast]"));
    const FixedTrial other(10.0f, 1, QStringLiteral("[Contrast]"));
    // Halving the results shows what the variable read: 13 under tag 2, and the plain level 10
    // under tag 1 below.
    EXPECT_EQ(getVariableValue(&event, format, 0.0f, target.getPedestalName(), &target), 26.0f);
    EXPECT_EQ(getVariableValue(&event, format, 0.0f, other.getPedestalName(), &other), 20.0f);
    // Without a trial the level can't be read, and the result is 0, not the session's 3.
    EXPECT_EQ(updateVariableWithTrial(&event, QStringLiteral("[Contrast]"), nullptr), 0.0f);

    // Tag 0 is refused as no valid target: the result is 0, the event gets a fatal code and its
    // node is marked.
    const FixedTrial unset(10.0f, 0, QStringLiteral("[Contrast]"));
    EXPECT_EQ(updateVariableWithTrial(&event, QStringLiteral("[Contrast]"), &unset), 0.0f);
    EXPECT_EQ(event.fatalError, 0x401);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in updateVariable: 0 is not a valid target tag!")));
    EXPECT_EQ(event.validity(), -3);
}

// Only the event that causes the run's first error has its node marked.
TEST_F(ParameterEvaluationInRun, ExpressionErrorsGiveOneAndMarkTheFirstFaultyEvent)
{
    RecordingEvent second(&run);
    // [TRIAL] puts the evaluation off, so the unknown function is only met in getVariableValue,
    // which then answers 1 rather than 0.
    EXPECT_FALSE(store("nosuchfunction([TRIAL])"));
    EXPECT_EQ(getVariableValue(&event, format, 0.0f, QString(), nullptr), 1.0f);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in parameter evaluation while processing event 'Grating':")));
    EXPECT_EQ(event.validity(), -3);
    EXPECT_EQ(getVariableValue(&second, format, 0.0f, QString(), nullptr), 1.0f);
    // The second event fails in the same way but keeps its 4, since the first error of the run has
    // already been marked elsewhere.
    EXPECT_EQ(second.validity(), 4);
}

TEST_F(ParameterEvaluationInRun, InvalidFormatsFailTheEvent)
{
    EXPECT_FALSE(store("1:2:3:4"));
    EXPECT_EQ(event.fatalError, 0x402);
    EXPECT_EQ(event.validity(), -3);
    EXPECT_TRUE(log.contains(QStringLiteral("Format '1:2:3:4' is not valid!")));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Error in stimulus generation while processing event 'Grating':\n\t\tFormat '1:2:3:4' for parameter 'P' is "
        "not valid.")));

    // Built on the same run, this event still gets its own fatal code, but its node stays unmarked
    // because the error above came first.
    RecordingEvent other(&run);
    const Dictionary properties{{QStringLiteral("P"), "1?2"}};
    EXPECT_FALSE(storeValue(&other, QStringLiteral("P"), properties, &format, &value, nullptr));
    EXPECT_EQ(other.fatalError, 0x402);
    EXPECT_EQ(other.validity(), 4);
}

TEST_F(ParameterEvaluationInRun, UnknownVariablesAreRunErrors)
{
    // Storing the unknown variable is not checked here. The evaluation gives 1, the value for a
    // failed expression, and not the default 0 passed in.
    store("[Missing]+1");
    EXPECT_EQ(getVariableValue(&event, format, 0.0f, QString(), nullptr), 1.0f);
    EXPECT_TRUE(run.IsError());
    EXPECT_EQ(event.validity(), -3);
}

TEST_F(ParameterEvaluationInRun, ConstantExpressionErrorsAreReportedWithTheCode)
{
    // With no variable in it, the expression is evaluated while being stored. A failure there
    // leaves 0 in value and a fatal code on the event, unlike the 1 that a failed trial evaluation
    // gives.
    EXPECT_FALSE(store("nosuchfunction(2)"));
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(event.fatalError, 0x402);
    EXPECT_TRUE(log.contains(QStringLiteral("when evaluating expression 'nosuchfunction(2)' in storeValue")));
    EXPECT_TRUE(run.IsError());
}

TEST_F(ParameterEvaluationInRun, LastStatementAssignmentGivesZero)
{
    // An assignment yields no result, so the answer is 0 and not the default 5, and the variables
    // are logged to help find the cause.
    store("x=[TRIAL]");
    EXPECT_EQ(getVariableValue(&event, format, 5.0f, QString(), nullptr), 0.0f);
    EXPECT_TRUE(log.contains(QStringLiteral("Expression Variables:")));
}

TEST_F(ParameterEvaluationInRun, NestedModifiersRegisterTheirVariables)
{
    bool precomputable = true;
    EXPECT_TRUE(store("1,2([Size])", &precomputable));
    EXPECT_FALSE(precomputable);
    EXPECT_TRUE(event.varList.isEmpty());
    // Set back to true, so that the false found below must come from the second store.
    precomputable = true;
    // Contrast is constant, yet inside a modifier it still keeps the property from being
    // precomputed, though not from being registered.
    EXPECT_FALSE(store("([Contrast]*0.1)1:2", &precomputable));
    EXPECT_FALSE(precomputable);
    EXPECT_EQ(event.varList, QStringList{QStringLiteral("[Contrast]")});
}

}  // namespace
}  // namespace tp
