#pragma once
// What the model and the presentation engine need of the running session: its variables, its
// parser of property strings, its logs and its mode. The runner's Experiment implements it; the
// lower layers reach the run only through this interface.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

class EventContext;
class TrialContext;

class RunServices {
public:
    virtual ~RunServices() = default;

    // The format of a property text parsed against the run's variables (frozen to the defaults
    // written in the text in a preview); nothing after logging "Format '...' is not valid!".
    virtual std::optional<Dictionary> getVariableFormat(const Value& text) = 0;

    // The record of a variable by its bracketed key: a format dictionary, a number or a text; null
    // for an unknown key.
    virtual Value getTag(const QString& key) const = 0;
    // The current value of a variable without drawing a new one.
    virtual float getCopyVariable(const QString& name) = 0;
    // The value of a variable, drawing a new one when its format says so.
    virtual float getFloatVariable(const QString& name) = 0;
    // The text of a variable, or a null string when it holds no text.
    virtual QString getStringVariable(const QString& key) const = 0;
    virtual void setVariableWithFloatValue(const QString& name, float value) = 0;
    virtual void setVariableWithStringValue(const QString& name, const QString& text) = 0;

    // True once a run error has been logged.
    virtual bool IsError() const = 0;
    // A run error: logged, counted and stopping the trial loop (a repeat of the last is dropped).
    virtual void LogError(const QString& text) = 0;
    virtual void LogWarning(const QString& text) = 0;
    virtual bool isPreviewMode() const = 0;

    // The value a trigger sends for one data text of an event's trigger settings: the stored object
    // of a reserved variable (a number or a text), a number written as text, or the text itself.
    // The device controllers call it while evaluating their trigger settings.
    virtual Value evaluateVariableFormat(const QString& text, TrialContext* trial, float duration,
                                         EventContext* event)
    {
        (void)trial, (void)duration, (void)event;
        return Value(text);
    }
    // The names of the devices enabled for this experiment.
    virtual QStringList getIODevicesList() const { return {}; }
};

}  // namespace tp
