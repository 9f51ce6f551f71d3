/*
 * Drives a run event through StandInEvent: report entries that it stores and numbers, entries that
 * it writes to the log without storing, and the list of variables it prints on update. Variables
 * are looked up in the Experiment handed to the event's constructor, so the second test declares
 * one there first and then asks for one that was not declared.
 */
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/StandInEvent.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::StandInEvent;

TEST(RunEvent, ReportEntriesAreCountedFromZero)
{
    StandInEvent event(EventType::Text, "Instructions");
    EXPECT_EQ(event.addReport(Dictionary{{"Onset", 0.1}}), 0);
    EXPECT_EQ(event.addReport(Dictionary{{"Onset", 0.2}}), 1);
    EXPECT_EQ(event.getReport().count(), 2);
    LogCapture log;
    event.LogReport(Dictionary{{"Onset", 0.3}});  // written, not added
    EXPECT_EQ(event.getReport().count(), 2);
    EXPECT_EQ(log.lines(), QStringList{"Report: " + describe(Dictionary{{"Onset", 0.3}})});
}

TEST(RunEvent, VariableUpdateLogsEachValueAndMarksTheEventOnTheRunsFirstError)
{
    Experiment run;
    run.addSessionVariables(Array{Dictionary{{"varName", "Level"}, {"valueName", "2"}}});
    StandInEvent event(EventType::Text, "Instructions", &run);
    event.addToVarList("[Level]");
    event.addToVarList("[Level]");
    // The name was added twice but is kept once, so the update below prints one line for it.
    EXPECT_EQ(event.getVarsList(), QStringList{"[Level]"});
    {
        LogCapture log;
        event.updateVarList();
        EXPECT_EQ(log.lines(), QStringList{"\t[Level] = 2.000000"});
    }
    // 4 is the mark of an event without fault and -3 that of a faulty one; the run has no error up
    // to here.
    EXPECT_EQ(event.validity(), 4);

    event.addToVarList("[Missing]");
    event.updateVarList();
    EXPECT_TRUE(run.IsError());
    EXPECT_EQ(event.validity(), -3);

    // An error that was there before does not mark another event.
    StandInEvent later(EventType::Text, "Feedback", &run);
    later.addToVarList("[Missing]");
    later.updateVarList();
    EXPECT_EQ(later.validity(), 4);
}

}  // namespace
}  // namespace tp
