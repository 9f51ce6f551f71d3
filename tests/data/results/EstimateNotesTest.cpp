// The notes a session's entry in the subject database takes for the estimates its run did not reach.

#include "data/results/EstimateNotes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tp {
namespace {

// Checks how estimatesNotReachedNotes turns a run's method records into sentences, one for each
// threshold marked as not reached, in record order, with other records passed over.
Dictionary record(const char* name, const Dictionary& threshold)
{
    // Dictionary copies share their contents, so the variable name goes into a deep copy and the
    // caller's threshold stays unchanged.
    Dictionary column = threshold.deepMutableCopy();
    column.setValue("Variable Name", "Contrast");
    return Dictionary{{"MethodName", name}, {"Threshold", column}};
}

TEST(EstimateNotes, EachEstimateNotReachedOrNotSetIsNotedAsTheWindowSaysIt)
{
    // Only the first and third records give a note. "Older" has no Reached entry, which must not
    // count as false, and "Scores" has no threshold at all.
    const Array records{
        record("Staircase", Dictionary{{"Mean", 10.0}, {"Reached", false}, {"Ending", "Above maximum"},
                                       {"Reversals", 1}, {"Reversals Asked", 4}, {"Samples", 1}}),
        record("Reached", Dictionary{{"Mean", 11.0}, {"Reached", true}, {"Ending", "Last reversal"},
                                     {"Reversals", 4}, {"Reversals Asked", 4}, {"Samples", 7}}),
        record("Adjustment", Dictionary{{"Mean", std::nan("")}, {"Reached", false}, {"Ending", "Out of steps"},
                                        {"Last Value", 5.0}}),
        record("Older", Dictionary{{"Mean", 2.0}, {"Std", 0.5}}),
        Dictionary{{"MethodName", "Scores"}, {"Scoring", Dictionary{}}},
    };
    EXPECT_EQ(estimatesNotReachedNotes(records),
              (QStringList{"Staircase: Contrast threshold not reached, above the maximum, after 1 of 4 reversals.",
                           "Adjustment: Contrast not set, steps ran out, never confirmed."}));
    EXPECT_TRUE(estimatesNotReachedNotes(Array{records.at(1), records.at(3)}).isEmpty());
}

}  // namespace
}  // namespace tp
