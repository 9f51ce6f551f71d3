#pragma once
// The grid of the Bayesian method: candidate (alpha, beta) pairs of a psychometric function with
// their probabilities, and candidate stimulus levels. Before each scored trial optimalBayesian picks
// the level whose answer is expected to leave the least uncertainty (the minimum expected entropy of
// the posterior); after the trial updateBayesian replaces the prior by the posterior of the answer.
// Everything is computed in double precision.
//
// The likelihood never changes, so its logarithms (of F and of 1 - F) are taken once when the grid
// is built: the entropy of a posterior then follows from sums over the cells without a logarithm per
// cell and level,
//     sum_c q_c ln q_c = (1/m) sum_c w_c (ln prior_c + ln F_c) - ln m,  q_c = w_c / m,  w_c = prior_c F_c,
// and the same for the wrong answer with 1 - F.

#include "methods/trialmethods/LevelSpacing_p.h"

#include <QString>

#include <optional>
#include <vector>

namespace tp {

struct BayesianData {
    // The alpha axis: its ends, sample count A, spacing (1 linear, 2 logarithmic) and samples.
    double alphaMin = 0.0, alphaMax = 0.0;
    int alphaCount = 0;
    int alphaSampling = 0;
    std::vector<double> alphaValues;
    // The beta axis, B samples.
    double betaMin = 0.0, betaMax = 0.0;
    int betaCount = 0;
    int betaSampling = 0;
    std::vector<double> betaValues;
    // The level (intensity) axis, L samples.
    double levelMin = 0.0, levelMax = 0.0;
    int levelCount = 0;
    int levelSampling = 0;
    std::vector<double> levelValues;

    // Probability of cell (a, b) at a * B + b; sums to 1.
    std::vector<double> prior;
    // F(level l; alpha a, beta b) at (a * B + b) * L + l, and its logarithms ln F and ln(1 - F) (a
    // finite floor where F is 0 or 1).
    std::vector<double> likelihood;
    std::vector<double> logLikelihood;
    std::vector<double> logComplement;
    // The posterior of each cell after a wrong or a correct answer at level l, same index, as the
    // last optimalBayesian filled them.
    std::vector<double> posteriorWrong;
    std::vector<double> posteriorCorrect;
    // Per level, from the last optimalBayesian: the predicted probability of a correct and of a
    // wrong answer, and the expected entropy of the posterior.
    std::vector<double> predictedCorrect;
    std::vector<double> predictedWrong;
    std::vector<double> expectedEntropy;

    // Correct scored answers, unsure ones (each counted half correct) and scored trials per level.
    std::vector<int> nbCorrect;
    std::vector<int> nbUnsure;
    std::vector<int> nbPresented;
    // Trials run by the instance, training trials included (kept by the method).
    unsigned nbTrials = 0;
    // The level chosen for the next scored trial.
    long selectedIndex = 0;
    double selectedLevel = 0.0;
    // Posterior means after the last update; the prior's means before the first.
    double meanAlpha = 0.0, meanBeta = 0.0;

    // Sums per level of the last optimalBayesian (its scratch storage, made with the grid).
    std::vector<double> correctSums;
    std::vector<double> wrongSums;

    bool isBuilt() const { return !prior.empty(); }
};

// Spacing codes of an axis, those of the methods' level spacings.
inline constexpr int kLinearSampling = int(LevelSpacing::Uniform);
inline constexpr int kLogSampling = int(LevelSpacing::Log10);

// The axis ("Alpha", "Beta", "Level") whose sample count is below 2, or null when every axis can be
// built: the spacing divides by the count - 1, and a single level leaves nothing to choose.
const char* shortBayesianAxis(int alphaCount, int betaCount, int levelCount);

// Builds the axes, the uniform prior, the likelihood of the psychometric function of the tag (gamma
// the chance level, delta the miss rate, both proportions) and the posterior tables, and zeroes the
// counters. An axis of an unknown spacing logs per value and holds zeros; a tag that is not one of
// the twelve psychometric functions logs per cell and leaves F at 0. False, with the record left
// unbuilt, when an axis has fewer than 2 samples (shortBayesianAxis).
bool initBayesian(BayesianData& data, double alphaMin, double alphaMax, int alphaCount, int alphaSampling,
                  double betaMin, double betaMax, int betaCount, int betaSampling, double levelMin, double levelMax,
                  int levelCount, int levelSampling, int tag, double missRate, double chanceLevel);

// A cell and level of a built grid at which the psychometric function gives no probability.
struct UndefinedLikelihood {
    double alpha, beta, level;
};
// The first cell and level (in table order) whose likelihood is not a probability: not a number
// where the function is not defined (a Weibull at alpha 0 and level 0, a logistic at beta 0 and its
// own alpha), or a number outside 0..1 (a Weibull at a negative level, a negative miss rate). Such a
// value would make its level look perfectly informative and every answer there unusable, so a grid
// that holds one cannot estimate anything.
std::optional<UndefinedLikelihood> undefinedLikelihood(const BayesianData& data);

// Where a grid of numbers cannot estimate anything, said in the terms of the nine texts of its
// ranges (alpha minimum, maximum and samples, then beta's and the level's, as the method stores
// them): the text to change, -1 when none of them; the axis short of samples, or the first cell and
// level without a probability. A miss rate or chance level outside 0..1 is a fault of neither.
struct BayesianGridFault {
    int rangeIndex = -1;
    const char* shortAxis = nullptr;
    std::optional<UndefinedLikelihood> undefined = std::nullopt;
};
// The fault of the grid the nine numbers, the spacing, the function's tag, the miss rate and the
// chance level (proportions) build, none when it can be built and gives a probability everywhere.
// A value without a probability is laid to the axis with the smallest share of values at which some
// cell has none (the first of alpha, beta and level among equal shares), at the end of the axis
// nearer to the first such value: a Weibull's alpha of 0 beside a level of 0 is the alpha minimum's
// fault, a negative level the level minimum's, a logistic's slope of 0 the slope minimum's. When
// every value of every axis has such a cell, no range text is to blame either.
std::optional<BayesianGridFault> bayesianGridFault(const double (&ranges)[9], int spacing, int tag, double missRate,
                                                   double chanceLevel);

// Fills both posterior tables, chooses the level of minimum expected entropy (the last level unless
// an earlier one is strictly lower; among earlier equal minima the lowest index) and counts it
// presented.
void optimalBayesian(BayesianData& data);

// Applies the answer observed at the selected level: counts a correct one, makes its posterior the
// prior and computes the posterior means. An answer that the grid predicted with probability 0 has no
// posterior: the prior is left unchanged and the answer is false, for the caller to warn.
bool updateBayesian(BayesianData& data, int correct);

// Counts an unsure answer at the selected level, half correct. An answer as likely right as wrong
// has a likelihood of a half in every cell, so the posterior is the prior: the grid is left as it
// was, and the next level is chosen from it again.
void holdBayesian(BayesianData& data);

// The standard deviation of alpha under the current prior (the posterior after the last update),
// and under the uniform prior the grid starts from: how much the answers narrowed the estimate.
double alphaSpread(const BayesianData& data);
double uniformAlphaSpread(const BayesianData& data);

// Frees every table; the record reads as not built.
void releaseBayesian(BayesianData& data);

// The i-th of n values from min to max spaced by a constant factor in (value - min + 1).
double logParam(int i, double min, double max, int n);

// Writes the prior as text, one line per alpha value with the B values of its row each written
// "%f " (replacing the file, whole or not at all). False when the file cannot be written.
bool savePrior(const QString& path, const BayesianData& data);

}  // namespace tp
