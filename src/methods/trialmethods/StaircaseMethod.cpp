/*
 * Runs one or more interleaved adaptive tracks that lower the level after enough right answers and
 * raise it after enough wrong ones. Set-up checks the settings and creates one Instance per
 * trial-list entry; each trial then goes through Prerun, which writes the current track's level
 * into the level variable, and Run, which scores the answer, steps the level and picks the next
 * track. Levels at which a track turns are summed in its Instance, and threshold turns those sums
 * into a mean and a spread once the track ends. Prerun and Run share staircaseindex, so they must
 * alternate.
 */
#include "methods/trialmethods/StaircaseMethod.h"

#include "methods/procedures/InstanceChoice_p.h"
#include "methods/procedures/ProcedureResponse.h"
#include "model/files/Log.h"
#include "model/numerics/NumericHelpers.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "runner/session/EstimateOutcome.h"
#include "runner/trial/ConditionsText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>

namespace tp {
namespace {

constexpr long kAbsoluteSteps = 1;
constexpr long kRelativeSteps = 2;
constexpr long kGeometric = 1;
constexpr long kLimitNone = 0;
constexpr long kLimitClamp = 1;
constexpr long kLimitAbort = 2;

// A property text and the code it names.
struct NamedCode {
    const char* text;
    long code;
};

// Code 0 is also the fallback readProperties passes for these first two tables, so a missing or
// unknown text means an arithmetic mean and troughs alone.
constexpr NamedCode kMeanCalculations[] = {{"Arithmetic", 0}, {"Geometric", kGeometric}};
constexpr NamedCode kTroughsPeaks[] = {{"Troughs", 0}, {"Peaks", 1}, {"Troughs & Peaks", 2}};
constexpr NamedCode kLimitModes[] = {{"None", kLimitNone}, {"Clamp", kLimitClamp}, {"Abort", kLimitAbort}};

long codeOf(std::span<const NamedCode> table, const QString& text, long fallback)
{
    for (const NamedCode& entry : table)
        if (text == QLatin1String(entry.text))
            return entry.code;
    return fallback;
}

QString textOf(std::span<const NamedCode> table, long code)
{
    for (const NamedCode& entry : table)
        if (entry.code == code)
            return QString::fromLatin1(entry.text);
    return {};
}

// Which reversals enter the estimate.
bool troughsCount(long troughsPeaks) { return troughsPeaks == 0 || troughsPeaks == 2; }
bool peaksCount(long troughsPeaks) { return troughsPeaks == 1 || troughsPeaks == 2; }

bool isWrong(long code) { return code == ProcedureResponse::Miss || code == ProcedureResponse::Standard; }

// The upper and lower level limits: their keys, the warning of an abort and the settings-dump
// lines of their modes (none, clamp, abort).
struct LimitSide {
    const char* valueKey;
    const char* modeKey;
    const char* abortWarning;
    // Indexed by the mode code, so the order must stay none, clamp, abort (0, 1, 2).
    const char* modeLines[3];
};

constexpr LimitSide kUpperLimit{"MaximumValue",
                                "MaximumMode",
                                "The staircase '%1' aborted because the parameter '%2' exceeded %3!",
                                {"\t\t\tNo maximum constraint", "\t\t\tMaximum value (%1) constrained to clamping",
                                 "\t\t\tReaching maximum value (%1) triggers abortion"}};
constexpr LimitSide kLowerLimit{"MinimumValue",
                                "MinimumMode",
                                "The staircase '%1' aborted because the parameter '%2' went below %3!",
                                {"\t\t\tNo minimum constraint", "\t\t\tMinimum value (%1) constrained to clamping",
                                 "\t\t\tReaching minimum value (%1) triggers abortion"}};

QString staircaseNumber(double value) { return QString::asprintf("%f", value); }

using Ending = StaircaseMethod::Ending;

const char* endingText(Ending ending)
{
    switch (ending) {
    case Ending::LastReversal: return estimate::kLastReversal;
    case Ending::AboveMaximum: return estimate::kAboveMaximum;
    case Ending::BelowMinimum: return estimate::kBelowMinimum;
    case Ending::StoppedByUser: return estimate::kStoppedByUser;
    case Ending::StoppedByError: return estimate::kStoppedByError;
    case Ending::Running: break;
    }
    return "";
}

}  // namespace

StaircaseMethod::StaircaseMethod(EventCreation& creation) : InstanceMethod(EventType::Staircase, creation) {}

std::unique_ptr<StaircaseMethod> StaircaseMethod::createEvent(EventCreation& creation)
{
    if (!creation.run)
        return nullptr;
    std::unique_ptr<StaircaseMethod> method(new StaircaseMethod(creation));
    if (!method->setUp(creation.properties, creation.data))
        return nullptr;
    return method;
}

bool StaircaseMethod::setUp(const Dictionary& properties, const std::optional<Array>& data)
{
    if (!setUpOneResponseTrials(data))
        return false;
    // Since an empty list has just been refused, there is at least one staircase and instances[0]
    // exists below. Repeated entries are numbered before the first entry's variables are set, so
    // that "Instance" is among them.
    NbStaircases = TrialsList ? unsigned(TrialsList->count()) : 1u;
    numberRepeatedEntries();
    readProperties(properties);

    // The properties must have been read by now, because the check uses NbGood and NbWrong as
    // stored, and initInstances needs the start value and the first step rate.
    if (!setLevelVariable(properties) || !checkEndingSettings(properties))
        return false;
    initInstances();

    staircaseindex = 0;
    runContext()->setVariableWithFloatValue(variableName, instances[0].paramVal);
    if (TrialsList)
        setVariableWithTrialAtIndex(0);
    return true;
}

void StaircaseMethod::numberRepeatedEntries()
{
    if (!TrialsList)
        return;
    // Comparison runs on a copy of the values, so numbering one entry cannot make it differ from
    // its neighbour. Only adjacent equal entries form a group: a list A, A, B, A gets "Instance" 1
    // and 2 on the first two entries and none on B or the last A.
    const std::vector<Value> original = TrialsList->values();
    const std::size_t n = original.size();
    std::size_t first = 0;
    while (first < n) {
        std::size_t end = first + 1;
        while (end < n && original[end] == original[end - 1])
            ++end;
        if (end - first >= 2)
            for (std::size_t k = first; k < end; ++k) {
                // The entry is copied before it is numbered, since TrialsList is a shallow copy
                // and the trial design's own dictionaries must stay unchanged.
                Dictionary numbered = original[k].toDictionary().deepMutableCopy();
                numbered.setValue(QStringLiteral("Instance"), int(k - first + 1));
                TrialsList->replace(qsizetype(k), numbered);
            }
        first = end;
    }
}

void StaircaseMethod::readProperties(const Dictionary& properties)
{
    FirstReversal = unsigned(properties.intValue(QStringLiteral("FirstReversal")));
    LastReversal = unsigned(properties.intValue(QStringLiteral("LastReversal")));
    IncRate = properties.floatValue(QStringLiteral("IncRate"));
    DecRateAfterFirstReversal = properties.floatValue(QStringLiteral("DecRateAfterFirstReversal"));
    DecRateBeforeFirstReversal = properties.floatValue(QStringLiteral("DecRateBeforeFirstReversal"));
    // Any text other than "Absolute" selects relative steps, in which the rates are percentages of
    // the current level.
    StepSizeType = properties.stringValue(QStringLiteral("StepSize")) == QLatin1String("Absolute") ? kAbsoluteSteps
                                                                                                   : kRelativeSteps;
    MeanCalculation = codeOf(kMeanCalculations, properties.stringValue(QStringLiteral("MeanCalculation")), 0);
    TroughsPeaks = codeOf(kTroughsPeaks, properties.stringValue(QStringLiteral("TroughsPeaks")), 0);

    storeValue(this, QStringLiteral("NbGood"), properties, &tagNbGood, &NbGood, nullptr);
    storeValue(this, QStringLiteral("NbWrong"), properties, &tagNbWrong, &NbWrong, nullptr);
    storeValue(this, QStringLiteral("InitValue"), properties, &tagInitValue, &InitValue, nullptr);
    storeValue(this, QStringLiteral("RangeValue"), properties, &tagRangeValue, &RangeValue, nullptr);
    for (auto [side, limit] : {std::pair{&kUpperLimit, &Maximum}, std::pair{&kLowerLimit, &Minimum}}) {
        const QString valueKey = QString::fromLatin1(side->valueKey);
        if (properties.contains(valueKey))
            storeValue(this, valueKey, properties, &limit->tag, &limit->value, nullptr);
        else
            limit->mode = kLimitNone;
        // An unknown mode text leaves the mode as it stands.
        limit->mode = codeOf(kLimitModes, properties.stringValue(QString::fromLatin1(side->modeKey)), limit->mode);
    }
    const QString catchKey = QStringLiteral("CatchProportion");
    CatchProportion = properties.contains(catchKey) ? unsigned(properties.intValue(catchKey)) : 0u;
}

bool StaircaseMethod::checkEndingSettings(const Dictionary& properties)
{
    // An instance ends when its trough reversals reach "LastReversal", counted after wrong answers:
    // below 1 it would run until the user stops it. A level moves only when a run of answers reaches
    // "NbGood" or "NbWrong" (whole numbers); below 1 it never would. Values evaluated per trial are
    // not known here.
    struct Setting {
        const char* key;
        double value;
        bool known;
        const char* consequence;
    };
    // "LastReversal" is read again as a signed number because the member is unsigned: a setting of
    // -1 would appear there as a huge count and pass the test.
    const Setting settings[] = {
        {"LastReversal", double(properties.intValue(QStringLiteral("LastReversal"))), true,
         "the staircase would never end"},
        {"NbGood", double(NbGood), !tagNbGood, "the level would never move down"},
        {"NbWrong", double(NbWrong), !tagNbWrong, "the level would never move up"},
    };
    for (const Setting& setting : settings)
        if (setting.known && std::trunc(setting.value) < 1.0)
            return setUpError(QStringLiteral("Staircase"), QStringLiteral("'%1' is %2, so %3")
                                                               .arg(QLatin1String(setting.key))
                                                               .arg(setting.value)
                                                               .arg(QLatin1String(setting.consequence)));
    return true;
}

bool StaircaseMethod::drawCatchTrial() const
{
    // The remainder lies between 0 and 99, so a proportion of 20 is met by the 20 values 0 to 19,
    // a proportion of 0 by none and 100 by all of them.
    return long(CatchProportion) > random() % 100;
}

void StaircaseMethod::initInstances()
{
    instances.assign(NbStaircases, Instance{});
    for (Instance& s : instances) {
        // This level serves the first write of the level variable and the settings dump; Prerun
        // draws a new one before the instance's first trial, when settings evaluated per trial can
        // be read.
        s.paramVal = InitValue + uniformdist(RangeValue);
        s.paramRate = DecRateBeforeFirstReversal;
        s.iscatchtrial = drawCatchTrial();
    }
}

float StaircaseMethod::applyLimit(Instance& s, float level, bool upper, bool warn)
{
    const LimitSide& side = upper ? kUpperLimit : kLowerLimit;
    LevelLimit& limit = upper ? Maximum : Minimum;
    if (limit.mode == kLimitNone)
        return level;
    // The limit is evaluated at each use, so a limit given as a parameter follows its current
    // value.
    limit.value = getVariableValue(this, limit.tag, limit.value, QString(), nullptr);
    const bool beyond = upper ? level > limit.value : level < limit.value;
    // Clamping changes the level and lets the track go on: with a maximum of 100, a step to 112
    // gives 100.
    if (limit.mode == kLimitClamp)
        return upper ? std::min(level, limit.value) : std::max(level, limit.value);
    if (limit.mode == kLimitAbort && beyond) {
        // Abort mode returns the level unchanged and ends the track instead. The first ending
        // found is kept, so a start level outside both limits is recorded as above the maximum,
        // the side Prerun tests first.
        s.isstaircasefinished = true;
        if (s.ending == Ending::Running)
            s.ending = upper ? Ending::AboveMaximum : Ending::BelowMinimum;
        if (warn)
            runContext()->LogWarning(
                QString::fromLatin1(side.abortWarning).arg(getEventName(), variableName, staircaseNumber(limit.value)));
    }
    return level;
}

void StaircaseMethod::Prerun(const std::optional<Dictionary>& info)
{
    const bool started = std::any_of(instances.begin(), instances.end(), [](const Instance& s) { return s.nbtrial > 0; });
    // The choice is made once, before any instance has run a trial; from then on Run sets the
    // index, and choosing here again would overrule it.
    if (info && !started)
        staircaseindex = unsigned(firstInstance(info, int(NbStaircases)));
    // The instance's variables are set before the evaluations below, so that settings evaluated
    // per trial are read with this instance's values in place.
    if (TrialsList)
        setVariableWithTrialAtIndex(staircaseindex);

    Instance& s = instances[staircaseindex];
    // The start level is drawn on the instance's own first trial, which with several interleaved
    // instances can come long after the method's first. Run counts the trial, so the level is not
    // drawn again.
    if (s.nbtrial == 0) {
        InitValue = getVariableValue(this, tagInitValue, InitValue, QString(), nullptr);
        RangeValue = getVariableValue(this, tagRangeValue, RangeValue, QString(), nullptr);
        float level = InitValue + uniformdist(RangeValue);
        // A start level beyond a limit in abort mode ends the instance after this trial, silently.
        level = applyLimit(s, level, true, false);
        level = applyLimit(s, level, false, false);
        s.paramVal = level;
    }
    // A catch trial presents level 0, while paramVal keeps the track's level for the trial after
    // it.
    runContext()->setVariableWithFloatValue(variableName, s.iscatchtrial ? 0.0f : s.paramVal);
    NbGood = getVariableValue(this, tagNbGood, NbGood, QString(), nullptr);
    NbWrong = getVariableValue(this, tagNbWrong, NbWrong, QString(), nullptr);
}

bool StaircaseMethod::inReversalWindow(const Instance& s) const
{
    // Both ends belong to the window, and nbreversal counts troughs alone. With FirstReversal 2
    // and LastReversal 4, troughs 2, 3 and 4 count, as do the peaks that follow troughs 2 and 3;
    // the track ends at trough 4, so "Troughs & Peaks" gives 5 samples.
    return FirstReversal <= s.nbreversal && s.nbreversal <= LastReversal;
}

void StaircaseMethod::accumulate(Instance& s, float x) const
{
    // Sums of the values and of their squares are all that threshold needs, so the levels
    // themselves are not stored. For the geometric mean the sums hold logarithms, taken of the
    // absolute value because a negative level has none.
    if (MeanCalculation == kGeometric) {
        const float logLevel = std::log(std::fabs(x));
        s.paramAverage += logLevel;
        s.paramStd += logLevel * logLevel;
    } else {
        s.paramAverage += x;
        s.paramStd += x * x;
    }
    ++s.nballreversals;
}

void StaircaseMethod::stepDown(Instance& s, float x)
{
    // The flag is set by stepUp, so a step down that finds it set has turned at a peak, and x is
    // the level of that peak. A peak does not raise nbreversal; it is judged by the number of
    // troughs passed so far.
    if (s.peakreversal) {
        if (inReversalWindow(s) && peaksCount(TroughsPeaks)) {
            ++s.nbpeakreversal;
            accumulate(s, x);
        }
        s.peakreversal = false;
    }
    // From level 50 with a rate of 20, a relative step goes to 40 and an absolute one to 30.
    // Moving down can pass only the lower limit, so that is the one applied.
    const float level = StepSizeType == kRelativeSteps ? x * (1.0f - s.paramRate / 100.0f) : x - s.paramRate;
    s.paramVal = applyLimit(s, level, false, true);
    s.troughreversal = true;
    s.nbright = 0;
    s.nbwrong = 0;
}

void StaircaseMethod::stepUp(Instance& s, float x)
{
    if (s.troughreversal) {
        // A step up after a step down marks a trough. The count rises before the window test, so
        // the trough numbered FirstReversal is itself included.
        ++s.nbreversal;
        if (inReversalWindow(s) && troughsCount(TroughsPeaks))
            accumulate(s, x);
        // The first trough switches the track to its later decrease rate; setting it again at
        // later troughs changes nothing. Steps up use IncRate throughout.
        s.paramRate = DecRateAfterFirstReversal;
        s.troughreversal = false;
    }
    // From level 50 with IncRate 20, a relative step goes to 60 and an absolute one to 70.
    const float level = StepSizeType == kRelativeSteps ? x * (1.0f + IncRate / 100.0f) : x + IncRate;
    s.paramVal = applyLimit(s, level, true, true);
    s.peakreversal = true;
    s.nbright = 0;
    s.nbwrong = 0;
}

void StaircaseMethod::Run(const Array& responses, const std::optional<Dictionary>& withInfo, double withStartTime)
{
    const unsigned c = staircaseindex;
    Instance& s = instances[c];
    const float x = s.paramVal;
    // Set-up allows exactly one answering procedure, so the first record is the one scored;
    // without any record the code is 0.
    const long r = responses.isEmpty() ? 0 : responses.first().toDictionary().intValue(QStringLiteral("Response"));
    const bool catchTrial = s.iscatchtrial;

    ++s.nbtrial;
    // A catch trial counts as a trial of the instance but leaves its level, answer counts and
    // reversals untouched, because the answer was given to level 0 and not to the track's level.
    if (catchTrial) {
        appLog(isCorrectResponse(r) ? QStringLiteral("Catch trial: correct response skipped")
                            : QStringLiteral("Catch trial: incorrect response skipped"));
    } else {
        appLogf("ParamVal(%u) = %f", s.nbtrial, double(x));
        if (isCorrectResponse(r)) {
            // The counts are cleared by a step in either direction, not by an answer of the other
            // kind. With NbGood 3 and NbWrong 2, the answers right, right, wrong, right lead to a
            // step down at the fourth trial.
            if (long(++s.nbright) == long(NbGood))
                stepDown(s, x);
        } else if (isWrong(r)) {
            if (long(++s.nbwrong) == long(NbWrong))
                stepUp(s, x);
            // The test belongs to wrong answers because only stepUp raises nbreversal. A count of
            // 0 cannot match, since set-up refuses a LastReversal below 1.
            if (s.nbreversal == LastReversal) {
                s.isstaircasefinished = true;
                // The track has all its reversals, even when this step also passed a limit.
                s.ending = Ending::LastReversal;
            }
        } else {
            appLogf("Invalid response in Staircase Method: %ld", r);
        }
    }

    // The choice comes after scoring, so an instance that has just finished is seen as finished.
    // From here staircaseindex may name another instance, and the entry below must use c.
    const InstanceChoice next = nextInstance(int(c), int(NbStaircases), withInfo,
                                             [this](int i) { return instances[std::size_t(i)].isstaircasefinished; });
    staircaseindex = unsigned(next.instance);
    if (next.allFinished)
        setEventFinished();

    // "Threshold" in the trial information is the level before any step of this trial, whereas the
    // rate and the reversal count are those after it.
    Dictionary entry = reportEntry(withStartTime, c,
                                   Dictionary{{QStringLiteral("Index Trial"), s.nbtrial},
                                              {QStringLiteral("Threshold"), x},
                                              {QStringLiteral("Parameter Rate"), s.paramRate},
                                              {QStringLiteral("Number of Reversals"), float(s.nbreversal)}});
    // A finished instance gets its estimate in place of another draw; for the others the draw
    // decides now whether their next trial is a catch trial.
    if (s.isstaircasefinished)
        entry.setValue(QStringLiteral("Threshold"), threshold(c));
    else
        s.iscatchtrial = drawCatchTrial();
    // Catch trials are logged but add no report entry. The last scored entry is kept for
    // runEndedEarly, which adds the estimate to it when the track is cut short.
    if (!catchTrial) {
        addReport(entry);
        s.lastEntry = entry;
    }
    LogReport(entry);
}

void StaircaseMethod::runEndedEarly(EarlyEnd how)
{
    for (unsigned c = 0; c < instances.size(); ++c) {
        Instance& s = instances[c];
        // Finished tracks already have their estimate, and a track without a scored trial has no
        // entry to carry one.
        if (s.isstaircasefinished || !s.lastEntry)
            continue;
        // The ending is set before threshold is called, because threshold writes it into the
        // estimate and decides from it whether the track reached its goal.
        s.ending = how == EarlyEnd::StoppedByUser ? Ending::StoppedByUser : Ending::StoppedByError;
        s.lastEntry->setValue(QStringLiteral("Threshold"), threshold(c));
    }
}

Dictionary StaircaseMethod::threshold(unsigned c) const
{
    const Instance& s = instances[c];
    const unsigned n = s.nballreversals;
    // Without a counted reversal both mean and spread stay NaN, so no number can be mistaken for
    // an estimate.
    float mean = std::numeric_limits<float>::quiet_NaN();
    float std = mean;
    if (n == 0) {
        appLog(QStringLiteral("Not enough reversals to estimate mean ± std"));
    } else {
        // The spread is the root of the mean square minus the squared mean, dividing by n. For
        // levels 40 and 60 the sums are 100 and 5200, giving a mean of 50 and a spread of
        // sqrt(2600 - 2500) = 10.
        const float average = s.paramAverage / float(n);
        // Rounding can leave the variance of nearly equal levels a little below 0.
        const float spread = std::sqrt(std::max(0.0f, s.paramStd / float(n) - average * average));
        mean = MeanCalculation == kGeometric ? std::exp(average) : average;
        // In geometric mode both results leave the logarithmic scale, so the spread becomes a
        // factor: levels 10 and 1000 give a mean of 100 and a spread of 10, and equal levels give
        // 1.
        std = MeanCalculation == kGeometric ? std::exp(spread) : spread;
    }
    appLogf("Staircase #%u (%u samples): mean = %f std = %f", c, n, double(mean), double(std));
    // A track that ended at a limit, or whose reversals all fell outside the estimate's window, has
    // an estimate that does not stand for the threshold it was run for.
    const bool reached = s.ending == Ending::LastReversal && n > 0;
    const Dictionary options{
        {QStringLiteral("FirstReversal"), FirstReversal},
        {QStringLiteral("LastReversal"), LastReversal},
        {QStringLiteral("MeanCalculation"), textOf(kMeanCalculations, MeanCalculation)},
        {QStringLiteral("TroughsPeaks"), textOf(kTroughsPeaks, TroughsPeaks)},
    };
    const Dictionary entry{{QStringLiteral("Mean"), mean},
                           {QStringLiteral("Std"), std},
                           {QStringLiteral("Variable Name"), getLevelName()},
                           {QStringLiteral("Options"), options},
                           {estimate::kReached, reached},
                           {estimate::kEnding, endingText(s.ending)},
                           {estimate::kReversals, s.nbreversal},
                           {estimate::kReversalsAsked, LastReversal},
                           {estimate::kSamples, n}};
    // The warning is worded from the finished entry, so the ending and the counts must be in it
    // first.
    if (!reached)
        runContext()->LogWarning(
            QStringLiteral("Warning in Staircase '%1': %2").arg(getEventName(), estimate::shortfallInWords(entry)));
    return entry;
}

void StaircaseMethod::NSLog() const
{
    const auto line = [](const QString& text) { appLog(text); };
    line(QStringLiteral("\tStaircase Event:"));
    line(QStringLiteral("\t\t# Instances: %1").arg(NbStaircases));
    if (TrialsList)
        line(QStringLiteral("\t\tTrials List: %1").arg(conditionsText(*TrialsList)));
    line(QStringLiteral("\t\tFirstReversal: %1").arg(FirstReversal));
    line(QStringLiteral("\t\tLastReversal: %1").arg(LastReversal));
    line(QStringLiteral("\t\tNbGood: %1").arg(long(NbGood)));
    line(QStringLiteral("\t\tNbWrong: %1").arg(long(NbWrong)));
    line(StepSizeType == kRelativeSteps ? QStringLiteral("\t\tRelative step size (in %):")
                                        : QStringLiteral("\t\tAbsolute step size:"));
    line(QStringLiteral("\t\t\tIncrease Rate: %1").arg(staircaseNumber(IncRate)));
    line(QStringLiteral("\t\t\tDecrease Rate After First Reversal: %1")
             .arg(staircaseNumber(DecRateAfterFirstReversal)));
    line(QStringLiteral("\t\t\tDecrease Rate Before First Reversal: %1")
             .arg(staircaseNumber(DecRateBeforeFirstReversal)));
    line(QStringLiteral("\t\tvariableName: %1").arg(variableName));
    line(QStringLiteral("\t\t\tInitial Value: %1 ± %2").arg(staircaseNumber(InitValue), staircaseNumber(RangeValue)));
    line(QStringLiteral("\t\t\tParamVal: %1").arg(staircaseNumber(instances.empty() ? 0.0f : instances[0].paramVal)));
    for (auto [side, limit] : {std::pair{&kUpperLimit, &Maximum}, std::pair{&kLowerLimit, &Minimum}}) {
        // The mode is an index into three texts, so it is held between 0 and 2. The text for no
        // limit has no place for a value and is written as it is.
        const long mode = std::clamp(limit->mode, kLimitNone, kLimitAbort);
        const QString text = QString::fromLatin1(side->modeLines[mode]);
        line(mode == kLimitNone ? text : text.arg(staircaseNumber(limit->value)));
    }
    line(QStringLiteral("\t\tCatch proportion:\t%1 %").arg(CatchProportion));
}

}  // namespace tp
