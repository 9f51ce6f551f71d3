/*
 * Estimates the alpha and beta of a psychometric function by Bayesian grids, one grid for each
 * instance, with instances that can alternate from trial to trial. Set-up checks the settings and
 * sizes the per-instance vectors, and each grid is built later, at its instance's first trial.
 * Trials then run as pairs of calls: Prerun presents a level and Run takes the answer. They share
 * instanceindex, the grid's nbTrials and presentedLevels; Prerun reads the count of trials done
 * and Run raises it. Run also picks the instance that the next Prerun serves, and finishes the
 * event once no instance is left.
 */
#include "methods/trialmethods/BayesianMethod.h"

#include "methods/estimates/EstimateRecord.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "methods/estimates/StandingPhrases.h"
#include "methods/procedures/InstanceChoice_p.h"
#include "methods/trialmethods/LevelSpacing_p.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "runner/trial/ConditionsText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace tp {
namespace {

// The keys of the nine texts of "ParametersRange", in their order.
constexpr const char* kRangeKeys[] = {"AlphaMin", "AlphaMax", "AlphaSamples", "BetaMin",    "BetaMax",
                                      "BetaSamples", "LevelMin", "LevelMax", "LevelSamples"};
// Taken from the key table, so the check on the number of texts follows the table. The size 9 in
// rangeParameters() is written out separately and has to be changed along with it.
constexpr qsizetype kRangeCount = qsizetype(std::size(kRangeKeys));

// Fixed notation with six decimals, so 0.5 reads 0.500000 in the warnings and in the settings
// dump.
QString bayesianNumber(double value) { return QString::asprintf("%f", value); }

}  // namespace

BayesianMethod::BayesianMethod(EventCreation& creation) : InstanceMethod(EventType::Bayesian, creation) {}

// Runs over every instance, including those whose grid was never built or was already released by
// buildGrid, so releaseBayesian has to accept an empty grid.
BayesianMethod::~BayesianMethod()
{
    for (BayesianData& grid : bayesiandatasets)
        releaseBayesian(grid);
}

std::unique_ptr<BayesianMethod> BayesianMethod::createEvent(EventCreation& creation)
{
    if (!creation.run)
        return nullptr;
    // The constructor is private, which std::make_unique cannot reach, hence the plain new. The
    // pointer owns the method at once, so a failed setUp destroys it on return.
    std::unique_ptr<BayesianMethod> method(new BayesianMethod(creation));
    if (!method->setUp(creation.properties, creation.data))
        return nullptr;
    return method;
}

bool BayesianMethod::setUp(const Dictionary& properties, const std::optional<Array>& data)
{
    // Comes first because TrialsList, read just below, decides the number of instances.
    if (!setUpOneResponseTrials(data))
        return false;
    NbInstances = TrialsList ? unsigned(TrialsList->count()) : 1u;
    appLogf("Nb Method Instances = %u", NbInstances);
    if (TrialsList)
        appLog(QStringLiteral("TrialsList: %1").arg(conditionsText(*TrialsList)));

    // The order counts: the first setting that fails ends the set-up, and readRanges runs only
    // with a known level variable and valid settings.
    if (!setLevelVariable(properties) || !readSettings(properties) || !readRanges(properties))
        return false;

    // The three vectors get the same length, so one instance index is valid in each of them. The
    // grids are still empty here, as their ranges may depend on trial variables that Prerun sets.
    bayesiandatasets.assign(NbInstances, BayesianData{});
    isbayesianfinished.assign(NbInstances, 0);
    presentedLevels.assign(NbInstances, 0.0f);
    instanceindex = 0;
    return true;
}

