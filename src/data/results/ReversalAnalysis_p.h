#pragma once
// The threshold of a staircase or adjustment track re-estimated from its reversals with the
// analysis panes' choices (which reversals, which mean), written into the track's data set as
// markers on the reversals used and a legend; black when the choices are the run's own, red
// otherwise. Only the data set titled "Threshold across trials" is analysed.
//
// A track whose run stored how it ended is read with that: one that ended at a level limit has its
// final level counted only when the trial that crossed the limit turned the track, and takes the
// reversals the run took (those from its first counted one on), so that its re-estimate with the
// run's own choices is the run's; an estimate not reached says so on a second line of the legend, in
// the words of runner/session/EstimateOutcome.

#include "data/fitting/AnalysisSettings_p.h"
#include "model/values/PropertyList.h"

#include <vector>

namespace tp {

// A change of direction of a track: X is the 0-based index of the trial at which the change is
// seen (the 1-based number of the trial holding the extreme), Y that extreme.
struct Reversal {
    qsizetype x = 0;
    float y = 0.0f;
    bool operator==(const Reversal&) const = default;
};

// The reversals of a track in the order found, each marked trough or peak, then its final level
// as one more reversal {n, last level} (counted as a trough). An empty track has none.
struct TrackReversals {
    std::vector<Reversal> troughs;  // the final level last
    std::vector<Reversal> peaks;
    std::vector<Reversal> all;  // troughs and peaks in the order found, then the final level
};
TrackReversals findReversals(const std::vector<float>& levels);

// The data set's raw threshold column.
Dictionary storedThresholdColumn(const Dictionary& dataSet);

// Mean and spread of values: arithmetic (mean, population standard deviation) or geometric (mean
// and multiplicative spread factor; 0 and 0 over values of both signs). No values give 0 and 0.
struct ReversalEstimate {
    float mean = 0.0f;
    float spread = 0.0f;
};
ReversalEstimate reversalMean(const std::vector<float>& values, bool geometric);

// The options the run stored with a track's data set (its raw data's threshold options).
Dictionary storedThresholdOptions(const Dictionary& dataSet);

// The choices a track is shown with: those the user last made for it in the window, or else the
// run's own (its stored options; "Troughs" and "Arithmetic" for a run that stored none), so that a
// session opens on the estimate its data file holds. Whether reversals are shown is not the track's.
ReversalChoices trackChoices(const Dictionary& dataSet, const ReversalChoices& shown);
ReversalChoices runsOwnChoices(const Dictionary& dataSet, const ReversalChoices& shown);
// Keeps the user's choices with the track, or forgets them when they are the run's own.
void keepTrackChoices(Dictionary dataSet, const ReversalChoices& choices);

// The two analyses, with the choices of their panes. Choices other than the run's say what they
// computed and keep the run's estimate on a line beside.
void staircaseAdditionalAnalysis(Dictionary dataSet, const ReversalChoices& choices);
void adjustmentAdditionalAnalysis(Dictionary dataSet, const ReversalChoices& choices);

// The title of the data sets these analyses read.
inline constexpr const char* kThresholdTrackTitle = "Threshold across trials";

}  // namespace tp
