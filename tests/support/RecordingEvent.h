/*
 * Stands in for an event and its trial while parameters are evaluated. RecordingEvent answers the
 * context's queries from public fields and a tree node it creates, and stores what it is told in
 * other fields for a test to read afterwards. FixedTrial returns the three values it was built
 * with.
 */
#pragma once
// A test event that answers EventContext and records what parameter evaluation tells it.

#include "model/services/EventContext.h"
#include "model/services/TrialContext.h"
#include "model/tree/SimpleTreeNode.h"

#include <QStringList>

namespace tp::test {

class RecordingEvent : public EventContext {
public:
    // The run is kept as a plain pointer and not owned; without an argument, runContext() answers
    // null.
    explicit RecordingEvent(RunServices* run = nullptr)
        : run(run), node(SimpleTreeNode::create(SimpleNodeData::leafDataWithName(
                        QStringLiteral("Grating"), QStringLiteral("Visual Stimulus"), false, 4)))
    {
    }

    RunServices* runContext() const override { return run; }
    std::shared_ptr<TreeNode> getEventNode() const override { return node; }
    QString getEventName() const override { return QStringLiteral("Grating"); }
    float getStimDuration() const override { return stimDuration; }
    void setFatalError(long code) override { fatalError = code; }
    // A key reported twice is listed once, in the order of first report.
    void addToVarList(const QString& key) override
    {
        if (!varList.contains(key))
            varList.append(key);
    }
    void setTimeVaryingParametersForKey(const Dictionary& format, const QString& key) override
    {
        timeVarying.setValue(key, format);
    }

    // Read from the node's data, so it shows what was marked on the node rather than a field
    // recorded here.
    int validity() const { return simpleNodeData(node)->isValid(); }

    RunServices* run;
    std::shared_ptr<SimpleTreeNode> node;
    float stimDuration = 0.5f;
    long fatalError = 0;
    QStringList varList;
    Dictionary timeVarying;
};

class FixedTrial : public TrialContext {
public:
    FixedTrial(float pedestal, long target, QString pedestalName)
        : pedestal(pedestal), target(target), name(std::move(pedestalName))
    {
    }
    float getPedestal() const override { return pedestal; }
    long getIsTarget() const override { return target; }
    QString getPedestalName() const override { return name; }

    float pedestal;
    long target;
    QString name;
};

}  // namespace tp::test
