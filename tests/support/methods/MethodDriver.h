#pragma once
// The runner's side of the trial contract played for one method, without a window or procedures:
// per trial Prerun with the information, the level read from the run's level variable, the answer
// for that level as the procedure's response record, and Run with the records, the information and
// the trial's start time, until the method reports itself finished. What the method presented and
// handed to its children is kept per trial.

#include "methods/procedures/ProcedureResponse.h"
#include "model/services/RunServices.h"
#include "runner/events/TrialEvents.h"

#include <functional>
#include <vector>

namespace tp::test {

class MethodDriver {
public:
    // The answer code for the level presented; 0 adds no response record.
    using Responder = std::function<long(float level)>;

    MethodDriver(RunServices& run, TrialMethod& method, QString levelVariable, QString procedureName = "Choice")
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
    RunServices& run;
    TrialMethod& method;
    QString levelVariable;
    QString procedureName;
};

// The same contract played for the adjustment procedure, which runs its own trials: per trial
// Prerun with the information, the level read from the level variable, the subject scripted for that
// level, then Run with the current condition and the information, until it reports itself finished.
class AdjustmentDriver {
public:
    // Scripts the subject's answer to the trial about to run at the level.
    using Subject = std::function<void(float level)>;

    AdjustmentDriver(RunServices& run, AdjustmentTrials& adjustment, QString levelVariable)
        : run(run), adjustment(adjustment), levelVariable(std::move(levelVariable))
    {
    }

    // One trial; returns its response code.
    long trial(const Subject& subject)
    {
        adjustment.Prerun(info);
        const float level = run.getFloatVariable(levelVariable);
        levels.push_back(level);
        const std::optional<Dictionary> condition = adjustment.getVariableAtCurrentIndex();
        data.push_back(condition);
        subject(level);
        const long code = adjustment.Run(condition, info);
        codes.push_back(code);
        return code;
    }

    // Trials until the procedure is finished or the limit is reached; the number of trials run.
    int runUntilFinished(const Subject& subject, int limit = 100000)
    {
        int trials = 0;
        while (!adjustment.isEventFinished() && trials < limit) {
            trial(subject);
            ++trials;
        }
        return trials;
    }

    std::optional<Dictionary> info;
    // Per trial: the level presented, the condition handed to the trial, its code.
    std::vector<float> levels;
    std::vector<std::optional<Dictionary>> data;
    std::vector<long> codes;

private:
    RunServices& run;
    AdjustmentTrials& adjustment;
    QString levelVariable;
};

}  // namespace tp::test
