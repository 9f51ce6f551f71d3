// The timeline without a window: its link table and the onsets along chains of links, the links and
// children it refuses, and a start that places its children's copies on the trial from the trial's
// running onset, leaves out what its children could not make and leaves the onset at the latest end.

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/intervals/TimelineInterval.h"
#include "runner/trial/stimulusTrial.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/RunDisplay.h"
#include "support/runs/TimedStandIn.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::TimedStandIn;

// A conditional child that made no record for the trial, or that reached a timeline.
class RecordlessChild final : public test::StandInEvent {
public:
    // The timeline sees a conditional composition when it is created and accepts it; recordType is
    // what the computed record claims later, so the trouble appears at the start and not at
    // creation.
    RecordlessChild(const QString& name, long recordType)
        : StandInEvent(EventType::ConditionalComposition, name), recordType(recordType)
    {
    }
    GenericEvent ComputeStimulus(stimulusTrial*) override
    {
        // Apart from its type, the record keeps its default values, so it carries nothing to draw.
        GenericEvent record;
        record.eventype = recordType;
        return record;
    }
    long recordType;
};

class TimelineIntervalTest : public ::testing::Test {
protected:
    void SetUp() override { trial.setFrameDuration(1.0f / 60.0f); }

    // Hands the children over to a timeline named "Line". The result is null when the timeline
    // refuses its links or children, so tests check it before use.
    std::unique_ptr<RunEvent> make(EventList children, Dictionary properties = {{"Duration", "5"}})
    {
        auto creation = test::groupRecord(properties, "Composed Stimuli", "Line", std::move(children), &run);
        return TimelineInterval::createEvent(creation);
    }

    // A at 0.2 s for 0.5 s; B 0.1 s after A's onset for 0.3 s; C 0.05 s after B's end for 0.2 s.
    static EventList soaIsiChildren()
    {
        EventList children;
        // The arguments are name, duration, onset, onset type and linked name. Type 1 counts from
        // the linked event's onset and type 2 from its end; without a name the onset counts from
        // the timeline's start.
        children.push_back(std::make_unique<TimedStandIn>("A", 0.5f, 0.2f, 1));
        children.push_back(std::make_unique<TimedStandIn>("B", 0.3f, 0.1f, 1, "A"));
        children.push_back(std::make_unique<TimedStandIn>("C", 0.2f, 0.05f, 2, "B"));
        return children;
    }

    test::RunDisplay display;
    LogCapture log;
    Experiment run;
    stimulusTrial trial;
};

TEST_F(TimelineIntervalTest, OnsetsFollowTheirChainsOfLinks)
{
    auto made = make(soaIsiChildren());
    ASSERT_TRUE(made);
    // createEvent returns the general event type, while the link table and the onset computation
    // belong to the timeline.
    auto& line = static_cast<TimelineInterval&>(*made);
    // Each entry is the index of the child linked to, or -1 for a child without a link.
    EXPECT_EQ(line.getLinkedEventIndices(), (std::vector<int>{-1, 0, 1}));
    EXPECT_FLOAT_EQ(line.computeEventOnsetAtIndex(0), 0.2f);
    EXPECT_FLOAT_EQ(line.computeEventOnsetAtIndex(1), 0.3f) << "SOA: from A's onset";
    // The chain is followed back to A: B starts at 0.2 + 0.1 = 0.3 s and ends at 0.6 s, and C
    // waits another 0.05 s.
    EXPECT_FLOAT_EQ(line.computeEventOnsetAtIndex(2), 0.65f) << "ISI: from B's end";
    EXPECT_EQ(line.getNbEvents(&trial), 3);

    line.NSLog();
    EXPECT_TRUE(log.contains("\tTimeline Interval Event: 3 stimuli"));
    EXPECT_TRUE(log.contains("\t\tStimulus #0 entitled 'A' with duration of 500 ms and onset of 200 ms"));
    EXPECT_TRUE(log.contains("\t\tStimulus #2 entitled 'C' with duration of 200 ms, ISI to event #1 entitled 'B' "
                             "with onset of 50 ms"));
}

TEST_F(TimelineIntervalTest, ALinkToANameTwoChildrenShareTakesTheFirst)
{
    EventList children;
    children.push_back(std::make_unique<TimedStandIn>("Cue", 0.1f, 0.0f));
    children.push_back(std::make_unique<TimedStandIn>("Cue", 0.4f, 0.5f));
    children.push_back(std::make_unique<TimedStandIn>("Probe", 0.2f, 0.05f, 2, "Cue"));
    auto made = make(std::move(children));
    ASSERT_TRUE(made);
    auto& line = static_cast<TimelineInterval&>(*made);
    EXPECT_EQ(line.getLinkedEventIndices()[2], 0);
    // The first "Cue" ends at 0.1 s, giving 0.1 + 0.05. Linking to the second, which runs from 0.5
    // to 0.9 s, would give 0.95 s.
    EXPECT_FLOAT_EQ(line.computeEventOnsetAtIndex(2), 0.15f);
}

