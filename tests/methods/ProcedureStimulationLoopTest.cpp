// The stimulation loop of a procedure over records placed on its trial by hand, presented through
// scripted services that record every call of the frame loop.

#include "fakes/FakeInputDevices.h"
#include "fakes/ScriptedProcedureServices.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/timing/Timing.h"
#include "runner/experiment/Experiment.h"
#include "runner/trial/stimulusTrial.h"
#include "support/methods/ProbeProcedure.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::ProbeProcedure;
using test::ScriptedDeviceTable;
using test::ScriptedProcedureServices;

// At 10 ms a frame, a duration of 0.2f fills 20 frames, which record() writes as frames 0 to 19,
// both ends included.
constexpr float kFrame = 0.01f;
constexpr std::int32_t kTrialTermination = 3;  // the procedure's: a response leaves the presentation
// Differs from kTrialTermination so that the terminate value of a recorded call tells whose
// response settings were presented.
constexpr std::int32_t kOwnTermination = 2;

// A record of the trial: on frames [first, last] from its onset; input-based records have response
// settings of their own on the device at ioIndex.
GenericEvent record(float onset, float duration, std::uint32_t first, std::uint32_t last, bool inputBased = false,
                    int ioIndex = -1)
{
    GenericEvent r;
    r.eventype = EventType::Shape;
    r.onset = onset;
    r.duration = duration;
    r.firstframe = first;
    r.lastframe = last;
    // The terminate value marks a record as input-based: -1 means that it has no response settings
    // and takes the procedure's.
    r.inputevent.terminate = inputBased ? kOwnTermination : -1;
    r.inputevent.ioIndex = ioIndex;
    return r;
}

// Builds one scripted answer of the services. The default rt of -1.0 stands for no response, and
// the frame count of 10 is fixed, whatever the length of the records presented.
TimingResult presented(double onset, double rt = -1.0)
{
    TimingResult r;
    r.onset = onset;
    r.RT = rt;
    r.nbframes = 10;
    return r;
}

class StimulationLoop : public ::testing::Test {
protected:
    // The keyboard must be in the table before the services can add it, and it must get index 0,
    // because the input-based records name their device by ioIndex 0. FrameDuration is set last,
    // on the finished procedure, so that durations turn into frames at kFrame.
    void SetUp() override
    {
        table.add(HIDUsage::Keyboard, "Keyboard");
        ASSERT_EQ(services.addDevice("Keyboard"), 0);
        const Dictionary properties{{"ResponseDevice", "Keyboard"}, {"Inputs", Array{"a", "b"}}};
        procedure = std::make_unique<ProbeProcedure>(properties, &run, &services);
        procedure->setResponceDevice(properties, 2, "Inputs");
        procedure->FrameDuration = kFrame;
    }

    // Runs the loop once over the given records. The list is sized before it is filled, because a
    // trial takes no more records than it was reset for, and the trial info has to be set before
    // ComplexAction receives it.
    TimingResult present(const std::vector<GenericEvent>& records)
    {
        procedure->trial->ResetGenEventsList(unsigned(records.size()));
        for (const GenericEvent& r : records)
            procedure->trial->AddGenEventsList(r);
        ProcedureTrialInfo info;
        procedure->setTrialInfo(&info, background, false);
        return procedure->ComplexAction(info, 0, 0, 0, unsigned(records.size()));
    }

    // A reference to the live list, so clearing services.presentations also empties what this
    // returns.
    const std::vector<ScriptedProcedureServices::Presentation>& calls() const { return services.presentations; }

    // Compared by address in the tests: the very same array has to reach the services, not a copy
    // with equal values.
    const float background[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    ScriptedDeviceTable table;
    LogCapture log;
    Experiment run;
    ScriptedProcedureServices services;
    // Declared last and so destroyed first, while the run and the services it was given by pointer
    // still exist.
    std::unique_ptr<ProbeProcedure> procedure;
};

// A lone input-based record also takes this path, and is then presented with the procedure's
// termination of 3 rather than its own 2.
TEST_F(StimulationLoop, RecordsWithoutOwnInputOrASingleRecordArePresentedTogether)
{
    const struct {
        const char* name;
        std::vector<GenericEvent> records;
    } cases[] = {
        {"one record", {record(0, 0.2f, 0, 19)}},
        {"one input-based record", {record(0, 0.2f, 0, 19, true, 0)}},
        {"three records", {record(0, 0.2f, 0, 19), record(0.2f, 0.1f, 20, 29), record(0.1f, 0.3f, 10, 39)}},
    };
    for (const auto& c : cases) {
        // Without this, calls of the previous case would add to the count of one expected below.
        services.presentations.clear();
        services.presentationResults = {presented(1.5, 0.25)};
        const TimingResult result = present(c.records);
        ASSERT_EQ(calls().size(), 1u) << c.name;
        const auto& call = calls()[0];
        ASSERT_EQ(call.events.size(), c.records.size()) << c.name;
        // Nothing is moved: the frames are those the children placed.
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(call.events[i].firstframe, c.records[i].firstframe) << c.name;
            EXPECT_EQ(call.events[i].lastframe, c.records[i].lastframe) << c.name;
        }
        EXPECT_EQ(call.input.terminate, kTrialTermination) << c.name;
        EXPECT_EQ(call.background, background) << c.name;
        EXPECT_EQ(result.onset, 1.5) << c.name;
        EXPECT_EQ(result.RT, 0.25) << c.name;
    }
    EXPECT_TRUE(log.contains("Running 3 events in stimulation loop"));
}

