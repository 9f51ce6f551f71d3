/*
 * Least-squares fits of curves to measured points, with the model chosen by tag or given as a
 * user's expression, on top of the lm minimiser. A fit packs its data into an lm_fit_record, and
 * the minimiser hands that record to callbacks that turn trial parameters into residuals. The
 * psychometric models also supply derivatives: the residual callback leaves them in a per-thread
 * cache, where the Jacobian callback picks them up. A user's program runs in its compiled form
 * where possible, otherwise as text through the evaluator in force. Both fits set the minimiser's
 * machine constants before they start, and keep the new parameters only on convergence.
 */
#include "methods/fitting/FitModels.h"

#include "model/expression/ExpressionEval.h"

#include "methods/fitting/CustomFitProgram_p.h"
#include "methods/fitting/LeastSquares_p.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

namespace tp {

// The psychometric models: the family's kernel with beta = |parameter 2|, lower and upper
// asymptotes from the model data, in percent.
#define TP_FIT_MODEL_PAIR(Inc, Dec, kernelName)                                                    \
    double Inc(double x, const double* par, const double* data)                                    \
    {                                                                                              \
        return 100.0 * kernel::rising(kernel::kernelName(x, par[0], std::abs(par[1])), data[0], data[1]); \
    }                                                                                              \
    double Dec(double x, const double* par, const double* data)                                    \
    {                                                                                              \
        return 100.0 * kernel::falling(kernel::kernelName(x, par[0], std::abs(par[1])), data[0], data[1]); \
    }

// The kernels fall from 1 to 0 as x grows, so the rising model takes k off the upper asymptote and
// the falling one adds it to the lower. With asymptotes 0.5 and 1, k = 1 gives 50 rising and 100
// falling.
TP_FIT_MODEL_PAIR(IncWeibull, DecWeibull, weibull)
TP_FIT_MODEL_PAIR(IncCumulativeGaussian, DecCumulativeGaussian, gaussian)
TP_FIT_MODEL_PAIR(IncLogistic, DecLogistic, logistic)
TP_FIT_MODEL_PAIR(IncRightGumbel, DecRightGumbel, rightGumbel)
TP_FIT_MODEL_PAIR(IncLeftGumbel, DecLeftGumbel, leftGumbel)
TP_FIT_MODEL_PAIR(IncCauchy, DecCauchy, cauchy)

#undef TP_FIT_MODEL_PAIR

namespace {

// A kernel's value and its derivatives with respect to alpha and beta (beta > 0). Each family is a
// function of z = (x - alpha) / beta (of t = (x / alpha)^beta for the Weibull), so
// dz/dalpha = -1/beta and dz/dbeta = -z/beta.
struct KernelSlope {
    // On the kernel's own 0 to 1 scale; psychometricGradient applies the asymptotes, the percent
    // and the sign of the direction.
    double k;
    double dAlpha;
    double dBeta;
};

// For positive levels t = exp(beta (ln x - ln alpha)) from the logarithms taken once, instead of a
// power per point and evaluation.
KernelSlope weibullSlope(double x, double logX, double alpha, double logAlpha, double beta)
{
    // The logarithms passed in mean something only when both x and alpha are positive; otherwise
    // the ratio itself is used, which also brings x = 0 to t = 0.
    const bool positive = x > 0.0 && alpha > 0.0;
    const double logRatio = positive ? logX - logAlpha : std::log(x / alpha);
    const double t = positive ? std::exp(beta * logRatio) : std::pow(x / alpha, beta);
    const double k = std::exp(-t);
    // At x = 0 the kernel is 1 whatever the parameters: t ln(x/alpha) tends to 0.
    if (t == 0.0)
        return {k, 0.0, 0.0};
    // From k = exp(-t), with dt/dalpha = -beta t / alpha and dt/dbeta = t ln(x/alpha). At x =
    // alpha, t is 1 and k is 0.368, so the slope in alpha is 0.368 beta / alpha and the slope in
    // beta is 0.
    return {k, k * beta * t / alpha, -k * t * logRatio};
}

// From dk/dz: dk/dalpha = -dk/dz / beta, dk/dbeta = -dk/dz z / beta.
KernelSlope fromZ(double k, double dkdz, double z, double beta) { return {k, -dkdz / beta, -dkdz * z / beta}; }

// The two unnamed parameters are the logarithms that only the Weibull needs; they stay in the
// signature because psychometricGradient takes every family through one function type.
KernelSlope logisticSlope(double x, double, double alpha, double, double beta)
{
    const double z = (x - alpha) / beta;
    const double s = 1.0 / (1.0 + std::exp(-z));
    // s is the rising logistic and k = 1 - s, hence dk/dz = -s (1 - s). At x = alpha that is
    // -0.25, so beta = 2 gives 0.125 for alpha and 0 for beta.
    return fromZ(kernel::logistic(x, alpha, beta), -s * (1.0 - s), z, beta);
}

KernelSlope cauchySlope(double x, double, double alpha, double, double beta)
{
    const double z = (x - alpha) / beta;
    // dk/dz is minus the standard Cauchy density, -1/pi or about -0.318 at x = alpha.
    return fromZ(kernel::cauchy(x, alpha, beta), -1.0 / (std::numbers::pi * (1.0 + z * z)), z, beta);
}

KernelSlope gaussianSlope(double x, double, double alpha, double, double beta)
{
    const double z = (x - alpha) / beta;
    // dk/dz is minus the standard normal density, about -0.399 at x = alpha.
    return fromZ(kernel::gaussian(x, alpha, beta), -std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::numbers::pi), z,
                 beta);
}

KernelSlope rightGumbelSlope(double x, double, double alpha, double, double beta)
{
    const double z = (x - alpha) / beta;
    const double e = std::exp(-z);
    const double g = std::exp(-e);
    // k = 1 - exp(-exp(-z)), so at x = alpha it is 0.632 and not one half; its slope in z there is
    // -0.368.
    return fromZ(1.0 - g, -g * e, z, beta);
}

KernelSlope leftGumbelSlope(double x, double, double alpha, double, double beta)
{
    const double z = (x - alpha) / beta;
    const double e = std::exp(z);
    const double g = std::exp(-e);
    // The mirror image of the right Gumbel: k = exp(-exp(z)), which is 0.368 at x = alpha, with
    // the same slope of -0.368 there.
    return fromZ(g, -g * e, z, beta);
}

// The models' value is 100 (upper - (upper - lower) k) rising, 100 (lower + (upper - lower) k)
// falling, with beta = |parameter 2|.
template <KernelSlope (*Slope)(double, double, double, double, double), bool Rising>
void psychometricGradient(int n, const double* x, const double* logX, const double* par, const double* data,
                          double* values, double* gradients)
{
    // Taken once for all points. For alpha of 0 or below the logarithm is not finite, but
    // weibullSlope then works from the ratio and does not read it.
    const double alpha = par[0], beta = std::abs(par[1]), logAlpha = std::log(alpha);
    // The factor from a kernel slope to a model slope in percent, negative for a rising model
    // because k is subtracted there. Asymptotes 0.5 and 1 give -50 rising, so a kernel slope of
    // 0.125 in alpha becomes -6.25.
    const double span = 100.0 * (data[1] - data[0]) * (Rising ? -1.0 : 1.0);
    // The model sees |parameter 2|, so by the chain rule the derivative changes sign when the
    // minimiser wanders to a negative value.
    const double betaSign = par[1] < 0.0 ? -1.0 : 1.0;
    for (int i = 0; i < n; ++i) {
        const KernelSlope slope = Slope(x[i], logX[i], alpha, logAlpha, beta);
        // Two entries per point, alpha then beta; lm_jacobian_default reads them back in this
        // layout.
        gradients[2 * i] = span * slope.dAlpha;
        gradients[2 * i + 1] = span * slope.dBeta * betaSign;
        values[i] =
            100.0 * (Rising ? kernel::rising(slope.k, data[0], data[1]) : kernel::falling(slope.k, data[0], data[1]));
    }
}

// The derivatives of the last residual evaluation on this thread, point by point, and its
// parameters.
struct GradientCache {
    std::vector<double> values;
    std::vector<double> gradients;
    // NaN equals nothing, so a cache that was never filled cannot match any parameters.
    double par[2] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
};
// One per thread, so that concurrent fits do not mix and the buffers keep their capacity from fit
// to fit. A match is by parameters and point count alone, not by data or model, so a residual
// evaluation of the same record must come before its Jacobian.
thread_local GradientCache gradientCache;

}  // namespace

