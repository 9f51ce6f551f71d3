/*
 * Checks when an event's trigger commands reach a device and what each send leaves behind in the
 * event. The fixture installs application services that know one recording controller, the tests
 * call the trigger functions frame by frame as a presentation loop would, and then compare the
 * recorded sends. A successful send turns the TTL modes over inside the event's own trigger
 * dictionary, so the frames of one event have to run in order and a used dictionary does not start
 * afresh. Later tests repeat this for dynamic compositions, whose sub-events carry triggers of
 * their own, and for the preparation before the frames and the report of lost sends after them.
 */
#include "presentation/loop/EventTriggers.h"

#include "fakes/FakeDeviceRun.h"
#include "fakes/PlainDeviceController.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/services/IODeviceController.h"
#include "presentation/payloads/EventPayloads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace tp {
namespace {

// A controller that records what each send carried: the TTL modes, in command order, and the time.
class RecordingController : public test::PlainDeviceController {
public:
    // One entry per call of sendEventData. Modes and commands are filled together, so the same
    // index in both is the same command, and a command without a mode still takes a place.
    struct Send {
        std::vector<QString> modes;
        double time;
        std::vector<QString> commands;
    };

    // Reported as the device's readiness: the tests use 1 for ready and -1 for a device that must
    // not be sent to.
    int status = 1;
    // Returned by each send; the tests treat 0 as success and a negative value as a failed send.
    int answer = 0;
    std::vector<Send> sends;

    // Handed out once: takeLostSends returns the count and sets it back to 0, so a second query
    // finds nothing to report.
    unsigned lost = 0;

    int getDeviceStatus() override { return status; }
    unsigned takeLostSends() override { return std::exchange(lost, 0u); }
    int sendEventData(const std::optional<Dictionary>& data) override
    {
        // The fallback -99 marks a send that came without data or without a time, and it cannot be
        // mistaken for the -1 that preparation stores.
        Send send{{}, data ? data->doubleValue(QStringLiteral("Time"), -99.0) : -99.0, {}};
        for (const Value& command : data.value_or(Dictionary()).arrayValue(QStringLiteral("Commands"))) {
            send.modes.push_back(command.toDictionary().stringValue(QStringLiteral("Mode")));
            send.commands.push_back(command.toDictionary().stringValue(QStringLiteral("Command")));
        }
        // Recorded before the answer is given, so a send that is answered with a failure counts in
        // sends too.
        sends.push_back(send);
        return answer;
    }
};

// The application's device lists, holding one controller named "Box".
class OneDevice : public AppServices {
public:
    // Keeps a bare pointer and does not own the controller, which has to outlive this object.
    explicit OneDevice(IODeviceController* controller) : controller(controller) {}
    IODeviceController* getControllerForDevice(const QString& name) const override
    {
        return name == QLatin1String("Box") ? controller : nullptr;
    }

private:
    IODeviceController* controller;
};

// One TTL command for the known device. The value is the pulse length in frames: 3 with an onset
// at frame 10 brings the opposite mode at frame 13.
Dictionary ttlTrigger(const char* mode, int value)
{
    return Dictionary{{"Device", "Box"},
                      {"Commands", Array{Dictionary{{"Command", "TTL"}, {"Mode", mode}, {"Value", value}}}}};
}

// Reads the first command only, from the event's stored dictionary rather than from a recorded
// send, to show which mode the next send would carry.
QString modeOf(const Dictionary& trigger)
{
    return trigger.arrayValue(QStringLiteral("Commands")).at(0).toDictionary().stringValue(QStringLiteral("Mode"));
}

class EventTriggers : public ::testing::Test {
protected:
    // The services are reached through a global pointer, so TearDown has to clear it before the
    // fixture's members are destroyed.
    void SetUp() override { setAppServices(&services); }
    void TearDown() override { setAppServices(nullptr); }

    // The frames among 0..last at which the event sends, and the answers of those frames.
    std::vector<unsigned int> sendingFrames(const GenericEvent& event, unsigned int last)
    {
        std::vector<unsigned int> frames;
        for (unsigned int n = 0; n <= last; ++n) {
            const std::size_t before = controller.sends.size();
            // Each frame must answer 0, including those that send nothing, so this helper suits
            // only events whose triggers are expected to succeed.
            EXPECT_EQ(TriggerGenericEvent(event, n, MonotonicClock::now()), 0) << "frame " << n;
            // A frame is listed once even if it sent twice, which is why several tests also check
            // the number of sends.
            if (controller.sends.size() != before)
                frames.push_back(n);
        }
        return frames;
    }