// The two presentations are rebased differently. The leading record moves from frames 10-39 to
// 0-29 with onset 0. The rest lose 40 frames, so 40-59 becomes 0-19 and 60-69 becomes 20-29, but
// their onsets lose only the leading duration of 0.3: 0.4 becomes 0.1 and 0.6 becomes 0.3.
TEST_F(StimulationLoop, ALeadingInputBasedRecordIsShownAloneUntilItsAnswerThenTheRest)
{
    // Handed out in order, one for each presentation. All four values differ, so the result shows
    // which presentation each of its parts came from.
    services.presentationResults = {presented(1.0, 0.4), presented(1.6, 0.15)};
    const TimingResult result = present({record(0.1f, 0.3f, 10, 39, true, 0), record(0.4f, 0.2f, 40, 59),
                                         record(0.6f, 0.1f, 60, 69)});
    ASSERT_EQ(calls().size(), 2u);

    const auto& leading = calls()[0];
    ASSERT_EQ(leading.events.size(), 1u);
    EXPECT_EQ(leading.events[0].onset, 0.0f);
    EXPECT_EQ(leading.events[0].firstframe, 0u);
    EXPECT_EQ(leading.events[0].lastframe, 29u);
    EXPECT_EQ(leading.input.terminate, kOwnTermination) << "its own response settings";
    EXPECT_EQ(leading.input.inputHID, services.device(0));
    EXPECT_EQ(leading.input.escapeHID, run.GetKeyboardHID());

    const auto& rest = calls()[1];
    ASSERT_EQ(rest.events.size(), 2u);
    EXPECT_EQ(rest.events[0].firstframe, 0u);
    EXPECT_EQ(rest.events[0].lastframe, 19u);
    EXPECT_EQ(rest.events[1].firstframe, 20u);
    EXPECT_EQ(rest.events[1].lastframe, 29u);
    EXPECT_NEAR(rest.events[0].onset, 0.1f, 1e-6) << "less the leading record's duration";
    EXPECT_NEAR(rest.events[1].onset, 0.3f, 1e-6);
    EXPECT_EQ(rest.input.terminate, kTrialTermination);

    EXPECT_EQ(result.onset, 1.0) << "the first presentation's onset";
    EXPECT_EQ(result.RT, 0.15) << "the last presentation's answer";
    EXPECT_TRUE(log.contains("Input-based events: 1 nbgenevent = 3"));
}

// The smallest first frame of the rest, 35, is taken from both records: 50-69 becomes 15-34 and
// 35-44 becomes 0-9. Taking the first listed record's 50 instead would give 35 - 50, which is
// below 0 in an unsigned frame number.
TEST_F(StimulationLoop, TheRestStartsFromTheEarliestOfItsFrames)
{
    // A timeline may place a later child first: no frame number may wrap below 0.
    present({record(0, 0.3f, 0, 29, true, 0), record(0.5f, 0.2f, 50, 69), record(0.35f, 0.1f, 35, 44)});
    ASSERT_EQ(calls().size(), 2u);
    const auto& rest = calls()[1];
    EXPECT_EQ(rest.events[0].firstframe, 15u);
    EXPECT_EQ(rest.events[0].lastframe, 34u);
    EXPECT_EQ(rest.events[1].firstframe, 0u);
    EXPECT_EQ(rest.events[1].lastframe, 9u);
}

// An input-based record that is not the leading one splits the whole list. Each record restarts at
// frame 0 and keeps its length, so 20-49 becomes 0-29, and the settings are chosen anew for each
// presentation.
TEST_F(StimulationLoop, OtherMixesArePresentedOneRecordAtATimeFromFrameZero)
{
    services.presentationResults = {presented(2.0, -1.0), presented(2.5, 0.3)};
    const TimingResult result = present({record(0, 0.2f, 0, 19), record(0.2f, 0.3f, 20, 49, true, 0)});
    ASSERT_EQ(calls().size(), 2u);
    for (const auto& call : calls()) {
        ASSERT_EQ(call.events.size(), 1u);
        EXPECT_EQ(call.events[0].onset, 0.0f);
        EXPECT_EQ(call.events[0].firstframe, 0u);
    }
    EXPECT_EQ(calls()[0].events[0].lastframe, 19u);
    EXPECT_EQ(calls()[1].events[0].lastframe, 29u);
    EXPECT_EQ(calls()[0].input.terminate, kTrialTermination) << "the procedure's settings";
    EXPECT_EQ(calls()[1].input.terminate, kOwnTermination) << "its own settings";
    EXPECT_EQ(result.onset, 2.0);
    EXPECT_EQ(result.RT, 0.3);
}

