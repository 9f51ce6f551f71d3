/*
 * Fits a user's own function to a data set and can bootstrap the estimates. customfitDataSet
 * checks the arguments, has the function reduced to a model with free parameters and runs a
 * CustomFitPipeline, whose base class works through the overrides defined here. Two scales run
 * side by side and must not be mixed: the model takes internal variables and predicts transformed
 * y, while estimates are kept as the user's parameters and data stay untransformed until they are
 * fitted. bestGuess sets the output ranges, the chi limit and transformedY, so it must precede the
 * steps that read them.
 */
#include "methods/fitting/CustomDataSetFit.h"

#include "methods/fitting/CustomFitProgram_p.h"
#include "methods/fitting/CustomFunctionReduction.h"
#include "methods/fitting/FitLog_p.h"
#include "methods/fitting/FitModels.h"
#include "methods/fitting/FitRandom.h"
#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/values/StringExtensions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tp {

namespace {

const QString kOperation = QStringLiteral("customfitDataSet");
// Ends the name of an internal variable: "alpha_" is what the model fits, "alpha" what the user
// reads. Conversions look for this ending, so a name without it passes through them unchanged.
const QString kInternalMark = QStringLiteral("_");

// An output is kept in the bootstrap only within this many standard deviations of its best-guess
// spread.
constexpr double kOutputRangeSpread = 7.0;
// Start bounds of an open range end: the scale of the internal variables of bounded parameters.
constexpr double kOpenStartBound = 1000.0;
// The inverse transform search stops once its ends are this close, or adjacent in single
// precision.
constexpr float kSearchTolerance = 1.1920929e-06f;
// Limits the outward walk and the bisection alike, so that neither can run on without end.
constexpr int kSearchSteps = 200;

// Numbers enter the texts in single precision, the same precision in which evaluateText gives its
// results back.
QString numberText(double value) { return expressionNumber(float(value)); }

// The text evaluated with the variables cleared first: the code, and the value when it is 0.
int evaluateText(const QString& text, float& value)
{
    std::string utf8 = text.toStdString();
    return EvaluateExpression(utf8.data(), &value, 1);
}

// The value of a conversion or output text; a failure is logged with what the text is.
bool evaluateOrWarn(const QString& text, const char* what, double& out)
{
    // The result goes to a local first, so that out keeps its old value when the evaluation fails.
    float value = 0.0f;
    const int code = evaluateText(text, value);
    if (code != 0) {
        fitLog("Warning: Error %d when evaluating %s: %s", code, what, qPrintable(text));
        return false;
    }
    out = value;
    return true;
}

// The y transform of one value, as the text "y=value;transform" gives it; text receives that
// text when the evaluation fails. A transform read once serves the values of a whole fit.
int transformValue(const QString& transform, double value, float& out, QString& text)
{
    // One compiled transform is remembered per thread, so fits running in parallel need no lock.
    // The text is the key: another transform replaces the program.
    thread_local QString readTransform;
    thread_local std::optional<CustomFitProgram> program;
    // A "$" of the user's transform is text; only the value's own place is read as an input.
    if (!transform.contains(u'$')) {
        if (!program || readTransform != transform) {
            program.emplace((QStringLiteral("y=$0;") + transform).toStdString(), 0);
            readTransform = transform;
        }
        const std::optional<float> written = CustomFitProgram::asWritten(value);
        double result = 0.0;
        // If the transform did not compile, the value has no written form or the evaluation fails,
        // the text below is evaluated instead. An error code therefore comes from the text path
        // alone, together with the text to log.
        if (program->isCompiled() && written && program->evaluate(*written, result)) {
            out = float(result);
            return 0;
        }
    }
    text = QStringLiteral("y=") + numberText(value) + u';' + transform;
    return evaluateText(text, out);
}

// The start bounds of a free parameter's random start.
double startBound(const Dictionary& param, bool upper)
{
    // Only an end that is open outward is replaced, by -1000 below or 1000 above, because a
    // uniform draw needs finite bounds; any other text is read as a number.
    const QString text = param.stringValue(upper ? kEntryMaximum : kEntryMinimum);
    if (upper && (text == u"inf" || text == u"+inf"))
        return kOpenStartBound;
    if (!upper && text == u"-inf")
        return -kOpenStartBound;
    return Value(text).toDouble();
}

// Uniform draws between the start bounds of every parameter.
void drawStart(double* par, double* lower, double* upper, unsigned npar, const Array& params, FitRandom* random)
{
    // The bound arrays are results too: whatever the caller had in lower and upper is overwritten.
    for (unsigned k = 0; k < npar; ++k) {
        const Dictionary param = params.at(qsizetype(k)).toDictionary();
        lower[k] = startBound(param, false);
        upper[k] = startBound(param, true);
        // One draw per parameter, in the order of params. Changing that order or number would give
        // other starts for the same seed.
        const long r = random ? random->random() : ::random();
        // The divisor is the largest value of a 31-bit draw, so the fraction runs from 0 to 1 with
        // both ends included: bounds of -1000 and 1000 and a draw of 0 give -1000, the largest
        // draw gives 1000.
        par[k] = lower[k] + (double(r) / 2147483647.0) * (upper[k] - lower[k]);
    }
}

// The names keep the order of the entries, so an index found in the names is also the index of the
// entry; convertFreeParameters relies on this.
QStringList namesOf(const Array& entries)
{
    QStringList names;
    for (const Value& entry : entries)
        names.append(entry.toDictionary().stringValue(kEntryName));
    return names;
}

// The pieces of the reduced function that the fits use.
struct ReducedFunction {
    std::string model;
    Array params, fixed, inversed, outputs;
    // Must stay declared below the arrays: members are initialised in order of declaration, and
    // these lists are read from the arrays.
    QStringList paramNames, fixedNames, inversedNames, outputNames;

