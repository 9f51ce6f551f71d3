/*
 * Presents a set of stimulus levels a fixed number of times each, in random order, and scores the
 * answers per level, with a separate tally for each instance and each scored procedure. Prerun
 * puts the current level into the run's variable, the enclosed procedures answer, and Run books
 * the answers, then picks the instance and level that the next Prerun reads from
 * constantstimulindex and levelindex. Counters of the trials left per instance and level decide
 * when an instance, and at last the method, is finished. The trial that finishes an instance
 * carries its scores, and a psychometric fit if one is set. An instance cut short gets its scores
 * so far from runEndedEarly.
 */
#include "methods/trialmethods/ConstantStimuliMethod.h"

#include "methods/estimates/EstimateRecord.h"
#include "methods/estimates/FitRefusals.h"
#include "methods/estimates/StandingPhrases.h"
#include "methods/fitting/DataSetFit.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "methods/procedures/InstanceChoice_p.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/timing/Timing.h"
#include "model/tree/CollectionExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tp {
namespace {

// A property given in percent, as a proportion.
double proportion(const Dictionary& properties, const char* key)
{
    return properties.doubleValue(QString::fromLatin1(key)) / 100.0;
}

// A level is a finite number, given as one or as text that reads wholly as one.
bool readLevel(const Value& value, float* level)
{
    // A value that is neither a number nor text leaves 0 in the level, so the return value has to
    // be checked before the level is used.
    double number = 0.0;
    bool ok = value.isNumber();
    if (ok)
        number = value.toDouble();
    else if (value.isString())
        number = value.toString().trimmed().toDouble(&ok);
    *level = float(number);
    // Finiteness is tested after narrowing to single precision: "1e39" is a finite double but
    // overflows to infinity as a float, and is refused like "inf" or "nan".
    return ok && std::isfinite(*level);
}

// The level i of n from m to M. Uniform: the product in single precision, the division and the sum in
// double. Logarithmic: the logarithm and the power in single precision, the division in double.
float generatedLevel(LevelSpacing spacing, unsigned i, unsigned n, float m, float M)
{
    // Both formulas divide by n - 1, so n must be at least 2, which readLevels checks. Uniform
    // example: 5 levels from 10 to 50 give for i = 2 the product 80, divided by 4 is 20, plus 10
    // is 30.
    if (spacing == LevelSpacing::Uniform) {
        const float product = float(i) * (M - m);
        return float(double(product) / double(n - 1) + double(m));
    }
    // The steps are logarithmic in the distance from m - 1, not in the level itself, so m may be
    // zero or negative. With m = 10, M = 109 and n = 3 the logarithm is 2, the exponents are 0, 1
    // and 2, and the levels 10, 19 and 109.
    const float exponent = float(double(float(i) * log10f(1.0f + M - m)) / double(n - 1));
    return float(double(m) - 1.0 + double(powf(10.0f, exponent)));
}

// The settings-dump line of a spacing.
QString spacingLine(LevelSpacing spacing)
{
    switch (spacing) {
    case LevelSpacing::Uniform:
        return QStringLiteral("\t\tLinear Selection");
    case LevelSpacing::Log10:
        return QStringLiteral("\t\tLog10 Selection");
    case LevelSpacing::Custom:
        return QStringLiteral("\t\tCustom Selection (through Association)");
    case LevelSpacing::Undefined:
        break;
    }
    return QStringLiteral("\t\tSelection mode (%1) not supported yet").arg(long(spacing));
}

// A family named without a direction (tags 13 to 16, 19, 22) becomes its decreasing member when the
// scores fall from the first level to the last, else its increasing one. Such a tag is the one its
// own name gives without a direction; the directed members come from the same name.
long directedTag(long tag, bool decreasing)
{
    // A tag without a name, or one that already has a direction, comes back unchanged, so the
    // scores cannot override a direction that was chosen in the settings.
    const QString family = functionName(tag);
    if (family.isNull() || functionTag(family, QString()) != tag)
        return tag;
    return functionTag(family, decreasing ? QStringLiteral("Decreasing") : QStringLiteral("Increasing"));
}

}  // namespace

// The levels and tables are filled by setUp, so an object fresh from here is not ready for Prerun
// or Run.
ConstantStimuliMethod::ConstantStimuliMethod(EventCreation& creation)
    : InstanceMethod(EventType::ConstantStimuli, creation)
{
}

