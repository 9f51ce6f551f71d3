/*
 * Checks what a procedure takes from its property dictionary when it is built and what it does
 * with it before any trial runs. Each test builds a probe procedure on a real Experiment with
 * scripted services, then reads the procedure's public fields and those of the stimulus trial it
 * owns. Parameters that name run variables are followed further: they are collected into the
 * procedure's variable list and evaluated again from the run's current values. The log capture and
 * the run's error state serve as the second channel through which faults are observed.
 */
#include "fakes/FakeStimulusEvent.h"
#include "fakes/ScriptedProcedureServices.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/methods/ProbeProcedure.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tp {
namespace {

using test::FakeStimulusEvent;
using test::ProbeProcedure;
using test::ScriptedProcedureServices;

class ProcedureBase : public ::testing::Test {
protected:
    // Gives the run two variables with known values, Delay at 0.3 and Level at 2, for the
    // parameters written as [Delay] and [Level].
    void SetUp() override
    {
        run.addSessionVariables(Array{Dictionary{{"varName", "Delay"}, {"valueName", "0.3"}},
                                      Dictionary{{"varName", "Level"}, {"valueName", "2"}}});
    }

    // The default is an empty child list, not a missing one, because a missing list makes
    // getVarsList log a complaint. The procedure keeps using the fixture's run and services, so it
    // must not outlive the test.
    std::unique_ptr<ProbeProcedure> make(const Dictionary& properties, std::optional<EventList> children = EventList{})
    {
        return std::make_unique<ProbeProcedure>(properties, &run, &services, std::move(children));
    }

