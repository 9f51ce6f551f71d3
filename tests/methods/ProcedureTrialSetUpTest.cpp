/*
 * Checks what a procedure prepares before its stimuli are presented: locations around fixation,
 * the trial info given to the services, the delay before the stimulus, and the sizing and filling
 * of the trial from its children. make() builds a procedure on the fixture's run and scripted
 * services, and infoFor() turns its settings into the info that the delay step takes. Tests script
 * an answer or a key press, run a step, then read back the recorded calls, the child starts or the
 * log. The trial has to be sized by initTrialwithNbInstances before startStimuliAtIndex fills it.
 * Log and services are shared by the procedures of one test, so their records are cleared where a
 * count or an absence matters.
 */
#include "fakes/FakeInputDevices.h"
#include "fakes/FakeStimulusEvent.h"
#include "fakes/ScriptedProcedureServices.h"
#include "model/files/Log.h"
#include "presentation/input/KeyboardEvent.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/methods/ProbeProcedure.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tp {
namespace {

using test::FakeStimulusEvent;
using test::ProbeProcedure;
using test::ScriptedDeviceTable;
using test::ScriptedProcedureServices;
using test::ScriptedSource;

// The HID usage of the key 'a', the first entry of Inputs, so a press of it stands for alternative
// 1.
constexpr int kSetUpUsageA = 4;

class TrialSetUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        keyboard = &table.add(HIDUsage::Keyboard, "Keyboard");
        ASSERT_EQ(services.addDevice("Keyboard"), 0);
        // The three marks have different characters, so a mark copied into the wrong place shows
        // up in the checks.
        services.fixation.fixationMark.fixmark = '+';
        services.fixation.fixationMark.fixmarkcolor = markColour;
        services.fixation.secondFixationMark.fixmark = 'x';
        services.fixation.secondFixationMark.fixmarkcolor = markColour;
        services.fixation.postFixationMark.fixmark = 'o';
        services.fixation.fixationXPos = 12.0f;
        services.fixation.fixationYPos = -4.0f;
        services.fixation.fixationDuration = 0.2f;
        services.fixation.fixationProbability = 0.3f;
        services.timing.realTimePriority = true;
        services.timing.relativeIOTiming = 0.5f;
        services.timing.precisionFrameDuration = 1.2f;
    }

    // Adds the settings that the tests have in common, then connects the response device, which
    // needs the finished procedure. The 2 matches the two Inputs. Children are moved in, so the
    // procedure owns them and tests reach them afterwards through child(i), in the order they were
    // added.
    std::unique_ptr<ProbeProcedure> make(Dictionary properties, std::optional<EventList> children = EventList{})
    {
        properties.setValue("ISI", "0.75");
        properties.setValue("ResponseDevice", "Keyboard");
        properties.setValue("Inputs", Array{"a", "b"});
        auto procedure = std::make_unique<ProbeProcedure>(properties, &run, &services, std::move(children));
        procedure->setResponceDevice(properties, 2, "Inputs");
        return procedure;
    }

    // The returned info points at the fixture's background and mark colour, so it is valid only as
    // long as the fixture.
    ProcedureTrialInfo infoFor(ProbeProcedure& procedure, bool collect = true)
    {
        ProcedureTrialInfo info;
        procedure.setTrialInfo(&info, background, collect);
        return info;
    }

    // Both arrays are compared by address, so the checks require that the pointers themselves are
    // passed on.
    const float markColour[4] = {1, 0, 0, 1};
    const float background[4] = {0.5f, 0.5f, 0.5f, 1};
    ScriptedDeviceTable table;
    ScriptedSource* keyboard = nullptr;
    LogCapture log;
    Experiment run;
    ScriptedProcedureServices services;
};

