/*
 * Checks how a trial keeps the lists it presents and the response settings it waits with. Each
 * list is given a capacity by a reset and then filled by adds until it is full, and a further
 * reset releases or empties it. Generic events are stored as copies whose payload is either shared
 * with the caller's record or duplicated, so both sides have to release what they hold, in either
 * order. Response settings pass from an event into the trial and come back as a wait input, except
 * that a trial under procedure control keeps its own values.
 */
#include "fakes/FakeDeviceRun.h"
#include "model/files/Log.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/loop/SingleFrameLoops.h"
#include "presentation/payloads/ElementSets.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/trial/stimulusTrial.h"
#include "support/RecordingEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

using test::FakeDeviceRun;
using test::RecordingEvent;

// Builds a record with one text item and a trigger. The caller holds its payload and ends with
// freeGenEvent, whatever copies a trial has made.
GenericEvent textRecord()
{
    GenericEvent record;
    record.eventype = EventType::Text;
    record.timing = PayloadTiming::Fixed;
    record.descriptor = makePayload(EventItemList<TextItemInfo>{{TextItemInfo{}}});
    // Gives the copy something to keep or drop, depending on setAllowTrigger.
    record.triggerinfo = Dictionary{{"Device", "Pulse"}, {"Data", "[TRIAL]"}};
    return record;
}

TEST(StimulusTrial, StartsEmptyWithTriggersAndVariableUpdatesAllowed)
{
    stimulusTrial trial;
    EXPECT_EQ(trial.getGenEventsListNumber(), 0u);
    EXPECT_EQ(trial.getGenEventsList(), nullptr);
    EXPECT_EQ(trial.getSequenceNumber(), 0u);
    EXPECT_EQ(trial.getTextureStimulusNumber(), 0u);
    EXPECT_EQ(trial.getDotSetListNumber(), 0u);
    EXPECT_EQ(trial.getCombinedImage(), nullptr);
    EXPECT_EQ(trial.getRefPoint(), QPointF(0, 0));
    EXPECT_FALSE(trial.getCondition());
    // Asks for a null string, which is stricter than an empty one.
    EXPECT_TRUE(trial.getPedestalName().isNull());
    EXPECT_TRUE(trial.getUpdateVarList());
    EXPECT_EQ(trial.getTheDevice(), 0);
}

// Adding returns the new entry's index, or -1 once the list is full; a refused record leaves the
// count unchanged.
TEST(StimulusTrial, EventListIsBoundedByItsCapacity)
{
    const struct {
        const char* name;
        unsigned capacity;
        int adds;
        bool allowTrigger;
        std::vector<int> indices;  // what each add returns
    } cases[] = {
        {"capacity 0", 0, 1, true, {-1}},
        {"capacity 1", 1, 2, true, {0, -1}},
        {"capacity 3", 3, 4, true, {0, 1, 2, -1}},
        {"triggers not allowed", 2, 2, false, {0, 1}},
    };
    for (const auto& c : cases) {
        stimulusTrial trial;
        // Set before the adds, because the stored copy is what loses its trigger.
        trial.setAllowTrigger(c.allowTrigger);
        trial.ResetGenEventsList(c.capacity);
        GenericEvent original = textRecord();
        std::vector<int> indices;
        for (int i = 0; i < c.adds; ++i)
            indices.push_back(trial.AddGenEventsList(original));
        EXPECT_EQ(indices, c.indices) << c.name;
        // The entries that fit: 4 adds at capacity 3 leave 3, and 2 adds at capacity 2 leave 2.
        const unsigned count = std::min<unsigned>(c.capacity, unsigned(c.adds));
        EXPECT_EQ(trial.getGenEventsListNumber(), count) << c.name;
        EXPECT_EQ(trial.getGenEventAtIndex(-1), nullptr) << c.name;
        // The index just past the last entry; like -1 it gives null and not a stale or
        // neighbouring record.
        EXPECT_EQ(trial.getGenEventAtIndex(int(count)), nullptr) << c.name;
        EXPECT_EQ(trial.getGenEventsList() == nullptr, c.capacity == 0) << c.name;
        for (unsigned i = 0; i < count; ++i) {
            const GenericEvent* stored = trial.getGenEventAtIndex(int(i));
            ASSERT_NE(stored, nullptr) << c.name;
            // The entries lie side by side, so the list pointer plus an index reaches the same
            // record as the lookup.
            EXPECT_EQ(stored, trial.getGenEventsList() + i) << c.name;
            EXPECT_TRUE(stored->enabled) << c.name;
            EXPECT_NE(stored->descriptor, original.descriptor) << c.name << ": the text items are the copy's own";
            EXPECT_EQ(stored->triggerinfo.has_value(), c.allowTrigger) << c.name;
            if (stored->triggerinfo) {
                EXPECT_EQ(*stored->triggerinfo, *original.triggerinfo) << c.name;
                // Equal content in a separate dictionary: the copy does not share the caller's
                // trigger.
                EXPECT_FALSE(stored->triggerinfo->isIdenticalTo(*original.triggerinfo)) << c.name;
            }
        }
        EXPECT_TRUE(original.triggerinfo) << c.name << ": the caller's record keeps its trigger";
        // Freed last, as the checks above still compare the stored copies with it.
        freeGenEvent(original);
    }
}