    explicit ReducedFunction(const Dictionary& reduced)
        : model(reduced.stringValue(kReducedFunction).toStdString()),
          params(reduced.arrayValue(kReducedParams)),
          fixed(reduced.arrayValue(kReducedFixed)),
          inversed(reduced.arrayValue(kReducedInversed)),
          outputs(reduced.arrayValue(kReducedOutputs)),
          paramNames(namesOf(params)),
          fixedNames(namesOf(fixed)),
          inversedNames(namesOf(inversed)),
          outputNames(namesOf(outputs))
    {
    }

    unsigned npar() const { return unsigned(params.count()); }
    unsigned nOut() const { return unsigned(outputs.count()); }

    // The user's names of the free parameters.
    QStringList labels() const
    {
        QStringList out;
        for (const QString& name : paramNames)
            out.append(trimmingCharactersInSet(name, kInternalMark));
        return out;
    }
};

// One fit of the reduced function, as the pipeline asks for it. It keeps references to the
// function, x, the weights and the generator, which must all outlive it, but owns its work arrays.
// Those are written during a fit, so one object must not fit on two threads at once.
class CustomFitProblem final : public FitProblem {
public:
    CustomFitProblem(const ReducedFunction& function, const std::vector<double>& x,
                     const std::vector<double>& weights, const QString* transform, FitRandom& random)
        : function(function), x(x), weights(weights), transform(transform), random(random),
          work(x.size()), lower(function.npar()), upper(function.npar())
    {
    }

    double fit(const double* y, double* par, bool randomStart) override
    {
        return fitDrawing(y, par, randomStart, random);
    }

    double fitDrawing(const double* y, double* par, bool randomStart, FitRandom& from) override
    {
        // singleCustomFit transforms y in place, so it gets a copy; otherwise a second fit of the
        // same data would transform it twice.
        std::copy(y, y + x.size(), work.begin());
        return singleCustomFit(x.data(), work.data(), weights.empty() ? nullptr : weights.data(),
                               unsigned(x.size()), par, lower.data(), upper.data(), function.npar(),
                               function.model.c_str(), transform, function.params, randomStart, &from);
    }

    std::unique_ptr<FitProblem> cloneForThread() const override
    {
        // The clone has work arrays of its own but shares the generator, from which its fit()
        // would still draw; fitDrawing lets a caller give another one instead.
        return std::make_unique<CustomFitProblem>(function, x, weights, transform, random);
    }