// Codes 1 to 8 are 45 degrees apart, from -x at 1 through +y at 3 and +x at 5 to -y at 7. At
// radius 2 a diagonal code has coordinates of 2 * 0.70711 = 1.41421. The codes just outside, 0 and
// 9, return 0 and give the origin.
TEST_F(TrialSetUp, LocationCodesGoAroundTheFixationPoint)
{
    const struct {
        int code;
        double x, y;
    } cases[] = {
        {0, 0, 0},        {1, -2, 0}, {2, -1.41421, 1.41421},  {3, 0, 2},  {4, 1.41421, 1.41421},
        {5, 2, 0},        {6, 1.41421, -1.41421}, {7, 0, -2}, {8, -1.41421, -1.41421}, {9, 0, 0},
    };
    auto procedure = make({});
    for (const auto& c : cases) {
        log.clear();
        // Starts away from every expected location: for an invalid code the origin must really be
        // written, not left over from a default point.
        QPointF xy(7, 7);
        const bool valid = c.code >= 1 && c.code <= 8;
        EXPECT_EQ(procedure->getLocation(c.code, 2.0f, &xy), valid ? c.code : 0) << c.code;
        EXPECT_NEAR(xy.x(), c.x, 1e-5) << c.code;
        EXPECT_NEAR(xy.y(), c.y, 1e-5) << c.code;
        const QString error = QStringLiteral("Error in getLocation:atRadius:forXY : Location %1 not valid");
        EXPECT_EQ(log.contains(error.arg(c.code)), !valid);
    }
}

TEST_F(TrialSetUp, PresentationRecordsFollowTheProceduresSettings)
{
    // Each row changes one aspect of the defaults, so the other columns also show that nothing
    // else moved. A time limit of -1.0 means that there is none.
    const struct {
        const char* name;
        Dictionary properties;
        int terminate, collection;
        double timeLimit;
        long fixationTag;
    } cases[] = {
        {"defaults", {}, 3, 2, -1.0, 0},
        {"response ends the stimulus", {{"ResponseEndStimulus", "Yes"}}, 2, 2, -1.0, 0},
        {"whole trial", {{"ResponsePostStimulus", "No"}}, 3, 1, -1.0, 0},
        {"limited", {{"ResponseTimeLimited", "Yes"}, {"ResponseTime", "1.25"}}, 3, 2, 1.25, 0},
        {"fixation mark", {{"FixationMark", "Yes"}}, 3, 2, -1.0, 2},
    };
    for (const auto& c : cases) {
        auto procedure = make(c.properties);
        const ProcedureTrialInfo info = infoFor(*procedure);
        EXPECT_EQ(info.input.terminate, c.terminate) << c.name;
        EXPECT_EQ(info.input.collection, c.collection) << c.name;
        EXPECT_EQ(info.input.timelimited, c.timeLimit) << c.name;
        EXPECT_EQ(info.fixationTag, c.fixationTag) << c.name;
        const bool shown = c.fixationTag != 0;
        // Without the setting, the first two marks are blanked to a space with no colour, although
        // the services supply '+' and 'x'. The post-fixation mark is passed on either way.
        EXPECT_EQ(info.fixation.fixationMark.fixmark, shown ? '+' : ' ') << c.name;
        EXPECT_EQ(info.fixation.fixationMark.fixmarkcolor, shown ? markColour : nullptr) << c.name;
        EXPECT_EQ(info.fixation.secondFixationMark.fixmark, shown ? 'x' : ' ') << c.name;
        EXPECT_EQ(info.fixation.postFixationMark.fixmark, 'o') << c.name;
    }

    auto procedure = make(Dictionary{{"TempMod", "Gaussian"}, {"TempDuration", "0.3"}, {"TempSigma", "0.05"}});
    // Set on the finished procedure rather than through its properties, so the info must read the
    // member when it is filled.
    procedure->MultipleResponseCollectionProperties = 5;
    const ProcedureTrialInfo info = infoFor(*procedure, false);
    EXPECT_EQ(info.fixation.fixationXPos, 12.0f);
    EXPECT_EQ(info.fixation.fixationYPos, -4.0f);
    EXPECT_EQ(info.fixation.fixationDuration, 0.2f);
    EXPECT_EQ(info.fixation.fixationProbability, 0.3f);
    EXPECT_EQ(info.timing.frameDuration, double(procedure->FrameDuration));
    // Compared as floats, because 0.3 and 0.05 have no exact binary form and may differ between
    // float and double.
    EXPECT_FLOAT_EQ(float(info.timing.tempDuration), 0.3f);
    EXPECT_EQ(info.timing.tempModType, 3);
    EXPECT_FLOAT_EQ(float(info.timing.tempSigma), 0.05f);
    EXPECT_TRUE(info.timing.realTimePriority);
    EXPECT_EQ(info.timing.relativeIOTiming, 0.5f);
    EXPECT_EQ(info.timing.precisionFrameDuration, 1.2f);
    EXPECT_EQ(info.input.inputHID, services.device(0));
    EXPECT_EQ(info.input.ioIndex, 0);
    EXPECT_EQ(info.input.escapeHID, run.GetKeyboardHID());
    EXPECT_EQ(info.input.theDevice, 2);
    EXPECT_EQ(info.input.Event.whichKeys, procedure->trial->getKeysEvent());
    EXPECT_FALSE(info.input.waitRelease);
    EXPECT_EQ(info.input.multiple, 5);
    EXPECT_EQ(info.input.duration, 0.0);
    EXPECT_FALSE(info.input.RT);
    EXPECT_EQ(info.input.trialalarmperiod, 0.0);
    EXPECT_FLOAT_EQ(float(info.input.isi), 0.75f);
    EXPECT_EQ(info.backColor, background);
}

