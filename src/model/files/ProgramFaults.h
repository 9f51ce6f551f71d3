#pragma once
// Faults of the program's own making that the user's work survives: a control, a widget or a key
// asked for by a name that nothing holds (a name misspelt on a path that no test reached). The
// user's program logs the fault as an error ("Error in <operation>: <detail>", each line once) and
// goes on with a harmless stand-in, storing nothing under the wrong name. A test program puts a
// handler in the log's place that fails the test reaching the fault. Main thread only.

#include <QString>

#include <functional>

namespace tp {

// Reports the fault to the handler in place, or to the application log.
void reportProgramFault(const QString& operation, const QString& detail);

using ProgramFaultHandler = std::function<void(const QString& operation, const QString& detail)>;
// Puts the handler in the log's place (an empty one: the log again); answers the one it replaces.
ProgramFaultHandler setProgramFaultHandler(ProgramFaultHandler handler);

}  // namespace tp
