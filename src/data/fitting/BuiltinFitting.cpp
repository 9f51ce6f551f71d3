#include "data/fitting/BuiltinFitting.h"

#include "data/fitting/PerformanceFits_p.h"
#include "data/plot/PlotNames.h"
#include "data/tables/ResultValues_p.h"
#include "methods/estimates/FitRefusals.h"
#include "methods/estimates/StandingPhrases.h"
#include "methods/estimates/TestedLevels.h"
#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/FitRandom.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"
#include "model/values/ValueStrings.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace tp {

namespace {

// Below this the binomial error bar of a level at 0 % or 100 % would be 0.
constexpr double kSigmaFloor = 0.000999;
// Draws of threshold and slope that keep failing stop after this many attempts per wanted draw.
constexpr int kAttemptsPerDraw = 20;
constexpr int kMinimumAttempts = 100;

Array numbers(const std::vector<double>& values)
{
    Array out;
    for (double v : values)
        out.append(v);
    return out;
}

// The fit data of a pipeline's result, from its parameter entries (the goodness-of-fit entries
// follow them).
Dictionary fitData(const Array& result, long tag, const Array& fixed)
{
    return Dictionary{{"ParamsName", results::valuesOfKey(result, "VarName")},
                      {"FitParams", results::valuesOfKey(result, "MeanValue")},
                      {"FitStDeviations", results::valuesOfKey(result, "StdValue")},
                      {"FitStability", results::valuesOfKey(result, "StableValue")},
                      {"FitName", functionName(tag)},
                      {"FitStaticParams", fixed}};
}

const Dictionary* runFitOf(const BuiltinFitRequest& request) { return request.hasRunFit ? &request.runFit : nullptr; }

QString fitLegendPosition(const BuiltinFitRequest& request)
{
    return request.choices.xyDirection == QLatin1String("Increasing") ? QStringLiteral("Bottom Right")
                                                                       : QStringLiteral("Top Right");
}

bool isBootstrap(const BuiltinFitRequest& request)
{
    return request.settings.method == kFitParametricBootstrap || request.settings.method == kFitNonParametricBootstrap;
}

// A parameter of the pipeline's result: a bootstrap's mean with the spread of its resampled fits,
// or the single fit's value.
FittedValue fittedParameter(const Dictionary& entry, bool bootstrap)
{
    const double mean = entry.doubleValue(QStringLiteral("MeanValue"));
    return bootstrap ? FittedValue(mean, entry.doubleValue(QStringLiteral("StdValue"))) : FittedValue(mean);
}

// Why the pipeline's parameters are no estimate (see runawayFitReason); empty when they may be read.
QString runawayReason(const Array& result, const BuiltinFitRequest& request, long tag)
{
    const bool bootstrap = isBootstrap(request);
    return runawayFitReason(fittedParameter(result.at(0).toDictionary(), bootstrap),
                            fittedParameter(result.at(1).toDictionary(), bootstrap), tag,
                            testedLevels(request.x, request.y, request.hasN ? &request.n : nullptr));
}

QString shownNumber(double value) { return QString::number(value, 'g', 6); }

// What the one fit to the answers gives, beside a refit of another procedure that is refused.
QString answersFitStandsPhrase(const AnswersFit& answers)
{
    const QString alpha = shownNumber(answers.parameters->at(0).toDouble());
    return answers.thresholdFound
               ? QStringLiteral("the fit to the answers themselves stands, with alpha %1 and threshold %2")
                     .arg(alpha, shownNumber(answers.threshold))
               : QStringLiteral("the fit to the answers themselves stands, with alpha %1").arg(alpha);
}

// How many of a bootstrap's accepted fits ran away on their own.
std::size_t runawayCount(const ResampledFits& resampled, long tag, std::span<const TestedLevel> levels)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < resampled.count(); ++i) {
        const std::span<const double> fit = resampled.fit(i);
        if (fit.size() >= 2 && !runawayFitReason(fit[0], fit[1], tag, levels).isEmpty())
            ++count;
    }
    return count;
}