// The delay step returns the chosen alternative, counted from 1, or 0 for none. prestimulusRT is
// -1.0 whenever no response counted.
TEST_F(TrialSetUp, PreStimulusDelayIsDrawnShownAndWatched)
{
    const Dictionary uniform{{"CollectRT", "Yes"}, {"RTdelayType", "Uniform"}, {"RTdelayMean", "0.35"},
                             {"RTdelayRange", "0"}, {"FixationMark", "Yes"}};
    // A range of 0 gives exactly the mean, shown with the fixation mark, then cleared.
    auto exact = make(uniform);
    EXPECT_EQ(exact->preStimulusRTDurationWithTrialInfo(infoFor(*exact), 2), 0u);
    EXPECT_EQ(exact->preRTduration, 0.35f);
    ASSERT_EQ(services.clears.size(), 1u);
    EXPECT_EQ(services.clears[0].colour, nullptr);
    // The tag follows the fixation mark: 0x13 here with the mark, 0x11 in the answered cases below
    // without it.
    EXPECT_EQ(services.clears[0].tag, 0x13);
    ASSERT_EQ(services.inputWaits.size(), 1u);
    EXPECT_FLOAT_EQ(float(services.inputWaits[0].duration), 0.35f);
    EXPECT_EQ(services.inputWaits[0].Event.whichKeys, exact->trial->getKeysEvent());
    EXPECT_EQ(exact->prestimulusRT, -1.0);
    EXPECT_TRUE(log.contains("prestimulusRT: -1.000000\tselectedDecision: 0"));

    // A mean of 0 shows no screen and waits for nothing.
    Dictionary none = uniform.deepMutableCopy();
    none.setValue("RTdelayMean", "0");
    auto skipped = make(none);
    // The first procedure used the same services, so its calls must go before the empty list can
    // prove that nothing was shown or waited for.
    services.calls.clear();
    EXPECT_EQ(skipped->preStimulusRTDurationWithTrialInfo(infoFor(*skipped), 2), 0u);
    EXPECT_EQ(skipped->preRTduration, 0.0f);
    EXPECT_EQ(skipped->prestimulusRT, -1.0);
    EXPECT_TRUE(services.calls.isEmpty());

    // A response in the delay chooses an alternative only when responses count over the whole trial.
    keyboard->presses = {{kSetUpUsageA, 0.0, 1e9}};
    for (const char* postStimulus : {"Yes", "No"}) {
        Dictionary answered = uniform.deepMutableCopy();
        answered.setValue("ResponsePostStimulus", postStimulus);
        answered.setValue("FixationMark", "No");
        auto procedure = make(answered);
        services.clears.clear();
        // The scripted wait yields only a time. Which alternative was chosen has to come from the
        // key held on the keyboard, and 'a' gives 1.
        services.inputWaitResults = {0.2};
        // "No" is the setting that gave collection 1 in the whole-trial row above. With "Yes" the
        // wait still returns 0.2, but the response is dropped and the time stays at -1.0.
        const bool counted = QLatin1String(postStimulus) == QLatin1String("No");
        EXPECT_EQ(procedure->preStimulusRTDurationWithTrialInfo(infoFor(*procedure), 2), counted ? 1u : 0u);
        EXPECT_EQ(procedure->prestimulusRT, counted ? 0.2 : -1.0);
        EXPECT_EQ(procedure->lastIntervalInput, counted ? QStringLiteral("a") : QString());
        EXPECT_EQ(services.clears.back().tag, 0x11);
    }

    // Escape in the delay chooses nothing.
    Dictionary whole = uniform.deepMutableCopy();
    whole.setValue("ResponsePostStimulus", "No");
    auto escaped = make(whole);
    // The wait reports escape as -2.0. The key 'a' is still held from the cases above, yet it must
    // not be taken as an answer, and the stored time is -1.0 rather than -2.0.
    services.inputWaitResults = {-2.0};
    EXPECT_EQ(escaped->preStimulusRTDurationWithTrialInfo(infoFor(*escaped), 2), 0u);
    EXPECT_EQ(escaped->prestimulusRT, -1.0);
}

