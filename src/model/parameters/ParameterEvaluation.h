#pragma once
// Evaluation of parameter formats (see ParameterFormat.h): once when an event is built
// (storeValue), per trial (getVariableValue), per frame of a presentation, sampled beforehand
// (TimeVaryingSamples), and for previews outside a run (defaultFloatValue).
//
// Failures are logged and answered with fallback values: 0 for a failed constant, 1.0 for a failed
// expression, the default for a null or unsupported format. An event whose parameter causes the
// run's first error has its tree node marked invalid (-3).

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>
#include <string>

namespace tp {

class EventContext;
class TrialContext;

// Reads the property under key, keeps its format in *format (nothing when the value is final) and
// its value in *value, registers the run variables it depends on with the event, and lowers
// *precomputable (when given) when the value must be evaluated again per trial. True when the
// parameter varies during a presentation; the event then also holds its format as time-varying.
bool storeValue(EventContext* event, const QString& key, const Dictionary& properties,
                std::optional<Dictionary>* format, float* value, bool* precomputable);

// The value of a kept format for a trial: random draws, the next item of a sequence, the current
// values of run variables. levelName is the key of the trial's level variable (may be empty).
float getVariableValue(EventContext* event, const std::optional<Dictionary>& format, float defaultValue,
                       const QString& levelName, const TrialContext* trial);

// Fills count samples, one per frame, of a time-varying format. The frame duration is rounded to
// the nearest whole refresh rate (0.0167 s gives 1/60 s).
void TimeVaryingSamples(float* samples, const Dictionary& format, float frameDuration, unsigned count,
                        EventContext* event, const TrialContext* trial);

// The value of a property text at a time, from the defaults written in the text; values (may be
// null) gives values by variable name instead.
float defaultFloatValue(const QString& text, float time, const Dictionary* values);

// The bounds (ordered) and speed of a range format; an absent speed reads 0.
void ParametersForRangeFormat(const Dictionary& format, float* min, float* max, float* speed,
                              EventContext* event, const TrialContext* trial);

// Registers with the event the run variables that a nested format names, raising *timeVarying
// (when given) for an expression of TIME and lowering *precomputable (when given) for values that
// change from trial to trial.
void registerFormatVariables(EventContext* event, const Dictionary& format, bool* timeVarying,
                             bool* precomputable);

// The current value of a run variable by its bracketed key.
float updateVariable(EventContext* event, const QString& key);
// The level of the trial: the pedestal, plus the variable's value in the target interval.
float updateVariableWithTrial(EventContext* event, const QString& key, const TrialContext* trial);

// True when an expression text uses a random function (any letter case), so it cannot be
// evaluated once in advance.
bool containsNonPrecomputableFunctions(const QString& text);

// The assignments an evaluation for the trial writes ahead of an expression format's own text: every
// run variable the format names at its current value (TIME left out, DURATION the event's duration).
// Callers that read the expression once and run it many times put them ahead of it.
std::string runVariableAssignments(EventContext* event, const Dictionary& format, const QString& levelName,
                                   const TrialContext* trial);

// The text of a number in an expression: fixed notation with as many digits as make it read back
// to the same single-precision value (the language reads "1e-3" as 1·e − 3, so never exponent form).
QString expressionNumber(float value);
// The same text appended to text.
void appendExpressionNumber(std::string& text, float value);

}  // namespace tp
