// The words of a staircase's or an adjustment's "Threshold" entry: whether its estimate stands, how
// its track ended, and the statement the log, the notes and the window give of one that falls short.

#include "model/values/PropertyList.h"
#include "runner/session/EstimateOutcome.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// The method an entry imitates. The entry has no field naming it, so the tests tell the methods
// apart only by what entryOf writes: the variable's name, the reversal counts and "Last Value".
enum class Kind { Staircase, Adjustment };

// An entry as each method writes it: a staircase counts its reversals (3 of 4, 2 in the estimate);
// an adjustment counts them when adaptive (2 of 6, both in the estimate), and when simple keeps the
// value last shown of a setting never confirmed.
Dictionary entryOf(Kind kind, const char* ending, bool counted, bool reached)
{
    const bool staircase = kind == Kind::Staircase;
    Dictionary entry{{"Mean", 4.0},
                     {"Std", 0.5},
                     {"Variable Name", staircase ? "Contrast" : "Luminance"},
                     {"Reached", reached},
                     {"Ending", ending}};
    // The branches exclude each other, so a counted entry never carries "Last Value". An
    // adjustment stopped above its maximum therefore reads "Luminance threshold not reached" when
    // counted and "Luminance not set" when not.
    if (counted) {
        entry.setValue("Reversals", staircase ? 3 : 2);
        entry.setValue("Reversals Asked", staircase ? 4 : 6);
        // Must stay above zero: with reversals counted but no samples, the ending would gain "none
        // in the estimate", as the second test shows.
        entry.setValue("Samples", 2);
    } else if (!staircase && !reached) {
        // Written only for an uncounted adjustment that was not reached. Apart from the variable's
        // name, it is all that separates this entry from a staircase's, whose standing is "not
        // reached" instead of "not set".
        entry.setValue("Last Value", 5.0);
    }
    return entry;
}

// Runs through both methods, five endings, and reversals counted or not: twenty rows. "Reached"
// follows the ending, being true for "Last reversal" and "Confirmed" and false for the other
// three.
TEST(EstimateOutcome, EachEndingOfEachMethodReadsTheSameWherever)
{
    constexpr auto S = Kind::Staircase;
    constexpr auto A = Kind::Adjustment;
    const struct {
        Kind kind;
        const char* ending;
        bool counted;
        bool reached;
        // "Confirmed" gives "set" for both methods, even where reversals were counted.
        const char* standing;
        // A count is appended to a limit or to "steps ran out", replaces "at its last reversal"
        // altogether, and is left out once the subject confirmed.
        const char* endingWords;
        // Made of the variable's name, the standing and the ending words, with "threshold" after
        // the name unless the standing is "not set".
        const char* shortfall;  // empty: the estimate stands
    } cases[] = {
        {S, "Last reversal", true, true, "reached", "after 3 of 4 reversals", ""},
        {S, "Last reversal", false, true, "reached", "at its last reversal", ""},
        {S, "Above maximum", true, false, "not reached", "above the maximum, after 3 of 4 reversals",
         "Contrast threshold not reached, above the maximum, after 3 of 4 reversals"},
        {S, "Above maximum", false, false, "not reached", "above the maximum",
         "Contrast threshold not reached, above the maximum"},
        {S, "Below minimum", true, false, "not reached", "below the minimum, after 3 of 4 reversals",
         "Contrast threshold not reached, below the minimum, after 3 of 4 reversals"},
        {S, "Below minimum", false, false, "not reached", "below the minimum",
         "Contrast threshold not reached, below the minimum"},
        {S, "Confirmed", true, true, "set", "confirmed by the subject", ""},
        {S, "Confirmed", false, true, "set", "confirmed by the subject", ""},
        {S, "Out of steps", true, false, "not reached", "steps ran out, after 3 of 4 reversals",
         "Contrast threshold not reached, steps ran out, after 3 of 4 reversals"},
        {S, "Out of steps", false, false, "not reached", "steps ran out, never confirmed",
         "Contrast threshold not reached, steps ran out, never confirmed"},

        {A, "Last reversal", true, true, "reached", "after 2 of 6 reversals", ""},
        {A, "Last reversal", false, true, "reached", "at its last reversal", ""},
        {A, "Above maximum", true, false, "not reached", "above the maximum, after 2 of 6 reversals",
         "Luminance threshold not reached, above the maximum, after 2 of 6 reversals"},
        {A, "Above maximum", false, false, "not set", "above the maximum", "Luminance not set, above the maximum"},
        {A, "Below minimum", true, false, "not reached", "below the minimum, after 2 of 6 reversals",
         "Luminance threshold not reached, below the minimum, after 2 of 6 reversals"},
        {A, "Below minimum", false, false, "not set", "below the minimum", "Luminance not set, below the minimum"},
        {A, "Confirmed", true, true, "set", "confirmed by the subject", ""},
        {A, "Confirmed", false, true, "set", "confirmed by the subject", ""},
        {A, "Out of steps", true, false, "not reached", "steps ran out, after 2 of 6 reversals",
         "Luminance threshold not reached, steps ran out, after 2 of 6 reversals"},
        {A, "Out of steps", false, false, "not set", "steps ran out, never confirmed",
         "Luminance not set, steps ran out, never confirmed"},
    };
    for (const auto& c : cases) {
        const Dictionary entry = entryOf(c.kind, c.ending, c.counted, c.reached);
        // The first part is made a std::string so that the following + joins text; two plain
        // character pointers cannot be added.
        const std::string name = std::string(c.kind == S ? "staircase, " : "adjustment, ") + c.ending
                                 + (c.counted ? ", counted" : ", not counted");
        EXPECT_EQ(estimate::isReached(entry), c.reached) << name;
        EXPECT_EQ(estimate::standingInWords(entry), QString::fromUtf8(c.standing)) << name;
        // Looks at the first character, since an estimate that stands has an empty text here and
        // not a null pointer. This ties fallsShort to the statement: one is true exactly when the
        // other has words.
        EXPECT_EQ(estimate::fallsShort(estimate::standingOf(entry)), *c.shortfall != '\0') << name;
        EXPECT_EQ(estimate::endingInWords(entry), QString::fromUtf8(c.endingWords)) << name;
        EXPECT_EQ(estimate::shortfallInWords(entry), QString::fromUtf8(c.shortfall)) << name;
    }
}