    // Declared before the services that point to it, so it is destroyed after them.
    RecordingController controller;
    OneDevice services{&controller};
};

TEST_F(EventTriggers, TTLPulseSendsAtOnsetAndAfterItsLength)
{
    GenericEvent event;
    event.firstframe = 10;
    event.triggerinfo = ttlTrigger("On", 3);
    EXPECT_EQ(sendingFrames(event, 30), (std::vector<unsigned int>{10, 13}));
    ASSERT_EQ(controller.sends.size(), 2u);
    EXPECT_EQ(controller.sends[0].modes, std::vector<QString>{"On"});
    EXPECT_EQ(controller.sends[1].modes, std::vector<QString>{"Off"});
    // The onset turned the stored mode to Off and the pulse's end turned it back, so the event is
    // ready for another pulse.
    EXPECT_EQ(modeOf(*event.triggerinfo), "On");
}

// With length 0 no end is sent, so the single turn made by the onset stays in the dictionary.
TEST_F(EventTriggers, ZeroLengthPulseSendsOnlyTheOnset)
{
    GenericEvent event;
    event.firstframe = 2;
    event.triggerinfo = ttlTrigger("On", 0);
    EXPECT_EQ(sendingFrames(event, 10), (std::vector<unsigned int>{2}));
    EXPECT_EQ(modeOf(*event.triggerinfo), "Off");
}

// The time sent is derived from the date passed in for the frame, not from the moment of the send,
// so a late send still carries the frame's time.
TEST_F(EventTriggers, SendCarriesTheFrameTimeStamp)
{
    GenericEvent event;
    event.triggerinfo = ttlTrigger("On", 5);
    const MonotonicTime date = MonotonicClock::now();
    ASSERT_EQ(TriggerGenericEvent(event, 0, date), 0);
    ASSERT_EQ(controller.sends.size(), 1u);
    EXPECT_DOUBLE_EQ(controller.sends[0].time, GetSecsSinceStartTimeForDate(date));
}

TEST_F(EventTriggers, FailuresAreAnsweredAndLeaveTheModes)
{
    LogCapture log;
    GenericEvent event;
    event.triggerinfo = ttlTrigger("On", 2);

    // A refused send gives 4 and must not turn the mode, or the line's stored state would no
    // longer match the device.
    controller.answer = -2;
    EXPECT_EQ(TriggerGenericEvent(event, 0, MonotonicClock::now()), 4);
    EXPECT_EQ(modeOf(*event.triggerinfo), "On");

    controller.answer = 0;
    controller.status = -1;
    EXPECT_EQ(TriggerGenericEvent(event, 0, MonotonicClock::now()), 1);
    EXPECT_EQ(modeOf(*event.triggerinfo), "On");
    EXPECT_EQ(controller.sends.size(), 1u) << "a device that is not ready is not sent to";

    controller.status = 1;
    // A name without a controller and a dictionary without a name end in the same answer, 1, as a
    // device that is not ready.
    event.triggerinfo->setValue(QStringLiteral("Device"), QStringLiteral("Unknown"));
    EXPECT_EQ(TriggerGenericEvent(event, 0, MonotonicClock::now()), 1);
    event.triggerinfo->remove(QStringLiteral("Device"));
    EXPECT_EQ(TriggerGenericEvent(event, 0, MonotonicClock::now()), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("triggerinfo could not be sent because device has not been initialized")));

    EXPECT_EQ(PerformTrigger(nullptr, 0, MonotonicClock::now()), 1);
}

// A turn needs both the TTL command and a mode of On or Off: Pulse stays as it is, and so does the
// On of another command.
TEST_F(EventTriggers, OnlyTTLModesTurnOver)
{
    Dictionary trigger{{"Device", "Box"},
                       {"Commands", Array{Dictionary{{"Command", "TTL"}, {"Mode", "Off"}, {"Value", 1}},
                                          Dictionary{{"Command", "TTL"}, {"Mode", "Pulse"}, {"Value", 1}},
                                          Dictionary{{"Command", "Mark"}, {"Mode", "On"}}}}};
    ASSERT_EQ(PerformTrigger(&trigger, 0, MonotonicClock::now()), 0);
    const Array commands = trigger.arrayValue(QStringLiteral("Commands"));
    EXPECT_EQ(commands.at(0).toDictionary().stringValue(QStringLiteral("Mode")), "On");
    EXPECT_EQ(commands.at(1).toDictionary().stringValue(QStringLiteral("Mode")), "Pulse");
    EXPECT_EQ(commands.at(2).toDictionary().stringValue(QStringLiteral("Mode")), "On");
}

