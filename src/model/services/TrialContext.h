#pragma once
// What parameter evaluation reads of the trial being prepared: the stimulus level it carries.
// The runner's per-trial state implements it.

#include <QString>

namespace tp {

class TrialContext {
public:
    virtual ~TrialContext() = default;

    // The base value of the level variable.
    virtual float getPedestal() const = 0;
    // 2 in the interval that carries the stimulus level, 1 in the other intervals, 0 when unset.
    virtual long getIsTarget() const = 0;
    // The key of the variable that carries the level, or a null string.
    virtual QString getPedestalName() const = 0;
};

}  // namespace tp