// Entries the methods write less often, and those of data files that did not say.
TEST(EstimateOutcome, ReversalsOutsideTheEstimateAndEntriesThatDoNotSay)
{
    const struct {
        const char* name;
        // Spelled out by hand because entryOf always writes "Variable Name", "Reached" and
        // "Ending", and these rows need entries lacking some of them.
        Dictionary entry;
        // A missing "Reached" counts as reached, so the last two rows expect true.
        bool reached;
        // Separates what isReached cannot: an entry with an ending but no "Reached" is Reached,
        // while one with neither is Unstated.
        estimate::Standing standing;
        // "None in the estimate" needs at least one reversal: 1 of 1 with 0 samples gets it, 0 of
        // 10 with 0 samples does not. An unknown ending is passed through as written.
        const char* endingWords;
        const char* shortfall;
    } cases[] = {
        {"its reversals all outside the estimate",
         Dictionary{{"Variable Name", "Contrast"}, {"Reached", false}, {"Ending", "Last reversal"},
                    {"Reversals", 1}, {"Reversals Asked", 1}, {"Samples", 0}},
         false, estimate::Standing::NotReached, "after 1 of 1 reversals, none in the estimate",
         "Contrast threshold not reached, after 1 of 1 reversals, none in the estimate"},
        {"no reversal at all, none to leave out",
         Dictionary{{"Variable Name", "Contrast"}, {"Reached", false}, {"Ending", "Above maximum"},
                    {"Reversals", 0}, {"Reversals Asked", 10}, {"Samples", 0}},
         false, estimate::Standing::NotReached, "above the maximum, after 0 of 10 reversals",
         "Contrast threshold not reached, above the maximum, after 0 of 10 reversals"},
        {"no variable named", Dictionary{{"Reached", false}, {"Ending", "Below minimum"}}, false,
         estimate::Standing::NotReached, "below the minimum", "threshold not reached, below the minimum"},
        {"an ending not known here", Dictionary{{"Reached", false}, {"Ending", "Stopped"}}, false,
         estimate::Standing::NotReached, "Stopped", "threshold not reached, Stopped"},
        {"no word of whether it was reached", Dictionary{{"Ending", "Last reversal"}}, true,
         estimate::Standing::Reached, "at its last reversal", ""},
        {"a file written before runs said", Dictionary{{"Mean", 2.5}, {"Std", 0.5}}, true,
         estimate::Standing::Unstated, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(estimate::isReached(c.entry), c.reached) << c.name;
        EXPECT_EQ(estimate::standingOf(c.entry), c.standing) << c.name;
        EXPECT_EQ(estimate::endingInWords(c.entry), QString::fromUtf8(c.endingWords)) << c.name;
        // QString compares null and empty as equal, so an empty expectation accepts either.
        EXPECT_EQ(estimate::shortfallInWords(c.entry), QString::fromUtf8(c.shortfall)) << c.name;
    }
    // Asked by value here, not through an entry: the Unstated standing has no words of its own.
    EXPECT_EQ(estimate::standingInWords(estimate::Standing::Unstated), QString());
}

}  // namespace
}  // namespace tp
