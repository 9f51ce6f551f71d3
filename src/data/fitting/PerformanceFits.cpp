/*
 * Fits one plotted data set according to its "Type" and writes the outcome back as keys of that
 * same data set. An "XY" set goes through fitToAnswers, whose result becomes parameters, a legend,
 * a note and markers, or else a refusal shown in their place; an "RT" set gets a distribution laid
 * over its histogram. The phrases that tell a reader what a fit is worth are built here too, both
 * for a run's stored fit record and for a refit read beside it. Pane choices arrive in percent,
 * while fit records and the fitting calls work in proportions.
 */
#include "data/fitting/PerformanceFits_p.h"

#include "data/plot/PlotNames.h"
#include "data/tables/ResultValues_p.h"
#include "methods/estimates/EstimateRecord.h"
#include "methods/estimates/FitRefusals.h"
#include "methods/estimates/StandingPhrases.h"
#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"
#include "model/values/ValueStrings.h"

#include <cmath>
#include <optional>

namespace tp {

namespace {

// Removing the key when there are no phrases also clears the note that an earlier fit left on the
// data set.
void setFitNote(Dictionary& dataSet, const QStringList& phrases)
{
    if (phrases.isEmpty())
        dataSet.remove(kFitNoteKey);
    else
        dataSet.setValue(kFitNoteKey, asSentence(phrases));
}

// The column's values, or the value itself when it is an array.
Array valuesOf(const Value& value) { return value.isArray() ? value.toArray() : results::columnData(value); }

// Ends in one of four ways: no function for the choices, no parameters, a refused fit, or an
// accepted one. Each way rewrites or removes the legend, the markers and the note, so nothing from
// a previous fit stays on the plot.
void performanceFit(Dictionary& dataSet, const FitChoices& choices)
{
    // The asymptotes are held fixed during the fit, as lower and upper proportions: a chance level
    // of 50 and a miss rate of 2 give 0.5 and 0.98.
    const double gamma = choices.chanceLevel / 100.0;
    const Array fixed{gamma, 1.0 - choices.missRate / 100.0};

    const long tag = functionTag(choices.xyFunction, choices.xyDirection);
    // A tag of 0 means there is no function to fit for this choice. The null string makes errorFit
    // clear the fit keys without logging.
    if (tag == 0) {
        errorFit(dataSet, QString());
        return;
    }
    const Array counts = dataSet.arrayValue(QStringLiteral("N"));
    // A data set without counts passes a null pointer, not an empty array, because the judging
    // code distinguishes "no counts known" from counts. The pointer refers to the local array,
    // which must outlive its use below.
    const Array* n = dataSet.contains(QStringLiteral("N")) ? &counts : nullptr;
    const Array x = dataSet.arrayValue(QStringLiteral("X"));
    const Array y = dataSet.arrayValue(QStringLiteral("Y"));
    const Dictionary runFit = dataSet.dictionaryValue(kRunFitKey);
    const Dictionary* run = dataSet.contains(kRunFitKey) ? &runFit : nullptr;
    const AnswersFit fit = fitToAnswers(x, y, n, tag, choices);
    // Nothing has been written to the data set yet at this point; markUnfitted finds the reason
    // and puts it in the legend and the note.
    if (!fit.parameters) {
        markUnfitted(dataSet, tag, choices, run);
        return;
    }

    // Stored before the refusal is looked at, so a refused fit still leaves its parameters under
    // "FitData"; what keeps it from being drawn is that markNotFitted takes "FitTag" away again.
    Dictionary fitData{{"FitParams", *fit.parameters}, {"FitStaticParams", fixed}, {"FitFunction", functionName(tag)}};
    if (const Array names = fitParameterNames(tag); !names.isEmpty())
        fitData.setValue(QStringLiteral("ParamsName"), names);
    dataSet.setValue(QStringLiteral("FitData"), fitData);
    dataSet.setValue(QStringLiteral("FitFunction"), choices.xyFunction);
    dataSet.setValue(QStringLiteral("FitDirection"), choices.xyDirection);
    dataSet.setValue(QStringLiteral("FitTag"), qint64(tag));

    const double c = choices.criterion / 100.0;
    // A rising curve is high at its right end and leaves the bottom right corner free for the
    // legend; a falling one leaves the top right.
    const QString position = choices.xyDirection == QLatin1String("Increasing") ? QStringLiteral("Bottom Right")
                                                                                 : QStringLiteral("Top Right");
    if (!fit.refusal.isEmpty()) {
        markNotFitted(dataSet, fit.refusal, refusedFitPhrases(x, y, n, gamma, tag, fit.refusal, run), position);
        return;
    }
    // Reached with no threshold when the fit was not refused but gave none at the criterion; the
    // phrases are then judged without an estimate.
    const QString text = fit.thresholdFound ? criterionLegendText(c, fit.threshold, fit.slope)
                                            : QStringLiteral("Impossible to compute threshold & slope!");
    const QStringList phrases =
        judgedFitPhrases(x, y, n, gamma, tag, fit.thresholdFound ? std::optional(fit.threshold) : std::nullopt, run);
    dataSet.setValue(QStringLiteral("Legends"), createDataGraphViewLegend(legendWithPhrases(text, phrases), position));
    setFitNote(dataSet, phrases);
    if (fit.thresholdFound) {
        // Three points make one bent line, from the Y axis across to the curve and down to the X
        // axis. With a criterion of 75 and a threshold of 3.2 they are (0, 75), (3.2, 75) and
        // (3.2, 0).
        dataSet.setValue(QStringLiteral("Markers"), Dictionary{{"Type", "SingleXY"},
                                                               {"X", Array{0.0, fit.threshold, fit.threshold}},
                                                               {"Y", Array{c * 100.0, c * 100.0, 0.0}},
                                                               {"Color", results::red()}});
    } else {
        // Markers of an earlier fit would otherwise still point at its threshold.
        dataSet.remove(QStringLiteral("Markers"));
    }
}

// Only the Weibull distribution is fitted; another choice is recorded with a tag of 0 and ends
// there. The fit needs an occupied histogram bin and the statistics of the current set.
void reactionTimeFit(Dictionary& dataSet, const FitChoices& choices)
{
    dataSet.setValue(QStringLiteral("FitFunction"), choices.rtFunction);
    const bool weibull = choices.rtFunction == QLatin1String("Weibull Distribution");
    dataSet.setValue(QStringLiteral("FitTag"), qint64(weibull ? kWeibullDistributionTag : 0));
    if (!weibull)
        return;

    const Dictionary histogram = dataSet.dictionaryValue(QStringLiteral("HistoXY"));
    const Array binX = histogram.arrayValue(QStringLiteral("X"));
    const Array binY = histogram.arrayValue(QStringLiteral("Y"));
    Array x;
    Array y;
    // Empty bins are left out of the fit, and the loop stops at the shorter of the two columns.
    for (qsizetype i = 0; i < binX.count() && i < binY.count(); ++i)
        if (binY.at(i).toDouble() != 0.0) {
            x.append(binX.at(i));
            y.append(binY.at(i));
        }
    // The padding below reads the first and last points, so there must be at least one.
    if (x.isEmpty())
        return;
    const double step = histogram.doubleValue(QStringLiteral("XStep"));
    // One zero point is added a bin's width beyond each end, so that the curve is drawn down to
    // zero outside the data. With a step of 50, occupied bins at 300, 350 and 450 become 250, 300,
    // 350, 450 and 500, the outer two with a height of 0; the empty bin at 400 stays out.
    x.append(x.last().toDouble() + step);
    y.append(0.0);
    x.insert(0, x.first().toDouble() - step);
    y.insert(0, 0.0);

    const Value statistics = dataSet.dictionaryValue(QStringLiteral("RTSets"))
                                 .dictionaryValue(dataSet.stringValue(QStringLiteral("CurrentSet")))
                                 .value(QStringLiteral("Statistics"));
    // The start values come from these statistics, so without them no fit is tried.
    if (!statistics.isDictionary())
        return;
    const Dictionary stats = statistics.toDictionary();
    // Start values in the order of the parameter names stored below: the mean for alpha, the
    // standard deviation for beta and 0.5 for gamma. No parameter is held fixed here, unlike in
    // the performance fit.
    const Array start{stats.doubleValue(QStringLiteral("Mean")), stats.doubleValue(QStringLiteral("Std")), 0.5};
    const std::optional<Array> parameters = fitDataSet(x, y, kWeibullDistributionTag, &start, nullptr);
    if (!parameters) {
        appLog(QStringLiteral("Error in dataFit: cannot fit RT dataset because of invalid arguments!"));
        return;
    }
    dataSet.setValue(QStringLiteral("FitData"), Dictionary{{"ParamsName", Array{"alpha", "beta", "gamma"}},
                                                           {"FitParams", *parameters},
                                                           {"FitFunction", functionName(kWeibullDistributionTag)}});
}

}  // namespace

// The checks run in order and stop at the first that fails: parameters, then a runaway fit, then
// the threshold at the criterion. Callers must therefore look at parameters and refusal before
// they read the threshold and slope, which stay 0 after an early return.
AnswersFit fitToAnswers(const Array& x, const Array& y, const Array* n, long tag, const FitChoices& choices)
{
    const double gamma = choices.chanceLevel / 100.0;
    const double lambda = choices.missRate / 100.0;
    const Array fixed{gamma, 1.0 - lambda};
    AnswersFit fit;
    fit.parameters = fitDataSet(x, y, tag, nullptr, &fixed);
    // Fewer than two parameters leave no alpha and beta to judge; the result then carries no
    // refusal and no threshold.
    if (!fit.parameters || fit.parameters->count() < 2)
        return fit;
    const double alpha = fit.parameters->at(0).toDouble();
    const double beta = fit.parameters->at(1).toDouble();
    const std::vector<TestedLevel> tested = testedLevels(x, y, n);
    fit.refusal = runawayFitReason(alpha, beta, tag, tested);
    if (!fit.refusal.isEmpty())
        return fit;
    const CriterionThreshold at = thresholdAtCriterion(alpha, beta, gamma, lambda, choices.criterion / 100.0, tag, tested);
    fit.thresholdFound = at.found;
    fit.threshold = at.threshold;
    fit.slope = at.slope;
    // The threshold step can refuse as well, so a refusal may come with parameters that passed the
    // runaway check.
    fit.refusal = at.refusal;
    return fit;
}

// The dictionary is taken by value, yet the caller's data set changes: the copy shares its
// contents, and the fits write through it.
void dataFit(Dictionary dataSet, const FitChoices& choices)
{
    // A set without the key may be fitted; only a value that is present and false forbids it.
    const Value allow = dataSet.value(QStringLiteral("AllowFitting"));
    if (!allow.isNull() && !allow.toBool())
        return;
    const QString type = dataSet.stringValue(QStringLiteral("Type"));
    if (type == QLatin1String("XY"))
        performanceFit(dataSet, choices);
    else if (type == QLatin1String("RT"))
        reactionTimeFit(dataSet, choices);
}

// Tests for a null string, not an empty one: QString() clears silently, while an empty but
// non-null text would still be logged. The note goes with the other keys, since it describes the
// fit being removed; "FitFunction" and "FitDirection" stay.
void errorFit(Dictionary dataSet, const QString& error)
{
    if (!error.isNull())
        appLog(QStringLiteral("Error in dataFit: %1").arg(error));
    dataSet.remove(QStringLiteral("FitTag"));
    dataSet.remove(QStringLiteral("Legends"));
    dataSet.remove(QStringLiteral("Markers"));
    dataSet.remove(kFitNoteKey);
}

// The names stand in the order of the values in "FitParams", so the two arrays can be read side by
// side.
Array fitParameterNames(long tag)
{
    if (!isPsychometricTag(tag))
        return {};
    return isWeibullTag(tag) ? Array{"Alpha", "Beta"} : Array{"Offset", "Std"};
}

// Criterion and slope are turned into percent: 0.75 and 0.123 are shown as 75.0% and 12.30. The
// three texts are filled in by a single call, so a percent sign within one of them cannot be taken
// for a place marker.
QString criterionLegendText(double criterion, double threshold, double slope)
{
    return QStringLiteral("Criterion =  %1%, Threshold = %2, Slope = %3")
        .arg(QString::asprintf("%.1f", criterion * 100.0), formattedValueWithSignificantDigits(threshold, 0.0, 2),
             QString::asprintf("%.2f", slope * 100.0));
}

// "Levels" alone decides where all three columns come from, so levels of one dictionary are never
// paired with scores or counts of the other.
std::vector<TestedLevel> fittingLevels(const Dictionary& fitting, const Dictionary& record)
{
    const Dictionary& source = fitting.contains(QStringLiteral("Levels")) ? fitting : record;
    const Value samples = source.value(QStringLiteral("Nb Samples"));
    const Array counts = valuesOf(samples);
    return testedLevels(valuesOf(source.value(QStringLiteral("Levels"))),
                        valuesOf(source.value(QStringLiteral("Scoring"))), samples.isNull() ? nullptr : &counts);
}

// The order of the phrases matters: the refusal comes first, then the standing of the estimate,
// then what the scores show without a fit, and last the trials used.
QStringList runFitPhrases(const Dictionary& fitting, const Dictionary& record, std::optional<double> estimate,
                          const QString& estimateName)
{
    const Dictionary& source = fitting.contains(QStringLiteral("Levels")) ? fitting : record;
    const Value samples = source.value(QStringLiteral("Nb Samples"));
    const Array counts = valuesOf(samples);
    const std::vector<TestedLevel> tested = fittingLevels(fitting, record);
    // Without counts a level's score says nothing of how many answers made it, and the answers'
    // dependence on the level cannot be weighed.
    const std::optional<EstimateEvidence> evidence =
        samples.isNull() ? std::nullopt : std::optional(evidenceOfFitting(fitting));
    const EstimateStanding standing =
        judgeEstimate(estimate, tested, fitting.doubleValue(QStringLiteral("Chance Level")), evidence);
    QStringList phrases;
    if (fitting.contains(kNotFittedKey))
        phrases << notFittedPhrase(fitting.stringValue(kNotFittedKey));
    phrases << standingPhrases(standing, estimateName);
    // The step in the scores is mentioned only for a fit that was not made, where it is what the
    // reader has instead of a threshold.
    if (fitting.contains(kNotFittedKey))
        if (const QString step = scoresStepPhrase(tested, standing); !step.isEmpty())
            phrases << step;
    // The counts of all levels are added up to give the trials that were scored: counts of 10, 20
    // and 30 make 60, which is set against the number of training trials.
    if (fitting.contains(kTrainingTrialsKey)) {
        int scored = 0;
        for (const Value& count : counts)
            scored += count.toInt();
        if (const QString trials = scoredTrialsPhrase(fitting.intValue(kTrainingTrialsKey), scored); !trials.isEmpty())
            phrases << trials;
    }
    return phrases;
}

// Works on a deep copy, so that adding the columns leaves the method's own entry unchanged. The
// columns are stored as plain arrays, and later readers can pass an empty record to fittingLevels.
Dictionary runFitOfRecord(const Dictionary& fitting, const Dictionary& record)
{
    Dictionary run = fitting.deepMutableCopy();
    if (!fitting.contains(QStringLiteral("Levels")))
        for (const char* key : {"Levels", "Scoring", "Nb Samples"})
            if (record.contains(QLatin1String(key)))
                run.setValue(QLatin1String(key), valuesOf(record.value(QLatin1String(key))));
    return run;
}

namespace {

// What a refit is judged with: the levels, the chance level and the evidence, and whether it is
// read beside the run's own fit.
struct RefitInputs {
    std::vector<TestedLevel> tested;
    double chanceLevel = 0.0;
    std::optional<EstimateEvidence> evidence;
    // Not owned: it points to the caller's record, which must live as long as these inputs are
    // used. Null also when the run was judged at another chance level.
    const Dictionary* run = nullptr;  // the run's fit record, when what it said is to follow
};

// The refit of the run's own function is judged with what the run was judged with; any other with
// its own levels and the direction of its tag.
RefitInputs refitInputs(const Array& x, const Array& y, const Array* n, double chanceLevel, long tag,
                        const Dictionary* runFit)
{
    RefitInputs inputs;
    // Without a run's record every refit counts as one of another function.
    const bool ownFunction = runFit && runFit->intValue(QStringLiteral("FittingFunction")) == tag;
    if (!ownFunction) {
        inputs.tested = testedLevels(x, y, n);
        inputs.chanceLevel = chanceLevel;
        // Without counts a level's score says nothing of how many answers made it, and the answers'
        // dependence on the level cannot be weighed.
        if (n)
            inputs.evidence = EstimateEvidence{riseOfTag(tag), std::nullopt};
        return inputs;
    }
    const double runChance = runFit->doubleValue(QStringLiteral("Chance Level"));
    // The pane's level was divided by 100, so the two are compared with a small tolerance, and on
    // a match the run's own value is used. With a run at 0.5 and the pane at 25, the refit is
    // judged at 0.25 and the run's phrases are left out, since they were found at a different
    // level.
    const bool runChanceLevel = std::abs(runChance - chanceLevel) < 1e-6;
    // The empty record suffices because runFitOfRecord has already put the levels into the run's
    // record.
    inputs.tested = fittingLevels(*runFit, Dictionary());
    inputs.chanceLevel = runChanceLevel ? runChance : chanceLevel;
    if (runFit->contains(QStringLiteral("Nb Samples")))
        inputs.evidence = evidenceOfFitting(*runFit);
    if (runChanceLevel)
        inputs.run = runFit;
    return inputs;
}

// What the run's fit record says, as the session's Fitting table reads it: its estimate (the
// Bayesian alpha, or the threshold at its criterion) judged; a fit not made, or one whose threshold
// may not be read, with its reason.
QStringList runRecordPhrases(const Dictionary& fitting)
{
    const QString name = judgedEstimateName(fitting);
    if (fitting.contains(kNotFittedKey))
        return runFitPhrases(fitting, Dictionary(), std::nullopt, name);
    // Alpha is judged as it was stored; any other estimate has to be computed first from the
    // stored parameters.
    if (name == QLatin1String("alpha"))
        return runFitPhrases(fitting, Dictionary(), fitting.doubleValue(QStringLiteral("Alpha")), name);
    // Uses the run's own miss rate and criterion, not the pane's, so the phrases describe the run
    // as it was made. The record holds proportions, hence no division by 100.
    const CriterionThreshold at = thresholdAtCriterion(
        fitting.doubleValue(QStringLiteral("Alpha")), fitting.doubleValue(QStringLiteral("Beta")),
        fitting.doubleValue(QStringLiteral("Chance Level")), fitting.doubleValue(QStringLiteral("Miss Rate")),
        fitting.doubleValue(QStringLiteral("Criterion")), fitting.intValue(QStringLiteral("FittingFunction")),
        fittingLevels(fitting, Dictionary()));
    if (at.found)
        return runFitPhrases(fitting, Dictionary(), at.threshold, name);
    // A threshold that may not be read is treated like a fit that was not made: the reason is set
    // on a copy, which makes runFitPhrases begin with it and leaves the run's record as it was.
    Dictionary refused = fitting.deepMutableCopy();
    refused.setValue(kNotFittedKey, at.refusal);
    return runFitPhrases(refused, Dictionary(), std::nullopt, name);
}

// The refit's own phrases followed by what the run said that they do not: a reader of the refit
// learns all that the data file says, and which of it is the run's.
QStringList withRunsPhrases(QStringList own, const RefitInputs& inputs)
{
    if (!inputs.run)
        return own;
    // The phrase for an empty reason serves as the prefix by which a refusal is recognised and cut
    // off, leaving only its reason. This holds as long as notFittedPhrase puts the reason last.
    const QString notFitted = notFittedPhrase(QString());
    for (const QString& phrase : runRecordPhrases(*inputs.run)) {
        // The comparison is by exact text, made before the run's name is added, so a finding
        // shared by both fits is told once, as the refit's.
        if (own.contains(phrase))
            continue;
        if (phrase.startsWith(notFitted))
            own << QStringLiteral("the run's own fit was not made: %1").arg(phrase.mid(notFitted.size()));
        else if (phrase.startsWith(QStringLiteral("threshold ")))
            own << QStringLiteral("the run's %1").arg(phrase);
        else
            own << phrase;
    }
    return own;
}

}  // namespace

// The estimate is named "threshold" here whatever the run called its own, and withRunsPhrases
// relies on phrases beginning with that word to mark the run's.
QStringList judgedFitPhrases(const Array& x, const Array& y, const Array* n, double chanceLevel, long tag,
                             std::optional<double> estimate, const Dictionary* runFit)
{
    const RefitInputs inputs = refitInputs(x, y, n, chanceLevel, tag, runFit);
    return withRunsPhrases(
        standingPhrases(judgeEstimate(estimate, inputs.tested, inputs.chanceLevel, inputs.evidence),
                        QStringLiteral("threshold")),
        inputs);
}

QStringList refusedFitPhrases(const Array& x, const Array& y, const Array* n, double chanceLevel, long tag,
                              const QString& reason, const Dictionary* runFit)
{
    const RefitInputs inputs = refitInputs(x, y, n, chanceLevel, tag, runFit);
    const EstimateStanding standing = judgeEstimate(std::nullopt, inputs.tested, inputs.chanceLevel, inputs.evidence);
    // The refusal is put in the list only for the comparison in withRunsPhrases, so that a run
    // refused for the same reason does not repeat it.
    QStringList phrases{notFittedPhrase(reason)};
    phrases << standingPhrases(standing, QStringLiteral("threshold"));
    if (const QString step = scoresStepPhrase(inputs.tested, standing); !step.isEmpty())
        phrases << step;
    phrases = withRunsPhrases(phrases, inputs);
    // Phrases are only appended in between, so the first is still this fit's refusal; it is
    // dropped because markNotFitted adds it itself.
    phrases.removeFirst();
    return phrases;
}

void markUnfitted(Dictionary& dataSet, long tag, const FitChoices& choices, const Dictionary* runFit)
{
    const Array x = dataSet.arrayValue(QStringLiteral("X"));
    const Array y = dataSet.arrayValue(QStringLiteral("Y"));
    const Array counts = dataSet.arrayValue(QStringLiteral("N"));
    const Array* n = dataSet.contains(QStringLiteral("N")) ? &counts : nullptr;
    const Array fixed{choices.chanceLevel / 100.0, 1.0 - choices.missRate / 100.0};
    // The values are checked again only to choose the log text: arguments that were valid but gave
    // no parameters get just the warning from markNotFitted.
    if (!isFittableDataSet(x, y, tag, &fixed))
        appLog(QStringLiteral("Error in dataFit: %1").arg(kInvalidFitArgumentsError));
    const QString reason = unfittableScoresReason(tag, y);
    markNotFitted(dataSet, reason, refusedFitPhrases(x, y, n, choices.chanceLevel / 100.0, tag, reason, runFit),
                  choices.xyDirection == QLatin1String("Increasing") ? QStringLiteral("Bottom Right")
                                                                     : QStringLiteral("Top Right"));
}

void markNotFitted(Dictionary& dataSet, const QString& reason, const QStringList& phrases, const QString& position)
{
    appLog(QStringLiteral("Warning in dataFit: %1; the points are shown without a fit").arg(reason));
    // Must come before the legend and note are set, because it removes both.
    errorFit(dataSet, QString());
    const QStringList all = QStringList{notFittedPhrase(reason)} + phrases;
    // With no text before them, the phrases start with a line break, which mid(1) cuts off.
    dataSet.setValue(QStringLiteral("Legends"), createDataGraphViewLegend(legendWithPhrases(QString(), all).mid(1), position));
    setFitNote(dataSet, all);
}

// Titles and notes are collected in step, so one index serves both. With three sets of which the
// first and third have notes, the message has two lines, each led by its own set's title.
QString fitNotesMessage(const Array& shownDataSets)
{
    QStringList titles;
    QStringList notes;
    for (const Value& set : shownDataSets) {
        const Dictionary dataSet = set.toDictionary();
        if (const QString note = dataSet.stringValue(kFitNoteKey); !note.isEmpty()) {
            titles << dataSet.stringValue(QStringLiteral("TitleName"));
            notes << note;
        }
    }
    // A single note needs no title to tell it apart, and value(0) gives an empty string when there
    // is none.
    if (notes.size() < 2)
        return notes.value(0);
    QStringList lines;
    for (qsizetype i = 0; i < notes.size(); ++i)
        lines << QStringLiteral("%1: %2").arg(titles[i], notes[i]);
    return lines.join(u'\n');
}

// Only the first letter is raised, so names and numbers further on keep their form. With an empty
// text the result begins with a line break, which markNotFitted removes.
QString legendWithPhrases(const QString& text, const QStringList& phrases)
{
    QString legend = text;
    for (const QString& phrase : phrases)
        legend += u'\n' + phrase.left(1).toUpper() + phrase.mid(1);
    return legend;
}

Dictionary createXYFromFittingFunction(const Dictionary& fitting)
{
    const double alpha = fitting.doubleValue(QStringLiteral("Alpha"));
    const double beta = fitting.doubleValue(QStringLiteral("Beta"));
    const double gamma = fitting.doubleValue(QStringLiteral("Chance Level"));
    const double lambda = fitting.doubleValue(QStringLiteral("Miss Rate"));
    const long tag = fitting.intValue(QStringLiteral("FittingFunction"));

    float xMin = 0.0f;
    float xMax = 0.0f;
    // The range runs from the first to the last level as stored, without sorting, so the levels
    // must be in ascending order and not empty. Without levels it reaches from zero to twice
    // alpha, on alpha's side: 4 gives 0 to 8, and -3 gives -6 to 0.
    if (fitting.contains(QStringLiteral("Levels"))) {
        const Array levels = fitting.arrayValue(QStringLiteral("Levels"));
        xMin = levels.first().toFloat();
        xMax = levels.last().toFloat();
    } else if (alpha > 0) {
        xMax = float(2.0 * alpha);
    } else {
        xMin = float(2.0 * alpha);
    }

    const QString name = functionName(tag);
    Dictionary dataSet = results::newDataSet();
    dataSet.setValue(QStringLiteral("TitleName"), "Performance");
    dataSet.setValue(QStringLiteral("Type"), "Function");
    dataSet.setValue(QStringLiteral("Function"), name);
    dataSet.setValue(QStringLiteral("FitParams"), Array{alpha, beta});
    // The same pair, in the same order, as the fixed asymptotes of the quick fit: proportions,
    // although the Y axis below is in percent.
    dataSet.setValue(QStringLiteral("StaticParams"), Array{gamma, 1.0 - lambda});
    dataSet.setValue(QStringLiteral("XMin"), xMin);
    dataSet.setValue(QStringLiteral("XMax"), xMax);
    dataSet.setValue(QStringLiteral("YMin"), 0);
    dataSet.setValue(QStringLiteral("YMax"), 100);
    dataSet.setValue(QStringLiteral("YTitle"), "Percent Correct");
    dataSet.setValue(QStringLiteral("XTitle"), results::capitalized(fitting.stringValue(QStringLiteral("Variable Name"))));
    dataSet.setValue(QStringLiteral("Color"), results::blue());
    dataSet.setValue(QStringLiteral("Legends"),
                     createDataGraphViewLegend(QStringLiteral("%1 Model\nAlpha = %2\nBeta = %3")
                                                   .arg(name, formattedValueWithSignificantDigits(alpha, 0.0, 2),
                                                        formattedValueWithSignificantDigits(beta, 0.0, 2)),
                                               QStringLiteral("Middle Right")));
    // The points are added only when the record itself holds all three columns; otherwise the
    // curve stands alone.
    if (fitting.contains(QStringLiteral("Levels")) && fitting.contains(QStringLiteral("Scoring"))
        && fitting.contains(QStringLiteral("Nb Samples")))
        dataSet.setValue(QStringLiteral("Subplots"),
                         Array{createXYSubPlotFromLevel(fitting.arrayValue(QStringLiteral("Levels")),
                                                        fitting.arrayValue(QStringLiteral("Scoring")),
                                                        fitting.arrayValue(QStringLiteral("Nb Samples")))});
    return dataSet;
}

// Uses the keys under which performanceFit reads levels, scores and counts. The three arrays
// should be of equal length, one entry per level.
Dictionary createXYSubPlotFromLevel(const Array& levels, const Array& fromScoring, const Array& withWeight)
{
    return Dictionary{{"Type", "XY"},
                      {"X", levels},
                      {"Y", fromScoring},
                      {"N", withWeight},
                      {"Color", results::red()},
                      {"Symbols", "Filled Square"}};
}

}  // namespace tp
