/*
 * Shows one of several child events, picked anew for each trial by a text entry of the trial's
 * condition or by the number a parameter currently has. The constructor turns the property texts
 * into associationList, an ordered list of value and child pairs, and the later choices work from
 * that list. getCurrentEvent makes the choice for both ComputeStimulus and Start, which hand the
 * child, or null, to the shared helpers computeChosenChild and startChosenChild. A choice by
 * number leaves its value in lastValue, which ComputeStimulus needs for its error text. The
 * children stay owned by childrenEventList; the pairs only point at them.
 */
#include "runner/intervals/AssociationInterval.h"

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/intervals/ComposableEvents_p.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>
#include <limits>

namespace tp {
namespace {

// Compared with the lower-cased key, so "MIN" and "Min" are catch-alls too.
const QString kMin = QStringLiteral("min");
const QString kMax = QStringLiteral("max");

}  // namespace

// The name is tried first as a run variable: the level "size" becomes "[size]", and the brackets
// stay only if that reads as a single variable. Otherwise the plain text is kept and evaluated as
// an expression. The values must be associated before the variable is declared, because the
// declaration lists them.
AssociationInterval::AssociationInterval(EventCreation& creation)
    : IntervalEvent(EventType::AssociationComposition, creation)
{
    const Dictionary& properties = creation.properties;
    if (!initialised())
        return;
    const QString level = properties.stringValue(QStringLiteral("NameLevel"));
    paramName = u'[' + level + u']';
    paramIsVariable = whatIsParameter(paramName) == SingleVariable;
    if (!paramIsVariable)
        paramName = level;

    const float longest = associateValues(properties);
    RunContext* run = runContext();
    if (paramIsVariable && run) {
        // The variable lists the values it can take, as an association format.
        QStringList values;
        for (const auto& entry : associationList)
            values.append(entry.first);
        // The values "1", "2" and "max" are declared as "1?2?max". On failure the pairs are
        // dropped and the event is marked as not initialised.
        if (!run->addVariable(level, values.join(u'?'))) {
            logRunError(
                QStringLiteral("Error in Association Event '%1': value format is uncorrect!").arg(getEventName()));
            associationList.clear();
            setInitialised(false);
            return;
        }
    }
    setTimeInfo(properties, longest);
    DynDuration = properties.floatValue(QStringLiteral("DynDuration"));
}

std::unique_ptr<AssociationInterval> AssociationInterval::createEvent(EventCreation& creation)
{
    return createInterval<AssociationInterval>(creation);
}

// Pairs text i with child i, so a surplus on either side is left out: three texts for two children
// use the first two. An empty text still yields one value, the empty string, because split keeps
// empty parts.
float AssociationInterval::associateValues(const Dictionary& properties)
{
    const QString level = properties.stringValue(QStringLiteral("NameLevel"));
    const Array texts = properties.arrayValue(QStringLiteral("Associations"));
    float longest = 0.0f;
    const qsizetype n = std::min<qsizetype>(texts.count(), qsizetype(childrenEventList.size()));
    for (qsizetype i = 0; i < n; ++i) {
        RunEvent* child = childrenEventList[std::size_t(i)].get();
        if (!child || !isComposable(child->getEventType(), EventType::None)) {
            logRunWarning(
                QStringLiteral("Warning in Association Event: Type of event '%1' not supported, event will be skipped!")
                    .arg(child ? child->getEventName() : QStringLiteral("(null)")));
            continue;
        }
        // Only the whole text is trimmed: a piece keeps its blanks, and a condition entry must
        // match it exactly.
        for (const QString& value : texts.at(i).toString().trimmed().split(u',')) {
            // Values are compared as text. With "1,2" and "2,3" the second child gets only "3",
            // while "1" and "1.0" are both accepted, and the earlier pair then wins the numeric
            // search.
            const bool taken = std::any_of(associationList.begin(), associationList.end(),
                                           [&](const auto& entry) { return entry.first == value; });
            if (taken) {
                logRunWarning(QStringLiteral("Warning in Association Event: Value '%1' for variable '%2' cannot be "
                                             "associated with event '%3'!")
                                  .arg(value, level, child->getEventName()));
                continue;
            }
            associationList.emplace_back(value, child);
        }
        // Reached by each accepted child, even one whose values were all taken already.
        longest = std::max(longest, child->getStimDuration());
    }
    return longest;
}

void AssociationInterval::NSLog() const
{
    appLog(QStringLiteral("\tAssociation Interval Event: %1 stimuli").arg(associationList.size()));
    appLog(QStringLiteral("\t\tParameter/Expression: %1").arg(paramName));
    for (const auto& [value, child] : associationList)
        appLog(QStringLiteral("\t\tValue %1: stimulus '%2'").arg(value, child->getEventName()));
}

// The key is paramName as stored, so a run variable is looked up with its brackets. Null tells the
// caller that the condition does not decide and the parameter's number does.
Value AssociationInterval::conditionEntry(const stimulusTrial* trial) const
{
    if (!trial || !trial->getCondition())
        return {};
    return trial->getCondition()->value(paramName);
}

// May draw a new value of the variable, so call it once for each choice. An expression is handed
// over together with the pedestal name and returns early; the pedestal step at the end serves run
// variables only.
float AssociationInterval::currentValue(const stimulusTrial* trial)
{
    RunContext* run = runContext();
    if (!run)
        return 0.0f;
    const QString pedestalName = trial ? trial->getPedestalName() : QString();
    if (!paramIsVariable)
        return getVariableValue(this, run->getVariableFormat(paramName), 0.0f, pedestalName, trial);

    const Value record = run->getTag(paramName);
    float x = 0.0f;
    if (record.isDictionary())
        // A variable that existed before the association declared it is drawn; the association's
        // own reads the value last drawn or set (by a method, for the trial).
        x = record.toDictionary().contains(QStringLiteral("IndependentVariableType")) ? run->getFloatVariable(paramName)
                                                                                      : run->getCopyVariable(paramName);
    else
        x = record.toFloat();
    // Applies only when the pedestal is for this very parameter. With x = 0.5 and a pedestal of
    // 0.2, target state 2 gives 0.7, state 1 gives 0.2, and other states leave 0.5.
    if (trial && pedestalName == paramName) {
        if (trial->getIsTarget() == 2)
            x += trial->getPedestal();
        else if (trial->getIsTarget() == 1)
            x = trial->getPedestal();
    }
    return x;
}

// With the keys "1", "2", "min" and "max", 2 finds its own child, 0.5 goes to "min", 3 to "max",
// and 1.5 to none, since the catch-alls do not fill gaps between numbers.
RunEvent* AssociationInterval::childForValue(float x) const
{
    RunEvent* below = nullptr;
    RunEvent* above = nullptr;
    // Starting from the opposite extremes lets a catch-all work without numeric keys: ordinary
    // values then lie below lo and above hi, and "min" is asked first.
    float lo = std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::lowest();
    for (const auto& [key, child] : associationList) {
        if (whatIsParameter(key) == SingleNumber) {
            // Narrowed to float before the comparison, so that the key "0.1" equals a parameter
            // held as the float 0.1.
            const float value = float(doubleValueOf(key));
            if (value == x)
                return child;
            lo = std::min(lo, value);
            hi = std::max(hi, value);
            continue;
        }
        const QString lower = key.toLower();
        if (lower == kMin && !below)
            below = child;
        else if (lower == kMax && !above)
            above = child;
    }
    if (below && lo > x)
        return below;
    if (above && x > hi)
        return above;
    return nullptr;
}

// A condition entry is final: when its text matches no value the answer is null, without a
// fallback to the number or the catch-alls. lastValue is left alone on that path.
RunEvent* AssociationInterval::getCurrentEvent(stimulusTrial* trial)
{
    const Value entry = conditionEntry(trial);
    if (!entry.isNull()) {
        const QString text = entry.toString();
        appLog(QStringLiteral("paramName %1 = %2").arg(paramName, text));
        const auto found = std::find_if(associationList.begin(), associationList.end(),
                                        [&](const auto& association) { return association.first == text; });
        return found == associationList.end() ? nullptr : found->second;
    }
    lastValue = currentValue(trial);
    return childForValue(lastValue);
}

// Takes the maximum over the children instead of choosing one, so the parameter is not evaluated
// here.
int AssociationInterval::getNbEvents(stimulusTrial* trial)
{
    int most = 0;
    for (const auto& entry : associationList)
        most = std::max(most, entry.second->getNbEvents(trial));
    return most;
}

GenericEvent AssociationInterval::ComputeStimulus(stimulusTrial* trial)
{
    appLog(QStringLiteral("Computing Stimulus '%1'").arg(getEventName()));
    RunEvent* child = getCurrentEvent(trial);
    if (!child) {
        appLog(QStringLiteral("Warning in AssociationInterval ComputeStimulus: missing event!"));
        // The choice is not repeated for the message, as that could draw another value. A null
        // entry means getCurrentEvent has just set lastValue.
        const Value entry = conditionEntry(trial);
        // The value the choice was made with: the condition's text, or the parameter's value.
        const QString value = entry.isNull() ? QString::asprintf("%f", double(lastValue)) : entry.toString();
        logRunError(ConversionErrorMsgWithInfo(RunMissingAssociation, getEventName(),
                                               QStringLiteral("%1 = %2").arg(paramName, value)));
    }
    return computeChosenChild(child, trial);
}

std::optional<Dictionary> AssociationInterval::Start(stimulusTrial* trial)
{
    RunEvent* child = getCurrentEvent(trial);
    if (!child) {
        appLog(QStringLiteral("Warning in AssociationInterval Start: missing event!"));
        // Once in each run: every later trial would repeat it.
        if (!missingWarned)
            logRunWarning(ConversionErrorMsgWithInfo(RunMissingAssociation, getEventName(), Value()));
        missingWarned = true;
    }
    return startChosenChild(child, trial,
                            QStringLiteral("Warning: 'childrenReports' undefined in AssociationInterval Start:"), false);
}

void AssociationInterval::Run(stimulusTrial* trial)
{
    // Zero means that no child is associated or that none of them adds a record. No child is
    // chosen at this point.
    if (getNbEvents(trial) == 0) {
        appLog(QStringLiteral("Warning in AssociationInterval Run: missing event!"));
        logRunError(ConversionErrorMsg(RunMissingAssociation, getEventName()));
        return;
    }
    IntervalEvent::Run(trial);
}

}  // namespace tp
