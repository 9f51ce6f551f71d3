/*
 * Keeps a table of probabilities over (alpha, beta) cells and uses it to choose stimulus levels
 * and to learn from the answers. initBayesian lays out the axes and fills the likelihood tables,
 * which later steps only read. For a scored trial optimalBayesian turns the prior into both
 * possible posteriors for each level and selects one level; updateBayesian then copies the column
 * of the observed answer back into the prior, or holdBayesian leaves the prior alone.
 * updateBayesian therefore relies on the tables and selectedIndex of the preceding
 * optimalBayesian. bayesianGridFault builds a throwaway grid to test settings beforehand.
 */
#include "methods/trialmethods/BayesianGrid.h"

#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"


#include <algorithm>
#include <cmath>
#include <limits>

namespace tp {
namespace {

// Stands for the logarithm of 0: finite, so that a term whose weight is exactly 0 contributes 0
// instead of 0 * -inf.
const double kLogOfZero = std::log(std::numeric_limits<double>::denorm_min());

// Zero, negative numbers and NaN all fail the comparison and get the floor, about -744.4, so the
// log tables never hold NaN or minus infinity even where the likelihood is no probability.
double logOrFloor(double x)
{
    return x > 0.0 ? std::log(x) : kLogOfZero;
}

// The requested shape of one axis, with the message to log when its spacing code is unknown.
struct AxisSpec {
    double min, max;
    int count, sampling;
    const char* undefinedMessage;
};

// Needs a count of at least 2, which initBayesian checks first, because both spacings divide by
// count - 1. Linear example: 0 to 10 in 5 samples gives 0, 2.5, 5, 7.5, 10.
void buildAxis(const AxisSpec& axis, double& min, double& max, int& count, int& sampling, std::vector<double>& values)
{
    min = axis.min;
    max = axis.max;
    count = axis.count;
    sampling = axis.sampling;
    values.assign(std::size_t(count), 0.0);
    for (int i = 0; i < count; ++i) {
        if (sampling == kLinearSampling)
            values[std::size_t(i)] = min + i * (max - min) / (count - 1);
        else if (sampling == kLogSampling)
            values[std::size_t(i)] = logParam(i, min, max, count);
        else
            appLog(QString::fromLatin1(axis.undefinedMessage));
    }
}

void buildLikelihood(BayesianData& data, int tag, double missRate, double chanceLevel)
{
    const std::size_t L = std::size_t(data.levelCount);
    const std::size_t cells = std::size_t(data.alphaCount) * std::size_t(data.betaCount);
    // The starting values describe F = 0 consistently: ln F at the floor and ln(1 - F) = 0. Cells
    // skipped for want of a function keep them.
    data.likelihood.assign(cells * L, 0.0);
    data.logLikelihood.assign(cells * L, kLogOfZero);
    data.logComplement.assign(cells * L, 0.0);
    const PsychometricFunctionType function = psychometricFunctionForTag(tag);
    for (std::size_t c = 0; c < cells; ++c) {
        if (!function) {
            appLog(QStringLiteral("Undefined psychometric function!!!"));
            continue;
        }
        // Cell c is a * B + b, so division gives the alpha row and the remainder the beta column:
        // with 3 betas, cell 7 is alpha 2, beta 1.
        const double alpha = data.alphaValues[c / std::size_t(data.betaCount)];
        const double beta = data.betaValues[c % std::size_t(data.betaCount)];
        for (std::size_t l = 0; l < L; ++l) {
            const double f = function(data.levelValues[l], alpha, beta, chanceLevel, missRate);
            data.likelihood[c * L + l] = f;
            data.logLikelihood[c * L + l] = logOrFloor(f);
            data.logComplement[c * L + l] = logOrFloor(1.0 - f);
        }
    }
}

// The means of alpha and beta under the grid's current probabilities.
void computeMeans(BayesianData& data)
{
    double meanAlpha = 0.0;
    double meanBeta = 0.0;
    const std::size_t B = std::size_t(data.betaCount);
    // The sums are not divided by a total, so the prior must already sum to 1.
    for (std::size_t c = 0; c < data.prior.size(); ++c) {
        meanAlpha += data.prior[c] * data.alphaValues[c / B];
        meanBeta += data.prior[c] * data.betaValues[c % B];
    }
    data.meanAlpha = meanAlpha;
    data.meanBeta = meanBeta;
}

}  // namespace

// Tests the axes in order and names the first short one. bayesianGridFault tells the names apart
// by their first letter, so these must stay distinct.
const char* shortBayesianAxis(int alphaCount, int betaCount, int levelCount)
{
    if (alphaCount < 2)
        return "Alpha";
    if (betaCount < 2)
        return "Beta";
    if (levelCount < 2)
        return "Level";
    return nullptr;
}

// Spaces the values evenly in log10(value - min + 1); the shift by 1 lets an axis start at 0 or
// below. From 0 to 99 in 3 samples the values are 0, 9 and 99. Needs n of at least 2 and max + 1 -
// min above 0.
double logParam(int i, double min, double max, int n)
{
    return min + std::pow(10.0, i * std::log10(max + 1.0 - min) / (n - 1)) - 1.0;
}

bool initBayesian(BayesianData& data, double alphaMin, double alphaMax, int alphaCount, int alphaSampling,
                  double betaMin, double betaMax, int betaCount, int betaSampling, double levelMin, double levelMax,
                  int levelCount, int levelSampling, int tag, double missRate, double chanceLevel)
{
    // Tested before anything is written, so a refused call leaves the record's earlier contents as
    // they were.
    if (shortBayesianAxis(alphaCount, betaCount, levelCount))
        return false;
    buildAxis({alphaMin, alphaMax, alphaCount, alphaSampling, "Undefined sampling for Alpha!!!"}, data.alphaMin,
              data.alphaMax, data.alphaCount, data.alphaSampling, data.alphaValues);
    buildAxis({betaMin, betaMax, betaCount, betaSampling, "Undefined sampling for beta!!!"}, data.betaMin,
              data.betaMax, data.betaCount, data.betaSampling, data.betaValues);
    buildAxis({levelMin, levelMax, levelCount, levelSampling, "Undefined sampling for intensity!!!"}, data.levelMin,
              data.levelMax, data.levelCount, data.levelSampling, data.levelValues);

    const std::size_t cells = std::size_t(alphaCount) * std::size_t(betaCount);
    const std::size_t L = std::size_t(levelCount);
    // Every cell starts equally likely: 20 alphas by 10 betas give 200 cells of 0.005 each.
    data.prior.assign(cells, 1.0 / double(cells));
    buildLikelihood(data, tag, missRate, chanceLevel);
    data.posteriorWrong.assign(cells * L, 0.0);
    data.posteriorCorrect.assign(cells * L, 0.0);
    data.predictedCorrect.assign(L, 0.0);
    data.predictedWrong.assign(L, 0.0);
    data.expectedEntropy.assign(L, 0.0);
    data.correctSums.assign(L, 0.0);
    data.wrongSums.assign(L, 0.0);
    data.nbCorrect.assign(L, 0);
    data.nbUnsure.assign(L, 0);
    data.nbPresented.assign(L, 0);
    // A valid index until optimalBayesian makes the first real choice.
    data.selectedIndex = 0;
    data.selectedLevel = data.levelValues[0];
    // The estimate before any scored answer is the prior's.
    computeMeans(data);
    return true;
}

std::optional<UndefinedLikelihood> undefinedLikelihood(const BayesianData& data)
{
    const std::size_t L = std::size_t(data.levelCount);
    const std::size_t B = std::size_t(data.betaCount);
    // The test is written as a negation so that NaN, which fails every comparison, is caught too.
    // The index unpacks as cell, then level: with 3 betas and 4 levels, entry 30 is cell 7 at
    // level 2, hence alpha 2, beta 1.
    for (std::size_t i = 0; i < data.likelihood.size(); ++i)
        if (!(data.likelihood[i] >= 0.0 && data.likelihood[i] <= 1.0)) {
            const std::size_t cell = i / L;
            return UndefinedLikelihood{data.alphaValues[cell / B], data.betaValues[cell % B], data.levelValues[i % L]};
        }
    return std::nullopt;
}

namespace {

// The index of the range text at the end of an axis nearer to the value: its minimum or maximum.
int nearerEnd(int axis, double value, double min, double max)
{
    // Each axis owns three consecutive texts: minimum, maximum, samples. A value at the beta
    // maximum gives 3 * 1 + 1 = 4; a value midway between the ends goes to the minimum.
    return 3 * axis + (std::abs(value - min) <= std::abs(value - max) ? 0 : 1);
}

}  // namespace

std::optional<BayesianGridFault> bayesianGridFault(const double (&ranges)[9], int spacing, int tag, double missRate,
                                                   double chanceLevel)
{
    // A proportion outside 0..1 puts the function outside 0..1 wherever it reaches it.
    for (const double proportion : {missRate, chanceLevel})
        if (!(proportion >= 0.0 && proportion <= 1.0))
            return BayesianGridFault{};
    // The conversion drops the fraction, so 2.9 samples count as 2 and 1.9 as 1, which is too
    // short.
    const int counts[3] = {int(ranges[2]), int(ranges[5]), int(ranges[8])};
    if (const char* axis = shortBayesianAxis(counts[0], counts[1], counts[2]))
        return BayesianGridFault{.rangeIndex = *axis == 'A' ? 2 : *axis == 'B' ? 5 : 8, .shortAxis = axis};
    // Building a real grid, local to this call, tests exactly the axis values and likelihoods that
    // the same settings give in initBayesian, at the cost of filling all its tables.
    BayesianData grid;
    if (!initBayesian(grid, ranges[0], ranges[1], counts[0], spacing, ranges[3], ranges[4], counts[1], spacing,
                      ranges[6], ranges[7], counts[2], spacing, tag, missRate, chanceLevel))
        return std::nullopt;
    const std::optional<UndefinedLikelihood> undefined = undefinedLikelihood(grid);
    if (!undefined)
        return std::nullopt;
    // Per axis, its values at which some cell has no probability. The axis to mend is the one with
    // the fewest such values: a value out of the function's domain spoils all of its own cells but
    // only some of the other axes' values.
    const std::vector<double>* axes[3] = {&grid.alphaValues, &grid.betaValues, &grid.levelValues};
    std::vector<bool> spoilt[3] = {std::vector<bool>(std::size_t(counts[0])), std::vector<bool>(std::size_t(counts[1])),
                                   std::vector<bool>(std::size_t(counts[2]))};
    const std::size_t L = std::size_t(counts[2]);
    const std::size_t B = std::size_t(counts[1]);
    for (std::size_t i = 0; i < grid.likelihood.size(); ++i)
        if (!(grid.likelihood[i] >= 0.0 && grid.likelihood[i] <= 1.0)) {
            // One bad entry marks its alpha, its beta and its level; the divisions undo the index
            // (a * B + b) * L + l.
            spoilt[0][i / L / B] = spoilt[1][(i / L) % B] = spoilt[2][i % L] = true;
        }
    BayesianGridFault fault{.undefined = undefined};
    // Starting at 1 means an axis whose values are all spoilt is never blamed, and rangeIndex
    // stays -1 if that holds for all three. Suppose only the lowest of 20 levels fails, in every
    // cell: alpha and beta have share 1, the level axis 0.05, so text 6, the level minimum, is
    // named.
    double fewest = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const auto bad = std::count(spoilt[axis].begin(), spoilt[axis].end(), true);
        const double share = double(bad) / double(spoilt[axis].size());
        // Equality is skipped as well, so the earlier axis keeps the blame when shares are equal.
        if (share >= fewest)
            continue;
        fewest = share;
        const auto first = std::find(spoilt[axis].begin(), spoilt[axis].end(), true);
        const double value = (*axes[axis])[std::size_t(first - spoilt[axis].begin())];
        fault.rangeIndex = nearerEnd(axis, value, ranges[3 * axis], ranges[3 * axis + 1]);
    }
    return fault;
}

