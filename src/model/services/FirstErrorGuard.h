#pragma once
// Marking an event's tree node invalid (-3) when something the event did caused the run's first
// error: parameter evaluation, variable updates and trigger evaluation share this rule.

#include "model/services/EventContext.h"

namespace tp {

// Sets the validity of the event's tree node to -3, when it has a node.
void markNodeInvalid(EventContext& event);

// Marks the event's node invalid when something since the guard was made caused the run's first
// error.
class FirstErrorGuard {
public:
    explicit FirstErrorGuard(EventContext& event);
    ~FirstErrorGuard();
    FirstErrorGuard(const FirstErrorGuard&) = delete;
    FirstErrorGuard& operator=(const FirstErrorGuard&) = delete;

private:
    EventContext& event;
    RunServices* run;
    bool hadError;
};

}  // namespace tp