bool BayesianMethod::readSettings(const Dictionary& properties)
{
    const int trials = properties.intValue(QStringLiteral("NbTrials"));
    const int training = properties.intValue(QStringLiteral("NbTraining"));
    // Run marks an instance finished when its trial number equals NbTraining + NbMaxTrials, and
    // tests this only past the training trials. With NbMaxTrials at 0 the two conditions exclude
    // each other.
    if (trials < 1)
        return setUpError(QStringLiteral("'NbTrials' is %1, so an instance would never finish").arg(trials));
    // Tested while still signed: converted to unsigned, -1 would become a huge count and training
    // would go on.
    if (training < 0)
        return setUpError(QStringLiteral("'NbTraining' is %1, so an instance would never finish").arg(training));
    NbMaxTrials = unsigned(trials);
    NbTraining = unsigned(training);

    const QString selection = properties.stringValue(QStringLiteral("SelectionLevel"));
    const LevelSpacing spacing = levelSpacingOf(selection);
    // 0 stands for a spacing that cannot generate an axis, and is refused right below.
    SelectionLevel = isGeneratedSpacing(spacing) ? long(spacing) : 0;
    if (SelectionLevel == 0) {
        // A grid of an unknown spacing would hold zeros on every axis and estimate nothing.
        appLogf("Error in setup of Bayesian Method: Selection mode (%d) not supported yet", 0);
        return setUpError(QStringLiteral("the selection '%1' is neither 'Uniform' nor 'Log 10'").arg(selection));
    }

    const QString family = properties.stringValue(QStringLiteral("FittingName"));
    const QString direction = properties.stringValue(QStringLiteral("FittingDirection"));
    FittingFunction = functionTag(family, direction);
    if (!psychometricFunctionForTag(int(FittingFunction)))
        // Without a model every answer would leave the prior as it was, reported as a fit.
        return setUpError(
            QStringLiteral("'%1 %2' is not a psychometric function").arg(direction, family).trimmed());
    // The properties are percentages and the grid works with proportions: a miss rate of 2 is kept
    // as 0.02.
    MissRate = properties.doubleValue(QStringLiteral("MissRate")) / 100.0;
    ChanceLevel = properties.doubleValue(QStringLiteral("ChanceLevel")) / 100.0;
    Criterion = properties.doubleValue(QStringLiteral("Criterion")) / 100.0;
    return true;
}

bool BayesianMethod::readRanges(const Dictionary& properties)
{
    const Array texts = properties.arrayValue(QStringLiteral("ParametersRange"));
    // Only a shortage is refused. Texts beyond the ninth are ignored, since the loop below stops
    // at kRangeCount.
    if (texts.count() < kRangeCount)
        return setUpError(
            QStringLiteral("'ParametersRange' holds %1 texts instead of %2").arg(texts.count()).arg(kRangeCount));
    // The texts come by position but storeValue looks them up by key, so each is first filed under
    // the key of its position.
    Dictionary ranges;
    for (qsizetype i = 0; i < kRangeCount; ++i)
        ranges.setValue(QString::fromLatin1(kRangeKeys[i]), texts.at(i));
    // Entry i of this array must be the member that kRangeKeys[i] names; the shared index is the
    // only link between them.
    const std::array<RangeParameter*, 9> parameters = rangeParameters();
    for (std::size_t i = 0; i < parameters.size(); ++i)
        storeValue(this, QString::fromLatin1(kRangeKeys[i]), ranges, &parameters[i]->tag, &parameters[i]->value,
                   nullptr);

    // Counts known now are checked now; counts evaluated per instance when its grid is built.
    const auto known = [](const RangeParameter& samples) { return samples.tag ? 2 : int(samples.value); };
    // A count with an evaluation record passes as 2, the smallest valid count, and is tested again
    // in buildGrid. A plain count is cut to a whole number first, so 1.9 becomes 1 and is refused.
    return checkSampleCounts(known(AlphaSamples), known(BetaSamples), known(LevelSamples), QString());
}

// Keeps the order of kRangeKeys. Swapping two entries would silently store one parameter's text in
// another.
std::array<BayesianMethod::RangeParameter*, 9> BayesianMethod::rangeParameters()
{
    return {&AlphaMin, &AlphaMax, &AlphaSamples, &BetaMin, &BetaMax, &BetaSamples, &LevelMin, &LevelMax, &LevelSamples};
}

bool BayesianMethod::checkSampleCounts(int alphaCount, int betaCount, int levelCount, const QString& whose)
{
    const char* axis = shortBayesianAxis(alphaCount, betaCount, levelCount);
    if (!axis)
        return true;
    // The first letter of the axis name is enough to find the count to report: A for alpha, B for
    // beta, anything else for level.
    const int count = *axis == 'A' ? alphaCount : *axis == 'B' ? betaCount : levelCount;
    return setUpError(QStringLiteral("the %1 axis%2 has %3 samples; a grid needs at least 2")
                          .arg(QLatin1String(axis), whose)
                          .arg(count));
}

