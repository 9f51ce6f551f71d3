#pragma once
// A child of procedure type that answers as a (simulated or scripted) subject, for method runs
// through the runner's real trial loop and event factory: each trial it presents its own children on
// the run's default trial, reads the level from the run's level variable and answers the responder's
// code for it. Like a forced-choice procedure it reports each answered trial: {"Name", "Kind",
// "StartTime", "Response" (the code's text), "Level", and the method's data as "Variables"}.

#include "methods/procedures/ProcedureResponse.h"
#include "runner/experiment/Experiment.h"
#include "support/runs/TrialStandIns.h"

#include <functional>

namespace tp::test {

class ObserverProcedure : public StandInBase, public TrialProcedure {
public:
    using Responder = std::function<long(float level)>;

    ObserverProcedure(long type, EventCreation& creation, QString levelVariable, Responder respond)
        : StandInBase(type, creation), levelVariable(std::move(levelVariable)), respond(std::move(respond))
    {
    }
    using StandInBase::Run;

    bool isEventFinished() const override { return finished; }
    void setEventFinished() override { finished = true; }
    FinishableEvent* finishableEvent() override { return this; }
    TrialProcedure* trialProcedure() override { return this; }

    long Run(const std::optional<Dictionary>& trialData) override
    {
        RunContext* run = runContext();
        // The tests run it in the runner's own run, whose default trial the children are shown on.
        stimulusTrial* shownOn = dynamic_cast<Experiment&>(*run).getDefaultTrial();
        if (const EventList* children = getChildrenEventList())
            for (const auto& child : *children)
                child->Run(shownOn);
        const float level = run->getFloatVariable(levelVariable);
        levels.push_back(level);
        received.push_back(trialData);
        const long code = respond(level);
        if (code != ProcedureResponse::None) {
            Dictionary entry{{"Name", getEventName()},
                             {"Kind", getEventKind()},
                             {"StartTime", double(levels.size())},
                             {"Response", procedureResponseText(code)},
                             {"Level", level}};
            if (trialData)
                entry.setValue("Variables", *trialData);
            addReport(entry);
            LogReport(entry);
        }
        return code;
    }

    // Per trial: the level read, the data received.
    std::vector<float> levels;
    std::vector<std::optional<Dictionary>> received;
    bool finished = false;

private:
    QString levelVariable;
    Responder respond;
};

// A creator of observer procedures of the type (nAFC by default); made ones are also kept (not
// owned) in made.
inline EventCreator observerProcedureCreator(const QString& levelVariable, ObserverProcedure::Responder respond,
                                             std::vector<ObserverProcedure*>* made = nullptr,
                                             long type = EventType::NAFC)
{
    return [=](EventCreation& creation) -> std::unique_ptr<RunEvent> {
        auto event = std::make_unique<ObserverProcedure>(type, creation, levelVariable, respond);
        if (made)
            made->push_back(event.get());
        return event;
    };
}

// A target for the observer's trials: a white text shown for a twentieth of a second.
inline std::shared_ptr<SimpleTreeNode> whiteTextTarget()
{
    const Dictionary entry{{"textName", "X"},
                           {"TextFont", "Helvetica 36"},
                           {"TextColor", "1.000000;1.000000;1.000000;1.000000"},
                           {"PositionXR", "0"},
                           {"PositionYTheta", "0"}};
    return treeNode("Multimedia", "Target",
                    {{"MultimediaName", "Text"}, {"Duration", "0.05"}, {"TextList", Array{entry}}});
}

}  // namespace tp::test
