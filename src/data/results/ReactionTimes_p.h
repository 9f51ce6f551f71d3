#pragma once
// Reaction-time histograms, summary statistics and their legend: pure computations over arrays of
// reaction times in seconds and the reaction-time window.

#include "data/fitting/AnalysisSettings_p.h"
#include "model/values/PropertyList.h"

#include <optional>

namespace tp {

// The most bins a histogram gets: a stray reaction time far beyond the others widens the bins
// instead of asking for billions of them.
inline constexpr int kMaximumHistogramBins = 100000;

// {"X": left edge of each bin, "Y": the share of all values in it, "XStep": the bin width used}
// over [0, max + 1), in 32-bit floats. Only values inside the window are counted; the shares are of
// the whole list. Values that are not finite are not counted; an empty list gives shares of 0.
Dictionary MakeHistoXY(const Array& list, float binWidth, const RTWindow& window);

// {"Mean", "Std" (population), "Median", "# Samples"} of all values, or with the filter of those
// inside the window; none when no value is kept.
std::optional<Dictionary> Statistics(const Array& list, bool withFilter, const RTWindow& window);

// The reaction times of a response-type record ("RTs", "preRTs", "postRTs") and of a trial record
// ("Hit", "Miss", "False Alarm", "Correct Rejection").
unsigned nbRTtrialsperresponsetype(const Dictionary& record);
unsigned nbRTtrials(const Dictionary& record);

// The legend of reaction-time statistics: "RT = m ± s ms" and "Median = d ms" at "Bottom Left".
std::optional<Dictionary> makeLegendForRT(const std::optional<Dictionary>& statistics);

}  // namespace tp