// A Weibull density with a location: parameters theta (shift), lambda (rate) and k (shape), and 0
// for x below the shift. With theta 1, lambda 1 and k 2, x = 2 gives d = 1 and a value of 2
// exp(-1) = 0.736.
double WeibullDistribution(double x, const double* par, const double*)
{
    const double theta = par[0], lambda = par[1], k = par[2];
    // A negative parameter makes the value, and so the residual, infinite, which keeps such
    // parameters from passing for a good fit.
    if (theta < 0 || lambda < 0 || k < 0)
        return std::numeric_limits<double>::infinity();
    const double shift = std::abs(theta);
    if (shift > x)
        return 0.0;
    const double d = x - shift;
    return k * lambda * std::pow(d, k - 1) * std::exp(-lambda * std::pow(d, k));
}

double PowerFunction(double x, const double* par, const double*) { return std::pow(x, par[0]); }

double GainPowerFunction(double x, const double* par, const double*) { return par[1] * std::pow(x, par[0]); }

// A ratio of two quadratics tied to fixed points: 0 at x = 0, and 1 at x = 1 whatever the
// parameters, since numerator and denominator both become 1 + p2 + p3 there.
double my_fit_function(double x, const double* par, const double*)
{
    const double p1 = par[0], p2 = par[1], p3 = par[2];
    return (p1 * x + (1 - p1 + p2 + p3) * x * x) / (1 + p2 * x + p3 * x * x);
}

