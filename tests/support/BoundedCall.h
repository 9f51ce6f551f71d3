#pragma once
// Runs a call that must end on a thread of its own and waits for it a bounded time. A call that
// has not ended by then can neither be stopped nor safely abandoned, so the test executable ends
// at once with a message naming the case: a hang is reported in seconds, not by CTest's time-out.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tp::test {

inline void callWithin(std::chrono::milliseconds bound, const std::string& name, std::function<void()> call)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, call = std::move(call)] {
        call();
        const std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->ended.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->ended.wait_for(lock, bound, [&] { return shared->done; })) {
        std::fprintf(stderr, "%s did not end within %lld ms\n", name.c_str(), static_cast<long long>(bound.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

}  // namespace tp::test