    LogCapture log;
    Experiment run;
    ScriptedProcedureServices services;
};

TEST_F(ProcedureBase, SharedSettingsAreReadFromTheProperties)
{
    // Fields follow the order of the checks in the loop below: flags, response window, temporal
    // envelope, then the reaction-time delay. The rows are positional, so a new field must be
    // added to each of them at the same place.
    struct Case {
        const char* name;
        Dictionary properties;
        bool postStimulus, endStimulus, feedback, limited;
        float responseTime;
        long envelope;
        float flat, sigma;
        bool collect;
        long delayType;
        float delayMean, delayRange;
    };
    const Dictionary envelopeTimes{{"TempDuration", "0.4"}, {"TempSigma", "0.1"}};
    // Works on a deep copy because the base dictionary is shared by the rows; setting TempMod on
    // it directly would carry one row's envelope into the next.
    const auto withEnvelope = [&](const char* mod) {
        Dictionary properties = envelopeTimes.deepMutableCopy();
        properties.setValue("TempMod", mod);
        return properties;
    };
    const Dictionary delay{{"RTdelayType", "Uniform"}, {"RTdelayMean", "0.5"}, {"RTdelayRange", "0.2"}};
    const auto withCollect = [&](const char* collect, const char* type) {
        Dictionary properties = delay.deepMutableCopy();
        properties.setValue("CollectRT", collect);
        properties.setValue("RTdelayType", type);
        return properties;
    };
    // Defaults and refusals are what matter here. Only the exact text "No" turns the post-stimulus
    // response off; "no" leaves it on. A ResponseTime counts only with ResponseTimeLimited. Square
    // drops the sigma and None drops both times, while an unknown envelope gets code 0 but keeps
    // 0.4 and 0.1. An unknown delay type leaves CollectRT on with type, mean and range at 0.
    const Case cases[] = {
        {"nothing set", {}, true, false, false, false, 0, 0, 0, 0, false, 0, 0, 0},
        {"post-stimulus Yes", {{"ResponsePostStimulus", "Yes"}}, true, false, false, false, 0, 0, 0, 0, false, 0, 0, 0},
        {"post-stimulus No", {{"ResponsePostStimulus", "No"}}, false, false, false, false, 0, 0, 0, 0, false, 0, 0, 0},
        {"post-stimulus no", {{"ResponsePostStimulus", "no"}}, true, false, false, false, 0, 0, 0, 0, false, 0, 0, 0},
        {"flags and limited window",
         {{"Feedback", "Yes"}, {"ResponseEndStimulus", "Yes"}, {"ResponseTimeLimited", "Yes"}, {"ResponseTime", "1.5"}},
         true, true, true, true, 1.5f, 0, 0, 0, false, 0, 0, 0},
        {"window not limited", {{"ResponseTime", "1.5"}}, true, false, false, false, 0, 0, 0, 0, false, 0, 0, 0},
        {"Square", withEnvelope("Square"), true, false, false, false, 0, 2, 0.4f, 0, false, 0, 0, 0},
        {"None", withEnvelope("None"), true, false, false, false, 0, 1, 0, 0, false, 0, 0, 0},
        {"Gaussian", withEnvelope("Gaussian"), true, false, false, false, 0, 3, 0.4f, 0.1f, false, 0, 0, 0},
        {"Raised Cosinus", withEnvelope("Raised Cosinus"), true, false, false, false, 0, 5, 0.4f, 0.1f, false, 0, 0, 0},
        {"unknown envelope", withEnvelope("Sawtooth"), true, false, false, false, 0, 0, 0.4f, 0.1f, false, 0, 0, 0},
        {"delay without CollectRT", delay, true, false, false, false, 0, 0, 0, 0, false, 0, 0, 0},
        {"uniform delay", withCollect("Yes", "Uniform"), true, false, false, false, 0, 0, 0, 0, true, 1, 0.5f, 0.2f},
        {"Gaussian delay", withCollect("Yes", "Gaussian"), true, false, false, false, 0, 0, 0, 0, true, 2, 0.5f, 0.2f},
        {"unknown delay", withCollect("Yes", "Poisson"), true, false, false, false, 0, 0, 0, 0, true, 0, 0, 0},
        {"CollectRT No", withCollect("No", "Uniform"), true, false, false, false, 0, 0, 0, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto procedure = make(c.properties);
        EXPECT_EQ(procedure->ResponsePostStimulus, c.postStimulus) << c.name;
        EXPECT_EQ(procedure->ResponseEndStimulus, c.endStimulus) << c.name;
        EXPECT_EQ(procedure->Feedback, c.feedback) << c.name;
        EXPECT_EQ(procedure->ResponseTimeLimited, c.limited) << c.name;
        EXPECT_FLOAT_EQ(procedure->ResponseTime, c.responseTime) << c.name;
        EXPECT_EQ(procedure->trial->getTempModType(), c.envelope) << c.name;
        EXPECT_FLOAT_EQ(procedure->trial->getTempDuration(), c.flat) << c.name;
        EXPECT_FLOAT_EQ(procedure->trial->getTempSigma(), c.sigma) << c.name;
        EXPECT_EQ(procedure->CollectRT, c.collect) << c.name;
        EXPECT_EQ(procedure->RTdelayType, c.delayType) << c.name;
        EXPECT_FLOAT_EQ(procedure->RTdelayMean, c.delayMean) << c.name;
        EXPECT_FLOAT_EQ(procedure->RTdelayRange, c.delayRange) << c.name;
        // The three reaction times start at -1, a value no measurement gives, because 0 is a valid
        // time.
        EXPECT_EQ(procedure->prestimulusRT, -1.0) << c.name;
        EXPECT_EQ(procedure->stimulusRT, -1.0) << c.name;
        EXPECT_EQ(procedure->poststimulusRT, -1.0) << c.name;
        EXPECT_FALSE(procedure->isEventFinished()) << c.name;
    }
    // Unknown texts in the table fall back silently: not one of the rows may have put the shared
    // run in error.
    EXPECT_FALSE(run.IsError());
}

TEST_F(ProcedureBase, IntervalAndResponseWindowTakeAnyParameterFormat)
{
    // Fixes the random sequence so that the twenty values drawn from the range below are the same
    // in each run of the test.
    srandom(7);
    auto number = make(Dictionary{{"ISI", "0.25"}});
    EXPECT_FLOAT_EQ(number->ISI, 0.25f);
    // A plain number is stored directly and leaves no tag, so there is nothing to evaluate later.
    // A range or a variable does leave a tag, which getVariableValue resolves on each call.
    EXPECT_FALSE(number->tagISI);

    auto range = make(Dictionary{{"ISI", "1:5"}});
    ASSERT_TRUE(range->tagISI);
    EXPECT_EQ(range->tagISI->stringValue("FormatType"), "Range");
    // Repeated draws check that the value stays within both bounds, ends included.
    for (int i = 0; i < 20; ++i) {
        const float drawn = getVariableValue(range.get(), range->tagISI, range->ISI, QString(), range->trial.get());
        EXPECT_GE(drawn, 1.0f);
        EXPECT_LE(drawn, 5.0f);
    }

    // A variable named by both parameters is listed once and read again for each trial.
    auto variable = make(Dictionary{
        {"ISI", "[Delay]"}, {"ResponseTimeLimited", "Yes"}, {"ResponseTime", "[Delay]"}});
    EXPECT_EQ(variable->getVarsList(), QStringList{"[Delay]"});
    ASSERT_TRUE(variable->tagISI);
    ASSERT_TRUE(variable->tagResponseTime);
    // Changed after construction, from 0.3 to 0.6. Reading 0.6 below shows that the tags are
    // evaluated at the time of the call and that no value from construction is reused.
    run.setVariableWithFloatValue("[Delay]", 0.6f);
    EXPECT_FLOAT_EQ(getVariableValue(variable.get(), variable->tagISI, variable->ISI, QString(), nullptr), 0.6f);
    EXPECT_FLOAT_EQ(
        getVariableValue(variable.get(), variable->tagResponseTime, variable->ResponseTime, QString(), nullptr), 0.6f);
    EXPECT_FALSE(run.IsError());
}

TEST_F(ProcedureBase, AFaultyIntervalIsKeptAsTheFatalErrorWithoutStoppingConstruction)
{
    // The text is an unfinished formula, so it cannot be parsed. The error is kept as a nonzero
    // code on the procedure, and the valid Feedback setting is still read.
    auto procedure = make(Dictionary{{"ISI", "2*(["}, {"Feedback", "Yes"}});
    EXPECT_NE(procedure->getFatalError(), 0);
    EXPECT_TRUE(procedure->Feedback);
}

TEST_F(ProcedureBase, TheTrialIsSetUpAndKeepsTheProceduresResponseSettings)
{
    auto procedure = make(Dictionary{{"AuditoryInd", "Yes"}, {"FixationMark", "Yes"}});
    stimulusTrial& trial = *procedure->trial;
    EXPECT_TRUE(trial.getAuditoryInd());
    EXPECT_TRUE(trial.getFixationMark());
    EXPECT_EQ(trial.getTerminate(), 0);
    // The trial takes its frame duration and window from the run, so both are compared with the
    // run's own values and not with constants.
    EXPECT_EQ(trial.getFrameDuration(), float(run.getFrameDuration()));
    EXPECT_EQ(trial.getRefPoint(), QPointF(0, 0));
    EXPECT_FALSE(trial.getIsImageCombined());
    EXPECT_EQ(trial.getWindow(), run.getGLWindow());

    // Stands for a response device already bound by the procedure. The settings that follow ask
    // for another device, another index and termination, so each of the three checked values would
    // change if the stimulus were allowed to override it.
    trial.setTheDevice(2);
    trial.setIoIndex(0);
    ControlSettingsInfo stimulusSettings;
    stimulusSettings.ioIndex = 3;
    stimulusSettings.theDevice = 1;
    stimulusSettings.theMouseEvent = 1;
    stimulusSettings.terminate = 1;
    trial.setControlSettingsInfo(stimulusSettings);
    EXPECT_EQ(trial.getTheDevice(), 2);
    EXPECT_EQ(trial.getIoIndex(), 0);
    EXPECT_EQ(trial.getTerminate(), 0);
    // The refused settings are reported as a single warning for the whole call, not one for each
    // field.
    EXPECT_EQ(run.warningCount(), 1);
}

TEST_F(ProcedureBase, VariablesListTheOwnNamesThenTheChildrensOnce)
{
    EventList children;
    auto first = std::make_unique<FakeStimulusEvent>(EventType::Shape, "Disk", &run);
    // The dollar sign is part of how the variable is written, not of its name, so this entry and
    // the second child's [Level] must merge into one.
    first->addToVarList("[$Level]");
    first->addToVarList("[Contrast]");
    auto second = std::make_unique<FakeStimulusEvent>(EventType::Text, "Label", &run);
    second->addToVarList("[Level]");
    second->addToVarList("[Delay]");
    children.push_back(std::move(first));
    children.push_back(std::move(second));
    auto procedure = make(Dictionary{{"ISI", "[Delay]"}}, std::move(children));
    // Already listed through ISI, so this adds nothing, and [Size] comes second.
    procedure->addToVarList("[Delay]");
    procedure->addToVarList("[Size]");
    // Own names come first in the order added, then the children's in child order: the first child
    // adds [Level] and [Contrast], and the second adds nothing, because both its names are already
    // present.
    EXPECT_EQ(procedure->getVarsList(), (QStringList{"[Delay]", "[Size]", "[Level]", "[Contrast]"}));

    // With no child list the procedure's own names are still returned; the log line is the only
    // sign that the children are missing.
    auto orphan = make(Dictionary{{"ISI", "[Delay]"}}, std::nullopt);
    log.clear();
    EXPECT_EQ(orphan->getVarsList(), QStringList{"[Delay]"});
    EXPECT_TRUE(log.contains("childrenEventList not initialized in procedure"));
    EXPECT_EQ(orphan->getChildrenEventList(), nullptr);
}

TEST_F(ProcedureBase, VariableUpdateSkipsTheSelectionAndMarksTheNodeOnTheRunsFirstError)
{
    auto procedure = make(Dictionary{{"ISI", "[Level]"}});
    // The selection is set by a trial and has no value here. If it were looked up like the others,
    // there would be a second log line or an error.
    procedure->addToVarList("[SELECTION]");
    log.clear();
    procedure->updateVarList();
    EXPECT_EQ(log.lines(), QStringList{"\t[Level] = 2.000000"});
    EXPECT_FALSE(run.IsError());
    EXPECT_EQ(procedure->validity(), 4);

    // No session variable has this name, so the next update raises the run's first error, and the
    // node's validity goes from 4 to -3.
    procedure->addToVarList("[Missing]");
    procedure->updateVarList();
    EXPECT_TRUE(run.IsError());
    EXPECT_EQ(procedure->validity(), -3);
}

TEST_F(ProcedureBase, CollectsTheFrameLoopsMultipleResponsesAndEnds)
{
    auto procedure = make(Dictionary{});
    // Goes through the base type on purpose: a caller holding only an EventContext has to find the
    // collector by dynamic_cast, which fails if the procedure stops deriving from both.
    EventContext& asCaller = *procedure;
    auto* collector = dynamic_cast<MultipleResponseCollector*>(&asCaller);
    ASSERT_NE(collector, nullptr);
    collector->setMultiplecollection(Dictionary{{"Analysis", Dictionary{}}});
    // A second delivery replaces the first and is not merged with it, so only History remains.
    collector->setMultiplecollection(Dictionary{{"History", Array{}}});
    ASSERT_TRUE(procedure->MultipleResponseCollectionReport);
    EXPECT_EQ(procedure->MultipleResponseCollectionReport->keys(), QStringList{"History"});

    procedure->setEventFinished();
    EXPECT_TRUE(procedure->isEventFinished());
    // Cleared just before the procedure is destroyed, so the exact comparison covers nothing but
    // the destructor's output.
    log.clear();
    procedure.reset();
    EXPECT_EQ(log.lines(), QStringList{"dealloc ProcedureEvent 'Probe'"});
}

}  // namespace
}  // namespace tp