// What a refused estimate of the pipeline was, when the one fit to the answers (the quick fit's)
// stands: the mean of a bootstrap's resampled fits, some of which ran away and took the mean with
// them, or a weighted fit. Empty for the quick fit's own procedure, which cannot differ from it.
QString refusedProcedure(const QString& reason, bool ofThreshold, const BuiltinFitRequest& request, long tag,
                         const ResampledFits& resampled)
{
    const long method = request.settings.method;
    if (method == kFitParametricBootstrap || method == kFitNonParametricBootstrap) {
        const QString fits = QStringLiteral("the %1 bootstrap's %2 resampled fits")
                                 .arg(method == kFitParametricBootstrap ? QStringLiteral("parametric")
                                                                        : QStringLiteral("non-parametric"))
                                 .arg(resampled.count());
        if (ofThreshold)
            return QStringLiteral("the threshold drawn from %1 is no estimate: %2").arg(fits, reason);
        const std::size_t ranAway =
            runawayCount(resampled, tag, testedLevels(request.x, request.y, request.hasN ? &request.n : nullptr));
        if (ranAway == 0)
            return QStringLiteral("the mean of %1 ran away: %2").arg(fits, reason);
        return QStringLiteral("%1 of %2 ran away, and their mean with them: %3").arg(ranAway).arg(fits, reason);
    }
    if (request.settings.weighting != 0)
        return ofThreshold ? QStringLiteral("the weighted fit gives no threshold: %1").arg(reason)
                           : QStringLiteral("the weighted fit ran away: %1").arg(reason);
    return {};
}

// Shows the pipeline's estimate as not fitted, read beside the one fit to the answers that the quick
// fit makes of the same data set: where that fit is refused too, for its reason, in the quick fit's
// words; where it stands, the reason says which procedure gave the estimate refused and what the fit
// to the answers gives.
void markRefitNotFitted(Dictionary& out, const QString& reason, bool ofThreshold, const BuiltinFitRequest& request,
                        long tag, const ResampledFits& resampled)
{
    const Array* counts = request.hasN ? &request.n : nullptr;
    const AnswersFit answers = fitToAnswers(request.x, request.y, counts, tag, request.choices);
    QString shownReason = reason;
    QStringList phrases;
    if (answers.parameters && answers.parameters->count() >= 2) {
        if (!answers.refusal.isEmpty()) {
            shownReason = answers.refusal;
        } else if (const QString procedure = refusedProcedure(reason, ofThreshold, request, tag, resampled);
                   !procedure.isEmpty()) {
            shownReason = procedure;
            phrases << answersFitStandsPhrase(answers);
        }
    }
    phrases << refusedFitPhrases(request.x, request.y, counts, request.choices.chanceLevel / 100.0, tag, shownReason,
                                 runFitOf(request));
    out.remove(QStringLiteral("FitData"));
    markNotFitted(out, shownReason, phrases, fitLegendPosition(request));
}

// What the pipeline's procedure is called in a reason: "fit", "weighted fit", "parametric bootstrap".
QString refitProcedureName(const BuiltinFitRequest& request)
{
    switch (request.settings.method) {
    case kFitParametricBootstrap:
        return QStringLiteral("parametric bootstrap");
    case kFitNonParametricBootstrap:
        return QStringLiteral("non-parametric bootstrap");
    default:
        return request.settings.weighting != 0 ? QStringLiteral("weighted fit") : QStringLiteral("fit");
    }
}

// Why the pipeline gave no estimate where the one fit to the answers gives one.
QString refitPipelineFailure(FitOutcome outcome, const BuiltinFitRequest& request)
{
    const QString procedure = refitProcedureName(request);
    switch (outcome) {
    case FitOutcome::BootstrapExhausted:
        return QStringLiteral("too few of the %1's resampled fits were accepted").arg(procedure);
    case FitOutcome::NoBootstrapData:
        return QStringLiteral("the %1 could not make its resampled data").arg(procedure);
    case FitOutcome::InvalidArguments:
        return QStringLiteral("the %1 takes no such values").arg(procedure);
    default:
        return QStringLiteral("the %1 obtained no estimate: its best guess did not converge").arg(procedure);
    }
}

