#include "app/shell/StepQueue_p.h"

#include <QTimer>

namespace tp {

void StepQueue::append(std::vector<std::function<void()>> more)
{
    const bool idle = steps.empty() && !running;
    for (std::function<void()>& step : more)
        steps.push_back(std::move(step));
    if (idle && !steps.empty())
        scheduleNext();
}

void StepQueue::scheduleNext()
{
    // The queue is the timer's context: a queue that goes takes its waiting turn with it.
    QTimer::singleShot(0, this, [this] { runNext(); });
}

void StepQueue::runNext()
{
    if (steps.empty())
        return;
    const std::function<void()> step = std::move(steps.front());
    steps.pop_front();
    // The next turn is asked for only after the step: a step that opens a modal window runs the
    // event loop, and the next step must not run inside it.
    running = true;
    step();
    running = false;
    if (!steps.empty())
        scheduleNext();
}

}  // namespace tp