namespace {

// A row with neither a model nor the custom flag marks a tag that has no function.
struct ModelEntry {
    FitModel model;
    // 100 for models that answer in percent; lm_fit also reads it as the sign that the model needs
    // two asymptotes.
    double scale;
    bool custom;  // tag 12: a user's fit program
    // Null where there are no derivatives in closed form; minimise then calls the minimiser
    // without a Jacobian function.
    FitModelGradient gradient = nullptr;
};

// The row's position is its tag: tag 17 is index 16. Empty rows hold their place, since removing
// one would shift every tag after it.
constexpr std::array<ModelEntry, 22> modelTable{{
    {IncWeibull, 100, false, psychometricGradient<weibullSlope, true>},                  // 1
    {DecWeibull, 100, false, psychometricGradient<weibullSlope, false>},                 // 2
    {IncCumulativeGaussian, 100, false, psychometricGradient<gaussianSlope, true>},      // 3
    {DecCumulativeGaussian, 100, false, psychometricGradient<gaussianSlope, false>},     // 4
    {IncLogistic, 100, false, psychometricGradient<logisticSlope, true>},                // 5
    {DecLogistic, 100, false, psychometricGradient<logisticSlope, false>},               // 6
    {IncRightGumbel, 100, false, psychometricGradient<rightGumbelSlope, true>},          // 7
    {DecRightGumbel, 100, false, psychometricGradient<rightGumbelSlope, false>},         // 8
    {WeibullDistribution, 1, false},                                                     // 9
    {PowerFunction, 1, false},                                                           // 10
    {GainPowerFunction, 1, false},                                                       // 11
    {nullptr, 1, true},                                                                  // 12
    {nullptr, 0, false},                                                                 // 13
    {nullptr, 0, false},                                                                 // 14
    {nullptr, 0, false},                                                                 // 15
    {nullptr, 0, false},                                                                 // 16
    {IncLeftGumbel, 100, false, psychometricGradient<leftGumbelSlope, true>},            // 17
    {DecLeftGumbel, 100, false, psychometricGradient<leftGumbelSlope, false>},           // 18
    {nullptr, 0, false},                                                                 // 19
    {IncCauchy, 100, false, psychometricGradient<cauchySlope, true>},                    // 20
    {DecCauchy, 100, false, psychometricGradient<cauchySlope, false>},                   // 21
    {nullptr, 0, false},                                                                 // 22
}};

// Null for a tag outside the table and for an empty row alike. Tag 12 does give an entry, though
// its model is null, so callers that need a model must test for it as well.
const ModelEntry* modelEntry(long tag)
{
    if (tag < 1 || tag > long(modelTable.size()))
        return nullptr;
    const ModelEntry& entry = modelTable[size_t(tag - 1)];
    return entry.model || entry.custom ? &entry : nullptr;
}

void logUnknownTag(long tag) { appLog(QString::asprintf("Unknown FitTag = %d", int(tag))); }

// Null means that the expression language is used; see customFitEvaluator. Atomic, because fits on
// other threads may read it while it is being set.
std::atomic<CustomFitEvaluator> installedEvaluator{nullptr};

// The expression language in the calling thread's stores: the default evaluator of fit programs.
short evaluateWithExpressionLanguage(const char* program, float* result, short clear)
{
    // The evaluator is handed a writable buffer, so it works on a copy of the program; a null
    // program becomes an empty text.
    std::string text(program ? program : "");
    return short(EvaluateExpression(text.data(), result, clear));
}

// A value as a fit program reads it: the shortest fixed-notation text of its single-precision
// value (the expression language reads exponent forms as arithmetic), then ";".
std::string programValueText(double value)
{
    std::string text;
    appendExpressionNumber(text, float(value));
    // The placeholder being replaced includes its semicolon, so the value must bring it back:
    // "a=$1;" with 2.5 becomes "a=2.5;".
    text += ';';
    return text;
}

// Runs the minimiser over the record with the current machine constants; the parameters are kept
// only when it converged.
double minimise(lm_fit_record& record, int n, double* par, int npar)
{
    // Up to 16 parameters are saved on the stack, so that an ordinary fit needs no heap allocation
    // for them.
    std::array<double, 16> smallCopy;
    std::vector<double> largeCopy;
    double* saved = smallCopy.data();
    if (npar > int(smallCopy.size())) {
        largeCopy.resize(size_t(npar));
        saved = largeCopy.data();
    }
    std::copy(par, par + npar, saved);

    lm_control_type control;
    lm_initialize_control(&control);
    // The cached derivatives have exactly two columns, alpha and beta, so this path is taken only
    // for two parameters.
    if (record.gradient && npar == 2)
        lm_minimize_with_jacobian(n, npar, par, lm_evaluate_with_gradient, lm_jacobian_default, lm_print_default,
                                  &record, &control);
    else
        lm_minimize(n, npar, par, lm_evaluate_default, lm_print_default, &record, &control);
    if (!lm_converged(control)) {
        // The minimiser works in par itself, so a failed fit must put the starting values back.
        std::copy(saved, saved + npar, par);
        return kFitNotConverged;
    }
    // The norm of the weighted residuals at the solution; callers must rule out kFitNotConverged
    // and kFitNoModel before reading the result as one.
    return control.fnorm;
}

// The fit program read once for this thread; null when the text must be evaluated for every
// point (a stand-in evaluator is installed, or the program's placeholders are not all
// assignments). Reading costs far less than one fit, so a thread keeps only its last program.
CustomFitProgram* programFor(const char* expression, int npar)
{
    if (installedEvaluator.load())
        return nullptr;
    // The pointer returned refers to this thread's slot, so it holds only until a call on the same
    // thread asks for another program.
    thread_local std::string text;
    thread_local int count = -1;
    thread_local std::optional<CustomFitProgram> program;
    // The text is compared by content, since a caller may reuse one buffer for different programs.
    // A program that could not be compiled is remembered too, so it is not read again for each
    // point.
    if (!program || count != npar || text != expression) {
        program.emplace(expression, npar);
        text = expression;
        count = npar;
    }
    return program->isCompiled() ? &*program : nullptr;
}

// evaluate_custom_func with the values written into the text: the form every value is defined by.
double evaluateAsText(double x, const double* par, int npar, const char* expression)
{
    // $0 is x and $1 onwards are the parameters, so $k takes par[k - 1]. The semicolon in the
    // pattern keeps "$1;" from matching inside "$10;".
    std::optional<std::string> program = str_replace(expression, "$0;", programValueText(x));
    for (int k = 1; program && k <= npar; ++k) {
        const double value = par[k - 1];
        if (std::isinf(value))
            appLog(QString::asprintf("Warning in evaluate_custom_func param(#%d): %f", k - 1, value));
        program = str_replace(*program, "$" + std::to_string(k) + ";", programValueText(value));
    }
    if (!program)
        return 0.0;
    float result = 0.0f;
    const short code = customFitEvaluator()(program->c_str(), &result, 1);
    // A program that fails counts as 0 at this point, and the fit goes on with the residual that
    // follows from it.
    if (code != 0) {
        appLog(QString::asprintf("Error %d when evaluating Custom Fit Expression: %s", int(code),
                                 program->c_str()));
        return 0.0;
    }
    return double(result);
}

}  // namespace

