#pragma once
// The session runner's run-wide context. So far: the run's variables (the store that every event,
// method and procedure reads and writes by bracketed name), the parser of property strings against
// them, the run's error and warning reporting, and the preview flag.

#include "model/services/RunServices.h"
#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

class Experiment : public RunServices {
public:
    Experiment();

    // Parsing of property strings against the run's variables.
    std::optional<Dictionary> getVariableFormat(const Value& text) override;
    // The whatIsParameter code of a text, except that one bracketed variable gives 1 when it exists
    // and 2 when it does not; -1 (and a run error) for a null text.
    int whatVariableTag(const QString& text);

    // Declared dependent variables (a method's or procedure's level variable): a null string when
    // the name was free, else the message to log.
    QString addDependentVariable(const QString& name, const QString& forDeclaringEvent);
    void removeDependentVariable(const QString& key);
    bool isUninitializedDependentVariable(const QString& key) const;
    void addVariableTag(const QString& tag, int withStatus);

    // Reserved variables; a null value removes the variable.
    void setTrialWith(const Value& number);
    Value getTrial() const;
    void setnFCWith(const Value& number);
    Value getnFC() const;
    // Stores the object's text, whatever it is.
    void setnFCIndexWith(const Value& object);
    void setSelectionWith(const Value& object);
    Value getSelection() const;

    Value getTag(const QString& key) const override;
    float getCopyVariable(const QString& name) override;
    float getFloatVariable(const QString& name) override;
    QString getStringVariable(const QString& key) const override;
    void setVariableWithFloatValue(const QString& name, float value) override;
    void setVariableWithStringValue(const QString& name, const QString& text) override;

    // Loads session variables: an array of {"varName", "valueName"} entries; null does nothing.
    void addSessionVariables(const Value& entries);
    // Declares a variable for an association interval, keeping its earlier record beneath.
    bool addVariable(const QString& name, const QString& withValue);

    bool IsError() const override { return errorFlag; }
    void LogError(const QString& text) override;
    void LogWarning(const QString& text) override;
    int errorCount() const { return errors; }
    int warningCount() const { return warnings; }

    bool isPreviewMode() const override { return previewMode; }
    void setPreviewMode(bool preview) { previewMode = preview; }

    // The session's fixation duration and probability, for the stimulus window.
    float fixationDuration() const { return fixationDurationValue; }
    float fixationProbability() const { return fixationProbabilityValue; }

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

    Dictionary tags;
    Dictionary dependentVariables;
    bool previewMode = false;
    bool errorFlag = false;
    int errors = 0;
    int warnings = 0;
    QString lastError;
    QString lastWarning;
    float fixationDurationValue = 0.0f;
    float fixationProbabilityValue = 0.0f;
};

}  // namespace tp
