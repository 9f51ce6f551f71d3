#pragma once
// The quick single fits done each time a data set is plotted: a performance data set ("XY") gets
// the chosen psychometric function with its threshold at the criterion marked; a reaction-time
// data set ("RT") a Weibull distribution fitted to its histogram. Also the performance data set of
// a run's own fitted function, with its data points as an overlay series.

#include "data/fitting/AnalysisSettings_p.h"
#include "methods/estimates/TestedLevels.h"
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

// The key under which a performance data set keeps the fit record of the run that made it, for the
// refits made of it in the window (see runFitOfRecord); absent where the run kept no fit.
inline const QString kRunFitKey = QStringLiteral("RunFit");

// A run's fit record as its refits read it: a copy of the method's "Fitting" entry, with the levels
// it was judged on ("Levels", "Scoring", "Nb Samples") taken from the method's record when the
// entry does not hold them.
Dictionary runFitOfRecord(const Dictionary& fitting, const Dictionary& record);

// What a reader is told of a fit made in the window to levels x with scores y (percent) and, when
// given, counts n: the estimate judged against the levels and the chance level (a proportion) and,
// with counts, whether the answers rise with the level in the direction of the tag's function.
// A refit of the run's own function (the run's fit record given, of the same tag) is judged by the
// same code with the run's inputs instead: the direction the run judged (a direction chosen from
// the answers is weighed both ways), the levels and counts the run was judged on, the Bayesian rule
// that the answers be above chance as a whole too; and, at the run's chance level, what the run
// said that the refit's own judgement does not say follows it, as the run's ("the run's threshold
// outside ...", "the run's own fit was not made: ...").
QStringList judgedFitPhrases(const Array& x, const Array& y, const Array* n, double chanceLevel, long tag,
                             std::optional<double> estimate, const Dictionary* runFit = nullptr);

// The same of a fit refused in the window for the reason given: the answers judged, and what the
// scores of an observer who saw show without it (scoresStepPhrase). The reason itself is not among
// them (markNotFitted puts it first).
QStringList refusedFitPhrases(const Array& x, const Array& y, const Array* n, double chanceLevel, long tag,
                              const QString& reason = QString(), const Dictionary* runFit = nullptr);

// A quick fit that gave no parameters, shown as not fitted with the run's words for a function that
// cannot be fitted to its scores; the log says "cannot fit XY dataset because of invalid arguments!"
// only of values that are no arguments the fit takes.
void markUnfitted(Dictionary& dataSet, long tag, const FitChoices& choices, const Dictionary* runFit);

// Shows a fit that ran away as no fit: the data set loses its fit keys (errorFit), and its legend
// and note read "Not fitted: <reason>" followed by the phrases; the log is told.
void markNotFitted(Dictionary& dataSet, const QString& reason, const QStringList& phrases, const QString& position);

// The message beside the plot for the data sets it shows: the note of the one set that has one,
// or each noted set's title and note on a line of its own; empty when none has a note.
QString fitNotesMessage(const Array& shownDataSets);

// A legend's text followed by one line per phrase, each beginning with a capital.
QString legendWithPhrases(const QString& text, const QStringList& phrases);

}  // namespace tp
