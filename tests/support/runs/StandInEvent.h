#pragma once
// A run-time event of any type code for tests of the runner: it keeps the report entries it is given,
// may hold child events, and answers the parameter call-backs with fixed values.

#include "model/tree/SimpleTreeNode.h"
#include "runner/events/RunEvent.h"
#include "support/runs/CreationRecords.h"

#include <initializer_list>

namespace tp::test {

class StandInEvent : public RunEvent {
public:
    StandInEvent(long type, const QString& name, RunContext* run = nullptr)
        : RunEvent(type, leafRecord(Dictionary(), QStringLiteral("Test"), name, run))
    {
    }

    // An event whose report holds one entry {"Name": name, "Entry": i} per given index.
    static std::unique_ptr<StandInEvent> withEntries(long type, const QString& name, std::initializer_list<int> entries,
                                                     RunContext* run = nullptr)
    {
        auto event = std::make_unique<StandInEvent>(type, name, run);
        for (int i : entries)
            event->addReport(Dictionary{{"Name", name}, {"Entry", i}});
        return event;
    }

    StandInEvent* addChild(std::unique_ptr<StandInEvent> child)
    {
        children.push_back(std::move(child));
        return static_cast<StandInEvent*>(children.back().get());
    }

    int validity() const { return simpleNodeData(getEventNode())->isValid(); }

    float getStimDuration() const override { return stimDuration; }
    void setTimeVaryingParametersForKey(const Dictionary& format, const QString& key) override
    {
        timeVarying.setValue(key, format);
    }
    void NSLog() const override {}
    const EventList* getChildrenEventList() const override { return children.empty() ? nullptr : &children; }

    float stimDuration = 0.5f;
    Dictionary timeVarying;
    EventList children;
};

}  // namespace tp::test