// Shows a pipeline that gave no result: stopped by the user, the points alone; else as not fitted,
// with its reason: where the fit to the answers is not made either, in the quick fit's and the run's
// words; else why the pipeline failed, with what the fit to the answers gives beside it.
void markPipelineUnfitted(Dictionary& out, FitOutcome outcome, const BuiltinFitRequest& request, long tag)
{
    if (outcome == FitOutcome::Stopped) {
        appLog(QStringLiteral("The %1 was stopped by the user; the points are shown without a fit")
                   .arg(refitProcedureName(request)));
        errorFit(out, QString());
        return;
    }
    const Array* counts = request.hasN ? &request.n : nullptr;
    QString reason;
    QStringList phrases;
    if (const AnswersFit answers = fitToAnswers(request.x, request.y, counts, tag, request.choices);
        !answers.parameters || answers.parameters->count() < 2) {
        const Array fixed{request.choices.chanceLevel / 100.0, 1.0 - request.choices.missRate / 100.0};
        if (!isFittableDataSet(request.x, request.y, tag, &fixed))
            appLog(QStringLiteral("Error in dataFit: %1").arg(kInvalidFitArgumentsError));
        reason = unfittableScoresReason(tag, request.y);
    } else {
        reason = refitPipelineFailure(outcome, request);
        phrases << answersFitStandsPhrase(answers);
    }
    phrases << refusedFitPhrases(request.x, request.y, counts, request.choices.chanceLevel / 100.0, tag, reason,
                                 runFitOf(request));
    out.remove(QStringLiteral("FitData"));
    markNotFitted(out, reason, phrases, fitLegendPosition(request));
}

// The legend and the threshold's marker of a fit kept; false, with the fit shown as not fitted,
// when its threshold is no estimate (see thresholdRefusalReason).
bool addLegendAndMarkers(Dictionary& out, const Array& result, const BuiltinFitRequest& request, long tag,
                         const ResampledFits& resampled, FitRandom& random)
{
    const double k = request.choices.criterion / 100.0;
    const Dictionary alpha = result.at(0).toDictionary();
    const Dictionary beta = result.at(1).toDictionary();
    const CriterionEstimate estimate = estimateCriterion(
        alpha.doubleValue(QStringLiteral("MeanValue")), beta.doubleValue(QStringLiteral("MeanValue")),
        alpha.doubleValue(QStringLiteral("StdValue")), beta.doubleValue(QStringLiteral("StdValue")),
        request.choices.chanceLevel / 100.0, request.choices.missRate / 100.0, k, tag,
        request.settings.iterations, random);
    if (estimate.draws > 0)
        appLog(QString::asprintf("threshold = %f±%f, slope: %f±%f", estimate.threshold, estimate.thresholdSd,
                                 estimate.slope, estimate.slopeSd));
    const QString position = fitLegendPosition(request);
    const Array* counts = request.hasN ? &request.n : nullptr;
    const std::vector<TestedLevel> tested = testedLevels(request.x, request.y, counts);
    // Drawn many times, the threshold and the slope are judged with their spread; never met, the
    // fit's own threshold says why.
    const bool drawn = estimate.draws > 1;
    const QString refusal =
        estimate.draws > 0
            ? thresholdRefusalReason(
                  drawn ? FittedValue(estimate.threshold, estimate.thresholdSd) : FittedValue(estimate.threshold),
                  drawn ? FittedValue(estimate.slope, estimate.slopeSd) : FittedValue(estimate.slope), tested)
            : thresholdAtCriterion(alpha.doubleValue(QStringLiteral("MeanValue")),
                                   beta.doubleValue(QStringLiteral("MeanValue")), request.choices.chanceLevel / 100.0,
                                   request.choices.missRate / 100.0, k, tag, tested)
                  .refusal;
    if (!refusal.isEmpty()) {
        markRefitNotFitted(out, refusal, true, request, tag, resampled);
        return false;
    }
    // A refit is read as the run's own fit is: its threshold against the levels and the answers.
    const QStringList phrases =
        judgedFitPhrases(request.x, request.y, request.hasN ? &request.n : nullptr, request.choices.chanceLevel / 100.0,
                         tag, estimate.draws > 0 ? std::optional(estimate.threshold) : std::nullopt, runFitOf(request));
    out.setValue(QStringLiteral("Legends"),
                 createDataGraphViewLegend(legendWithPhrases(criterionEstimateLegend(k, estimate), phrases), position));
    if (!phrases.isEmpty())
        out.setValue(kFitNoteKey, asSentence(phrases));
    // No marker stands for a threshold that could not be computed.
    if (estimate.draws > 0)
        out.setValue(QStringLiteral("Markers"), Dictionary{{"Type", "SingleXY"},
                                                           {"X", Array{0.0, estimate.threshold, estimate.threshold}},
                                                           {"Y", Array{100.0 * k, 100.0 * k, 0.0}},
                                                           {"Color", results::red()}});
    return true;
}