// The sequence, texture-stimulus and dot-set lists take entries up to the capacity of their last
// reset, and a reset empties them again.
TEST(StimulusTrial, TheOtherListsAreBoundedByTheirCapacities)
{
    for (const unsigned capacity : {0u, 1u, 3u}) {
        SCOPED_TRACE(testing::Message() << "capacity " << capacity);
        stimulusTrial trial;
        trial.ResetSequenceList(capacity, false);
        trial.ResetTextureStimulusList(capacity, false);
        trial.ResetDotSetList(capacity);
        // One more than fits, to try the refused add. The vector is not resized afterwards, so the
        // addresses handed to the trial stay valid.
        std::vector<TextureSequence> sequences(capacity + 1);
        std::vector<int> answers[3];
        for (unsigned i = 0; i <= capacity; ++i) {
            // The widths and dot counts start from other tens (20 and 30), so a value read from
            // the wrong list or index would show.
            sequences[i].nbFrames = 10 + i;
            TextureStimulus stimulus;
            stimulus.width = 20 + i;
            RDKDotsSet set;
            set.nbdots = 30 + i;
            answers[0].push_back(trial.AddSequence(&sequences[i]));
            answers[1].push_back(trial.AddTextureStimulus(stimulus));
            answers[2].push_back(trial.AddDotSetList(set));
        }
        // These adds answer 1 for taken and 0 for refused, not an index as the event list does:
        // capacity 3 expects 1, 1, 1, 0.
        std::vector<int> expected(capacity, 1);
        expected.push_back(0);
        for (const std::vector<int>& listAnswers : answers)
            EXPECT_EQ(listAnswers, expected);
        EXPECT_EQ(trial.getSequenceNumber(), capacity);
        EXPECT_EQ(trial.getTextureStimulusNumber(), capacity);
        EXPECT_EQ(trial.getDotSetListNumber(), capacity);
        for (unsigned i = 0; i < capacity; ++i) {
            // The sequence list keeps the caller's pointer, so the sequence must outlive its use
            // by the trial; the other two lists are checked by value.
            EXPECT_EQ(trial.getSequenceAtIndex(int(i)), &sequences[i]);
            EXPECT_EQ(trial.getTextureList()[i].width, 20 + i);
            EXPECT_EQ(trial.getDotSetLists()[i].nbdots, 30 + i);
        }
        EXPECT_EQ(trial.getSequenceAtIndex(-1), nullptr);
        EXPECT_EQ(trial.getSequenceAtIndex(int(capacity)), nullptr);

        // A reset to 1 also gives the list that had capacity 0 room for an entry.
        trial.ResetSequenceList(1, false);
        trial.ResetTextureStimulusList(1, false);
        trial.ResetDotSetList(1);
        EXPECT_EQ(trial.getSequenceNumber() + trial.getTextureStimulusNumber() + trial.getDotSetListNumber(), 0u);
        // Three answers of 1 add up to 3, so a single refusal fails the check.
        EXPECT_EQ(trial.AddSequence(&sequences[0]) + trial.AddTextureStimulus({}) + trial.AddDotSetList({}), 3);
    }
}