// A station's event code and a serial byte beside a TTL line: each code goes out once per onset,
// the line changes twice per pulse, whether the settings were prepared before the frames or not.
TEST_F(EventTriggers, APulsesEndSendsItsTTLCommandsAlone)
{
    for (const bool prepared : {false, true}) {
        // The controller is shared by both passes, so the first one's sends must go before the
        // second is counted.
        controller.sends.clear();
        GenericEvent event;
        event.firstframe = 4;
        event.triggerinfo = Dictionary{
            {"Device", "Box"},
            {"Commands", Array{Dictionary{{"Command", "NetStation"}, {"Value", "STIM"}},
                               Dictionary{{"Command", "TTL"}, {"Mode", "On"}, {"Value", 2}},
                               Dictionary{{"Command", "Serial"}, {"Value", 7}}}}};
        if (prepared)
            PrepareTriggers(&event, 1);
        // Only the TTL value counts as a length: 4 + 2 = 6. The serial value 7 would otherwise
        // bring a send at frame 11, which lies within the frames run here.
        EXPECT_EQ(sendingFrames(event, 12), (std::vector<unsigned int>{4, 6})) << prepared;
        ASSERT_EQ(controller.sends.size(), 2u);
        EXPECT_EQ(controller.sends[0].commands, (std::vector<QString>{"NetStation", "TTL", "Serial"})) << prepared;
        EXPECT_EQ(controller.sends[1].commands, std::vector<QString>{"TTL"}) << prepared;
        EXPECT_EQ(controller.sends[1].modes, std::vector<QString>{"Off"}) << prepared;
        EXPECT_EQ(modeOf(*event.triggerinfo), "");  // the first command is the station's
        // The shortened send at the pulse's end must not cut the stored dictionary: all three
        // commands remain, and the mode is back at On.
        EXPECT_EQ(event.triggerinfo->arrayValue("Commands").at(1).toDictionary().stringValue("Mode"), "On");
        EXPECT_EQ(event.triggerinfo->arrayValue("Commands").count(), 3);
    }
}

// A dynamic composition whose sequence runs the given sub-events, flagged where a run of a
// sub-event with trigger information starts.
GenericEvent composition(std::vector<GenericEvent> events, std::vector<int> sequence)
{
    DynamicSequenceInfo composed;
    DynamicSequenceInfo* p = &composed;
    p->events = std::move(events);
    p->sequence = std::move(sequence);
    p->triggerFlags.assign(p->sequence.size(), 0);
    for (std::size_t j = 0; j < p->sequence.size(); ++j) {
        const int v = p->sequence[j];
        // Runs are compared by the signed value, so 1 followed by -1 counts as a new run. For 1,
        // 1, 2, 2, 1 with information in the first sub-event only, the flags are 1, 0, 0, 0, 1.
        const bool starts = v != 0 && (j == 0 || p->sequence[j - 1] != v);
        // The range is checked before the sub-event is looked up, so a value past the list gets no
        // flag instead of reading outside it.
        if (starts && static_cast<std::size_t>(std::abs(v)) <= p->events.size()
            && p->events[static_cast<std::size_t>(std::abs(v) - 1)].triggerinfo)
            p->triggerFlags[j] = 1;
    }
    GenericEvent event;
    event.eventype = EventType::DynamicComposition;
    event.timing = PayloadTiming::TimeVarying;
    // The payload takes over the contents, so nothing may be written through p after this.
    event.descriptor = makePayload(std::move(composed));
    return event;
}

struct OwnedComposition {
    GenericEvent event;
    // Gives access to the payload inside the event, so a test can change flags or read a
    // sub-event's modes. The event must hold a DynamicSequenceInfo, as the result is dereferenced
    // unchecked.
    DynamicSequenceInfo& payload() { return *payloadOf<DynamicSequenceInfo>(event); }
};