void setRanges(Dictionary& out, const BuiltinFitRequest& request, const std::vector<double>& sigmas)
{
    const qsizetype count = request.x.count();
    float xMin = 0, xMax = 0;
    Array lower, upper;
    for (qsizetype i = 0; i < count; ++i) {
        const float x = request.x.at(i).toFloat();
        const double y = request.y.at(i).toDouble();
        float low = float(y);
        float high = float(y);
        if (!sigmas.empty()) {
            low = float(y - sigmas[size_t(i)]);
            high = float(y + sigmas[size_t(i)]);
            lower.append(low);
            upper.append(high);
        }
        xMin = i == 0 ? x : std::min(xMin, x);
        xMax = i == 0 ? x : std::max(xMax, x);
    }
    if (!sigmas.empty()) {
        out.setValue(QStringLiteral("-Y"), lower);
        out.setValue(QStringLiteral("+Y"), upper);
    }
    out.setValue(QStringLiteral("XMin"), xMin);
    out.setValue(QStringLiteral("XMax"), xMax);
    // A proportion in percent is read on its whole scale: scores all near one value (an observer
    // always wrong) would otherwise stretch a few percent over the whole axis.
    out.setValue(QStringLiteral("YMin"), 0.0f);
    out.setValue(QStringLiteral("YMax"), 100.0f);
}

}  // namespace

BuiltinFitRequest builtinFitRequest(const Dictionary& dataSet, const FitChoices& choices,
                                    const FitSettingCodes& settings, unsigned seed)
{
    BuiltinFitRequest request;
    request.type = dataSet.stringValue(QStringLiteral("Type"));
    request.x = dataSet.arrayValue(QStringLiteral("X")).deepMutableCopy();
    request.y = dataSet.arrayValue(QStringLiteral("Y")).deepMutableCopy();
    request.hasN = dataSet.contains(QStringLiteral("N"));
    if (request.hasN)
        request.n = dataSet.arrayValue(QStringLiteral("N")).deepMutableCopy();
    request.hasRunFit = dataSet.value(kRunFitKey).isDictionary();
    if (request.hasRunFit)
        request.runFit = dataSet.dictionaryValue(kRunFitKey).deepMutableCopy();
    request.xTitle = dataSet.stringValue(QStringLiteral("XTitle"));
    request.yTitle = dataSet.stringValue(QStringLiteral("YTitle"));
    request.choices = choices;
    request.settings = settings;
    request.seed = seed;
    return request;
}

std::vector<double> performanceSigmas(const Array& y, const Array& n)
{
    std::vector<double> sigmas;
    const qsizetype count = std::min(y.count(), n.count());
    for (qsizetype i = 0; i < count; ++i) {
        const double p = y.at(i).toDouble() / 100.0;
        const double trials = n.at(i).toDouble();
        double sigma = 100.0 * std::sqrt(p * (1.0 - p) / trials);
        if (sigma == 0.0)
            sigma = 100.0 * std::sqrt(kSigmaFloor / trials);
        sigmas.push_back(sigma);
    }
    return sigmas;
}

CriterionEstimate estimateCriterion(double alpha, double beta, double alphaSd, double betaSd, double chance,
                                    double miss, double criterion, long tag, int iterations, FitRandom& random)
{
    CriterionEstimate estimate;
    double sumT = 0, sumT2 = 0, sumS = 0, sumS2 = 0;
    const auto add = [&](double t, double s) {
        sumT += t;
        sumT2 += t * t;
        sumS += s;
        sumS2 += s * s;
        ++estimate.draws;
    };
    if ((alphaSd != 0 || betaSd != 0) && iterations > 0) {
        const int budget = std::max(kMinimumAttempts, kAttemptsPerDraw * iterations);
        for (int attempt = 0; attempt < budget && estimate.draws < iterations; ++attempt) {
            const float b = random.randg(float(beta), float(betaSd));
            const float a = random.randg(float(alpha), float(alphaSd));
            double t = 0, s = 0;
            const int code = PsychometricCriterion(a, b, chance, miss, criterion, int(tag), &t, &s);
            if (code == kCriterionFound)
                add(t, s);
            else if (code == kCriterionOutOfRange)
                return CriterionEstimate{};
        }
        if (estimate.draws < iterations && estimate.draws > 0)
            logWarning(QStringLiteral("updateBuiltinFittingGraphWith"),
                       QString::asprintf("only %d of %d draws of threshold and slope were solved in %d attempts",
                                         estimate.draws, iterations, budget));
    } else {
        double t = 0, s = 0;
        if (PsychometricCriterion(alpha, beta, chance, miss, criterion, int(tag), &t, &s) == kCriterionFound)
            add(t, s);
    }
    const int n = estimate.draws;
    if (n == 0)
        return estimate;
    estimate.threshold = sumT / n;
    estimate.slope = sumS / n;
    if (n > 1) {
        estimate.thresholdSd = std::sqrt(std::max(0.0, (sumT2 - n * estimate.threshold * estimate.threshold) / (n - 1)));
        estimate.slopeSd = std::sqrt(std::max(0.0, (sumS2 - n * estimate.slope * estimate.slope) / (n - 1)));
    }
    return estimate;
}