// A default record is accepted and takes index 0. The reset logs it and goes on to the text at
// index 1, which is released without a line.
TEST(StimulusTrial, ResetSkipsAnUndefinedRecordWithItsLine)
{
    stimulusTrial trial;
    trial.ResetGenEventsList(2);
    GenericEvent undefined;
    GenericEvent text = textRecord();
    trial.AddGenEventsList(undefined);
    trial.AddGenEventsList(text);
    // Capturing starts after the adds, so the lines compared come from the reset alone.
    LogCapture log;
    trial.ResetGenEventsList(1);
    EXPECT_EQ(log.lines(), QStringList{"Event #0 was not defined, so cannot be released..."});
    EXPECT_EQ(trial.getGenEventsListNumber(), 0u);
    EXPECT_EQ(trial.getGenEventAtIndex(0), nullptr);
    freeGenEvent(text);
}

// Records whose payload copies share (plates, dot fields) and records whose copies own theirs (text)
// are added and released over several presentations, the event freeing its own record before or
// after the trial's reset: every payload is released once, by its last holder.
TEST(StimulusTrial, AddAndResetCyclesReleaseEveryPayloadOnce)
{
    stimulusTrial trial;
    for (int cycle = 0; cycle < 4; ++cycle) {
        GenericEvent plate;
        plate.eventype = EventType::Plate;
        plate.timing = PayloadTiming::Fixed;
        plate.descriptor = makePayload<IshiharaPlateInfo>();
        GenericEvent dots;
        dots.eventype = EventType::RandomDotSet;
        dots.timing = PayloadTiming::Fixed;
        dots.descriptor = makePayload<RDKDotSetInfo>();
        GenericEvent text = textRecord();

        trial.ResetGenEventsList(4);
        EXPECT_EQ(trial.AddGenEventsList(plate), 0);
        EXPECT_EQ(trial.AddGenEventsList(dots), 1);
        EXPECT_EQ(trial.AddGenEventsList(text), 2);
        EXPECT_EQ(trial.getGenEventAtIndex(0)->descriptor, plate.descriptor);  // shared
        EXPECT_EQ(trial.getGenEventAtIndex(1)->descriptor, dots.descriptor);
        EXPECT_NE(trial.getGenEventAtIndex(2)->descriptor, text.descriptor);  // copied
        // Even cycles free the caller's records first and leave the trial as last holder; odd
        // cycles do the reverse. Four cycles run each order twice on the same trial.
        if (cycle % 2 == 0) {
            freeGenEvent(plate);
            freeGenEvent(dots);
            freeGenEvent(text);
            // Capacity 0 releases the stored copies without making room for new ones.
            trial.ResetGenEventsList(0);
        } else {
            trial.ResetGenEventsList(0);
            freeGenEvent(plate);
            freeGenEvent(dots);
            freeGenEvent(text);
        }
        // Freeing also clears the caller's pointer, in both orders.
        EXPECT_EQ(plate.descriptor, nullptr);
    }
    // The last cycle's records stay in the trial until it is released.
    GenericEvent plate;
    plate.eventype = EventType::Plate;
    plate.timing = PayloadTiming::Fixed;
    plate.descriptor = makePayload<IshiharaPlateInfo>();
    trial.ResetGenEventsList(1);
    trial.AddGenEventsList(plate);
    // The trial now holds the plate alone, and its destructor has to release it at the end of the
    // test.
    freeGenEvent(plate);
}

// Gives each kind of device its own event value (0x1 mouse, 0x2 box, 0x4 gaming), so the wait
// input shows which field the device number selected.
ControlSettingsInfo settingsFor(int device)
{
    ControlSettingsInfo settings;
    settings.ioIndex = 1;
    settings.theDevice = device;
    settings.theMouseEvent = 0x1;
    settings.keysEvent = KeyboardEvent::createKeyboardEvent("a");
    settings.theBBoxEvent = 0x2;
    settings.theGamingEvent = 0x4;
    settings.terminate = 2;
    settings.collection = 1;
    settings.waitRelease = true;
    return settings;
}

