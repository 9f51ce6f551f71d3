#pragma once
// Stand-ins for the run-time events the factory builds and the trial loop drives, until the stimuli
// and the methods and procedures land: a presenting event of any stimulus or interval type, a
// procedure that answers scripted response codes, a method of interleaved instances with a fixed
// number of trials each, and a trial design over a list of trials. Each keeps what it was built with
// and records what the runner asked of it. Also the experiment trees they are built from, and the
// registry of creators restored after a test.

#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"
#include "runner/events/RunEvent.h"
#include "runner/events/TrialEvents.h"
#include "runner/startup/EventCreators.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace tp::test {

// The process's creators as they were, restored when the test ends.
class ScopedEventCreators {
public:
    ScopedEventCreators() : saved(eventCreators()) {}
    ~ScopedEventCreators() { eventCreators() = saved; }
    ScopedEventCreators(const ScopedEventCreators&) = delete;
    ScopedEventCreators& operator=(const ScopedEventCreators&) = delete;

private:
    EventCreators saved;
};

// Tree nodes: a leaf or a group of the category, named, with properties and children; validity 0
// until the factory marks them.
inline std::shared_ptr<SimpleTreeNode> treeNode(const QString& kind, const QString& name, const Dictionary& properties,
                                                std::initializer_list<std::shared_ptr<SimpleTreeNode>> children = {})
{
    auto data = children.size() ? SimpleNodeData::groupDataWithName(name, kind, false, 0)
                                 : SimpleNodeData::leafDataWithName(name, kind, false, 0);
    auto node = SimpleTreeNode::create(data);
    node->simpleData()->setProperties(properties);
    for (const auto& child : children)
        node->insertChild(child, node->numberOfChildren());
    return node;
}

inline int validity(const std::shared_ptr<SimpleTreeNode>& node)
{
    return node->simpleData()->isValid();
}

// What every stand-in keeps of its creation and of what the runner asked of it.
class StandInBase : public RunEvent {
public:
    StandInBase(long type, EventCreation& creation)
        : RunEvent(type, creation),
          properties(creation.properties), data(creation.data), ownChildren(std::move(creation.children))
    {
    }

    float getStimDuration() const override { return 0.0f; }
    void setTimeVaryingParametersForKey(const Dictionary&, const QString&) override {}
    void NSLog() const override { ++settingsDumps; }
    const EventList* getChildrenEventList() const override { return ownChildren ? &*ownChildren : nullptr; }

    Dictionary properties;
    std::optional<Array> data;  // the trial list it was built with
    std::optional<EventList> ownChildren;
    mutable int settingsDumps = 0;
};

// A stimulus or interval: each presentation is recorded with its trial; onRun runs after it.
class StandInPresenter : public StandInBase {
public:
    using StandInBase::StandInBase;

    void Run(stimulusTrial* trial) override
    {
        trials.push_back(trial);
        if (onRun)
            onRun(*this);
    }

    std::vector<stimulusTrial*> trials;
    std::function<void(StandInPresenter&)> onRun;
};

// A procedure answering its codes in turn (the last one again once they are used up). It presents its
// children on the run's default trial and reports every trial that has a response, as the forced-choice
// procedure does: {"Name", "Kind", "StartTime", "Response" ("Hit" for code 1, else "Miss"),
// "stimulusRT", and the data as "Variables"}.
class StandInProcedure : public StandInBase, public TrialProcedure {
public:
    using StandInBase::StandInBase;
    using StandInBase::Run;

    bool isEventFinished() const override { return finished; }
    void setEventFinished() override { finished = true; }
    FinishableEvent* finishableEvent() override { return this; }
    TrialProcedure* trialProcedure() override { return this; }
    long Run(const std::optional<Dictionary>& trialData) override
    {
        received.push_back(trialData);
        if (const EventList* children = getChildrenEventList())
            for (const auto& child : *children)
                child->Run(defaultTrial());
        const long code = codes.empty() ? 0 : codes[std::min(received.size(), codes.size()) - 1];
        if (code != 0) {
            Dictionary entry{{"Name", getEventName()},
                             {"Kind", getEventKind()},
                             {"StartTime", double(received.size())},
                             {"Response", code == 1 ? "Hit" : "Miss"},
                             {"stimulusRT", 0.25}};
            if (trialData)
                entry.setValue("Variables", *trialData);
            addReport(entry);
            LogReport(entry);
        }
        if (onRun)
            onRun(*this);
        return code;
    }

    bool answeredUnsure() const override { return unsure; }