QString criterionEstimateLegend(double criterion, const CriterionEstimate& estimate)
{
    if (estimate.draws == 0)
        return QStringLiteral("Impossible to compute threshold & slope!");
    const QString t = formattedValueWithSignificantDigits(estimate.threshold, 0, 2);
    if (estimate.draws == 1)
        return QStringLiteral("Criterion =  %1%, Threshold = %2, Slope = %3")
            .arg(QString::asprintf("%.1f", 100.0 * criterion), t, QString::asprintf("%.2f", 100.0 * estimate.slope));
    return QStringLiteral("Criterion =  %1%, Threshold = %2±%3, Slope = %4±%5")
        .arg(QString::asprintf("%.1f", 100.0 * criterion), t,
             formattedValueWithSignificantDigits(estimate.thresholdSd, 0, 2),
             QString::asprintf("%.2f", 100.0 * estimate.slope), QString::asprintf("%.2f", 100.0 * estimate.slopeSd));
}

BuiltinFitResult builtinFitting(const BuiltinFitRequest& request, FitMonitor* monitor)
{
    BuiltinFitResult result;
    if (request.type != QLatin1String("XY")) {
        result.notXY = true;
        return result;
    }
    const std::vector<double> sigmas = request.hasN ? performanceSigmas(request.y, request.n) : std::vector<double>();
    const Array fixed{request.choices.chanceLevel / 100.0, 1.0 - request.choices.missRate / 100.0};
    const long tag = functionTag(request.choices.xyFunction, request.choices.xyDirection);
    if (tag == 0) {
        result.noTag = true;
        return result;
    }
    Dictionary& out = result.dataSet;
    out.setValue(QStringLiteral("Type"), "XY");
    out.setValue(QStringLiteral("X"), request.x);
    out.setValue(QStringLiteral("Y"), request.y);

    std::optional<Array> fit;
    ResampledFits resampled;
    FitOutcome outcome = FitOutcome::Completed;
    if (request.settings.method > 0) {
        const Array sigmaArray = numbers(sigmas);
        const FitSettingCodes& s = request.settings;
        fit = builtinfitDataSet(request.x, request.y, request.hasN ? &sigmaArray : nullptr, tag, nullptr, &fixed,
                                s.method, s.iterations, s.goodnessBits, s.precision, s.weighting, 0, s.stability,
                                monitor, &outcome, request.seed, &resampled);
    }
    const QString runaway = fit && fit->count() >= 2 ? runawayReason(*fit, request, tag) : QString();
    if (request.settings.method <= 0) {
        // No fit was asked for: the points alone.
        errorFit(out, QString());
    } else if (!fit || fit->count() < 2) {
        markPipelineUnfitted(out, outcome, request, tag);
    } else if (!runaway.isEmpty()) {
        markRefitNotFitted(out, runaway, false, request, tag, resampled);
    } else {
        appLog(QStringLiteral("Built-in Fitting Results: %1").arg(describe(*fit)));
        out.setValue(QStringLiteral("FitData"), fitData(*fit, tag, fixed));
        out.setValue(QStringLiteral("FitTag"), qint64(tag));
        // The draws have a generator of their own, apart from the pipeline's and from any run's.
        FitRandom draws(request.seed ^ 0x5bd1e995u);
        result.fitted = addLegendAndMarkers(out, *fit, request, tag, resampled, draws);
    }
    setRanges(out, request, sigmas);
    out.setValue(QStringLiteral("XTitle"), request.xTitle);
    out.setValue(QStringLiteral("YTitle"), request.yTitle);
    out.setValue(QStringLiteral("Color"), results::blue());
    out.setValue(QStringLiteral("doPlot"), true);
    return result;
}

}  // namespace tp