// Null both for an unknown tag and for a model without derivatives, and nothing is logged, so it
// can serve as a plain query.
FitModelGradient FittingGradient(long tag)
{
    const ModelEntry* entry = modelEntry(tag);
    return entry ? entry->gradient : nullptr;
}

// Null is also the answer for tag 12, with scale 1 and no log line, because its function is the
// user's program. An unknown tag is logged and gives scale 1 as well.
FitModel FittingFunction(long tag, double* scale)
{
    const ModelEntry* entry = modelEntry(tag);
    if (!entry)
        logUnknownTag(tag);
    if (scale)
        *scale = entry ? entry->scale : 1.0;
    return entry ? entry->model : nullptr;
}

// par holds the starting values on entry and the solution on return. Tag 12 is refused here, since
// a user's program goes through lm_customfit.
double lm_fit(const double* x, const double* y, const double* sigma, int n, double* par, int npar,
              const double* fixed, int nfixed, long tag)
{
    const ModelEntry* entry = modelEntry(tag);
    if (!entry || !entry->model) {
        logUnknownTag(tag);
        return kFitNoModel;
    }
    // The psychometric models read data[0] and data[1] without a check of their own, so missing
    // asymptotes must stop the fit here.
    if (entry->scale == 100.0 && (!fixed || nfixed < 2)) {
        logError(QStringLiteral("lm_fit"),
                 QString::asprintf("FitTag %d needs the lower and upper asymptotes", int(tag)));
        return kFitNoModel;
    }
    // Set for every fit, because an earlier custom fit may have left the single-precision
    // constants in force.
    lm_use_double_precision();
    lm_fit_record record{.x = x, .y = y, .sigma = sigma, .model = entry->model, .gradient = entry->gradient,
                         .modelData = fixed, .count = nfixed};
    thread_local std::vector<double> logX;
    if (record.gradient) {
        logX.resize(std::size_t(std::max(n, 0)));
        // The 0 for levels that are not positive is only a filler: weibullSlope reads the
        // logarithm for x above 0 alone, and the other families ignore it.
        for (int i = 0; i < n; ++i)
            logX[std::size_t(i)] = x[i] > 0.0 ? std::log(x[i]) : 0.0;
        // Taken after the resize, which may move the buffer.
        record.logX = logX.data();
    }
    return minimise(record, n, par, npar);
}