// Works in three passes: sums over the cells for each level, the entropies from those sums, then
// the normalised posteriors. The prior is only read here; updateBayesian changes it once the
// answer is known.
void optimalBayesian(BayesianData& data)
{
    if (!data.isBuilt())
        return;
    const std::size_t L = std::size_t(data.levelCount);
    const std::size_t cells = data.prior.size();
    double* const mc = data.predictedCorrect.data();
    double* const mw = data.predictedWrong.data();
    double* const sc = data.correctSums.data();
    double* const sw = data.wrongSums.data();
    for (std::size_t l = 0; l < L; ++l)
        mc[l] = mw[l] = sc[l] = sw[l] = 0.0;

    // Per level, the mass of each answer and sum_c w_c ln w_c of its unnormalised posterior.
    for (std::size_t c = 0; c < cells; ++c) {
        const double prior = data.prior[c];
        // A cell of probability 0 adds nothing, and its logarithm would be minus infinity, turning
        // the sums into NaN through 0 * -inf.
        if (prior == 0.0)
            continue;
        const double logPrior = std::log(prior);
        const double* const f = data.likelihood.data() + c * L;
        const double* const logF = data.logLikelihood.data() + c * L;
        const double* const logG = data.logComplement.data() + c * L;
        for (std::size_t l = 0; l < L; ++l) {
            const double w = prior * f[l];
            const double v = prior * (1.0 - f[l]);
            mc[l] += w;
            mw[l] += v;
            sc[l] += w * (logPrior + logF[l]);
            sw[l] += v * (logPrior + logG[l]);
        }
    }

    // Expected entropy: m_c H_c + m_w H_w = m_c ln m_c - S_c + m_w ln m_w - S_w; an answer of
    // probability 0 contributes nothing.
    for (std::size_t l = 0; l < L; ++l) {
        // Two cells of prior 0.5 with F 0.9 and 0.1 give each answer a mass of 0.5 and an expected
        // entropy of about 0.325. With F 0.5 in both it stays at ln 2, about 0.693, so the first
        // level is preferred.
        double expected = 0.0;
        if (mc[l] > 0.0)
            expected += mc[l] * std::log(mc[l]) - sc[l];
        if (mw[l] > 0.0)
            expected += mw[l] * std::log(mw[l]) - sw[l];
        data.expectedEntropy[l] = expected;
        // The reciprocals of the masses are kept in the sums, no longer needed as such.
        sc[l] = mc[l] > 0.0 ? 1.0 / mc[l] : 0.0;
        // A reciprocal of 0 makes the whole posterior column of an impossible answer 0 instead of
        // dividing by zero. updateBayesian recognises that case by the predicted mass, which is
        // kept apart.
        sw[l] = mw[l] > 0.0 ? 1.0 / mw[l] : 0.0;
    }

    // Cells of prior 0 are not skipped in this pass: their entries must be overwritten with 0, or
    // values from an earlier trial would remain.
    for (std::size_t c = 0; c < cells; ++c) {
        const double prior = data.prior[c];
        const double* const f = data.likelihood.data() + c * L;
        double* const correct = data.posteriorCorrect.data() + c * L;
        double* const wrong = data.posteriorWrong.data() + c * L;
        for (std::size_t l = 0; l < L; ++l) {
            correct[l] = prior * f[l] * sc[l];
            wrong[l] = prior * (1.0 - f[l]) * sw[l];
        }
    }

    // Starting from the last level with a strict comparison settles ties: entropies 0.5, 0.4, 0.4
    // select index 2, while 0.4, 0.4, 0.5 select index 0.
    std::size_t best = L - 1;
    for (std::size_t l = 0; l < L; ++l)
        if (data.expectedEntropy[l] < data.expectedEntropy[best])
            best = l;
    data.selectedIndex = long(best);
    data.selectedLevel = data.levelValues[best];
    // The presentation is counted at the choice, not at the answer, so each call adds one even if
    // no answer follows.
    ++data.nbPresented[best];
}