// The first pulse ends at frame 2, although the sequence has then moved on to the silent
// sub-event. The second run starts at frame 4 and its Off is expected at 5, so an end in a
// composition is not simply its own onset plus the length.
TEST_F(EventTriggers, CompositionPulsesEndOnTheirFirstDueFrame)
{
    GenericEvent pulsed;
    pulsed.triggerinfo = ttlTrigger("On", 2);
    GenericEvent silent;
    OwnedComposition c{composition({pulsed, silent}, {1, 1, 2, 2, 1, 1, 1, 1})};
    EXPECT_EQ(sendingFrames(c.event, 10), (std::vector<unsigned int>{0, 2, 4, 5}));
    ASSERT_EQ(controller.sends.size(), 4u);
    const char* modes[] = {"On", "Off", "On", "Off"};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(controller.sends[k].modes.at(0), modes[k]) << k;
}

// Both triggers fall on frame 0, and a frame makes one send: the composition's own mode is turned,
// while the sub-event's stays On.
TEST_F(EventTriggers, CompositionOwnTriggerTakesItsFirstFrame)
{
    GenericEvent pulsed;
    pulsed.triggerinfo = ttlTrigger("On", 5);
    OwnedComposition c{composition({pulsed}, {1, 1, 1})};
    c.event.triggerinfo = ttlTrigger("On", 10);
    EXPECT_EQ(TriggerGenericEvent(c.event, 0, MonotonicClock::now()), 0);
    ASSERT_EQ(controller.sends.size(), 1u);
    EXPECT_EQ(modeOf(*c.event.triggerinfo), "Off");
    EXPECT_EQ(modeOf(*c.payload().events[0].triggerinfo), "On") << "the sub-event's onset is not sent";
}

TEST_F(EventTriggers, CompositionKinds)
{
    GenericEvent pulsed;
    pulsed.triggerinfo = ttlTrigger("On", 1);
    GenericEvent marked;
    marked.triggerinfo = Dictionary{{"Device", "Box"}, {"Commands", Array{Dictionary{{"Command", "Mark"}}}}};
    GenericEvent silent;
    // Frames run to 8, past the end of each sequence, so a late extra send would show up. The
    // pulse length is 1: blanks between runs give On at 0 and 3, Off at 1 and 4.
    const struct {
        const char* name;
        std::vector<GenericEvent> events;
        std::vector<int> sequence;
        std::vector<unsigned int> frames;
    } cases[] = {
        {"negative runs trigger as positive ones", {pulsed, silent}, {-1, -1, 0, 2}, {0, 1}},
        {"blank positions between runs", {pulsed}, {1, 0, 0, 1, 0}, {0, 1, 3, 4}},
        {"a plain command is sent at each run start", {marked, silent}, {1, 2, 1, 2}, {0, 2}},
        {"no trigger information", {silent, silent}, {1, 2, 1, 2}, {}},
    };
    for (const auto& k : cases) {
        controller.sends.clear();
        std::vector<GenericEvent> events = k.events;
        // Sends change modes inside the dictionaries, so each case works on deep copies and leaves
        // the table's events alone.
        for (GenericEvent& e : events)
            if (e.triggerinfo)
                e.triggerinfo = e.triggerinfo->deepMutableCopy();
        OwnedComposition c{composition(events, k.sequence)};
        EXPECT_EQ(sendingFrames(c.event, 8), k.frames) << k.name;
    }
}

// Positions count from the composition's first frame: with an onset at 4 and two positions, frame
// 6 is the first one past the sequence. That is no error, so the answer is 0.
TEST_F(EventTriggers, CompositionPastItsSequenceSendsNothing)
{
    GenericEvent pulsed;
    pulsed.triggerinfo = ttlTrigger("On", 9);
    OwnedComposition c{composition({pulsed}, {1, 1})};
    c.event.firstframe = 4;
    EXPECT_EQ(TriggerGenericEvent(c.event, 6, MonotonicClock::now()), 0);
    EXPECT_EQ(TriggerGenericEvent(c.event, 60, MonotonicClock::now()), 0);
    EXPECT_TRUE(controller.sends.empty());
}

TEST_F(EventTriggers, FlaggedPositionNamingNoSubEventIsRefused)
{
    LogCapture log;
    GenericEvent pulsed;
    pulsed.triggerinfo = ttlTrigger("On", 9);
    OwnedComposition c{composition({pulsed}, {1, 3})};
    // Set by hand, because the helper leaves position 1 unflagged when its value 3 names no
    // sub-event.
    c.payload().triggerFlags = {1, 1};
    EXPECT_EQ(TriggerGenericEvent(c.event, 0, MonotonicClock::now()), 0);
    EXPECT_EQ(TriggerGenericEvent(c.event, 1, MonotonicClock::now()), 1);
    // A flag on a blank position is refused like one on a missing sub-event; neither reaches the
    // device, so the one send is that of frame 0.
    c.payload().sequence = {1, 0};
    EXPECT_EQ(TriggerGenericEvent(c.event, 1, MonotonicClock::now()), 1);
    EXPECT_EQ(controller.sends.size(), 1u);
}