// Gives null without a run, or when setUp returns false. A refusal that does not end setUp, such
// as the missing scored procedure, still yields a method.
std::unique_ptr<ConstantStimuliMethod> ConstantStimuliMethod::createEvent(EventCreation& creation)
{
    if (!creation.run)
        return nullptr;
    std::unique_ptr<ConstantStimuliMethod> method(new ConstantStimuliMethod(creation));
    if (!method->setUp(creation.properties, creation.data))
        return nullptr;
    return method;
}

bool ConstantStimuliMethod::setUpError(const QString& problem) const
{
    return MethodEvent::setUpError(QStringLiteral("Constant Stimuli"), problem);
}

// The order of steps matters: the trial list gives the number of instances, readLevels gives the
// number of levels, and initTables needs both to size its tables. A return of false makes
// createEvent drop the method.
bool ConstantStimuliMethod::setUp(const Dictionary& properties, const std::optional<Array>& data)
{
    // Without a scored procedure the method is still built, so that its settings are logged; the
    // error stops the run before its first trial.
    if (NbProcedureResponses == 0)
        refuse(MethodInvalidResponseCount, Value(QStringLiteral("0")));
    if (!setTrialsList(data))
        return false;
    // Without a trial list the method runs as a single instance, and Prerun then sets no trial
    // variables.
    NbConstantStimuli = TrialsList ? unsigned(TrialsList->count()) : 1u;
    readFitting(properties);

    const QString nameLevel = properties.stringValue(QStringLiteral("NameLevel"));
    if (nameLevel.isEmpty()) {
        refuse(ParameterNameNotSet);
        return false;
    }
    variableName = u'[' + nameLevel + u']';
    const Value existing = runContext()->getTag(variableName);
    // An existing variable of the level's name is accepted when it is an Association, whose values
    // then become the levels. Any other value is refused, since Prerun would overwrite it with the
    // level.
    const bool association =
        existing.isDictionary() && format::typeOf(existing.toDictionary()) == format::kAssociation;
    if (!existing.isNull() && !association) {
        refuse(ParameterAlreadyDeclared, Value(nameLevel));
        return false;
    }
    // As for the staircase, the factory's declaration of the level variable is kept for the run: the
    // level reads 0 without an error until its first trial sets it, and a second method of the same
    // level is refused.

    const int trials = properties.intValue(QStringLiteral("TrialsLevel"));
    // Checked while still signed: converted first, -1 would turn into a huge unsigned trial count
    // and pass.
    if (trials < 1)
        return setUpError(QStringLiteral("'TrialsLevel' is %1, but every level needs at least one trial").arg(trials));
    TrialsLevel = unsigned(trials);

    if (association)
        appLog(QStringLiteral("Method of Constant Stimuli '%1' uses Association parameter '%2'")
                   .arg(getEventName(), nameLevel));
    if (!readLevels(properties, association ? existing : Value()))
        return false;
    initTables();
    constantstimulindex = 0;
    // Every counter still stands at TrialsLevel, at least 1, so any level may come first and no
    // search for an open one is needed. NbLevels is at least 1 here because readLevels refuses an
    // empty list.
    levelindex = int(random() % NbLevels);
    return true;
}

void ConstantStimuliMethod::readFitting(const Dictionary& properties)
{
    // Tag 0 means that no fit is wanted: the result methods then report the scores and leave out
    // the fitting entries.
    FittingFunction = functionTag(properties.stringValue(QStringLiteral("FittingName")),
                                  properties.stringValue(QStringLiteral("FittingDirection")));
    // The fit works with proportions: a miss rate of 2 percent is kept as 0.02 and puts the upper
    // asymptote at 0.98.
    MissRate = proportion(properties, "MissRate");
    ChanceLevel = proportion(properties, "ChanceLevel");
    Criterion = proportion(properties, "Criterion");
}

