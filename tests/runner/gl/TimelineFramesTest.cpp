// The frames of a timeline's children on a run's window refreshing at 100 Hz: onsets linked by SOA
// and ISI become frame ranges, and the trial's running onset ends at the latest end whatever the
// timeline's own duration.

#include "runner/intervals/TimelineInterval.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/PacedRunWindow.h"
#include "support/runs/TimedStandIn.h"

namespace tp {
namespace {

using test::TimedStandIn;

class TimelineFrames : public test::PacedRunWindow {};

TEST_F(TimelineFrames, LinkedOnsetsAt100HzGiveTheirFrameRanges)
{
    open();
    window->setFrameDuration(0.01f);
    EventList children;
    children.push_back(std::make_unique<TimedStandIn>("A", 0.5f, 0.2f, 1));
    children.push_back(std::make_unique<TimedStandIn>("B", 0.3f, 0.1f, 1, "A"));
    children.push_back(std::make_unique<TimedStandIn>("C", 0.2f, 0.05f, 2, "B"));
    auto creation =
        test::groupRecord(Dictionary{{"Duration", "0.3"}}, "Composed Stimuli", "Line", std::move(children), &run);
    auto line = TimelineInterval::createEvent(creation);
    ASSERT_TRUE(line);
    stimulusTrial trial;
    trial.setFrameDuration(0.01f);
    trial.ResetGenEventsList(unsigned(line->getNbEvents(&trial)));
    trial.setOnset(0.0f);
    line->Start(&trial);
    ASSERT_EQ(trial.getGenEventsListNumber(), 3u);
    const std::pair<std::uint32_t, std::uint32_t> frames[] = {{20, 69}, {30, 59}, {65, 84}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(trial.getGenEventAtIndex(i)->firstframe, frames[i].first) << i;
        EXPECT_EQ(trial.getGenEventAtIndex(i)->lastframe, frames[i].second) << i;
    }
    EXPECT_FLOAT_EQ(trial.getOnset(), 0.85f);
}

}  // namespace
}  // namespace tp
