/*
 * Fits a data set to a built-in model chosen by tag, either once from computed start values or
 * repeatedly through the shared fit pipeline. Both routes check their input with the same rules,
 * take their sizes from the tag's setup and end in lm_fit, whose negative return means failure.
 * The repeated route wraps the data in a problem object that the pipeline calls back for single
 * fits and model values. That object and its clones borrow the caller's vectors and generator, so
 * these must stay alive until the run ends.
 */
#include "methods/fitting/DataSetFit.h"

#include "methods/fitting/FitModels.h"
#include "methods/fitting/FitRandom.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace tp {

namespace {

// What a fit of a tag needs, from the function table: a psychometric function fits its alpha and
// beta at two fixed asymptotes and rises or falls as its tag says; the Weibull distribution fits
// three free parameters.
struct TagSetup {
    int freeParameters = 0;
    int fixedValues = 0;
    bool psychometric = false;
};

TagSetup setupForTag(long tag)
{
    if (isPsychometricTag(tag))
        return {2, 2, true};
    if (tag == kWeibullDistributionTag)
        return {3, 0, false};
    // Zero free parameters mark a tag that cannot be fitted here: fitDataSet then returns an empty
    // array and builtinfitDataSet reports invalid arguments.
    return {};
}

// The result's length is the number of parameters fitted, in the order lm_fit receives them. Needs
// a non-empty x for psychometric tags, which isValidDataSet ensures beforehand.
std::vector<double> startValues(long tag, const std::vector<double>& x)
{
    const TagSetup setup = setupForTag(tag);
    if (tag == kWeibullDistributionTag)
        return {0.3, 0.1, 1.5};
    if (!setup.psychometric)
        return {};
    // The location starts halfway between the first and last x, so x running from 2 to 10 starts
    // at 6.
    return {(x.front() + x.back()) / 2, isWeibullTag(tag) ? 1.0 : 10.0};
}

QStringList labelsForTag(long tag)
{
    if (tag == kWeibullDistributionTag)
        return {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    if (isWeibullTag(tag))
        return {QStringLiteral("Alpha"), QStringLiteral("Beta")};
    return {QStringLiteral("Offset"), QStringLiteral("Std")};
}

// The checks shared by both entry points.
bool isValidDataSet(const Array& x, const Array& y, long tag, const Array* fixed)
{
    const qsizetype n = x.count();
    // y may be longer than x; only its first n values are used. Fixed values may be missing only
    // for the Weibull distribution, which takes none.
    if (n == 0 || y.count() < n || tag == 0 || (tag != kWeibullDistributionTag && !fixed))
        return false;
    const TagSetup setup = setupForTag(tag);
    if (fixed && fixed->count() < setup.fixedValues)
        return false;
    if (isWeibullTag(tag) && x.at(0).toFloat() < 0)
        return false;
    const double first = y.at(0).toDouble();
    const double last = y.at(n - 1).toDouble();
    // Direction is judged from the end points alone, so noise in between is accepted, and equal
    // ends pass for rising and falling tags alike.
    if (isIncreasingTag(tag) && first > last)
        return false;
    if (isDecreasingTag(tag) && last > first)
        return false;
    return true;
}

QString sigmaListText(const Array& values)
{
    QStringList parts;
    for (const Value& v : values)
        parts.append(v.toString());
    return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Adapts singleBuiltinFit to the interface the pipeline drives. It holds references to the data,
// so creating or cloning one copies no points.
class BuiltinFitProblem final : public FitProblem {
public:
    BuiltinFitProblem(const std::vector<double>& x, const std::vector<double>& weights,
                      const std::vector<double>& fixed, long tag, unsigned npar, FitRandom& random)
        : x(x), weights(weights), fixed(fixed), tag(tag), npar(npar), random(random),
          modelFunction(FittingFunction(tag, nullptr))
    {
    }

    double fit(const double* y, double* par, bool randomStart) override
    {
        return fitDrawing(y, par, randomStart, random);
    }

    // Draws the random start from the generator passed in and leaves the shared member untouched,
    // so a caller can give each thread its own stream.
    double fitDrawing(const double* y, double* par, bool randomStart, FitRandom& from) override
    {
        return singleBuiltinFit(x.data(), y, weights.empty() ? nullptr : weights.data(),
                                unsigned(x.size()), par, npar, fixed.data(), unsigned(fixed.size()),
                                tag, randomStart, &from);
    }

    std::unique_ptr<FitProblem> cloneForThread() const override
    {
        // The clone still refers to the same generator as the original; concurrent fits must
        // therefore go through fitDrawing with separate generators, not through fit.
        return std::make_unique<BuiltinFitProblem>(x, weights, fixed, tag, npar, random);
    }

    double model(double value, const double* par) const override
    {
        return modelFunction(value, par, fixed.data());
    }

private:
    const std::vector<double>& x;
    const std::vector<double>& weights;
    const std::vector<double>& fixed;
    long tag;
    unsigned npar;
    FitRandom& random;
    FitModel modelFunction;
};

// The pipeline of the built-in models, which hands the bootstrap's accepted fits to a reader who
// asks for them.
class BuiltinFitPipeline final : public FitPipeline {
public:
    using FitPipeline::FitPipeline;
    ResampledFits* resampled = nullptr;

private:
    void bootstrapFitAccepted(const std::vector<double>& values) override
    {
        // Accepted fits are laid end to end in one flat vector, and the parameter count stored
        // beside it gives the row length: with two parameters, the third fit starts at index 4.
        if (resampled)
            resampled->values.insert(resampled->values.end(), values.begin(), values.end());
    }
};

}  // namespace

bool isFittableDataSet(const Array& x, const Array& y, long tag, const Array* fixed)
{
    // Requires strictly more points than free parameters: at least 3 for a psychometric function
    // and 4 for the Weibull distribution.
    return isValidDataSet(x, y, tag, fixed) && x.count() > setupForTag(tag).freeParameters;
}

QString unfittableScoresReason(long tag, const Array& scores)
{
    QStringList shown;
    // Three significant digits keep the message short: 66.6667 is shown as 66.7.
    for (const Value& score : scores)
        shown << QString::number(score.toDouble(), 'g', 3);
    return QStringLiteral("the %1 function cannot be fitted to the scores (%2 %)")
        .arg(functionName(tag), shown.join(QStringLiteral(", ")));
}

std::optional<Array> fitDataSet(const Array& x, const Array& y, long tag, const Array* start,
                                const Array* fixed)
{
    if (!isValidDataSet(x, y, tag, fixed))
        return std::nullopt;
    const qsizetype n = x.count();
    const std::vector<double> xs = fitNumbers(x, n);
    const std::vector<double> ys = fitNumbers(y, n);
    const TagSetup setup = setupForTag(tag);
    std::vector<double> par = startValues(tag, xs);
    const std::vector<double> fixedValues = fixed ? fitNumbers(*fixed, setup.fixedValues) : std::vector<double>();
    // A start array of any other length is ignored without an error, and the computed start values
    // stay in use.
    if (start && start->count() == qsizetype(par.size()))
        par = fitNumbers(*start, start->count());
    if (par.empty())
        return Array();

    const double chi = lm_fit(xs.data(), ys.data(), nullptr, int(n), par.data(), int(par.size()),
                              fixedValues.data(), int(fixedValues.size()), tag);
    if (chi < 0) {
        logWarning(QStringLiteral("fitDataSet"),
                   QString::asprintf("the fit of FitTag %d did not converge", int(tag)));
        return std::nullopt;
    }
    // Index 1 exists here, because an empty parameter list has already returned and every other
    // setup has two or three entries. Parameters are reported as magnitudes, whichever sign the
    // fit settled on.
    par[1] = std::abs(par[1]);
    if (tag == kWeibullDistributionTag) {
        par[0] = std::abs(par[0]);
        par[2] = std::abs(par[2]);
    }
    Array out;
    for (double p : par)
        out.append(p);
    return out;
}

// par is both input and output: it holds the start values unless randomStart overwrites them, and
// the fitted values afterwards.
double singleBuiltinFit(const double* x, const double* y, const double* weights, unsigned n,
                        double* par, unsigned npar, const double* fixed, unsigned nfixed, long tag,
                        bool randomStart, FitRandom* random)
{
    if (randomStart) {
        for (unsigned k = 0; k < npar; ++k) {
            const long r = random ? random->random() : ::random();
            // Maps a draw from 0 to 2147483647 linearly onto -1000 to 1000; a draw of 0 gives
            // -1000 and the largest gives 1000.
            par[k] = double(r) / 2147483647.0 * 2000.0 - 1000.0;
        }
        if (npar > 1)
            par[1] = std::abs(par[1]);
    }
    const double chi = lm_fit(x, y, weights, int(n), par, int(npar), fixed, int(nfixed), tag);
    // The sign is dropped again because the fit may have moved the parameter below zero; this
    // happens even when chi reports a failure.
    if (npar > 1)
        par[1] = std::abs(par[1]);
    return chi;
}

std::optional<Array> builtinfitDataSet(const Array& x, const Array& y, const Array* sigma, long tag,
                                       const Array*, const Array* fixed, long method,
                                       int iterations, long goodnessBits, long precision,
                                       long weighting, long, bool stability, FitMonitor* monitor,
                                       FitOutcome* outcome, std::optional<unsigned> seed, ResampledFits* resampled)
{
    // Every return goes through here, so a given outcome is set on early exits too.
    const auto finish = [&](FitOutcome o, std::optional<Array> result) {
        if (outcome)
            *outcome = o;
        return result;
    };
    const TagSetup setup = setupForTag(tag);
    // Filled before the checks, so a rejected call still leaves the parameter count and no values
    // from an earlier run.
    if (resampled)
        *resampled = ResampledFits{std::size_t(setup.freeParameters), {}};
    const qsizetype n = x.count();
    if (!isValidDataSet(x, y, tag, fixed) || setup.freeParameters == 0 || iterations < 0
        || (sigma && sigma->count() < n))
        return finish(FitOutcome::InvalidArguments, std::nullopt);

    // Without a seed, two calls within the same second start from the same seed; pass one for
    // repeatable results.
    FitRandom random(seed ? *seed : unsigned(std::time(nullptr)));
    const std::vector<double> xs = fitNumbers(x, n);
    const std::vector<double> ys = fitNumbers(y, n);
    const std::vector<double> sigmas = sigma ? fitNumbers(*sigma, n) : std::vector<double>();
    const std::vector<double> fixedValues =
        fixed ? fitNumbers(*fixed, setup.fixedValues) : std::vector<double>();
    // A fit without standard deviations has none to tell.
    if (sigma)
        appLog(QStringLiteral("stdArray: ") + sigmaListText(*sigma));
    const std::vector<double> weights = fitWeights(weighting, ys, sigmas);
    appLog(QString::asprintf("Method: %s nbIterations: %d", fitMethodName(method), iterations));

    BuiltinFitProblem problem(xs, weights, fixedValues, tag, unsigned(setup.freeParameters), random);
    FitSettings settings{method, iterations, goodnessBits, precision, stability};
    BuiltinFitPipeline pipeline(problem, xs, ys, sigmas, weights, settings, labelsForTag(tag),
                                startValues(tag, xs), monitor, random);
    if (resampled) {
        // Room for one value per parameter and iteration: 1000 iterations of a two-parameter
        // function reserve 2000. The check above has excluded negative iterations, which would
        // become huge when converted to an unsigned size.
        resampled->values.reserve(resampled->parameters * std::size_t(iterations));
        pipeline.resampled = resampled;
    }
    // Run as its own statement because the order in which call arguments are evaluated is
    // unspecified, and the outcome must be read after the run.
    std::optional<Array> result = pipeline.run();
    return finish(pipeline.outcome(), std::move(result));
}

}  // namespace tp