bool ConstantStimuliMethod::readLevels(const Dictionary& properties, const Value& association)
{
    // An Association takes precedence over the "SelectionLevel" property, which is then not read.
    if (!association.isNull()) {
        SelectionLevel = LevelSpacing::Custom;
        std::vector<Value> values = association.toDictionary().arrayValue(format::kValues).values();
        // Takes the values in ascending order, since takeListedLevels keeps the first and last as
        // MinLevel and MaxLevel and a fit without a direction compares the scores at the two ends.
        // The sort works on a copy, so the Association keeps its own order.
        std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) {
            const auto order = compareValues(a, b);
            return order && *order < 0;
        });
        return takeListedLevels(values);
    }

    const QString selection = properties.stringValue(QStringLiteral("SelectionLevel"));
    SelectionLevel = levelSpacingOf(selection);
    if (SelectionLevel == LevelSpacing::Undefined)
        return setUpError(QStringLiteral("level selection '%1' is none of \"Uniform\", \"Log 10\" and \"Custom\", so "
                                         "the levels would be undefined")
                              .arg(selection));
    // A custom list is taken in the order given, and unlike generated spacing it may hold a single
    // level.
    if (SelectionLevel == LevelSpacing::Custom)
        return takeListedLevels(properties.arrayValue(QStringLiteral("Values")).values());

    const int count = properties.intValue(QStringLiteral("NbLevels"));
    if (count < kMinimumGeneratedLevels)
        return setUpError(
            QStringLiteral("'NbLevels' is %1, but uniform and logarithmic spacing need at least 2 levels").arg(count));
    NbLevels = unsigned(count);
    storeValue(this, QStringLiteral("MinLevel"), properties, &tagMinLevel, &MinLevel, nullptr);
    storeValue(this, QStringLiteral("MaxLevel"), properties, &tagMaxLevel, &MaxLevel, nullptr);
    paramVal.resize(NbLevels);
    // These are starting values: Prerun evaluates the bounds again before each trial and
    // recomputes the level it is about to present.
    for (unsigned i = 0; i < NbLevels; ++i)
        paramVal[i] = levelValue(i);
    return true;
}

bool ConstantStimuliMethod::takeListedLevels(const std::vector<Value>& values)
{
    if (values.empty())
        return setUpError(QStringLiteral("its list of levels is empty"));
    paramVal.resize(values.size());
    // The first unreadable value ends the set-up. NbLevels is changed after the loop, once every
    // value has been read.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!readLevel(values[i], &paramVal[i]))
            return setUpError(QStringLiteral("level '%1' is not a number").arg(
                values[i].isString() ? values[i].toString() : describe(values[i])));
    NbLevels = unsigned(values.size());
    // The bounds are the first and last entries, not the smallest and largest; the two agree when
    // the list is sorted.
    MinLevel = paramVal.front();
    MaxLevel = paramVal.back();
    return true;
}

void ConstantStimuliMethod::initTables()
{
    // Trials are counted per instance and level, answers also per scored procedure: 2 instances, 5
    // levels and 3 procedures need 10 counters but 30 cells in each answer table. The product is
    // widened before multiplying.
    const std::size_t cells = std::size_t(NbConstantStimuli) * NbLevels;
    levelCounters.assign(cells, TrialsLevel);
    levelScores.assign(cells * NbProcedureResponses, 0u);
    levelUnsure.assign(cells * NbProcedureResponses, 0u);
    // Counts the answers with a known code, whereas levelCounters falls with every trial. The two
    // can differ, so addStoppedResults divides by this table.
    levelAnswered.assign(cells * NbProcedureResponses, 0u);
    lastEntries.assign(NbConstantStimuli, {});
    nbtrial.assign(NbConstantStimuli, 0u);
    isconstantstimulifinished.assign(NbConstantStimuli, 0);
}

// A generated level is computed from the bounds as they stand now, so results use those evaluated
// by the latest Prerun. The level a trial really showed stays in paramVal until that level is
// presented again.
float ConstantStimuliMethod::levelValue(unsigned i) const
{
    if (!isGeneratedSpacing(SelectionLevel))
        return paramVal[i];
    return generatedLevel(SelectionLevel, i, NbLevels, MinLevel, MaxLevel);
}

// Starts at a random level and walks upward, wrapping round, to the first one with trials left.
// With counters 2, 0, 0, 1 a draw of 1 passes levels 1 and 2 and returns 3, so a level that
// follows used-up ones comes up more often. Returns -1 when the instance has no trials left.
int ConstantStimuliMethod::selectNexLevelForConstantStimuliIndex(unsigned instance) const
{
    unsigned level = unsigned(random() % NbLevels);
    for (unsigned tried = 0; tried < NbLevels; ++tried) {
        if (levelCounters[counterIndex(instance, level)] != 0)
            return int(level);
        level = (level + 1) % NbLevels;
    }
    return -1;
}