bool BayesianMethod::buildGrid(unsigned instance)
{
    // The results overwrite the members, so after this loop the nine values are those of the
    // instance built last. The tags stay as they were and are evaluated afresh for the next
    // instance.
    for (RangeParameter* parameter : rangeParameters())
        parameter->value = getVariableValue(this, parameter->tag, parameter->value, QString(), nullptr);
    const int alphaCount = int(AlphaSamples.value);
    const int betaCount = int(BetaSamples.value);
    const int levelCount = int(LevelSamples.value);
    appLogf("initBayesian #%u - Alpha: [%f-%f]/%d\tBeta: [%f-%f]/%d\tLevel: [%f-%f]/%d", instance,
            double(AlphaMin.value), double(AlphaMax.value), alphaCount, double(BetaMin.value), double(BetaMax.value),
            betaCount, double(LevelMin.value), double(LevelMax.value), levelCount);
    if (!checkSampleCounts(alphaCount, betaCount, levelCount, QStringLiteral(" of instance %1").arg(instance)))
        return false;
    // One spacing serves all three axes; alpha, beta and level cannot be spaced differently.
    const int spacing = int(SelectionLevel);
    BayesianData& grid = bayesiandatasets[instance];
    if (!initBayesian(grid, AlphaMin.value, AlphaMax.value, alphaCount, spacing, BetaMin.value, BetaMax.value,
                      betaCount, spacing, LevelMin.value, LevelMax.value, levelCount, spacing, int(FittingFunction),
                      MissRate, ChanceLevel))
        return false;
    // Can only be tested on a built grid, as it looks for a cell and level without a probability.
    // Releasing the grid on a find makes isBuilt() false, which is what makes Run return early for
    // this instance.
    if (const std::optional<UndefinedLikelihood> undefined = undefinedLikelihood(grid)) {
        releaseBayesian(grid);
        return setUpError(QStringLiteral("the %1 function gives no probability at alpha %2, beta %3 and level "
                                         "%4; the ranges of alpha, beta and level must keep to where it is defined")
                              .arg(functionName(FittingFunction))
                              .arg(undefined->alpha)
                              .arg(undefined->beta)
                              .arg(undefined->level));
    }
    return true;
}

void BayesianMethod::Prerun(const std::optional<Dictionary>& info)
{
    // True once any instance has a counted trial. From then on instanceindex belongs to Run, and
    // choosing a first instance again would discard its choice.
    const bool started = std::any_of(bayesiandatasets.begin(), bayesiandatasets.end(),
                                     [](const BayesianData& grid) { return grid.nbTrials > 0; });
    if (info && !started)
        instanceindex = unsigned(firstInstance(info, int(NbInstances)));
    // Must precede buildGrid, which evaluates the ranges with this instance's trial variables in
    // place.
    if (TrialsList)
        setVariableWithTrialAtIndex(instanceindex);

    const unsigned c = instanceindex;
    BayesianData& grid = bayesiandatasets[c];
    // The number of trials this instance has completed, so the coming trial is number t + 1. With
    // NbTraining at 3, t = 0, 1 and 2 are training and t = 3 is the first testing trial.
    const unsigned t = grid.nbTrials;
    if (t == 0 && !buildGrid(c))
        return;

    double level = 0.0;
    if (t < NbTraining) {
        // The remainder lies between 0 and levelCount - 1, so it is a valid index of the level
        // axis.
        level = grid.levelValues[std::size_t(random() % grid.levelCount)];
        appLogf("%u Training Intensity #%u = %f", c, t, level);
    } else if (t == NbTraining) {
        // Without training no Run has come before to choose a level, so the first one is chosen
        // here from the prior. With training, Run chose it after the last training trial.
        if (t == 0)
            optimalBayesian(grid);
        level = grid.selectedLevel;
        appLogf("* %u Testing Intensity #%u = %f", c, t, level);
    } else {
        level = grid.selectedLevel;
        appLogf("%u Testing Intensity #%u = %f", c, t, level);
    }
    // Kept as the float that goes into the level variable, so that Run reports the very value
    // presented.
    presentedLevels[c] = float(level);
    runContext()->setVariableWithFloatValue(variableName, presentedLevels[c]);
}