    double model(double value, const double* par) const override
    {
        return evaluate_custom_func(value, par, lower.data(), upper.data(), int(function.npar()),
                                    function.model.c_str());
    }

private:
    const ReducedFunction& function;
    const std::vector<double>& x;
    const std::vector<double>& weights;
    const QString* transform;
    FitRandom& random;
    std::vector<double> work, lower, upper;
};

// The shared pipeline with the custom fit's own best guess (the best of many random starts), the
// conversions between internal variables and the user's parameters, the outputs and the y
// transform.
class CustomFitPipeline final : public FitPipeline {
public:
    CustomFitPipeline(const ReducedFunction& function, CustomFitProblem& problem, std::vector<double> x,
                      std::vector<double> y, std::vector<double> sigma, std::vector<double> weights,
                      FitSettings settings, std::vector<double> start, const QString* transform,
                      FitMonitor* monitor, FitRandom& random)
        : FitPipeline(problem, std::move(x), std::move(y), std::move(sigma), std::move(weights), settings,
                      function.labels(), std::move(start), monitor, random),
          function(function), transform(transform), iterationsGiven(settings.iterations),
          outputs(function.nOut()), outputMean(function.nOut()), outputSd(function.nOut()),
          outputLow(function.nOut()), outputHigh(function.nOut())
    {
        operation = kOperation;
        outputAcc.reset(function.nOut());
    }

protected:
    bool bestGuess() override;
    bool predictionsAsData() override;

    bool toReported(std::vector<double>& values) override
    {
        // The fixed entries hold the forward expressions, from internal variable to the user's
        // parameter. A false result may leave the values partly converted.
        return convertFreeParameters(values.data(), function.npar(), function.params, function.fixed,
                                     function.fixedNames, kInternalMark) == 0;
    }

    bool toFitted(std::vector<double>& values) override
    {
        // The way back, by the inversed entries.
        return convertFreeParameters(values.data(), function.npar(), function.params, function.inversed,
                                     function.inversedNames, kInternalMark) == 0;
    }

    // The estimate's own spread, whatever it is: 0 starts every fit at the estimate.
    double stabilitySpread(size_t k) const override { return sd[k]; }
    bool keepsUndefinedSpread() const override { return true; }

    void bootstrapFitAccepted(const std::vector<double>& values) override { addOutputs(values, true); }
    int derivedSetCount() const override { return outputAcc.count; }
    void finalDerivedEstimates() override;
    void appendDerivedEntries(Array& out) const override;
    std::vector<double> goodnessData() const override;
    std::vector<double> goodnessParameters() const override;
    void noteZeroPrediction(const std::vector<double>& values) const override
    {
        for (size_t k = 0; k < values.size(); ++k)
            fitLog("pmean[%d] = %f", int(k), values[k]);
    }

private:
    // The outputs of an accepted fit's parameters, counted when they are computed and, with
    // inRange, lie within the ranges of the best guess.
    void addOutputs(const std::vector<double>& values, bool inRange);
    void takeOutputEstimates();
    void transformData(std::vector<double>& data, bool logFailures) const;
    double initialRmse() const;
    bool replaceByInverseTransform(size_t i, float prediction);
    bool transformed(float value, float& out) const;