double lm_customfit(const double* x, const double* y, const double* sigma, int n, double* par,
                    const double* lower, const double* upper, int npar, const char* expression)
{
    if (!expression)
        return kFitNoModel;
    if (!customFitEvaluator()) {
        logError(QStringLiteral("lm_customfit"), QStringLiteral("no expression evaluator is installed"));
        return kFitNoModel;
    }
    // Programs read x and the parameters in single precision, so the minimiser's constants must
    // match: a step sized for doubles can vanish, as 1 + 1e-8 rounds to 1 in a float.
    lm_use_single_precision();
    // With no model set, lm_evaluate_default takes the program route. Here count is the number of
    // parameters, while in lm_fit it is the number of fixed values.
    lm_fit_record record{.x = x, .y = y, .sigma = sigma, .count = npar, .expression = expression,
                         .lower = lower, .upper = upper};
    // Declared outside the block below because the record points into it until minimise returns.
    std::vector<float> programX;
    if (CustomFitProgram* program = programFor(expression, npar)) {
        programX.resize(size_t(std::max(n, 0)));
        bool allWritable = true;
        // All or nothing: if a single x has no written form, the compiled program is left out and
        // every point of the fit is evaluated as text.
        for (int i = 0; i < n; ++i) {
            const std::optional<float> written = CustomFitProgram::asWritten(x[i]);
            allWritable = allWritable && written;
            programX[size_t(i)] = written.value_or(0.0f);
        }
        if (allWritable) {
            record.program = program;
            record.programX = programX.data();
        }
    }
    return minimise(record, n, par, npar);
}

// Fills fvec with (y - f) / sigma, or y - f when there is no sigma: y = 75, f = 70 and sigma = 2
// give 2.5. A point that the compiled program cannot evaluate falls back to the text by itself,
// while the others stay on the program.
void lm_evaluate_default(const double* par, int m_dat, double* fvec, void* data, int*)
{
    const auto* record = static_cast<const lm_fit_record*>(data);
    // A fit program takes this call's parameters once for all the points.
    CustomFitProgram* program = record->program && record->program->setParameters(par) ? record->program : nullptr;
    for (int i = 0; i < m_dat; ++i) {
        double f = 0.0;
        if (record->model)
            f = record->model(record->x[i], par, record->modelData);
        else if (!program || !program->evaluate(record->programX[i], f))
            f = evaluateAsText(record->x[i], par, record->count, record->expression);
        fvec[i] = record->y[i] - f;
        if (record->sigma)
            fvec[i] /= record->sigma[i];
    }
}