TEST_F(TimelineIntervalTest, LinksThatLeadNowhereOrInACircleRefuseTheTimeline)
{
    struct Child {
        const char* name;
        // Null for a child without a link, which then gets onset type 0 and an empty linked name.
        const char* link;
        long type;
    };
    struct Case {
        const char* what;
        std::vector<Child> children;
        const char* error;
        const char* warning = nullptr;  // the run log drops a warning equal to the one before
    };
    // An inner timeline is skipped before links are resolved, so a link to it fails like one to an
    // unknown name. In a circle of several children the error names the first of them, here 'A'.
    const Case cases[] = {
        {"unknown name", {{"A", nullptr, EventType::Text}, {"B", "Z", EventType::Text}},
         "Error in Timeline Event: Linked SOA/ISI event 'Z' does not exist!"},
        {"skipped child", {{"Inner", nullptr, EventType::TimelineComposition}, {"B", "Inner", EventType::Text}},
         "Error in Timeline Event: Linked SOA/ISI event 'Inner' does not exist!",
         "Warning in Timeline Composing 'Line': stimulus event of type 'Inner' not supported in Timeline, event will "
         "be skipped!"},
        {"itself", {{"A", nullptr, EventType::Text}, {"B", "B", EventType::Text}},
         "Error in Timeline Composing 'Line': the onset of event 'B' is linked to itself through its SOA/ISI "
         "events!"},
        {"each other", {{"A", "C", EventType::Text}, {"B", "A", EventType::Text}, {"C", "B", EventType::Text}},
         "Error in Timeline Composing 'Line': the onset of event 'A' is linked to itself through its SOA/ISI "
         "events!"},
        {"no drawable child", {{"Inner", nullptr, EventType::TimelineComposition}},
         "Error in Timeline Composing 'Line': no valid stimulus!"},
    };
    for (const Case& c : cases) {
        log.clear();
        EventList children;
        for (const Child& child : c.children)
            children.push_back(std::make_unique<TimedStandIn>(child.name, 0.1f, 0.1f, child.link ? 1 : 0,
                                                              child.link ? QString(child.link) : QString(),
                                                              child.type));
        EXPECT_FALSE(make(std::move(children))) << c.what;
        EXPECT_TRUE(log.contains(c.error)) << c.what;
        // The last case skips a child of the same name and would repeat the second case's warning
        // word for word, so it leaves this field null.
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning)) << c.what;
        }
    }
}

TEST_F(TimelineIntervalTest, AStartPlacesTheChildrensCopiesFromTheRunningOnset)
{
    // The timeline's own 0.1 s is far shorter than its children need, which shows that it neither
    // cuts them off nor sets the final onset.
    auto line = make(soaIsiChildren(), Dictionary{{"Duration", "0.1"}});
    ASSERT_TRUE(line);
    trial.ResetGenEventsList(3);
    trial.setOnset(1.0f);
    const std::optional<Dictionary> entry = line->Start(&trial);
    ASSERT_EQ(trial.getGenEventsListNumber(), 3u);
    struct Placed {
        float onset;
        std::uint32_t first, last;
    };
    // Child onsets are shifted by the running onset of 1 s and turned into frames at 60 per
    // second. A starts at 1.2 * 60 = 72 and lasts 30 frames, to 101; B takes 18 frames from 78,
    // and C takes 12 from 99. A and B overlap, so records need not follow one another.
    const Placed expected[] = {{1.2f, 72, 101}, {1.3f, 78, 95}, {1.65f, 99, 110}};
    for (int i = 0; i < 3; ++i) {
        const GenericEvent& copy = *trial.getGenEventAtIndex(i);
        EXPECT_FLOAT_EQ(copy.onset, expected[i].onset) << i;
        EXPECT_EQ(copy.firstframe, expected[i].first) << i;
        EXPECT_EQ(copy.lastframe, expected[i].last) << i;
    }
    // C ends at 1.65 + 0.2 = 1.85 s, later than A at 1.7 s and B at 1.6 s.
    EXPECT_FLOAT_EQ(trial.getOnset(), 1.85f) << "the latest end, whatever the timeline's own duration";
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->arrayValue("ChildReport"),
              (Array{Dictionary{{"Selection", "A"}}, Dictionary{{"Selection", "B"}}, Dictionary{{"Selection", "C"}}}));
    for (const char* key : {"StartTime", "Prefly"})
        EXPECT_TRUE(entry->contains(key)) << key;
}

TEST_F(TimelineIntervalTest, RecordsItCannotPlaceAreLeftOut)
{
    EventList children;
    children.push_back(std::make_unique<TimedStandIn>("A", 0.5f));
    // Both recordless children pass creation as conditional compositions; they are dropped when
    // the start computes their records, and the children after them are still tried.
    children.push_back(std::make_unique<RecordlessChild>("Unmapped", EventType::None));
    children.push_back(std::make_unique<RecordlessChild>("Nested", EventType::TimelineComposition));
    children.push_back(std::make_unique<TimedStandIn>("B", 0.25f, 1.0f, 1));
    auto line = make(std::move(children));
    ASSERT_TRUE(line);
    // Room for one record: B's is refused by the full list.
    trial.ResetGenEventsList(1);
    trial.setOnset(0.0f);
    line->Start(&trial);
    EXPECT_EQ(trial.getGenEventsListNumber(), 1u);
    // A's end. B would have ended at 1.25 s, but a record the list refused must not push the
    // running onset on.
    EXPECT_FLOAT_EQ(trial.getOnset(), 0.5f);
    // Logged for the child whose record claims to be a timeline, in addition to its invalid-index
    // message.
    EXPECT_TRUE(log.contains("Cannot run the timeline event embedded in timeline event 'Line'"));
    for (const char* message :
         {"Invalid event at index 1 !", "Invalid event at index 2 !", "Invalid event at index 3 !"})
        EXPECT_TRUE(log.contains(message)) << message;
    EXPECT_FALSE(log.contains("Invalid event at index 0 !"));

    // A timeline cannot be one record: its type alone tells a containing timeline so.
    const GenericEvent record = line->ComputeStimulus(&trial);
    EXPECT_EQ(record.eventype, EventType::TimelineComposition);
    // With no descriptor the record holds nothing to show, so a caller has to check its type
    // before treating it as a stimulus.
    EXPECT_EQ(record.descriptor, nullptr);
    EXPECT_TRUE(log.contains("Timeline event 'Line' not supported at this level of the experiment design!"));
}

}  // namespace
}  // namespace tp
