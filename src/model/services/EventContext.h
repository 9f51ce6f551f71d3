#pragma once
// What parameter evaluation needs of the event whose properties it evaluates. Every event family
// answers it, so the model never depends on the runner, the stimuli or the methods.

#include "model/values/PropertyList.h"

#include <QString>

#include <memory>

namespace tp {

class MultipleResponseCollector;
class RunServices;
class TreeNode;

class EventContext {
public:
    virtual ~EventContext() = default;

    // The run whose variables, parser and logs are used; null outside a run.
    virtual RunServices* runContext() const = 0;
    // The event's tree node, marked invalid when its parameters fail; may be null.
    virtual std::shared_ptr<TreeNode> getEventNode() const = 0;
    virtual QString getEventName() const = 0;
    // The stimulus duration in seconds.
    virtual float getStimDuration() const = 0;
    // Keeps a fatal error code (see model/parameters/Errors.h) for the runner to report.
    virtual void setFatalError(long code) = 0;
    // Registers the bracketed key of a run variable the event depends on, once.
    virtual void addToVarList(const QString& key) = 0;
    // Keeps a time-varying parameter's format under its property key.
    virtual void setTimeVaryingParametersForKey(const Dictionary& format, const QString& key) = 0;
    // The keeper of the multiple responses of the event's presentations; null for an event that
    // keeps none (the frame loop then collects no multiple responses).
    virtual MultipleResponseCollector* multipleResponseCollector() { return nullptr; }
};

// An event that is no event: no run, node or name, duration 0, and setters without effect. Used to
// evaluate parameters outside any event.
class DummyEvent final : public EventContext {
public:
    RunServices* runContext() const override { return nullptr; }
    std::shared_ptr<TreeNode> getEventNode() const override { return nullptr; }
    QString getEventName() const override { return {}; }
    float getStimDuration() const override { return 0.0f; }
    void setFatalError(long) override {}
    void addToVarList(const QString&) override {}
    void setTimeVaryingParametersForKey(const Dictionary&, const QString&) override {}
};

}  // namespace tp