// Computes values and derivatives in one pass, so that a Jacobian asked for at the same parameters
// costs only a copy.
void lm_evaluate_with_gradient(const double* par, int m_dat, double* fvec, void* data, int*)
{
    const auto* record = static_cast<const lm_fit_record*>(data);
    GradientCache& cache = gradientCache;
    const std::size_t m = std::size_t(std::max(m_dat, 0));
    cache.values.resize(m);
    cache.gradients.resize(2 * m);
    record->gradient(m_dat, record->x, record->logX, par, record->modelData, cache.values.data(),
                     cache.gradients.data());
    for (int i = 0; i < m_dat; ++i) {
        fvec[i] = record->y[i] - cache.values[std::size_t(i)];
        if (record->sigma)
            fvec[i] /= record->sigma[i];
    }
    // Labels the cached derivatives with the parameters they belong to; lm_jacobian_default
    // compares them exactly.
    cache.par[0] = par[0];
    cache.par[1] = par[1];
}

void lm_jacobian_default(const double* par, int m_dat, int, double* fjac, int ldfjac, void* data)
{
    const auto* record = static_cast<const lm_fit_record*>(data);
    GradientCache& cache = gradientCache;
    const std::size_t m = std::size_t(std::max(m_dat, 0));
    // The cache serves only if the last evaluation was at these very parameters with as many
    // points; otherwise the derivatives are computed afresh.
    if (cache.par[0] != par[0] || cache.par[1] != par[1] || cache.gradients.size() != 2 * m) {
        cache.values.resize(m);
        cache.gradients.resize(2 * m);
        record->gradient(m_dat, record->x, record->logX, par, record->modelData, cache.values.data(),
                         cache.gradients.data());
        cache.par[0] = par[0];
        cache.par[1] = par[1];
    }
    for (int i = 0; i < m_dat; ++i) {
        // The residual is (y - f) / sigma, so its derivative is that of the model times -1 /
        // sigma: a slope of -6.25 with sigma 2 becomes 3.125.
        const double scale = record->sigma ? -1.0 / record->sigma[i] : -1.0;
        fjac[i] = cache.gradients[2 * std::size_t(i)] * scale;
        // fjac is stored by columns, ldfjac apart: alpha's column comes first, beta's second.
        fjac[i + ldfjac] = cache.gradients[2 * std::size_t(i) + 1] * scale;
    }
}

// The minimiser is given a progress callback on each run; this one does nothing, so fits run
// silently.
void lm_print_default(int, const double*, int, const double*, void*, int, int, int) {}

// One value of a user's program, by the same routes as in a fit: the compiled form if x can be
// written, the parameters are accepted and the evaluation succeeds, otherwise the text. The two
// unnamed arrays have no effect on the value.
double evaluate_custom_func(double x, const double* par, const double*, const double*, int npar,
                            const char* expression)
{
    if (!expression)
        return 0.0;
    CustomFitProgram* program = programFor(expression, npar);
    const std::optional<float> programX = CustomFitProgram::asWritten(x);
    double value = 0.0;
    if (program && programX && program->setParameters(par) && program->evaluate(*programX, value))
        return value;
    return evaluateAsText(x, par, npar, expression);
}

// Replaces every occurrence from left to right. The search goes on in the original text behind
// each match, so a replacement that contains the pattern is not expanded again. A pattern that
// does not occur gives a plain copy.
std::optional<std::string> str_replace(std::string_view text, std::string_view pattern,
                                       std::string_view replacement)
{
    try {
        std::string out;
        // An empty pattern would match at the same place for ever, since start would not move on.
        if (pattern.empty())
            return std::string(text);
        out.reserve(text.size());
        size_t start = 0;
        for (size_t at = text.find(pattern); at != std::string_view::npos;
             at = text.find(pattern, start)) {
            out.append(text.substr(start, at - start));
            out.append(replacement);
            start = at + pattern.size();
        }
        out.append(text.substr(start));
        return out;
    } catch (const std::bad_alloc&) {
        // No value means that memory ran out; evaluateAsText then gives 0 for the point.
        return std::nullopt;
    }
}

// Null brings back the expression language. While another evaluator is installed, programFor gives
// no compiled program, so every value comes from that evaluator.
void setCustomFitEvaluator(CustomFitEvaluator evaluator) { installedEvaluator.store(evaluator); }

CustomFitEvaluator customFitEvaluator()
{
    // Read once, so that the pointer tested is the one returned even if another thread installs an
    // evaluator in between.
    const CustomFitEvaluator installed = installedEvaluator.load();
    return installed ? installed : &evaluateWithExpressionLanguage;
}

}  // namespace tp