bool updateBayesian(BayesianData& data, int correct)
{
    if (!data.isBuilt())
        return false;
    const std::size_t L = std::size_t(data.levelCount);
    const std::size_t s = std::size_t(data.selectedIndex);
    // Counted before the test below, so a correct answer enters the tally even when the grid
    // cannot apply it.
    if (correct)
        ++data.nbCorrect[s];
    const double predicted = correct ? data.predictedCorrect[s] : data.predictedWrong[s];
    const bool applied = predicted > 0.0;
    if (applied) {
        const std::vector<double>& posterior = correct ? data.posteriorCorrect : data.posteriorWrong;
        // Cells ruled out by a long run of one answer would otherwise sink into subnormal numbers,
        // on which every later trial's arithmetic is many times slower; below this they weigh
        // nothing in any sum, and a cell of 0 is skipped.
        constexpr double kNegligible = 1e-300;
        // Copies one level's column out of the posterior table, which is already normalised. The
        // cells set to 0 are too small to need a new normalisation.
        for (std::size_t c = 0; c < data.prior.size(); ++c) {
            const double p = posterior[c * L + s];
            data.prior[c] = p < kNegligible ? 0.0 : p;
        }
    }

    computeMeans(data);
    return applied;
}

// The trial is already in nbPresented through optimalBayesian, so only the unsure tally changes
// here.
void holdBayesian(BayesianData& data)
{
    if (!data.isBuilt())
        return;
    ++data.nbUnsure[std::size_t(data.selectedIndex)];
}

