#pragma once
// The runner's side of the trial contract played for one method, without a window or procedures:
// per trial Prerun with the information, the level read from the run's level variable, the answer
// for that level as the procedure's response record, and Run with the records, the information and
// the trial's start time, until the method reports itself finished. What the method presented and
// handed to its children is kept per trial.

#include "methods/procedures/ProcedureResponse.h"
#include "runner/core/Experiment.h"
#include "runner/events/TrialEvents.h"

#include <functional>
#include <vector>

namespace tp::test {

class MethodDriver {
public:
    // The answer code for the level presented; 0 adds no response record.
    using Responder = std::function<long(float level)>;

    MethodDriver(Experiment& run, TrialMethod& method, QString levelVariable, QString procedureName = "Choice")
        : run(run), method(method), levelVariable(std::move(levelVariable)), procedureName(std::move(procedureName))
    {
    }

    // One trial answered by the responder; returns the level presented.
    float trial(const Responder& respond)
    {
        method.Prerun(info);
        const float level = run.getFloatVariable(levelVariable);
        levels.push_back(level);
        data.push_back(method.getVariableAtCurrentIndex());
        const long code = respond(level);
        Array responses;
        if (code != ProcedureResponse::None)
            responses.append(Dictionary{{"Response", code}, {"EventName", procedureName}});
        method.Run(responses, info, double(levels.size()));
        return level;
    }

    // One trial answered with the code.
    float trial(long code)
    {
        return trial([code](float) { return code; });
    }

    // Trials answered by the codes in turn, stopping early when the method finishes.
    void script(std::initializer_list<long> codes)
    {
        for (long code : codes)
            if (!method.isEventFinished())
                trial(code);
    }

    // Trials until the method is finished or the limit is reached; the number of trials run.
    int runUntilFinished(const Responder& respond, int limit = 100000)
    {
        int trials = 0;
        while (!method.isEventFinished() && trials < limit) {
            trial(respond);
            ++trials;
        }
        return trials;
    }

    // The trial design's information handed to Prerun and Run; none outside a trial design.
    std::optional<Dictionary> info;
    // Per trial: the level presented, the data the children received.
    std::vector<float> levels;
    std::vector<std::optional<Dictionary>> data;

private:
    Experiment& run;
    TrialMethod& method;
    QString levelVariable;
    QString procedureName;
};

}  // namespace tp::test