// The last frame comes from the duration, not from the 99 in the record. The duration is rounded
// to whole frames with a minimum of one: 1.6 rounds to 2 frames, so the last is 1; 2.4 also rounds
// to 2; 0.4 rounds to 0 but still shows frame 0.
TEST_F(StimulationLoop, ARecordShownAloneLastsItsWholeFrames)
{
    const struct {
        float frames;
        std::uint32_t last;
    } cases[] = {{0.4f, 0}, {0.6f, 0}, {1.6f, 1}, {2.4f, 1}, {3.0f, 2}};
    for (const auto& c : cases) {
        services.presentations.clear();
        // Both records input-based: each is presented alone.
        present({record(0, c.frames * kFrame, 0, 99, true, 0), record(0, kFrame, 0, 0, true, 0)});
        ASSERT_EQ(calls().size(), 2u) << c.frames;
        EXPECT_EQ(calls()[0].events[0].lastframe, c.last) << c.frames;
    }
}

TEST_F(StimulationLoop, EscapeDuringAnEarlyPresentationSkipsTheRest)
{
    // One case for each way of splitting the records: two input-based ones force one at a time,
    // while a single leading one is followed by the rest together. Both have to stop after the
    // first call.
    const struct {
        const char* name;
        std::vector<GenericEvent> records;
    } cases[] = {
        {"sequential", {record(0, 0.1f, 0, 9, true, 0), record(0, 0.1f, 0, 9, true, 0), record(0, 0.1f, 0, 9)}},
        {"leading", {record(0, 0.1f, 0, 9, true, 0), record(0.1f, 0.1f, 10, 19)}},
    };
    // Sets the flag while a presentation is under way, as an escape would, so the loop must look
    // at it between presentations.
    services.onPresentation = [&](std::size_t) { run.setHasAborted(true); };
    for (const auto& c : cases) {
        // The callback left the flag set in the previous case.
        run.setHasAborted(false);
        services.presentations.clear();
        services.presentationResults = {presented(3.0, -2.0)};
        const TimingResult result = present(c.records);
        EXPECT_EQ(calls().size(), 1u) << c.name;
        EXPECT_EQ(result.RT, -2.0) << c.name;
        EXPECT_EQ(result.onset, 3.0) << c.name;
    }
}

TEST_F(StimulationLoop, ErrorsAndLateFramesGoToTheRunLog)
{
    // Late frames are counted out of the intervals timed (119 between 120 frames shown).
    const QString missed = ConversionErrorMsgWithInfo(RunMissedFrames, "Probe", Value("3/119"));
    const QString failed = ConversionErrorMsg(RunTriggeringFailed, "Probe");
    // The error case has late frames too, yet expects no warning: an error is reported in place of
    // the missed frames.
    const struct {
        const char* name;
        int error, late;
        bool timingWarnings;
        bool logsError, logsWarning;
    } cases[] = {
        {"error", RunTriggeringFailed, 3, true, true, false},
        {"late frames, timing warnings on", 0, 3, true, false, true},
        {"late frames, timing warnings off", 0, 3, false, false, false},
        {"on time", 0, 0, true, false, false},
    };
    for (const auto& c : cases) {
        // The error and warning states stay with a run, so each case needs a new one.
        Experiment fresh;
        ScriptedProcedureServices scripted;
        const Dictionary properties{{"ResponseDevice", "Keyboard"}, {"Inputs", Array{"a", "b"}}};
        scripted.addDevice("Keyboard");
        ProbeProcedure probe(properties, &fresh, &scripted);
        // Full-screen mode is what turns timing warnings on. It is set after the probe is built,
        // so it has to be consulted when the loop runs.
        fresh.setFullScreenMode(c.timingWarnings);
        TimingResult result = presented(1.0, 0.5);
        result.error = c.error;
        result.nblateframes = c.late;
        result.nbframes = 120;
        result.nbtimedframes = 119;
        scripted.presentationResults = {result};
        // The checks that a message is absent would otherwise find those of earlier cases.
        log.clear();
        probe.trial->ResetGenEventsList(1);
        probe.trial->AddGenEventsList(record(0, 0.2f, 0, 19));
        ProcedureTrialInfo info;
        probe.setTrialInfo(&info, background, false);
        const TimingResult returned = probe.ComplexAction(info, 0, 0, 0, 1);
        EXPECT_EQ(returned.RT, 0.5) << c.name << ": the result is still returned";
        EXPECT_EQ(fresh.IsError(), c.logsError) << c.name;
        EXPECT_EQ(log.contains(failed), c.logsError) << c.name;
        EXPECT_EQ(fresh.IsWarning(), c.logsWarning) << c.name;
        EXPECT_EQ(log.contains(missed), c.logsWarning) << c.name;
    }
}

// Only a lower bound is checked, because the system may resume the thread later than asked.
TEST(WaitInterval, BlocksForTheWholeInterval)
{
    const MonotonicTime start = MonotonicClock::now();
    WaitInterval(0.03f);
    EXPECT_GE(GetSecsSince(start), 0.03);
}

}  // namespace
}  // namespace tp