// With a mean of 0.1 and a range of 1 a delay can reach 1.1, while one that would fall below 0
// becomes exactly 0. That is why zeros turn up among only 40 draws.
TEST_F(TrialSetUp, DrawnDelaysAreNeverNegative)
{
    auto procedure = make(Dictionary{
        {"CollectRT", "Yes"}, {"RTdelayType", "Uniform"}, {"RTdelayMean", "0.1"}, {"RTdelayRange", "1"}});
    // Seeds random(), so that the sequence, and with it the count of zeros, repeats from run to
    // run.
    srandom(11);
    int zero = 0;
    int positive = 0;
    for (int i = 0; i < 40; ++i) {
        services.clears.clear();
        procedure->preStimulusRTDurationWithTrialInfo(infoFor(*procedure), 2);
        EXPECT_GE(procedure->preRTduration, 0.0f);
        EXPECT_LE(procedure->preRTduration, 1.1f);
        // A delay of 0 skips the screen, so a clear is recorded exactly when the delay is above 0.
        // The list is emptied on each pass for this.
        EXPECT_EQ(services.clears.empty(), procedure->preRTduration == 0.0f);
        (procedure->preRTduration == 0.0f ? zero : positive)++;
    }
    EXPECT_GT(zero, 0);
    EXPECT_GT(positive, 0);

    // A delay type no draw knows keeps the mean.
    procedure->RTdelayType = 7;
    // The type 7 is assigned directly to the member, past the reading of the property, to reach
    // the fallback of the draw.
    log.clear();
    procedure->preStimulusRTDurationWithTrialInfo(infoFor(*procedure), 2);
    EXPECT_FLOAT_EQ(procedure->preRTduration, 0.1f);
    EXPECT_TRUE(log.contains(
        "Warning: invalid value (7) for RTdelayType, preRTduration set to RTdelayMean (0.100000 secs)"));
}

// One instance needs 2 + 1 + 3 = 6 records, so two need 12. The staircase's 5 are not counted: it
// is not a kind of child that a trial starts, and starting the trial logs it as unknown.
TEST_F(TrialSetUp, TrialIsSizedForEveryInstanceOfTheChildrensRecords)
{
    EventList children;
    children.push_back(std::make_unique<FakeStimulusEvent>(EventType::Shape, "Disk", &run, 2));
    children.push_back(std::make_unique<FakeStimulusEvent>(EventType::Text, "Label", &run, 1));
    children.push_back(std::make_unique<FakeStimulusEvent>(EventType::StaticComposition, "Static", &run, 3));
    children.push_back(std::make_unique<FakeStimulusEvent>(EventType::Staircase, "Stray", &run, 5));
    auto procedure = make({}, std::move(children));
    // An onset left over from earlier use, which sizing the trial has to put back to 0.
    procedure->trial->setOnset(3.0f);

    procedure->initTrialwithNbInstances(2, true);
    EXPECT_EQ(procedure->trial->getOnset(), 0.0f);
    EXPECT_EQ(procedure->trial->getGenEventsListNumber(), 0u);
    log.clear();
    procedure->startStimuliAtIndex(0, QPointF(9, 9), false);
    EXPECT_TRUE(log.contains("Unknown event in Procedure:startStimuliAtIndex!"));
    // Starting the children moved the trial's onset on, so it goes back to 0 before the second
    // instance.
    procedure->trial->setOnset(0.0f);
    procedure->startStimuliAtIndex(1, QPointF(), true);
    const unsigned total = 2 * (2 + 1 + 3);
    ASSERT_EQ(procedure->trial->getGenEventsListNumber(), total);
    // The 12 places are all taken. A refused 13th record shows that the size is exact and not
    // merely large enough.
    EXPECT_EQ(procedure->trial->AddGenEventsList(GenericEvent{}), -1);

    // Triggers fire with the first presentation only; the children start in order, one after the other.
    for (unsigned i = 0; i < total; ++i)
        EXPECT_EQ(procedure->trial->getGenEventAtIndex(int(i))->triggerinfo.has_value(), i < total / 2) << i;
    const auto& disk = static_cast<FakeStimulusEvent&>(procedure->child(0));
    const auto& label = static_cast<FakeStimulusEvent&>(procedure->child(1));
    // Counts starts, not records: one for each of the two instances, though each start adds two
    // records.
    ASSERT_EQ(disk.starts.size(), 2u);
    EXPECT_EQ(disk.starts[0].onset, 0.0f);
    // The disk has moved the trial's onset on by one second before the label starts.
    EXPECT_EQ(label.starts[0].onset, 1.0f);
    EXPECT_EQ(disk.starts[0].refPoint, QPointF(0, 0));  // the point argument does not move the stimuli
    EXPECT_TRUE(static_cast<FakeStimulusEvent&>(procedure->child(3)).starts.empty());

    // Triggers are allowed again afterwards.
    procedure->initTrialwithNbInstances(1, false);
    // The second instance above was started without triggers. Starting a child directly shows that
    // this does not outlast that call.
    procedure->child(0).Start(procedure->trial.get());
    EXPECT_TRUE(procedure->trial->getGenEventAtIndex(0)->triggerinfo.has_value());

    // Completing the stimuli adds no records: the 2 are those of the disk just started.
    procedure->completeStimuliWithBackColor(background);
    EXPECT_EQ(procedure->trial->getGenEventsListNumber(), 2u);
    // The unknown child was logged without putting the run into error.
    EXPECT_FALSE(run.IsError());
}