void releaseBayesian(BayesianData& data)
{
    // Swapping with an empty temporary gives the memory back, which clear() need not do. The
    // counts and axis ends keep their values; only the empty prior marks the record as not built.
    for (std::vector<double>* table :
         {&data.alphaValues, &data.betaValues, &data.levelValues, &data.prior, &data.likelihood, &data.logLikelihood,
          &data.logComplement, &data.posteriorWrong, &data.posteriorCorrect, &data.predictedCorrect,
          &data.predictedWrong, &data.expectedEntropy, &data.correctSums, &data.wrongSums})
        std::vector<double>().swap(*table);
    std::vector<int>().swap(data.nbCorrect);
    std::vector<int>().swap(data.nbUnsure);
    std::vector<int>().swap(data.nbPresented);
}

bool savePrior(const QString& path, const BayesianData& data)
{
    QByteArray text;
    const std::size_t B = std::size_t(data.betaCount);
    // An unbuilt record skips the loop and writes an empty file. The format keeps six decimals, so
    // a cell of 0.005 reads 0.005000 and one below 0.0000005 reads as zero.
    for (std::size_t a = 0; a < std::size_t(data.alphaCount) && data.isBuilt(); ++a) {
        for (std::size_t b = 0; b < B; ++b)
            text += QString::asprintf("%f ", data.prior[a * B + b]).toLatin1();
        text += '\n';
    }
    return plist::replaceFileWhole(path, text);
}

