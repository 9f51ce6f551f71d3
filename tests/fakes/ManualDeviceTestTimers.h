#pragma once
// The device tables' test timers, run by hand: a test runs the delayed performs in the order they
// were asked for and fires the repeating timers itself, and checks the delays and intervals asked.

#include "devices/tables/DeviceTestTimers.h"

#include <deque>
#include <map>
#include <vector>

namespace tp::test {

class ManualDeviceTestTimers final : public DeviceTestTimers {
public:
    struct Perform {
        double delay;
        std::function<void()> action;
    };
    struct Timer {
        double interval;
        std::function<void()> action;
    };

    std::deque<Perform> performs;   // asked for and not run yet
    std::vector<double> delays;     // of every perform asked for
    std::map<int, Timer> running;   // by handle

    void performAfter(double seconds, std::function<void()> action) override
    {
        delays.push_back(seconds);
        performs.push_back({seconds, std::move(action)});
    }
    int scheduledTimer(double interval, std::function<void()> action) override
    {
        running[next] = {interval, std::move(action)};
        return next++;
    }
    void invalidate(int timer) override { running.erase(timer); }

    // Runs the performs waiting now (not those they ask for); how many ran.
    int runPerforms()
    {
        std::deque<Perform> due;
        due.swap(performs);
        for (Perform& perform : due)
            perform.action();
        return int(due.size());
    }
    // Fires every running timer once.
    void fireTimers()
    {
        std::vector<std::function<void()>> actions;
        for (const auto& [handle, timer] : running)
            actions.push_back(timer.action);
        for (auto& action : actions)
            action();
    }
    // The intervals of the running timers.
    std::vector<double> intervals() const
    {
        std::vector<double> result;
        for (const auto& [handle, timer] : running)
            result.push_back(timer.interval);
        return result;
    }

private:
    int next = 0;
};

}  // namespace tp::test