TEST_F(TrialSetUp, AnIntervalWithoutAnEventForTheConditionIsARunError)
{
    // The variable's current value, 4, differs from the 3 in the condition, so the messages show
    // which of the two was used.
    run.addSessionVariables(Array{Dictionary{{"varName", "Level"}, {"valueName", "4"}}});
    EventList children;
    children.push_back(std::make_unique<FakeStimulusEvent>(EventType::Shape, "Disk", &run, 1));
    // A child with 0 records stands for a composition that has nothing to show for the condition.
    auto association = std::make_unique<FakeStimulusEvent>(EventType::AssociationComposition, "Pairs", &run, 0);
    association->paramName = "[Level]";
    children.push_back(std::move(association));
    children.push_back(std::make_unique<FakeStimulusEvent>(EventType::ConditionalComposition, "Branch", &run, 0));
    children.push_back(std::make_unique<FakeStimulusEvent>(EventType::ConditionalComposition, "Chosen", &run, 2));
    auto procedure = make({}, std::move(children));

    procedure->trial->setCondition(Dictionary{{"ConditionName", "Easy"}, {"[Level]", "3"}});
    procedure->initTrialwithNbInstances(1, false);
    EXPECT_TRUE(
        log.contains("Warning in initTrialwithNbInstances ProcedureEVent: no event for eventASSOCIATIONINTERVAL!"));
    EXPECT_TRUE(log.contains("Cannot find an associated event for '[Level] = 3' while running event 'Pairs'"));
    EXPECT_TRUE(log.contains("Cannot find an event for the condition 'Easy' while running event 'Branch'"));
    // One error for each composition without records. The association's extra warning is only
    // logged and does not count.
    EXPECT_EQ(run.errorCount(), 2);
    procedure->startStimuliAtIndex(0, QPointF(), false);
    // The trial can still be started: 1 record of the disk and 2 of the chosen branch, and none
    // from the two empty compositions.
    EXPECT_EQ(procedure->trial->getGenEventsListNumber(), 3u);

    // Without the variable in the condition, its current value is given.
    procedure->trial->setCondition(std::nullopt);
    procedure->initTrialwithNbInstances(1, false);
    // The log still holds the earlier messages, but these differ. The value now comes from the
    // variable and is written as a number, 4.000000, where the condition gave the text 3, and the
    // missing condition name appears as (null).
    EXPECT_TRUE(log.contains("Cannot find an associated event for '[Level] = 4.000000' while running event 'Pairs'"));
    EXPECT_TRUE(log.contains("Cannot find an event for the condition '(null)' while running event 'Branch'"));
}

}  // namespace
}  // namespace tp
