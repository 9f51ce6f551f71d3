#pragma once
// Trigger and data output: the data texts an event sends to an external device when it is shown,
// evaluated for each presentation against the run's variables. The device's controller evaluates
// its own settings and calls back evaluateVariableFormat (through the run's services) for each
// data text.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

class EventContext;
class ExperimentLog;
class RunServices;
class RunVariables;
class TrialContext;

class ExperimentTriggers {
public:
    ExperimentTriggers(RunVariables& variables, ExperimentLog& log);

    // The trigger information an event sends for one presentation: the settings' data texts
    // evaluated by the controller of their "Device" for the run, with "Device" copied; nothing
    // without settings, or with a run-log warning when the device is not ready.
    std::optional<Dictionary> getEvaluatedTriggerInfo(const std::optional<Dictionary>& settings, RunServices& run,
                                                      TrialContext* trial, float duration, EventContext* event);
    // One data text: a reserved variable whose value is sent as stored ("[TRIAL]", "[SELECTION]",
    // ...) gives that object; "[DURATION]" the duration; another variable its current value (on the
    // trial's level variable, the pedestal, plus the value in the target interval); an expression its
    // value for the event and trial; numbers with "%f". Any other text is sent as written. A text
    // that raises the run's first error marks the event's node invalid.
    Value evaluateVariableFormat(const QString& text, TrialContext* trial, float duration, EventContext* event);

private:
    RunVariables& variables;
    ExperimentLog& log;
};

}  // namespace tp
