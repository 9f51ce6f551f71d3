#pragma once
// The run as its events reach it: the session services of RunServices, the presentation side the
// frame loops use (PresentationRun: the abort flag's setter, the keyboard watched for Escape, timing
// warnings), and the reserved trial variables that only the runner's families set. The runner's
// Experiment implements it; the events, intervals, stimuli, methods and procedures hold the run as a
// RunContext and never as the runner itself.

#include "model/services/RunServices.h"
#include "model/values/PropertyList.h"
#include "presentation/loop/PresentationRun.h"

#include <QString>

namespace tp {

class RunContext : public RunServices, public PresentationRun {
public:
    // ---- Reserved trial variables ----
    // "[SELECTION]": what the subject chose in the current trial; a null value removes it.
    virtual void setSelectionWith(const Value& object) = 0;
    virtual Value getSelection() const = 0;
    // "[NFC]": the alternative of a forced choice that holds the target, counted from 1.
    virtual void setnFCWith(const Value& number) = 0;
    // "[NFCINDEX]": the alternative being prepared, counted from 1, stored as text whatever it is.
    virtual void setnFCIndexWith(const Value& object) = 0;

    // ---- Variable declarations ----
    // The whatIsParameter code of a text, except that one bracketed variable gives 1 when it exists
    // and 2 when it does not; -1 (and a run error) for a null text.
    virtual int whatVariableTag(const QString& text) = 0;
    // Declares a variable for an association interval, keeping its earlier record beneath; false
    // when it cannot be declared.
    virtual bool addVariable(const QString& name, const QString& withValue) = 0;
};

}  // namespace tp