// Before the frames every trigger dictionary, a composition's sub-events' included, already holds
// the entry a send fills, so a send in a frame only replaces a value.
TEST_F(EventTriggers, TriggersAreReadiedBeforeTheFrames)
{
    GenericEvent pulsed;
    pulsed.triggerinfo = ttlTrigger("On", 2);
    GenericEvent events[3] = {pulsed, GenericEvent{}, composition({pulsed, GenericEvent{}}, {1, 2})};
    events[0].triggerinfo = ttlTrigger("On", 2);
    PrepareTriggers(events, 3);
    // The -1 is a placeholder that keeps the entry present until a send replaces it with the
    // frame's time.
    EXPECT_EQ(events[0].triggerinfo->doubleValue(QStringLiteral("Time")), -1.0);
    EXPECT_FALSE(events[1].triggerinfo);
    const DynamicSequenceInfo& sub = *payloadOf<DynamicSequenceInfo>(events[2]);
    EXPECT_EQ(sub.events[0].triggerinfo->doubleValue(QStringLiteral("Time")), -1.0);
    GetSecsSinceStartTime();
    const qsizetype entries = events[0].triggerinfo->count();
    ASSERT_EQ(TriggerGenericEvent(events[0], 0, MonotonicClock::now()), 0);
    // An unchanged count shows that the send replaced the time instead of adding an entry.
    EXPECT_EQ(events[0].triggerinfo->count(), entries);
    EXPECT_GE(events[0].triggerinfo->doubleValue(QStringLiteral("Time")), 0.0);
}

TEST_F(EventTriggers, ASubEventsPulseEndSendsItsTTLCommandsAlone)
{
    GenericEvent pulsed;
    pulsed.triggerinfo = Dictionary{{"Device", "Box"},
                                    {"Commands", Array{Dictionary{{"Command", "NetStation"}, {"Value", "STIM"}},
                                                       Dictionary{{"Command", "TTL"}, {"Mode", "On"}, {"Value", 2}}}}};
    OwnedComposition c{composition({pulsed}, {1, 1, 1, 1, 1})};
    PrepareTriggers(&c.event, 1);
    // The sub-event runs for five positions without a break, so the station's code goes out once,
    // at 0, and frame 2 sends the TTL command only.
    EXPECT_EQ(sendingFrames(c.event, 6), (std::vector<unsigned int>{0, 2}));
    ASSERT_EQ(controller.sends.size(), 2u);
    EXPECT_EQ(controller.sends[0].commands, (std::vector<QString>{"NetStation", "TTL"}));
    EXPECT_EQ(controller.sends[1].commands, std::vector<QString>{"TTL"});
}

// Sends a device dropped during the frames are one run warning afterwards, naming the device and
// the number lost, however many records name it; a device that dropped none says nothing.
TEST_F(EventTriggers, DroppedSendsAreOneRunWarningAfterTheFrames)
{
    GenericEvent pulsed;
    pulsed.triggerinfo = ttlTrigger("On", 2);
    GenericEvent events[3] = {pulsed, pulsed, composition({pulsed}, {1, 1})};
    // Leaves the device named by the sub-event alone, so the report has to look into the payload
    // to find it.
    events[2].triggerinfo.reset();
    test::FakeDeviceRun run;
    reportLostTriggerSends(run, events, 3);
    EXPECT_TRUE(run.warnings.isEmpty());

    controller.lost = 7;
    reportLostTriggerSends(run, events, 3);
    ASSERT_EQ(run.warnings.size(), 1);
    EXPECT_EQ(run.warnings[0], "Warning: 7 trigger events were not sent to device 'Box': it did not take them in time");
    // The count was taken by the report before, so asking again adds no warning.
    reportLostTriggerSends(run, events, 3);
    EXPECT_EQ(run.warnings.size(), 1);

    controller.lost = 2;
    reportLostTriggerSends(run, &events[2], 1);  // named by a sub-event only
    EXPECT_EQ(run.warnings.size(), 2);
}

}  // namespace
}  // namespace tp
