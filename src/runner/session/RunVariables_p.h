#pragma once
// The run's variables: the store that every event, method and procedure reads and writes by
// bracketed name ("[Contrast]"), with the parser of property strings against it. A variable holds a
// number, a text, or a format record that draws its value when read (a sequence, a choice among
// values, a range, an expression) and keeps the last value drawn as its copy ("[$Contrast]" reads
// the copy without drawing). Beside the store: the dependent variables that methods and procedures
// declare (their level variables, set only once their trials run), the reserved variables of the
// run ("[TRIAL]", "[NFC]", "[NFCINDEX]", "[SELECTION]"), and the session's fixation duration and
// probability. In a preview the formats are frozen to the defaults written in their texts and a
// missing variable reads as 0 without an error.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

class ExperimentLog;
struct RunState;

class RunVariables {
public:
    RunVariables(ExperimentLog& log, const RunState& state);

    // Empties the store; the dependent variables are kept.
    void clearTags() { tags = Dictionary(); }
    void clearDependentVariables() { dependentVariables = Dictionary(); }

    // The format of a property text parsed against the variables (frozen to the defaults written in
    // the text in a preview); none after the run error "Format '...' is not valid!".
    std::optional<Dictionary> getVariableFormat(const Value& text);
    // The whatIsParameter code of a text, except that one bracketed variable gives 1 when it exists
    // and 2 when it does not; -1 (and a run error) for a null text.
    int whatVariableTag(const QString& text);

    // Declared dependent variables (a method's or procedure's level variable): a null string when
    // the name was free, else the message to log.
    QString addDependentVariable(const QString& name, const QString& forDeclaringEvent);
    void removeDependentVariable(const QString& key);
    bool isUninitializedDependentVariable(const QString& key) const;

    // Reserved variables; a null value removes the variable.
    void setTrialWith(const Value& number);
    Value getTrial() const;
    void setnFCWith(const Value& number);
    Value getnFC() const;
    // Stores the object's text, whatever it is.
    void setnFCIndexWith(const Value& object);
    void setSelectionWith(const Value& object);
    Value getSelection() const;

    // The record of a variable: a format dictionary, a number or a text; null for an unknown key.
    Value getTag(const QString& key) const { return tags.value(key); }
    // The last value drawn (a format not drawn yet is drawn once); 0 and a run error for an unknown
    // variable, except a declared dependent variable or in a preview.
    float getCopyVariable(const QString& name);
    // The value of a variable, drawing a new one when its format says so; "[$name]" reads the copy.
    float getFloatVariable(const QString& name);
    // The text of a variable, or a null string when it holds no text.
    QString getStringVariable(const QString& key) const;
    // A number replaces a number or a text and becomes the copy of a format record (a dictionary
    // without a format gives a run warning and stays); an unknown variable is added, with a warning
    // on the application log unless it is one the run sets itself ("[NYQ]", "[XFIXPOS]",
    // "[FIXCHANGED]" and the like) or a declared dependent variable.
    void setVariableWithFloatValue(const QString& name, float value);
    // A text replaces a text, or is added; any other record gives a run warning and stays.
    void setVariableWithStringValue(const QString& name, const QString& text);

    // Loads session variables: an array of {"varName", "valueName"} entries; null does nothing.
    // "FIXDURATION" and "FIXPROB" set the fixation values instead of a variable.
    void addSessionVariables(const Value& entries);
    // Declares a variable for an association interval, keeping its earlier record beneath.
    bool addVariable(const QString& name, const QString& withValue);

    // The session's fixation duration and probability, for the stimulus window.
    float fixationDuration() const { return fixationDurationValue; }
    float fixationProbability() const { return fixationProbabilityValue; }
    void setFixationDuration(float seconds) { fixationDurationValue = seconds; }
    void setFixationProbability(float probability) { fixationProbabilityValue = probability; }

    Dictionary tagsList() const { return tags; }
    Dictionary dependentVariablesList() const { return dependentVariables; }

private:
    Value lookUp(const QString& key) const { return tags.value(key); }
    void setReserved(const QString& key, const Value& value);
    // The value of a format record, drawing where its type says; false when it has no value.
    bool evaluateRecord(const QString& name, const Dictionary& record, float* value);
    float drawMultiple(const Dictionary& record);
    float drawRange(const Dictionary& record);
    float evaluateExpressionRecord(const Dictionary& record);
    // A number, or the value of a nested format.
    float numericReading(const Value& part, int depth = 0);
    // Whether a "Probability" keeps the previous value this time.
    bool keepsPrevious(const Dictionary& record);

    ExperimentLog& log;
    const RunState& state;
    Dictionary tags;
    Dictionary dependentVariables;
    float fixationDurationValue = 0.0f;
    float fixationProbabilityValue = 0.0f;
};

}  // namespace tp
