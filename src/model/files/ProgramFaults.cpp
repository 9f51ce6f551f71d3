#include "model/files/ProgramFaults.h"

#include "model/files/Log.h"

#include <QSet>

#include <utility>

namespace tp {

namespace {

ProgramFaultHandler& faultHandler()
{
    static ProgramFaultHandler handler;
    return handler;
}

// A fault on a path the user repeats (a refresh, each trial's edit) would otherwise fill the log.
void logOnce(const QString& operation, const QString& detail)
{
    static QSet<QString> logged;
    const QString line = operation + QLatin1Char('\n') + detail;
    if (logged.contains(line))
        return;
    logged.insert(line);
    logError(operation, detail);
}

}  // namespace

void reportProgramFault(const QString& operation, const QString& detail)
{
    if (const ProgramFaultHandler& handler = faultHandler())
        handler(operation, detail);
    else
        logOnce(operation, detail);
}

ProgramFaultHandler setProgramFaultHandler(ProgramFaultHandler handler)
{
    return std::exchange(faultHandler(), std::move(handler));
}

}  // namespace tp
