#pragma once
// How a staircase or an adjustment came to its estimate, as its "Threshold" entry states it beside
// the mean and spread: whether the estimate was reached, how the track ended, and how many reversals
// it had of those asked. The method writes these keys, the session's results keep them with the
// threshold column, and the analysis side reads them back from the data file.

#include <array>

namespace tp::estimate {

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
// when the subject confirms it, at its last reversal (adaptive), or when its steps run out.
inline constexpr const char* kLastReversal = "Last reversal";
inline constexpr const char* kAboveMaximum = "Above maximum";
inline constexpr const char* kBelowMinimum = "Below minimum";
inline constexpr const char* kConfirmed = "Confirmed";
inline constexpr const char* kOutOfSteps = "Out of steps";

}  // namespace tp::estimate
