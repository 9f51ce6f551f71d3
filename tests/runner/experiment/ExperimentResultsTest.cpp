// The result records on their own, with the run's variables they are given: a method's summary
// carries the store's independent variables, and collecting a run without events leaves none.

#include "model/files/Log.h"
#include "runner/events/EventTypes.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/ExperimentResults_p.h"
#include "runner/session/RunState.h"
#include "runner/session/RunVariables_p.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(ResultsAlone, ASummaryCarriesTheIndependentVariablesOfTheStore)
{
    LogCapture captured;
    ExperimentLog log;
    RunState state;
    RunVariables variables(log, state);
    variables.addSessionVariables(Array{Dictionary{{"varName", "Eccentricity"}, {"valueName", "5"}},
                                        Dictionary{{"varName", "Offset"}, {"valueName", "1:2"}}});
    ExperimentResults results(variables);
    const auto method = test::StandInEvent::withEntries(EventType::Staircase, "Stairs", {});
    results.collectData(Array{Dictionary{{"Name", "Stairs"}, {"Parameter Value", 0.4}, {"Estimate", 0.35}}}, *method);

    ASSERT_EQ(results.getResultsList().count(), 1);
    const Dictionary record = results.getResultsList().first().toDictionary();
    EXPECT_EQ(record.dictionaryValue("Independent Variables"), (Dictionary{{"[Eccentricity]", 5.0}}));
    EXPECT_EQ(record.dictionaryValue("Parameter Value").value("Estimate"), Value(0.35));

    results.collectResults(nullptr);
    EXPECT_TRUE(results.getResultsList().isEmpty());
}

}  // namespace
}  // namespace tp
