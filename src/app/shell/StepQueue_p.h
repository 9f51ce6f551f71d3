#pragma once
// Steps run one per turn of the event loop, in the order queued, so that the window stays drawn and
// answers between them. The steps not yet run belong to the queue and go with it: an application
// that quits before the last step frees them all.

#include <QObject>

#include <deque>
#include <functional>
#include <vector>

namespace tp {

class StepQueue : public QObject {
public:
    // Appends the steps; the first runs at the next turn when none is waiting.
    void append(std::vector<std::function<void()>> steps);
    std::size_t pending() const { return steps.size(); }

private:
    void runNext();
    void scheduleNext();

    std::deque<std::function<void()>> steps;
    bool running = false;
};

}  // namespace tp
