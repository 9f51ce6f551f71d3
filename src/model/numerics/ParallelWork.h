#pragma once
// Per-pixel work spread over the cores between trials: expression tiles, texel rows, colour
// conversions. The work runs in a task arena of oneTBB, never on a thread that is presenting frames:
// while a presentation runs, that thread keeps its core (the arena holds one thread fewer) and any
// parallel work it asks for itself runs on it alone, in order. Results never depend on the thread
// count: callers split their work into pieces whose results do not depend on which thread runs them.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace tp {

// Threads parallel work may use; 0 (the default) means one per core. Tests and benchmarks set 1 to
// measure or check the single-threaded evaluation.
void setParallelThreadLimit(unsigned threads);
// The threads a parallelFor of the calling thread would use now (at least 1).
unsigned parallelThreadCount();
// The cores parallel work is spread over when nothing limits it: work split once for later runs is
// split for these, whatever the thread count of each run.
unsigned parallelCoreCount();

// Marks the calling thread as the one presenting frames for its lifetime.
class PresentingThreadScope {
public:
    PresentingThreadScope();
    ~PresentingThreadScope();
    PresentingThreadScope(const PresentingThreadScope&) = delete;
    PresentingThreadScope& operator=(const PresentingThreadScope&) = delete;

private:
    bool wasPresenting;
};

namespace parallel_detail {
using Body = void (*)(void* context, std::size_t begin, std::size_t end, unsigned worker);
void run(unsigned threads, std::size_t count, std::size_t grain, Body body, void* context);
}  // namespace parallel_detail

// Calls body(begin, end, worker) on pieces of [0, count) of at most grain items, on at most threads
// threads (as parallelThreadCount() answered the caller; fewer when a presentation has started
// since). worker is below threads, and no two pieces running at once share it, so it can index
// scratch storage the caller made for that many threads.
template <typename Body> void parallelFor(unsigned threads, std::size_t count, std::size_t grain, Body&& body)
{
    using Callable = std::remove_reference_t<Body>;
    parallel_detail::run(
        threads, count, grain,
        [](void* context, std::size_t begin, std::size_t end, unsigned worker) {
            (*static_cast<Callable*>(context))(begin, end, worker);
        },
        const_cast<void*>(static_cast<const void*>(std::addressof(body))));
}

}  // namespace tp