    std::vector<long> codes{1};
    std::vector<std::optional<Dictionary>> received;
    std::function<void(StandInProcedure&)> onRun;
    bool finished = false;
    bool unsure = false;

private:
    // The trial the runner keeps for events presented on their own, which only the runner has.
    stimulusTrial* defaultTrial() const { return dynamic_cast<Experiment&>(*runContext()).getDefaultTrial(); }
};

// A method of interleaved instances taken in turn, each finished after trialsPerInstance trials. It
// keeps [TRIAL] as the runner set it before each Prerun, the responses of each trial, and one report
// entry per trial {"Name", "Kind", "StartTime", "Instance Index", "Trial Info": {"Trial", "Responses"}}.
class StandInMethod : public StandInBase, public TrialMethod {
public:
    StandInMethod(long type, EventCreation& creation, int instances = 1, int trialsPerInstance = 3)
        : StandInBase(type, creation), trialCounts(std::size_t(instances), 0), trialsPerInstance(trialsPerInstance)
    {
    }
    using StandInBase::Run;

    bool isEventFinished() const override { return finished; }
    void setEventFinished() override { finished = true; }
    FinishableEvent* finishableEvent() override { return this; }
    TrialMethod* trialMethod() override { return this; }
    const LevelTrials* levelTrials() const override { return this; }
    int nbInstances() const override { return int(trialCounts.size()); }
    int getTrialAtCurrentIndex() const override { return trialCounts[std::size_t(current)]; }
    void Prerun(const std::optional<Dictionary>& withInfo) override
    {
        trialNumbers.push_back(runContext()->getTag(QStringLiteral("[TRIAL]")).toInt());
        info = withInfo;
    }
    std::optional<Dictionary> getVariableAtCurrentIndex() override { return getVariableAtIndex(current); }
    std::optional<Dictionary> getVariableAtIndex(int index) const override
    {
        return Dictionary{{"[Level]", QString::number(index + 1)}};
    }
    void Run(const Array& responses, const std::optional<Dictionary>&, double startTime) override
    {
        scored.push_back(responses);
        ++trialCounts[std::size_t(current)];
        addReport(Dictionary{{"Name", getEventName()},
                             {"Kind", getEventKind()},
                             {"StartTime", startTime},
                             {"Instance Index", current},
                             {"Trial Info", Dictionary{{"Trial", trialCounts[std::size_t(current)]},
                                                       {"Responses", responses.count()}}}});
        current = (current + 1) % nbInstances();
        finished = true;
        for (int count : trialCounts)
            finished = finished && count >= trialsPerInstance;
    }

    std::vector<int> trialCounts;
    int trialsPerInstance;
    int current = 0;
    bool finished = false;
    std::optional<Dictionary> info;
    std::vector<int> trialNumbers;
    std::vector<Array> scored;
};

// A trial design over a list of trials, one per pass.
class StandInTrialDesign : public StandInBase, public TrialDesign {
public:
    StandInTrialDesign(long type, EventCreation& creation, Array trials)
        : StandInBase(type, creation), trials(std::move(trials))
    {
    }
    using StandInBase::Run;

    bool isEventFinished() const override { return finished; }
    void setEventFinished() override { finished = true; }
    FinishableEvent* finishableEvent() override { return this; }
    TrialDesign* trialDesign() override { return this; }
    Array getTrialsList() const override { return trials; }
    Dictionary getEventInformation() const override { return Dictionary{{"ConditionOrder", 4}, {"TrialOrder", 3}}; }
    bool getSelfManaged() const override { return selfManaged; }
    void setSelfManaged(bool managed) override { selfManaged = managed; }
    void setTheChildrenList(EventList children) override { ownChildren = std::move(children); }
    std::optional<Dictionary> getTrialVariable() const override
    {
        if (index >= trials.count())
            return std::nullopt;
        return trials.at(index).toDictionary();
    }
    void Run(const Array& responses, double) override
    {
        scored.push_back(responses);
        ++index;
        finished = index >= trials.count();
    }

    Array trials;
    qsizetype index = 0;
    bool selfManaged = false;
    bool finished = false;
    std::vector<Array> scored;
};

// A creator of stand-ins of one class and type; made events are also kept (not owned) in made.
template <typename T, typename... Extra>
EventCreator standInCreator(long type, std::vector<T*>* made, Extra... extra)
{
    return [=](EventCreation& creation) -> std::unique_ptr<RunEvent> {
        auto event = std::make_unique<T>(type, creation, extra...);
        if (made)
            made->push_back(event.get());
        return event;
    };
}

}  // namespace tp::test