    const ReducedFunction& function;
    const QString* transform;
    // Kept beside the base class's count because bestGuess wants one accepted fit even when 0
    // iterations were asked for, and must still tell the two cases apart.
    int iterationsGiven;
    // Filled first by the random starts of the best guess, then emptied by predictionsAsData
    // before the fits of generated data are added.
    Accumulator outputAcc;
    // outputs is scratch space for the latest evaluation; the low and high ends mean something
    // only once hasOutputRanges is set.
    std::vector<double> outputs, outputMean, outputSd, outputLow, outputHigh;
    bool hasOutputRanges = false;
    std::vector<double> transformedY;  // the measured data as fitted
};

// Fits from random starts until the wanted number is accepted and takes the fit with the smallest
// chi as the estimate. The other accepted fits serve only the log, the chi limit and the output
// ranges. On return mean and bestGuessPar are in the user's parameters, while par is back in
// internal variables, ready for the model.
bool CustomFitPipeline::bestGuess()
{
    fitLog("\tStep 1: Estimating Best Guess...");
    const size_t npar = par.size();
    const int wanted = stabilityIterations;  // the iterations, or 1 for none
    acc.reset(npar);
    outputAcc.reset(function.nOut());
    std::vector<double> chiWeighted(npar, 0.0), best(npar, 0.0);
    double weightSum = 0.0;
    double smallest = DBL_MAX;
    const int budget = attemptBudget(wanted);
    int attempts = 0;
    while (acc.count < wanted) {
        // Rejected fits use up the budget as well, so a function that never fits still ends: with
        // a budget of 100, the loop gives up before a 101st fit.
        if (attempts++ == budget) {
            logWarning(operation, QString::asprintf("no fit of the %d random starts wanted was accepted in %d attempts",
                                                    wanted, budget));
            result = FitOutcome::NoEstimate;
            return false;
        }
        const double chi = problem.fit(y.data(), par.data(), true);
        if (chi >= 0) {
            // par is converted in place; the next random start overwrites it, so no fit begins
            // from converted values.
            if (!toReported(par)) {
                result = FitOutcome::ConversionFailed;
                return false;
            }
            acc.add(par, chi);
            // A mean weighted by 1/chi, used for the log alone: estimates of 2 with chi 1 and 4
            // with chi 3 give (2 + 1.333) / 1.333 = 2.5.
            for (size_t k = 0; k < npar; ++k)
                chiWeighted[k] += par[k] / chi;
            weightSum += 1.0 / chi;
            if (chi < smallest) {
                best = par;
                smallest = chi;
            }
            // The ranges are still to be derived from these very fits, so none is applied.
            addOutputs(par, false);
            if (monitor)
                monitor->incrementBy(1.0);
        }
        // With 0 iterations asked for, the single best guess is not interrupted here.
        if (iterationsGiven != 0 && stop())
            return false;
    }
    for (size_t k = 0; k < npar; ++k) {
        fitLog("\t\tInitial Estimate #%d (%d samples): %f±%f weighted: %f chi min: %f", int(k), acc.count,
            acc.mean(k), acc.sd(k), chiWeighted[k] / weightSum, best[k]);
        // The estimate is the best fit itself, not the mean over the starts, and a single fit has
        // no spread, hence 0.
        mean[k] = best[k];
        sd[k] = 0.0;
    }
    const double meanChi = acc.meanChi();
    const double sdChi = acc.sdChi();
    fitLog("\t\tInitial Chi = %f±%f Min: %f", meanChi, sdChi, smallest);
    chiLimit = chiLimitFor(meanChi, sdChi);
    takeOutputEstimates();

    bestGuessPar = best;
    hasBestGuess = true;
    par = best;
    const bool converted = toFitted(par);
    // The model cannot work with an infinite variable, so it is replaced by 1000 with its sign,
    // the same scale as the start bounds of an open end.
    for (double& p : par) {
        if (std::isinf(p))
            p = p > 0 ? 1000.0 : -1000.0;
    }
    // Taken from the measured data, not from y, and without logging failures; a value whose
    // transform fails stays as measured.
    transformedY = measuredY;
    transformData(transformedY, false);
    rmse = converted ? initialRmse() : 0.0;
    fitLog("\t\tInitial RMSE = %f", rmse);
    return true;
}

void CustomFitPipeline::takeOutputEstimates()
{
    const int count = outputAcc.count;
    // Without any computed output hasOutputRanges stays false, and addOutputs then keeps every set
    // it can compute.
    if (function.nOut() == 0 || count == 0)
        return;
    for (size_t j = 0; j < function.nOut(); ++j) {
        outputMean[j] = outputAcc.mean(j);
        outputSd[j] = outputAcc.sd(j);
        // A mean of 10 with an sd of 0.5 gives a range of 6.5 to 13.5.
        outputLow[j] = outputMean[j] - kOutputRangeSpread * outputSd[j];
        outputHigh[j] = outputMean[j] + kOutputRangeSpread * outputSd[j];
        fitLog("\t\tOutput Estimate #%d (%d samples): %f±%f\tRange: [%f,%f]", int(j), count, outputMean[j],
            outputSd[j], outputLow[j], outputHigh[j]);
    }
    hasOutputRanges = true;
}

void CustomFitPipeline::addOutputs(const std::vector<double>& values, bool inRange)
{
    const unsigned nOut = function.nOut();
    // A failed evaluation drops only the outputs; the fit they belong to stays accepted. The
    // number of output sets can thus be smaller than the number of fits.
    if (nOut == 0
        || evalOutputParameters(values.data(), function.npar(), outputs.data(), nOut, function.params,
                                function.outputs, function.fixed, function.paramNames, kInternalMark)
               != 0)
        return;
    if (inRange && hasOutputRanges) {
        for (size_t j = 0; j < nOut; ++j) {
            // Written as a negation so that an output that is not a number is refused too. One
            // output out of range drops the whole set, which keeps a single count valid for all
            // outputs.
            if (!(outputLow[j] <= outputs[j] && outputs[j] <= outputHigh[j]))
                return;
        }
    }
    outputAcc.add(outputs, 0.0);
}

void CustomFitPipeline::transformData(std::vector<double>& data, bool logFailures) const
{
    if (!transform)
        return;
    for (double& value : data) {
        float out = 0.0f;
        QString text;
        const int code = transformValue(*transform, value, out, text);
        if (code == 0)
            value = out;
        else if (logFailures)
            fitLog("Error %d when Transform y value: %s", code, qPrintable(text));
    }
}

double CustomFitPipeline::initialRmse() const
{
    double sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double s = sigma.empty() ? 1.0 : sigma[i];
        // Both sides are in transformed units, and par must hold internal variables, which is why
        // bestGuess converts it back before calling this.
        const double r = (transformedY[i] - problem.model(x[i], par.data())) / s;
        sum += r * r;
    }
    return std::sqrt(sum / degreesOfFreedom());
}