void BayesianMethod::Run(const Array& responses, const std::optional<Dictionary>& withInfo, double withStartTime)
{
    const unsigned c = instanceindex;
    BayesianData& grid = bayesiandatasets[c];
    // A grid refused when it was to be built has stopped the run with its error.
    if (!grid.isBuilt())
        return;
    // A training trial's level is a random one of the axis, not the grid's choice.
    const float level = presentedLevels[c];
    // Counted before the tests below, so here t is the number of the trial just run, starting from
    // 1.
    const unsigned t = ++grid.nbTrials;

    // The last training trial: its answer is dropped, but the level of the first testing trial has
    // to be ready for the next Prerun. With NbTraining at 0 this is never met, because t is at
    // least 1.
    if (t == NbTraining) {
        optimalBayesian(grid);
    } else if (t > NbTraining) {
        // The answer has to reach the grid before optimalBayesian, so that the next level is
        // chosen from the updated estimate.
        score(grid, bayesianAnswer(responses), level);
        // With 5 training and 40 testing trials this is met at t = 45. A finished instance needs
        // no further level.
        if (t == NbTraining + NbMaxTrials)
            isbayesianfinished[c] = 1;
        else
            optimalBayesian(grid);
    }

    // Follows the finished flag set above, which the callback reads; asked earlier, it could hand
    // back the instance that has just ended.
    const InstanceChoice next = nextInstance(int(c), int(NbInstances), withInfo,
                                             [this](int i) { return isbayesianfinished[std::size_t(i)] != 0; });
    // From here instanceindex means the next trial's instance. The report below must keep using c,
    // level and grid, which still belong to the trial just run.
    instanceindex = unsigned(next.instance);
    if (next.allFinished)
        setEventFinished();

    Dictionary entry = reportEntry(withStartTime);
    entry.setValue(QStringLiteral("Instance Index"), c);
    // Training trials too: the method's record holds every trial presented, each with the estimate
    // after it (the prior's until the first scored answer).
    entry.setValue(QStringLiteral("Trial Info"), Dictionary{{QStringLiteral("Index Trial"), t},
                                                            {QStringLiteral("Parameter Value"), level},
                                                            {QStringLiteral("Alpha"), float(grid.meanAlpha)},
                                                            {QStringLiteral("Beta"), float(grid.meanBeta)}});
    if (isbayesianfinished[c]) {
        entry.setValue(QStringLiteral("Fitting"), fitting(grid));
        entry.setValue(QStringLiteral("Type"), QStringLiteral("Bayesian"));
    }
    addReport(entry);
    LogReport(entry);
}

// Passes one testing answer to the grid. The level serves only for the warning text; the grid is
// told just right or wrong.
void BayesianMethod::score(BayesianData& grid, BayesianAnswer answer, float level)
{
    if (answer == BayesianAnswer::Unsure) {
        appLog(QStringLiteral("Unsure Response"));
        holdBayesian(grid);
        return;
    }
    const bool correct = answer == BayesianAnswer::Correct;
    appLog(correct ? QStringLiteral("Correct Response") : QStringLiteral("Wrong Response"));
    // A false return means that the answer had probability 0 under the grid. The run goes on with
    // a warning, and the trial still counts, as Run has already raised nbTrials.
    if (!updateBayesian(grid, correct ? 1 : 0))
        runContext()->LogWarning(
            QStringLiteral("Warning in Bayesian event '%1': the grid gave a %2 answer at level %3 a probability "
                           "of 0; its estimate is left unchanged")
                .arg(getEventName(), correct ? QStringLiteral("correct") : QStringLiteral("wrong"),
                     bayesianNumber(level)));
}

Dictionary BayesianMethod::fitting(const BayesianData& grid) const
{
    return bayesianFitting(grid, BayesianFitSettings{FittingFunction, ChanceLevel, MissRate, Criterion, getLevelName(),
                                                     NbTraining, NbMaxTrials});
}

// Reads only the first record of the list. Codes without a case of their own fall to the default
// and count as wrong.
BayesianAnswer bayesianAnswer(const Array& responses)
{
    if (responses.isEmpty())
        return BayesianAnswer::Wrong;
    const Dictionary record = responses.first().toDictionary();
    const long code = record.intValue(QStringLiteral("Response"));
    switch (code) {
    case ProcedureResponse::Hit:
    case ProcedureResponse::CorrectRejection:
    case ProcedureResponse::Test:
    case ProcedureResponse::Yes:
        return BayesianAnswer::Correct;
    case ProcedureResponse::Unsure:
        return BayesianAnswer::Unsure;
    case ProcedureResponse::Miss:
        // A yes/no scored against its signal gives an unsure answer the code of a miss.
        return record.boolValue(QStringLiteral("Unsure")) ? BayesianAnswer::Unsure : BayesianAnswer::Wrong;
    default:
        return BayesianAnswer::Wrong;
    }
}