void ConstantStimuliMethod::Prerun(const std::optional<Dictionary>& info)
{
    // The information may choose the instance for the very first trial; after that Run has already
    // chosen, and its choice must not be replaced.
    const bool started = std::any_of(nbtrial.begin(), nbtrial.end(), [](unsigned n) { return n > 0; });
    if (info && !started)
        constantstimulindex = unsigned(firstInstance(info, int(NbConstantStimuli)));
    // The instance's variables are set before the bounds are evaluated, so that bounds depending
    // on them take this instance's values.
    if (TrialsList)
        setVariableWithTrialAtIndex(constantstimulindex);

    MinLevel = getVariableValue(this, tagMinLevel, MinLevel, QString(), nullptr);
    MaxLevel = getVariableValue(this, tagMaxLevel, MaxLevel, QString(), nullptr);
    // levelindex must name a level here. Run leaves it at -1 once all instances are finished, so
    // Prerun must not follow the last trial.
    const unsigned level = unsigned(levelindex);
    paramVal[level] = levelValue(level);
    runContext()->setVariableWithFloatValue(variableName, paramVal[level]);
    appLogf("Constant Stimuli #%u: level = %d, minlevel = %f, maxlevel = %f, current level = %f, level counter = %u",
            constantstimulindex, levelindex, double(MinLevel), double(MaxLevel), double(paramVal[level]),
            levelCounters[counterIndex(constantstimulindex, level)]);
}

// Maps each result to its place among the scored procedures, or to -1 if it has none. With names
// A, B, A and results A, A the slices are 0 and 2, because the second search starts at 1. An
// unmatched result does not move the starting point.
std::vector<int> ConstantStimuliMethod::resultSlices(const Array& responses) const
{
    const QStringList& names = getProcedureResponseNames();
    std::vector<int> slices;
    slices.reserve(std::size_t(responses.count()));
    // Results come in child order, so each one is looked for after the slice of the previous one:
    // procedures of the same name keep their own slices.
    qsizetype next = 0;
    for (const Value& result : responses) {
        const QString procedure = result.toDictionary().stringValue(QStringLiteral("EventName"));
        const qsizetype slice = names.indexOf(procedure, next);
        if (slice < 0) {
            appLog(QStringLiteral("Warning in Method of Constant Stimuli '%1': the response of '%2' is not scored "
                                  "(not a procedure of the method that answers a response code)")
                       .arg(getEventName(), procedure));
            slices.push_back(-1);
            continue;
        }
        slices.push_back(int(slice));
        next = slice + 1;
    }
    return slices;
}

// Unsure answers are tallied apart from the positive ones, so that the result methods can weigh
// them by half.
void ConstantStimuliMethod::score(unsigned slice, unsigned instance, unsigned level, long response)
{
    const std::size_t cell = scoreIndex(slice, instance, level);
    switch (response) {
    case ProcedureResponse::Hit:
    case ProcedureResponse::Yes:
        ++levelScores[cell];
        ++levelAnswered[cell];
        break;
    case ProcedureResponse::Miss:
    case ProcedureResponse::No:
        ++levelAnswered[cell];
        break;
    case ProcedureResponse::Unsure:
        ++levelUnsure[cell];
        ++levelAnswered[cell];
        break;
    default:
        // An unknown code leaves all three tables as they were, although Run has already taken the
        // trial off the level's counter.
        appLogf("Invalid response in Method of Constant Stimuli: %ld", response);
        break;
    }
}

