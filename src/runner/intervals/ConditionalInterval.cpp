/*
 * Shows the one child that is mapped to the name of the trial's condition. The constructor builds
 * conditionsList from the "Conditions" property, and chosenEvent searches it afresh on each call,
 * so counting, computing and starting agree as long as the trial's condition stays the same. No
 * choice is stored between calls. The pairs point into childrenEventList, which keeps the
 * ownership.
 */
#include "runner/intervals/ConditionalInterval_p.h"

#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "runner/intervals/ComposableEvents_p.h"
#include "runner/trial/stimulusTrial.h"

#include <algorithm>

namespace tp {

// Several names may carry the same position: "A" and "B" both at 0 give two pairs with the same
// child. With nothing mapped, the longest duration passed to setTimeInfo is 0.
ConditionalInterval::ConditionalInterval(EventCreation& creation)
    : IntervalEvent(EventType::ConditionalComposition, creation)
{
    const Dictionary& properties = creation.properties;
    if (!initialised())
        return;
    float longest = 0.0f;
    const Dictionary conditions = properties.dictionaryValue(QStringLiteral("Conditions"));
    for (const QString& condition : conditions.keys()) {
        const int position = conditions.intValue(condition);
        // The sign is tested first, because a negative position cast to size_t would turn into a
        // huge number.
        if (position < 0 || std::size_t(position) >= childrenEventList.size())
            continue;
        RunEvent* child = childrenEventList[std::size_t(position)].get();
        if (!child || !isComposable(child->getEventType(), EventType::ConditionalComposition)) {
            logRunWarning(QStringLiteral("Warning in Conditional Composing '%1': Type of event '%2' not supported in "
                                         "conditional composing, event will be skipped!")
                              .arg(getEventName(), child ? child->getEventName() : QStringLiteral("(null)")));
            continue;
        }
        conditionsList.emplace_back(condition, child);
        longest = std::max(longest, child->getStimDuration());
    }
    setTimeInfo(properties, longest);
}

std::unique_ptr<ConditionalInterval> ConditionalInterval::createEvent(EventCreation& creation)
{
    return createInterval<ConditionalInterval>(creation);
}

void ConditionalInterval::NSLog() const
{
    appLog(QStringLiteral("\tConditional Interval Event: %1 stimuli").arg(conditionsList.size()));
    for (const auto& [condition, child] : conditionsList)
        appLog(QStringLiteral("\t\tCondition '%1': stimulus '%2'").arg(condition, child->getEventName()));
}

// Null covers a missing trial, a missing condition and a condition without the name; the error
// messages receive it as it is.
Value ConditionalInterval::conditionName(const stimulusTrial* trial)
{
    if (!trial || !trial->getCondition())
        return {};
    return trial->getCondition()->value(QStringLiteral("ConditionName"));
}

// The match is exact, including case and blanks.
RunEvent* ConditionalInterval::chosenEvent(const stimulusTrial* trial) const
{
    const Value name = conditionName(trial);
    if (name.isNull())
        return nullptr;
    const QString text = name.toString();
    const auto found = std::find_if(conditionsList.begin(), conditionsList.end(),
                                    [&](const auto& entry) { return entry.first == text; });
    return found == conditionsList.end() ? nullptr : found->second;
}

// Counts the chosen child only, so the result depends on the trial and must be asked again when
// its condition changes.
int ConditionalInterval::getNbEvents(stimulusTrial* trial)
{
    RunEvent* child = chosenEvent(trial);
    return child ? child->getNbEvents(trial) : 0;
}

GenericEvent ConditionalInterval::ComputeStimulus(stimulusTrial* trial)
{
    appLog(QStringLiteral("Computing Stimulus '%1'").arg(getEventName()));
    RunEvent* child = chosenEvent(trial);
    // The error does not end the call: the null child goes on to computeChosenChild, which
    // supplies the result.
    if (!child)
        logRunError(ConversionErrorMsgWithInfo(RunMissingCondition, getEventName(), conditionName(trial)));
    return computeChosenChild(child, trial);
}

std::optional<Dictionary> ConditionalInterval::Start(stimulusTrial* trial)
{
    return startChosenChild(chosenEvent(trial), trial,
                            QStringLiteral("Warning: 'childrenReports' undefined in ConditionInterval Start:"), true);
}

// A mapped child that adds no records ends here as well, with the same error as a missing mapping.
void ConditionalInterval::Run(stimulusTrial* trial)
{
    if (getNbEvents(trial) == 0) {
        logRunError(ConversionErrorMsgWithInfo(RunMissingCondition, getEventName(), conditionName(trial)));
        return;
    }
    IntervalEvent::Run(trial);
}

}  // namespace tp