bool CustomFitPipeline::predictionsAsData()
{
    // The sets from the random starts have done their work in the ranges and must not be counted
    // among the bootstrap's.
    outputAcc.reset(function.nOut());
    for (size_t i = 0; i < x.size(); ++i) {
        // The model predicts transformed values, while each fit transforms y again. With a
        // transform, y must therefore receive the value whose transform is the prediction, not the
        // prediction itself.
        const float prediction = float(problem.model(x[i], par.data()));
        if (!transform) {
            y[i] = prediction;
        } else if (!replaceByInverseTransform(i, prediction)) {
            logWarning(operation, QString::asprintf("no data value at x = %f gives the prediction %f "
                                                    "through the y transform",
                                                    x[i], double(prediction)));
            result = FitOutcome::NoBootstrapData;
            return false;
        }
    }
    return true;
}

bool CustomFitPipeline::transformed(float value, float& out) const
{
    QString text;
    // An infinite or undefined result counts as a failure, so the comparisons of the search only
    // meet finite numbers.
    return transformValue(*transform, value, out, text) == 0 && std::isfinite(out);
}

// The data value whose transform is the prediction, searched in single precision from the measured
// value outward in steps of a tenth of the distance to the neighbours, then by bisection. The
// points are replaced in order, so the previous neighbour is already a prediction.
bool CustomFitPipeline::replaceByInverseTransform(size_t i, float prediction)
{
    const size_t n = x.size();
    // The transform of the measured value, where the search sets out; transformedY has to be
    // filled by bestGuess before.
    const float target = float(transformedY[i]);
    const float y0 = float(y[i]);
    float step = 0.0f;
    if (n > 1) {
        // An end point has one neighbour, an inner point the mean of two distances: a value of 5
        // between 3 and 9 gives (2 + 4) / 20 = 0.3.
        if (i == 0)
            step = std::abs(y0 - float(y[1])) / 10.0f;
        else if (i == n - 1)
            step = std::abs(y0 - float(y[i - 1])) / 10.0f;
        else
            step = (std::abs(y0 - float(y[i - 1])) + std::abs(y0 - float(y[i + 1]))) / 20.0f;
    }
    // Neighbours that carry this point's own value (or none) give the step the value's own scale.
    if (!(step > 0.0f) || !std::isfinite(step))
        step = (y0 != 0.0f ? std::abs(y0) : 1.0f) / 10.0f;

    // The moving end starts one step away, on the side where the transform goes toward the
    // prediction, and moves on (by growing steps, so any reachable prediction is bracketed).
    const bool upward = prediction > target;
    float moving = y0 + step;
    float t = 0.0f;
    if (!transformed(moving, t))
        return false;
    // The trial step led away from the prediction, as with a falling transform when a larger value
    // is wanted, so the search turns to the other side.
    if (upward ? t < target : t > target) {
        step = -step;
        moving = y0 + step;
    }
    // The distance from the measured value doubles each round: 1, 2, 4, then 8 first steps. The
    // walk ends once the transform has passed the prediction, and fails if it leaves the range
    // where the transform is finite.
    for (int k = 0;; ++k) {
        if (k == kSearchSteps || !transformed(moving, t))
            return false;
        if (upward ? t > prediction : t < prediction)
            break;
        moving += step;
        step *= 2.0f;
    }
    // low and high are named by their transforms, not their size: low is the end whose transform
    // does not exceed the prediction. For a falling transform low is the larger number, hence the
    // absolute difference in the loop.
    float low = upward ? y0 : moving;
    float high = upward ? moving : y0;
    for (int k = 0; k < kSearchSteps && std::abs(high - low) > kSearchTolerance; ++k) {
        const float middle = (low + high) * 0.5f;
        // Needed for large values: near 100 neighbouring floats lie about 7.6e-06 apart, more than
        // the tolerance, so the width alone would not end the loop early.
        if (middle == low || middle == high)
            break;
        if (!transformed(middle, t))
            return false;
        (prediction > t ? low : high) = middle;
    }
    y[i] = (low + high) * 0.5f;
    return true;
}