TEST(StimulusTrial, DefaultTrialTakesAnEventsResponseSettings)
{
    const struct {
        int device;
        // Device 1 takes the mouse value, 3 the box value and 4 the gaming value. Device 2 uses
        // keys and leaves the button 0, as does the unsupported 9.
        int button;      // expected whichButton
        bool keys;       // whichKeys set
        const char* line;
    } cases[] = {
        {1, 0x1, false, nullptr},
        {2, 0, true, nullptr},
        {3, 0x2, false, nullptr},
        {4, 0x4, false, nullptr},
        {9, 0, false, "Device 9 not supported yet in setTrialInfo"},
    };
    for (const auto& c : cases) {
        stimulusTrial trial;
        // Differs from the 1 in the settings, so the old and new index can be told apart.
        trial.setIoIndex(3);
        const ControlSettingsInfo settings = settingsFor(c.device);
        LogCapture log;
        // The returned input carries the index held before the call, 3, while the trial itself
        // moves on to 1.
        const WaitGenericInputEvent input = trial.setControlSettingsInfo(settings);
        EXPECT_EQ(input.ioIndex, 3) << c.device << ": the trial's previous device index";
        EXPECT_EQ(input.theDevice, c.device);
        EXPECT_EQ(input.Event.whichButton, c.button) << c.device;
        EXPECT_EQ(input.Event.whichKeys != nullptr, c.keys) << c.device;
        EXPECT_EQ(input.terminate, 2);
        EXPECT_EQ(input.collection, 1);
        EXPECT_TRUE(input.waitRelease);
        EXPECT_EQ(input.timelimited, -1.0);
        EXPECT_EQ(input.inputHID, nullptr);
        // A supported device must log nothing at all, hence the empty list.
        EXPECT_EQ(log.lines(), c.line ? QStringList{c.line} : QStringList{}) << c.device;

        EXPECT_EQ(trial.getIoIndex(), 1) << c.device;
        // Holds for device 9 too: it is logged as unsupported but still stored with the other
        // settings.
        EXPECT_EQ(trial.getTheDevice(), c.device);
        EXPECT_EQ(trial.getTheMouseEvent(), 0x1);
        EXPECT_EQ(trial.getKeysEvent(), settings.keysEvent);
        EXPECT_EQ(trial.getTheBBoxEvent(), 0x2);
        EXPECT_EQ(trial.getTheGamingEvent(), 0x4);
        EXPECT_EQ(trial.getTerminate(), 2);
        EXPECT_EQ(trial.getResponsecollection(), 1);
        EXPECT_TRUE(trial.getWaitRelease());
    }
}

// With a procedure in control, the event's settings still shape the returned input but none of
// those checked reach the trial, and a warning goes to the run.
TEST(StimulusTrial, AProceduresTrialKeepsItsOwnResponseSettingsAndWarnsEachTime)
{
    FakeDeviceRun run;
    RecordingEvent procedure(&run);
    stimulusTrial trial;
    trial.setProcedureControl(&procedure);
    trial.setIoIndex(3);
    // Device 2 and terminate 1 differ from the 1 and 2 that settingsFor(1) brings, so an overwrite
    // would be seen.
    trial.setTheDevice(2);
    trial.setTerminate(1);
    for (int call = 1; call <= 2; ++call) {
        const WaitGenericInputEvent input = trial.setControlSettingsInfo(settingsFor(1));
        EXPECT_EQ(input.theDevice, 1);
        EXPECT_EQ(input.Event.whichButton, 0x1);
        EXPECT_EQ(input.ioIndex, 3);
        // One warning per call: the count is 1 after the first and 2 after the second.
        EXPECT_EQ(run.warnings.size(), call);
    }
    EXPECT_EQ(run.warnings.first(),
              "Warning: Attempt to change the procedure control using stimulus offset settings has been skipped!");
    EXPECT_EQ(trial.getIoIndex(), 3);
    EXPECT_EQ(trial.getTheDevice(), 2);
    EXPECT_EQ(trial.getTerminate(), 1);
    // The settings ask for true, so false shows that this one was skipped as well.
    EXPECT_FALSE(trial.getWaitRelease());
}

}  // namespace
}  // namespace tp
