/*
 * Holds what events do by default: report entries are kept and numbered in memory, log lines go to
 * the run or, without one, to the application log, and the presentation operations do nothing and
 * return empty results until a family overrides them.
 */
#include "runner/events/RunEvent.h"

#include "model/files/Log.h"
#include "model/services/FirstErrorGuard.h"
#include "model/tree/TreeNode.h"

namespace tp {

RunEvent::RunEvent(long type, const EventCreation& creation)
    : eventType(type), eventKind(creation.kind), eventName(creation.name), run(creation.run), eventNode(creation.node)
{
}

RunEvent::~RunEvent() = default;

int RunEvent::addReport(const Dictionary& entry)
{
    report.append(entry);
    // The counter starts at -1, so the first entry gets 0 and the result is the entry's place in
    // the report.
    return ++lastReportIndex;
}

void RunEvent::LogReport(const Dictionary& entry)
{
    if (run)
        run->LogReport(entry);
    else
        appLog(QStringLiteral("Report: %1").arg(describe(entry)));
}

void RunEvent::addToVarList(const QString& key)
{
    if (!varList.contains(key))
        varList.append(key);
}

void RunEvent::updateVarList()
{
    logVariableValues(varList);
}

void RunEvent::logVariableValues(const QStringList& names)
{
    if (!run)
        return;
    // Must be in scope before the loop, since reading a variable can raise the run's first error.
    FirstErrorGuard guard(*this);
    for (const QString& name : names) {
        const double value = run->getFloatVariable(name);
        appLog(QStringLiteral("\t%1 = %2").arg(name, QString::asprintf("%f", value)));
    }
}

GenericEvent RunEvent::ComputeStimulus(stimulusTrial*)
{
    return {};
}

std::optional<Dictionary> RunEvent::Start(stimulusTrial*)
{
    return std::nullopt;
}

void RunEvent::Run(stimulusTrial*) {}

void RunEvent::End(const TimingResult&) {}

int RunEvent::getNbEvents(stimulusTrial*)
{
    return 0;
}

void RunEvent::setStimDuration(float) {}

}  // namespace tp