void ConstantStimuliMethod::Run(const Array& responses, const std::optional<Dictionary>& withInfo,
                                double withStartTime)
{
    // Copies of the trial just run: both members are moved on to the next trial before the report
    // entries are written, and those must describe this one.
    const unsigned c = constantstimulindex;
    const unsigned l = unsigned(levelindex);

    ++nbtrial[c];
    // Cannot fall below zero, because a level is selected only while its counter is above zero.
    --levelCounters[counterIndex(c, l)];
    // Used here as a test for trials left; the level found is dropped. The call still draws a
    // random number, so removing it would shift the later draws.
    if (selectNexLevelForConstantStimuliIndex(c) < 0)
        isconstantstimulifinished[c] = 1;

    const std::vector<int> slices = resultSlices(responses);
    for (qsizetype j = 0; j < responses.count(); ++j) {
        if (slices[std::size_t(j)] < 0)
            continue;
        const unsigned slice = unsigned(slices[std::size_t(j)]);
        const long r = responses.at(j).toDictionary().intValue(QStringLiteral("Response"));
        score(slice, c, l, r);
        appLogf("response #%d: %ld\tlevelScores(%u,%u) = %u", int(j + 1), r, c, l,
                levelScores[scoreIndex(slice, c, l)]);
    }

    const InstanceChoice next = nextInstance(int(c), int(NbConstantStimuli), withInfo, [this](int i) {
        return isconstantstimulifinished[std::size_t(i)] != 0;
    });
    constantstimulindex = unsigned(next.instance);
    // Gives -1 when every instance is finished, as the chosen instance then has no open level
    // either.
    levelindex = selectNexLevelForConstantStimuliIndex(constantstimulindex);
    if (next.allFinished) {
        setEventFinished();
        appLog(QStringLiteral("ismethodfinished"));
    }

    const Dictionary trialInfo{{QStringLiteral("Level Value"), paramVal[l]}, {QStringLiteral("Level Index"), l}};
    // Holds the entries of the instance's latest trial alone, one per scored result, for
    // runEndedEarly to complete.
    lastEntries[c].clear();
    for (qsizetype j = 0; j < responses.count(); ++j) {
        if (slices[std::size_t(j)] < 0)
            continue;
        Dictionary entry = reportEntry(withStartTime, c, trialInfo);
        entry.setValue(QStringLiteral("Name"),
                       QStringLiteral("%1 (%2)").arg(
                           getEventName(), responses.at(j).toDictionary().stringValue(QStringLiteral("EventName"))));
        // True just for the trial that used up the instance's last counter, so the scores and fit
        // go into the report at that point. They are worked out separately for each procedure's
        // slice.
        if (isconstantstimulifinished[c])
            addInstanceResults(entry, unsigned(slices[std::size_t(j)]), c);
        addReport(entry);
        lastEntries[c].emplace_back(entry, unsigned(slices[std::size_t(j)]));
        LogReport(entry);
    }
}

// Finished instances are skipped because their last trial already carries the results. An instance
// that never ran has no kept entries, so nothing is written for it.
void ConstantStimuliMethod::runEndedEarly(EarlyEnd how)
{
    for (unsigned c = 0; c < NbConstantStimuli; ++c) {
        if (isconstantstimulifinished[c])
            continue;
        for (auto& [entry, slice] : lastEntries[c]) {
            addStoppedResults(entry, slice, c, how);
            LogReport(entry);
        }
    }
}

void ConstantStimuliMethod::addStoppedResults(Dictionary& entry, unsigned slice, unsigned c, EarlyEnd how) const
{
    Array levels, scoring, samples;
    unsigned answered = 0;
    for (unsigned i = 0; i < NbLevels; ++i) {
        const std::size_t cell = scoreIndex(slice, c, i);
        // Levels without an answer are left out, which also avoids a division by zero below.
        if (levelAnswered[cell] == 0)
            continue;
        levels.append(levelValue(i));
        // Relative to the answers given, not to the planned trials: 2 positive and 1 unsure out of
        // 4 answers give 62.5.
        scoring.append(float(100.0 * (levelScores[cell] + 0.5 * levelUnsure[cell]) / levelAnswered[cell]));
        samples.append(levelAnswered[cell]);
        // Sums this slice and instance alone, to match the planned total in the reason: 12 answers
        // with 5 levels of 10 trials read as "12 of 50 trials".
        answered += levelAnswered[cell];
    }
    if (answered == 0)
        return;
    entry.setValue(QStringLiteral("Levels"), levels);
    entry.setValue(QStringLiteral("Scoring"), scoring);
    entry.setValue(QStringLiteral("Nb Samples"), samples);
    entry.setValue(QStringLiteral("Type"), QStringLiteral("Constant"));
    entry.setValue(QStringLiteral("Variable Name"), getLevelName());
    if (FittingFunction == 0)
        return;
    // A fit to the first answers of a design would place a threshold the design was not run to
    // find: the scores are what the session has.
    addFit(entry, levels, scoring, samples,
           QStringLiteral("the session was %1 after %2 of %3 trials")
               .arg(how == EarlyEnd::StoppedByUser ? QStringLiteral("stopped by the user")
                                                   : QStringLiteral("stopped by an error"))
               .arg(answered)
               .arg(NbLevels * TrialsLevel));
}

