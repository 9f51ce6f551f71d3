/*
 * Carries the bookkeeping that concrete trial methods share: which children answer with a response
 * code, the trial list, the level variable's name and the form of report entries. The constructor
 * fixes the number and names of the answering procedures. A method's set-up then calls the
 * checking helpers, which log their error and return false so that creation can be given up.
 * During trials the list supplies an instance's variables, and report entries pass through
 * LogReport, which adds a warning when a fit carries a note.
 */
#include "methods/trialmethods/MethodEvent_p.h"

#include "methods/estimates/EstimateRecord.h"
#include "methods/procedures/InstanceChoice_p.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/timing/Timing.h"

namespace tp {
namespace {

bool answersResponseCode(long type)
{
    return type == EventType::NAFC || type == EventType::YesNo || type == EventType::Disc;
}

}  // namespace

MethodEvent::MethodEvent(long type, EventCreation& creation)
    : RunEvent(type, creation), childrenEventList(std::move(creation.children))
{
    // Names are gathered in child order and the count is taken from them, so the two agree; null
    // children and children of other types are passed over.
    if (childrenEventList)
        for (const auto& child : *childrenEventList)
            if (child && answersResponseCode(child->getEventType()))
                procedureResponseNames.append(child->getEventName());
    NbProcedureResponses = unsigned(procedureResponseNames.size());
    appLogf("Number of expected responses: %u", NbProcedureResponses);
}

MethodEvent::~MethodEvent()
{
    appLog(QStringLiteral("dealloc MethodEvent '%1'").arg(getEventName()));
}

std::optional<Dictionary> MethodEvent::getVariableAtIndex(int i) const
{
    return conditionAt(TrialsList, i);
}

void MethodEvent::setVariableWithTrialAtIndex(unsigned i)
{
    const std::optional<Dictionary> entry = getVariableAtIndex(int(i));
    if (!entry || !runContext())
        return;
    setConditionVariables(*runContext(), *entry);
}

bool MethodEvent::setUpOneResponseTrials(const std::optional<Array>& list)
{
    // With no procedure there is no answer to score, and with two there would be two answers for
    // one level, so both cases are refused before the trial list is looked at.
    if (NbProcedureResponses != 1) {
        refuse(MethodInvalidResponseCount, Value(QString::number(NbProcedureResponses)));
        return false;
    }
    return setTrialsList(list);
}

bool MethodEvent::setTrialsList(const std::optional<Array>& list)
{
    // Having no list is accepted and leaves TrialsList unset, which stands for a method outside a
    // trial design; a list that is present but empty is refused.
    if (list && list->isEmpty()) {
        runContext()->LogError(
            QStringLiteral("Error in Method event '%1': the trial list of its Trial Design holds no trial")
                .arg(getEventName()));
        return false;
    }
    // An array of its own: the method may replace entries (repeated ones get their "Instance") without
    // changing the trial design's list.
    if (list)
        TrialsList = list->shallowCopy();
    return true;
}

void MethodEvent::refuse(long code, const Value& info)
{
    setFatalError(code);
    runContext()->LogError(ConversionErrorMsgWithInfo(code, getEventName(), info));
}

bool MethodEvent::setLevelVariable(const Dictionary& properties)
{
    const QString nameLevel = properties.stringValue(QStringLiteral("NameLevel"));
    if (nameLevel.isEmpty()) {
        refuse(ParameterNameNotSet);
        return false;
    }
    // A "NameLevel" of "contrast" gives "[contrast]"; getLevelName relies on both brackets when it
    // cuts off the first and the last character.
    variableName = u'[' + nameLevel + u']';
    if (!runContext()->getTag(variableName).isNull()) {
        refuse(ParameterAlreadyDeclared, Value(nameLevel));
        return false;
    }
    return true;
}

bool MethodEvent::setUpError(const QString& family, const QString& problem) const
{
    runContext()->LogError(QStringLiteral("Error in %1 event '%2': %3").arg(family, getEventName(), problem));
    return false;
}

void MethodEvent::logFitRates(double missRate, double chanceLevel, double criterion)
{
    const auto percent = [](double proportion) { return QString::number(proportion * 100.0, 'g', 6) + u'%'; };
    appLog(QStringLiteral("\t\tMiss Rate: %1").arg(percent(missRate)));
    appLog(QStringLiteral("\t\tChance Level: %1").arg(percent(chanceLevel)));
    appLog(QStringLiteral("\t\tCriterion: %1").arg(percent(criterion)));
}

void MethodEvent::LogReport(const Dictionary& entry)
{
    RunEvent::LogReport(entry);
    const Value fitting = entry.value(QStringLiteral("Fitting"));
    // A fit not made is warned of too: its note gives the reason, then the marks the file gives.
    if (!fitting.isDictionary() || !runContext())
        return;
    const QString note = fitting.toDictionary().stringValue(kFittingNoteKey);
    if (!note.isEmpty())
        runContext()->LogWarning(
            QStringLiteral("Warning in Method '%1': %2").arg(entry.stringValue(QStringLiteral("Name")), note));
}

Dictionary MethodEvent::reportEntry(double startTime) const
{
    // "EndTime" is read at this call, so an entry has to be built when the trial is over, not kept
    // ready beforehand.
    return Dictionary{{QStringLiteral("Kind"), getEventKind()},
                      {QStringLiteral("Name"), getEventName()},
                      {QStringLiteral("StartTime"), startTime},
                      {QStringLiteral("EndTime"), GetSecsSinceStartTime()}};
}

Dictionary MethodEvent::reportEntry(double startTime, unsigned instance, const Dictionary& trialInfo) const
{
    Dictionary entry = reportEntry(startTime);
    entry.setValue(QStringLiteral("Instance Index"), instance);
    entry.setValue(QStringLiteral("Trial Info"), trialInfo);
    return entry;
}

}  // namespace tp
