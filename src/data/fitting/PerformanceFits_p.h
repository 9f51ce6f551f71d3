#pragma once
// The quick single fits done each time a data set is plotted: a performance data set ("XY") gets
// the chosen psychometric function with its threshold at the criterion marked; a reaction-time
// data set ("RT") a Weibull distribution fitted to its histogram. Also the performance data set of
// a run's own fitted function, with its data points as an overlay series.

#include "data/fitting/AnalysisSettings_p.h"
#include "methods/fitting/EstimateStanding.h"
#include "model/values/PropertyList.h"

#include <QStringList>

#include <optional>

namespace tp {

// Fits the data set in place with the fitting pane's choices. One whose "AllowFitting" is NO, or
// whose "Type" is neither "XY" nor "RT", is left as it is.
void dataFit(Dictionary dataSet, const FitChoices& choices);

// The one fit to the answers that the quick fit shows, as the run makes its own: least squares from
// the family's start values at the pane's asymptotes, judged before it is shown. A refit by another
// procedure is read beside it.
struct AnswersFit {
    std::optional<Array> parameters;  // none: the data set's values allow no fit, or it did not converge
    // Why it is no estimate (runawayFitReason, then thresholdRefusalReason); empty when it may be read.
    QString refusal;
    bool thresholdFound = false;  // the threshold and slope at the criterion
    double threshold = 0.0;
    double slope = 0.0;
};
AnswersFit fitToAnswers(const Array& x, const Array& y, const Array* n, long tag, const FitChoices& choices);

// Logs "Error in dataFit: <error>" when an error is given, then removes "FitTag", "Legends" and
// "Markers" (the plot then draws no fit; "FitData" stays).
void errorFit(Dictionary dataSet, const QString& error);
// The error of a fit that the data set's values do not allow.
inline const QString kInvalidFitArgumentsError = QStringLiteral("cannot fit XY dataset because of invalid arguments!");

// The "Performance" data set of a run's fit {"Alpha", "Beta", "Chance Level", "Miss Rate",
// "FittingFunction", and optionally "Levels", "Scoring", "Nb Samples", "Variable Name"}: the
// function drawn over its range, with the data points as a subplot.
Dictionary createXYFromFittingFunction(const Dictionary& fitting);

// The overlay series of the points: red filled squares at (levels, scores), with the counts.
Dictionary createXYSubPlotFromLevel(const Array& levels, const Array& fromScoring, const Array& withWeight);

// The fitted-parameter names of a psychometric tag; empty for tags without (no fit box is drawn).
Array fitParameterNames(long tag);

// "Criterion =  c%, Threshold = t, Slope = s", criterion a proportion, slope per unit.
QString criterionLegendText(double criterion, double threshold, double slope);

// The key under which a fitted data set keeps what its reader is told of the fit (the threshold
// outside the levels tested, answers never above chance, the trials used), as one sentence for the
// pane beside the plot; absent when there is nothing to say.
inline const QString kFitNoteKey = QStringLiteral("FitNote");

// The levels a run's fit was made to: its own "Levels", "Scoring" and "Nb Samples", or else those
// columns of the method's record.
std::vector<TestedLevel> fittingLevels(const Dictionary& fitting, const Dictionary& record);

// What a reader is told of a run's fit: an estimate of a level (the threshold at the criterion,
// or the Bayesian alpha; none when there is none to place) judged against the levels the run
// tested, taken from the fit's own "Levels", "Scoring" and "Nb Samples" or else from those columns
// of the method's record, at the fit's "Chance Level"; and, when the fit says how many "Training
// Trials" came first, the trials it came from. A fit kept as "Not Fitted" says so first, with its
// reason. One phrase per finding, empty when there is nothing to say.
QStringList runFitPhrases(const Dictionary& fitting, const Dictionary& record, std::optional<double> estimate,
                          const QString& estimateName = QStringLiteral("threshold"));

// What a reader is told of a fit made in the window to levels x with scores y (percent) and, when
// given, counts n: the estimate judged against the levels and the chance level (a proportion) and,
// with counts, whether the answers rise with the level in the direction of the tag's function.
QStringList judgedFitPhrases(const Array& x, const Array& y, const Array* n, double chanceLevel, long tag,
                             std::optional<double> estimate);

// The same of a fit refused in the window: the answers judged, and what the scores of an observer
// who saw show without it (scoresStepPhrase).
QStringList refusedFitPhrases(const Array& x, const Array& y, const Array* n, double chanceLevel, long tag);

// Shows a fit that ran away as no fit: the data set loses its fit keys (errorFit), and its legend
// and note read "Not fitted: <reason>" followed by the phrases; the log is told.
void markNotFitted(Dictionary& dataSet, const QString& reason, const QStringList& phrases, const QString& position);

// The message beside the plot for the data sets it shows: the note of the one set that has one,
// or each noted set's title and note on a line of its own; empty when none has a note.
QString fitNotesMessage(const Array& shownDataSets);

// A legend's text followed by one line per phrase, each beginning with a capital.
QString legendWithPhrases(const QString& text, const QStringList& phrases);

}  // namespace tp
