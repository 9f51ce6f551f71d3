#include "model/numerics/ParallelWork.h"

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#ifdef TP_TSAN_ANNOTATIONS
#include <sanitizer/tsan_interface.h>
#endif

namespace tp {
namespace {

// A build with ThreadSanitizer compiles this file, and with it oneTBB's inline half, without the
// sanitizer, as oneTBB's library is: the sanitizer then cannot see how oneTBB hands a piece to its
// threads and waits for them, so it is told here, at our one use of oneTBB. What the caller wrote
// before the loop is seen by every piece, and what the pieces wrote by the caller after it; pieces
// stay unordered among themselves, so a race between two of them is still reported.
#ifdef TP_TSAN_ANNOTATIONS
void handOver(void* token) { __tsan_release(token); }
void takeOver(void* token) { __tsan_acquire(token); }
#else
void handOver(void*) {}
void takeOver(void*) {}
#endif

constexpr unsigned kMaxArenaThreads = 256;

std::atomic<unsigned> threadLimit{0};
std::atomic<int> presentingThreads{0};
thread_local bool presentingHere = false;

unsigned coreCount()
{
    static const unsigned cores = unsigned(std::max(1, tbb::info::default_concurrency()));
    return std::min(cores, kMaxArenaThreads);
}

// One arena per concurrency, made on first use and kept: the arena in use changes when a
// presentation starts or ends, or when the limit is set.
tbb::task_arena& arenaFor(unsigned threads)
{
    static std::array<std::atomic<tbb::task_arena*>, kMaxArenaThreads + 1> arenas{};
    static std::array<std::unique_ptr<tbb::task_arena>, kMaxArenaThreads + 1> owned;
    static std::mutex creation;
    if (tbb::task_arena* arena = arenas[threads].load(std::memory_order_acquire))
        return *arena;
    const std::lock_guard<std::mutex> lock(creation);
    if (!owned[threads]) {
        owned[threads] = std::make_unique<tbb::task_arena>(int(threads));
        owned[threads]->initialize();
        arenas[threads].store(owned[threads].get(), std::memory_order_release);
    }
    return *owned[threads];
}

}  // namespace

void setParallelThreadLimit(unsigned threads)
{
    threadLimit.store(threads);
}

unsigned parallelThreadCount()
{
    if (presentingHere)
        return 1;
    unsigned threads = coreCount();
    // The presenting thread keeps its core.
    if (presentingThreads.load(std::memory_order_relaxed) > 0 && threads > 1)
        --threads;
    const unsigned limit = threadLimit.load(std::memory_order_relaxed);
    return limit > 0 ? std::min(threads, limit) : threads;
}

unsigned parallelCoreCount()
{
    return coreCount();
}

PresentingThreadScope::PresentingThreadScope() : wasPresenting(presentingHere)
{
    if (!wasPresenting) {
        presentingHere = true;
        presentingThreads.fetch_add(1);
    }
}

PresentingThreadScope::~PresentingThreadScope()
{
    if (!wasPresenting) {
        presentingHere = false;
        presentingThreads.fetch_sub(1);
    }
}

namespace parallel_detail {

void run(unsigned threads, std::size_t count, std::size_t grain, Body body, void* context)
{
    grain = std::max<std::size_t>(grain, 1);
    threads = std::min(threads, parallelThreadCount());
    if (threads <= 1 || count <= grain) {
        for (std::size_t begin = 0; begin < count; begin += grain)
            body(context, begin, std::min(count, begin + grain), 0);
        return;
    }
    tbb::task_arena& arena = arenaFor(threads);
    char started = 0, ended = 0;
    handOver(&started);
    arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, count, grain),
            [&](const tbb::blocked_range<std::size_t>& piece) {
                takeOver(&started);
                const int slot = tbb::this_task_arena::current_thread_index();
                body(context, piece.begin(), piece.end(), unsigned(std::max(slot, 0)));
                handOver(&ended);
            },
            tbb::simple_partitioner());
    });
    takeOver(&ended);
}

}  // namespace parallel_detail

}  // namespace tp