Dictionary bayesianFitting(const BayesianData& grid, const BayesianFitSettings& settings)
{
    Array levels, scoring, samples;
    for (std::size_t l = 0; l < grid.levelValues.size(); ++l) {
        const int presented = grid.nbPresented[l];
        // An unsure answer adds half a correct one. With 10 trials at a level, 6 correct and 2
        // unsure, counted is 7 and the score 70.
        const double counted = grid.nbCorrect[l] + 0.5 * grid.nbUnsure[l];
        levels.append(float(grid.levelValues[l]));
        // A level never presented scores 0, which also avoids a division by zero. Its 0 in "Nb
        // Samples" tells it from a level where every answer was wrong.
        scoring.append(presented ? float(counted * 100.0 / presented) : 0.0f);
        samples.append(presented);
    }
    Dictionary fitting{{QStringLiteral("Alpha"), grid.meanAlpha},
                       {QStringLiteral("Beta"), grid.meanBeta},
                       {QStringLiteral("Chance Level"), settings.chanceLevel},
                       {QStringLiteral("Miss Rate"), settings.missRate},
                       {QStringLiteral("Criterion"), settings.criterion},
                       {QStringLiteral("FittingFunction"), int(settings.tag)},
                       {QStringLiteral("Variable Name"), settings.variableName},
                       {QStringLiteral("Levels"), levels},
                       {QStringLiteral("Scoring"), scoring},
                       {QStringLiteral("Nb Samples"), samples},
                       {kTrainingTrialsKey, settings.trainingTrials},
                       {kAlphaPosteriorStdKey, alphaSpread(grid)},
                       {kAlphaPriorStdKey, uniformAlphaSpread(grid)}};
    // Alpha is the estimate, and the levels tested are those of the scored trials: the training
    // trials' levels and answers never reached the grid.
    const std::vector<TestedLevel> tested = testedLevels(levels, scoring, &samples);
    // Comes last because evidenceOfFitting reads the dictionary filled above; entries added after
    // this call would not reach the judgement.
    addStandingToFitting(fitting,
                         judgeEstimate(grid.meanAlpha, tested, settings.chanceLevel, evidenceOfFitting(fitting)),
                         QStringLiteral("alpha"),
                         scoredTrialsPhrase(int(settings.trainingTrials), int(settings.scoredTrials)));
    return fitting;
}

// For an evaluated parameter the text to evaluate is shown, not the number, since buildGrid
// replaces the number for each instance.
QString BayesianMethod::rangeText(const RangeParameter& parameter) const
{
    return parameter.tag ? parameter.tag->stringValue(QStringLiteral("Value")) : bayesianNumber(parameter.value);
}

void BayesianMethod::NSLog() const
{
    const auto line = [](const QString& text) { appLog(text); };
    line(QStringLiteral("\tBayesian Event:"));
    line(QStringLiteral("\t\tvariableName: %1").arg(variableName));
    line(QStringLiteral("\t\tNumber of Testing Trials: %1").arg(NbMaxTrials));
    line(QStringLiteral("\t\tNumber of Training Trials: %1").arg(NbTraining));
    if (SelectionLevel == kLinearSampling)
        line(QStringLiteral("\t\tLinear Selection"));
    else if (SelectionLevel == kLogSampling)
        line(QStringLiteral("\t\tLog10 Selection"));
    else
        line(QStringLiteral("\t\tSelection mode (%1) not supported yet").arg(SelectionLevel));
    line(QStringLiteral("\t\tvariableName: %1").arg(variableName));
    // One formatter for the three axes. Sample counts pass through rangeText too, so a plain count
    // of 20 reads 20.000000.
    const auto axis = [&](const char* label, const RangeParameter& min, const RangeParameter& max,
                          const RangeParameter& samples) {
        line(QStringLiteral("\t\t%1: [%2,%3] with %4 samples")
                 .arg(QLatin1String(label), rangeText(min), rangeText(max), rangeText(samples)));
    };
    axis("Alpha", AlphaMin, AlphaMax, AlphaSamples);
    axis("Beta", BetaMin, BetaMax, BetaSamples);
    axis("Level", LevelMin, LevelMax, LevelSamples);
    const QString model = functionName(FittingFunction);
    line(model.isNull() ? QStringLiteral("\t\tNo Model defined: this should be an error!!!")
                        : QStringLiteral("\t\t%1 Model").arg(model));
    logFitRates(MissRate, ChanceLevel, Criterion);
}

}  // namespace tp