// Meant for a finished instance: every counter has reached zero, so each level was shown
// TrialsLevel times and that number serves as divisor and sample count. With 10 trials, 7 positive
// and 1 unsure answer score 75.
void ConstantStimuliMethod::addInstanceResults(Dictionary& entry, unsigned slice, unsigned c) const
{
    Array levels, scoring, samples;
    for (unsigned i = 0; i < NbLevels; ++i) {
        const std::size_t cell = scoreIndex(slice, c, i);
        levels.append(levelValue(i));
        // An unsure answer counts half.
        scoring.append(float(100.0 * (levelScores[cell] + 0.5 * levelUnsure[cell]) / TrialsLevel));
        samples.append(TrialsLevel);
    }
    appLog(QStringLiteral("Scoring(%1): %2").arg(c).arg(describe(scoring)));
    entry.setValue(QStringLiteral("Levels"), levels);
    entry.setValue(QStringLiteral("Scoring"), scoring);
    entry.setValue(QStringLiteral("Nb Samples"), samples);
    entry.setValue(QStringLiteral("Type"), QStringLiteral("Constant"));
    entry.setValue(QStringLiteral("Variable Name"), getLevelName());
    if (FittingFunction != 0)
        addFit(entry, levels, scoring, samples);
}

void ConstantStimuliMethod::addFit(Dictionary& entry, const Array& levels, const Array& scoring,
                                   const Array& samples, const QString& notToBeFitted) const
{
    const QString name = getLevelName();
    const ConstantStimuliFit fit = fitConstantStimuli(
        levels, scoring, samples, ConstantStimuliFitSettings{FittingFunction, ChanceLevel, MissRate, Criterion, name},
        notToBeFitted);
    // The reason may come from the fit itself or from the caller's notToBeFitted; both are logged
    // as a warning.
    if (!fit.notFitted.isEmpty())
        logWarning(QStringLiteral("Constant Stimuli event '%1'").arg(getEventName()),
                   QStringLiteral("%1; the scores are reported without a fit").arg(fit.notFitted));
    // Written in either case, since a refused fit carries its reason and settings here.
    // "Threshold" and "Slope" are added when there is a threshold.
    entry.setValue(QStringLiteral("Fitting"), fit.fitting);
    if (!fit.threshold)
        return;
    entry.setValue(QStringLiteral("Threshold"),
                   Dictionary{{QStringLiteral("Mean"), *fit.threshold}, {QStringLiteral("Variable Name"), name}});
    entry.setValue(QStringLiteral("Slope"),
                   Dictionary{{QStringLiteral("Mean"), fit.slope}, {QStringLiteral("Variable Name"), name}});
}

namespace {

// A fit kept as no estimate: the reason first, then what the answers alone show.
ConstantStimuliFit notFittedConstantStimuli(Dictionary fitting, const std::vector<TestedLevel>& tested,
                                            double chanceLevel, const EstimateEvidence& evidence,
                                            const QString& reason)
{
    // The dictionary is a copy passed by value, so the caller's own stays unchanged.
    fitting.setValue(kNotFittedKey, reason);
    // Passing no threshold makes the judgement rest on the tested levels and the evidence alone.
    const EstimateStanding standing = judgeEstimate(std::nullopt, tested, chanceLevel, evidence);
    addStandingToFitting(fitting, standing, QStringLiteral("threshold"), scoresStepPhrase(tested, standing));
    // The missing fit is what a reader must learn first; what the answers show follows.
    const QString note = fitting.stringValue(kFittingNoteKey);
    // Has to come after addStandingToFitting, whose note is read back and put behind the reason.
    // Trimming removes the joining space when there was no note.
    fitting.setValue(kFittingNoteKey, (asSentence({notFittedPhrase(reason)}) + u' ' + note).trimmed());
    return ConstantStimuliFit{fitting, std::nullopt, 0.0, reason};
}

}  // namespace