void CustomFitPipeline::finalDerivedEstimates()
{
    const int count = outputAcc.count;
    // With no set kept there is nothing to average; appendDerivedEntries tests the same count and
    // then reports no outputs.
    if (count == 0)
        return;
    for (size_t j = 0; j < function.nOut(); ++j) {
        outputMean[j] = outputAcc.mean(j);
        outputSd[j] = outputAcc.sd(j);
        fitLog("\t\t\tOutput parameter #%d = %f±%f", int(j), outputMean[j], outputSd[j]);
    }
}

void CustomFitPipeline::appendDerivedEntries(Array& out) const
{
    if (outputAcc.count == 0)
        return;
    for (size_t j = 0; j < function.nOut(); ++j) {
        out.append(Dictionary{{"VarName", function.outputNames.value(qsizetype(j))},
                              {"MeanValue", outputMean[j]},
                              {"StdValue", outputSd[j]},
                              {"NbSamples", outputAcc.count}});
    }
}

std::vector<double> CustomFitPipeline::goodnessData() const
{
    // Starts from the measured data because y may hold predictions by now. Failures are logged
    // here, since the same pass in bestGuess was silent.
    std::vector<double> data = measuredY;
    transformData(data, true);
    return data;
}

std::vector<double> CustomFitPipeline::goodnessParameters() const
{
    // The estimates in the user's units taken back to the model's variables; a failed conversion
    // leaves the rest as they are.
    std::vector<double> values = mean;
    convertFreeParameters(values.data(), function.npar(), function.params, function.inversed,
                          function.inversedNames, kInternalMark);
    for (double& v : values) {
        if (std::isinf(v))
            v = v > 0 ? 1000.0 : -1000.0;
    }
    return values;
}

}  // namespace

// Makes one fit and returns its chi; a negative result means no fit, as bestGuess reads it. y is
// overwritten with its transform, so callers pass a copy if they need the data again.
double singleCustomFit(const double* x, double* y, const double* weights, unsigned n, double* par,
                       double* lower, double* upper, unsigned npar, const char* model,
                       const QString* yTransform, const Array& params, bool randomStart, FitRandom* random)
{
    if (yTransform) {
        for (unsigned i = 0; i < n; ++i) {
            float value = 0.0f;
            QString text;
            const int code = transformValue(*yTransform, y[i], value, text);
            if (code != 0) {
                fitLog("Warning: Error %d when Transform y value: %s", code, qPrintable(text));
                return -1.0;
            }
            y[i] = value;
        }
    }
    // Without a random start, par is the start as the caller gave it and the bounds are passed on
    // as they stand.
    if (randomStart)
        drawStart(par, lower, upper, npar, params, random);
    return lm_customfit(x, y, weights, int(n), par, lower, upper, int(npar), model);
}

// Converts the parameters in place, in the direction given by entries: forward expressions or
// their inverses. Returns 0 for success and 1 at the first failure, when the parameters before it
// are already converted and the rest are not.
int convertFreeParameters(double* par, unsigned npar, const Array& params, const Array& entries,
                          const QStringList& entryNames, const QString& trim)
{
    for (unsigned i = 0; i < npar; ++i) {
        const QString name = params.at(qsizetype(i)).toDictionary().stringValue(kEntryName);
        if (!name.endsWith(trim))
            continue;
        const qsizetype found = entryNames.indexOf(trimmingCharactersInSet(name, trim));
        if (found < 0)
            continue;
        // In both directions the value is assigned to the internal name, so an inverse expression
        // also reads its input there: 0.5 for "alpha_" gives "alpha_=0.5;" and then the
        // expression.
        const QString text = name + u'=' + numberText(par[i]) + u';'
                             + entries.at(found).toDictionary().stringValue(kEntryExpression);
        if (!evaluateOrWarn(text, "convertExpression", par[i]))
            return 1;
    }
    return 0;
}

