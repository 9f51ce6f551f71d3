// A dynamic composition on a run's stimulus window under Xvfb: a presentation of no frames, started
// beside another record, draws nothing and fails no frame.

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/intervals/DynamicInterval_p.h"
#include "support/runs/CreationRecords.h"
#include "support/runs/PacedRunWindow.h"
#include "support/runs/StandInContrastStimulus.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

class DynamicIntervalWindowTest : public test::PacedRunWindow {
protected:
    std::unique_ptr<RunEvent> fused(const QString& name, Dictionary properties)
    {
        EventList children;
        children.push_back(test::StandInContrastStimulus::create(Dictionary{{"Duration", "0.1"}}, &run, "A",
                                                                 test::StandInPicture::uniform(8, 8, 1.0f)));
        properties.setValue("DynamicMode", "Fused");
        auto creation = test::groupRecord(properties, "Composed Stimuli", name, std::move(children), &run);
        return DynamicInterval::createEvent(creation);
    }
};

TEST_F(DynamicIntervalWindowTest, APresentationWithoutDurationDrawsNothingBesideAnother)
{
    open();
    LogCapture log;
    auto empty = fused("Empty", {});
    auto shown = fused("Shown", Dictionary{{"Duration", "0.1"}});
    ASSERT_TRUE(empty && shown);
    EXPECT_TRUE(log.contains("No duration defined for event 'Empty', has been set to 0.000000 by default!"));
    stimulusTrial& trial = *run.getDefaultTrial();
    trial.ResetGenEventsList(2);
    trial.setOnset(0.0f);
    empty->Start(&trial);
    shown->Start(&trial);
    // Both start at frame 0: the empty table's record covers that frame too.
    ASSERT_EQ(trial.getGenEventsListNumber(), 2u);
    EXPECT_EQ(trial.getGenEventsList()[1].firstframe, 0u);
    const TimingResult result = present(trial, *shown);
    EXPECT_EQ(result.error, 0);
}

}  // namespace
}  // namespace tp