// Sums each alpha's row over beta, then takes the root of the mean square minus the squared mean.
// Alphas 1 and 3 with mass 0.5 each give mean 2, mean square 5 and spread 1.
double alphaSpread(const BayesianData& data)
{
    const std::size_t betas = data.betaValues.size();
    double mean = 0.0, square = 0.0;
    for (std::size_t a = 0; a < data.alphaValues.size(); ++a) {
        double mass = 0.0;
        for (std::size_t b = 0; b < betas; ++b)
            mass += data.prior[a * betas + b];
        mean += mass * data.alphaValues[a];
        square += mass * data.alphaValues[a] * data.alphaValues[a];
    }
    // Rounding can push the difference slightly below 0 when nearly all mass sits on one alpha;
    // the clamp keeps the root from giving NaN.
    return std::sqrt(std::max(0.0, square - mean * mean));
}

// Depends on the alpha samples alone, so it stays the same as answers come in and, rounding aside,
// equals alphaSpread just after initBayesian. An empty axis gives 0.
double uniformAlphaSpread(const BayesianData& data)
{
    const double n = double(data.alphaValues.size());
    if (n == 0.0)
        return 0.0;
    double mean = 0.0, square = 0.0;
    for (double alpha : data.alphaValues) {
        mean += alpha / n;
        square += alpha * alpha / n;
    }
    return std::sqrt(std::max(0.0, square - mean * mean));
}

}  // namespace tp
