#pragma once
// How a staircase or an adjustment came to its estimate, as its "Threshold" entry states it beside
// the mean and spread: whether the estimate was reached, how the track ended, and how many reversals
// it had of those asked. The method writes these keys, the session's results keep them with the
// threshold column, and the analysis side reads them back from the data file.
//
// What the entry says is put into words here alone, so that the run's log, the subject's notes, the
// analysis window's legend and the exported tables say it alike.

#include <QString>

#include <array>

namespace tp {

class Dictionary;

namespace estimate {

// Keys of a "Threshold" entry.
inline constexpr const char* kReached = "Reached";  // boolean: the estimate stands as the method asked
inline constexpr const char* kEnding = "Ending";    // one of the endings below
inline constexpr const char* kReversals = "Reversals";              // reversals the track had
inline constexpr const char* kReversalsAsked = "Reversals Asked";   // reversals that end it normally
inline constexpr const char* kSamples = "Samples";                  // levels the mean is taken over
inline constexpr const char* kLastValue = "Last Value";  // an adjustment not set: the value last shown

// The keys a session's results keep beside the mean and spread.
inline constexpr std::array<const char*, 6> kOutcomeKeys{kReached,        kEnding,  kReversals,
                                                         kReversalsAsked, kSamples, kLastValue};

// Endings. A staircase ends at its last reversal or at a level limit in abort mode; an adjustment
// when the subject confirms it, at its last reversal (adaptive), or when its steps run out. Either
// ends too when the run stops before it did: by the user, or by an error.
inline constexpr const char* kLastReversal = "Last reversal";
inline constexpr const char* kAboveMaximum = "Above maximum";
inline constexpr const char* kBelowMinimum = "Below minimum";
inline constexpr const char* kConfirmed = "Confirmed";
inline constexpr const char* kOutOfSteps = "Out of steps";
inline constexpr const char* kStoppedByUser = "Stopped by the user";
inline constexpr const char* kStoppedByError = "Stopped by an error";

// Whether an ending is the run's stop rather than the track's own.
bool isStoppedEnding(const QString& ending);

// Whether an estimate stands. A setting is the subject's to confirm: confirmed, it is set; never
// confirmed, its last value is kept aside and it is not set. Unstated: the entry does not say (data
// files written before runs stated it).
enum class Standing { Unstated, Reached, NotReached, Set, NotSet };

Standing standingOf(const Dictionary& threshold);
// Whether the run reached its estimate; true when it did not say.
bool isReached(const Dictionary& threshold);
// Whether the standing is one that a reader is told of: not reached, or not set.
inline bool fallsShort(Standing standing) { return standing == Standing::NotReached || standing == Standing::NotSet; }

// The standing in words: "reached", "not reached", "set", "not set"; empty when unstated.
QString standingInWords(Standing standing);
QString standingInWords(const Dictionary& threshold);

// How the track ended, in words, with the reversals it had when the run counted them: "above the
// maximum, after 1 of 4 reversals", "after 1 of 1 reversals, none in the estimate", "steps ran out,
// never confirmed", "after 0 of 4 reversals, stopped by the user". Empty when the entry does not
// say; an ending not known here as it is stored.
QString endingInWords(const Dictionary& threshold);

// An estimate that falls short as one statement, named by the entry's variable: "Contrast threshold
// not reached, above the maximum, after 1 of 4 reversals", "Contrast not set, steps ran out, never
// confirmed". Empty for an estimate that stands or an entry that does not say.
QString shortfallInWords(const Dictionary& threshold);

}  // namespace estimate
}  // namespace tp