ConstantStimuliFit fitConstantStimuli(const Array& levels, const Array& scoring, const Array& samples,
                                      const ConstantStimuliFitSettings& settings, const QString& notToBeFitted)
{
    // Needs at least one score, which both result methods ensure before calling addFit. Scores
    // from 90 down to 20 select the decreasing member; equal ends count as increasing.
    const long tag = directedTag(settings.function, scoring.first().toDouble() > scoring.last().toDouble());
    Dictionary fitting{{QStringLiteral("Chance Level"), settings.chanceLevel},
                       {QStringLiteral("Miss Rate"), settings.missRate},
                       {QStringLiteral("Criterion"), settings.criterion},
                       {QStringLiteral("FittingFunction"), int(tag)},
                       {QStringLiteral("Variable Name"), settings.variableName}};
    const std::vector<TestedLevel> tested = testedLevels(levels, scoring, &samples);
    // Works from the dictionary just filled, so the settings and the directed tag must already be
    // in it.
    EstimateEvidence evidence = evidenceOfFitting(fitting);
    // A direction chosen from the scores themselves is no prediction: a trend is weighed both ways.
    if (tag != settings.function)
        evidence.rise = Rise::Either;
    // Captures by reference and so uses the evidence as adjusted above. Every refusal comes before
    // "Alpha" and "Beta" are stored, so a refused fit never reports parameters.
    const auto refused = [&](const QString& reason) {
        return notFittedConstantStimuli(fitting, tested, settings.chanceLevel, evidence, reason);
    };
    // Placed after the settings and evidence are prepared, so that a fit ruled out by the caller
    // still reports them, but before any fitting is done.
    if (!notToBeFitted.isEmpty())
        return refused(notToBeFitted);
    // The lower and upper limits of the curve: a chance level of 0.5 and a miss rate of 0.02 give
    // 0.5 and 0.98.
    const Array asymptotes{settings.chanceLevel, 1.0 - settings.missRate};
    const std::optional<Array> fitted = fitDataSet(levels, scoring, tag, nullptr, &asymptotes);
    // A family without two free parameters (the display-gamma models) gives no psychometric fit, and
    // scores that the function cannot follow (flat ones of an observer at chance, falling ones for a
    // rising function) none either: the scores are the result, and the fit says why it is missing.
    if (!fitted || fitted->count() < 2)
        return refused(unfittableScoresReason(tag, scoring));
    const double alpha = fitted->at(0).toDouble();
    const double beta = fitted->at(1).toDouble();
    // A fit that ran away to the far end of the number line describes nothing the observer saw.
    if (const QString runaway = runawayFitReason(alpha, beta, tag, tested); !runaway.isEmpty())
        return refused(QStringLiteral("the %1 fit ran away: %2").arg(functionName(tag), runaway));
    // A fit that meets the criterion nowhere, or only where no level was near, gives no threshold:
    // it says so rather than keep its parameters without one.
    const CriterionThreshold at = thresholdAtCriterion(alpha, beta, settings.chanceLevel, settings.missRate,
                                                       settings.criterion, tag, tested);
    if (!at.found)
        return refused(QStringLiteral("the %1 fit gives no threshold: %2").arg(functionName(tag), at.refusal));
    fitting.setValue(QStringLiteral("Alpha"), alpha);
    fitting.setValue(QStringLiteral("Beta"), beta);
    // The standing is a remark on the threshold, not a further test: the threshold is returned
    // whatever the judgement says.
    addStandingToFitting(fitting, judgeEstimate(at.threshold, tested, settings.chanceLevel, evidence),
                         QStringLiteral("threshold"));
    return ConstantStimuliFit{fitting, at.threshold, at.slope, QString()};
}

void ConstantStimuliMethod::NSLog() const
{
    appLog(QStringLiteral("\tConstant Stimuli Event:"));
    appLog(QStringLiteral("\t\tNbLevels: %1").arg(NbLevels));
    appLog(QStringLiteral("\t\tTrialsLevel: %1").arg(TrialsLevel));
    appLog(QString::asprintf("\t\tMinLevel: %f", double(MinLevel)));
    appLog(QString::asprintf("\t\tMaxLevel: %f", double(MaxLevel)));
    appLog(spacingLine(SelectionLevel));
    appLog(QStringLiteral("\t\tvariableName: %1").arg(variableName));
    // Names the function as set. A direction taken from the scores is settled anew in each fit and
    // does not appear here.
    const QString function = functionName(FittingFunction);
    // "None" is a choice of the sheet: the scores are reported without a fit, and the fit's rates
    // have nothing to say.
    if (function.isNull()) {
        appLog(QStringLiteral("\t\tNo psychometric function: the scores per level are reported without a fit"));
        return;
    }
    appLog(QStringLiteral("\t\tPreferred Psychometric Function:%1").arg(function));
    logFitRates(MissRate, ChanceLevel, Criterion);
}

}  // namespace tp