int evalOutputParameters(const double* par, unsigned npar, double* outputs, unsigned nOut,
                         const Array& params, const Array& outputEntries, const Array& fixed,
                         const QStringList& paramNames, const QString& trim)
{
    // Expects par in the user's parameters, since the values are assigned to the names without the
    // mark.
    QString assignments;
    for (unsigned k = 0; k < npar; ++k) {
        const QString name = params.at(qsizetype(k)).toDictionary().stringValue(kEntryName);
        assignments += trimmingCharactersInSet(name, trim) + u'=' + numberText(par[k]) + u';';
    }
    // The fixed parameters; the forward expressions of bounded parameters are left out, their
    // parameters being assigned already.
    for (const Value& v : fixed) {
        const Dictionary entry = v.toDictionary();
        const QString name = entry.stringValue(kEntryName);
        // paramNames carries the mark, so it is added for the comparison: "alpha" is skipped if
        // "alpha_" is a free parameter, as its expression would overwrite the value just assigned.
        if (!paramNames.contains(name + trim))
            assignments += name + u'=' + entry.stringValue(kEntryExpression) + u';';
    }
    for (unsigned j = 0; j < nOut; ++j) {
        // Every evaluation starts with cleared variables, so each output needs the full list of
        // assignments before its expression.
        const QString text = assignments + outputEntries.at(qsizetype(j)).toDictionary().stringValue(kEntryExpression);
        if (!evaluateOrWarn(text, "outputexpression", outputs[j]))
            return 1;
    }
    return 0;
}

std::optional<Array> customfitDataSet(const Array& x, const Array& y, const Array* sigma,
                                      const QString& function, const QString* yTransform,
                                      long method, int iterations, long goodnessBits,
                                      long precision, long weighting, long changeOfVariables,
                                      bool stability, FitMonitor* monitor, FitOutcome* outcome,
                                      std::optional<unsigned> seed)
{
    const auto finish = [&](FitOutcome o, std::optional<Array> result) {
        if (outcome)
            *outcome = o;
        return result;
    };
    const qsizetype n = x.count();
    // x sets the number of points: y and sigma may be longer, their surplus being unused, but not
    // shorter.
    if (function.isNull() || y.count() < n || (sigma && sigma->count() < n) || iterations < 0)
        return finish(FitOutcome::InvalidArguments, std::nullopt);
    const ReducedFunction reduced(reduceCustomFunction(function, changeOfVariables == 0));
    const unsigned npar = reduced.npar();
    if (npar == 0)
        return finish(FitOutcome::InvalidArguments, std::nullopt);

    FitRandom random(seed ? *seed : unsigned(std::time(nullptr)));
    const std::vector<double> xs = fitNumbers(x, n);
    const std::vector<double> sigmas = sigma ? fitNumbers(*sigma, n) : std::vector<double>();
    const std::vector<double> ys = fitNumbers(y, n);
    // Weights are formed from the data before the y transform.
    const std::vector<double> weights = fitWeights(weighting, ys, sigmas);
    fitLog("Method: %s nbIterations: %d", fitMethodName(method), iterations);

    // Without a best guess the first fit starts from one random draw within the start bounds.
    std::vector<double> start(npar, 0.0);
    // The two methods left out get their start from the best guess instead. The bounds drawn
    // between are needed only for this draw.
    if (method != kFitStandard && method != kFitParametricBootstrap) {
        std::vector<double> lower(npar), upper(npar);
        drawStart(start.data(), lower.data(), upper.data(), npar, reduced.params, &random);
    }
    // The problem refers to reduced, xs, weights and random, so these locals must stay alive until
    // the pipeline has run.
    CustomFitProblem problem(reduced, xs, weights, yTransform, random);
    FitSettings settings{method, iterations, goodnessBits, precision, stability};
    CustomFitPipeline pipeline(reduced, problem, xs, ys, sigmas, weights, settings, std::move(start),
                               yTransform, monitor, random);
    // Run in a statement of its own: inside the call to finish, outcome() might be evaluated
    // before run(), as the order of arguments is not fixed.
    std::optional<Array> result = pipeline.run();
    return finish(pipeline.outcome(), std::move(result));
}

}  // namespace tp
