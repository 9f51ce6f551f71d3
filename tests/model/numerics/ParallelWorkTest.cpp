#include "model/numerics/ParallelWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tp {
namespace {

// Every item once, in pieces no larger than the grain, on workers below the thread count.
TEST(ParallelWork, CoversEveryItemOnceInPiecesOfTheGrain)
{
    for (unsigned threads : {1u, 3u, 8u}) {
        setParallelThreadLimit(threads);
        const unsigned count = parallelThreadCount();
        EXPECT_LE(count, threads);
        std::vector<std::atomic<int>> seen(1000);
        std::atomic<bool> pieceTooLarge{false}, workerOutOfRange{false};
        parallelFor(count, seen.size(), 7, [&](std::size_t begin, std::size_t end, unsigned worker) {
            if (end - begin > 7)
                pieceTooLarge = true;
            if (worker >= count)
                workerOutOfRange = true;
            for (std::size_t i = begin; i < end; ++i)
                ++seen[i];
        });
        for (const auto& s : seen)
            ASSERT_EQ(s.load(), 1) << threads << " threads";
        EXPECT_FALSE(pieceTooLarge);
        EXPECT_FALSE(workerOutOfRange);
    }
    setParallelThreadLimit(0);
}

// While a thread presents, its own parallel work runs on it alone, and other threads use one
// thread fewer than the cores.
TEST(ParallelWork, PresentingThreadKeepsItsCore)
{
    const unsigned everyCore = parallelThreadCount();
    {
        const PresentingThreadScope presenting;
        EXPECT_EQ(parallelThreadCount(), 1u);
        const std::thread::id here = std::this_thread::get_id();
        bool elsewhere = false;
        parallelFor(8, 100, 1, [&](std::size_t, std::size_t, unsigned) {
            if (std::this_thread::get_id() != here)
                elsewhere = true;
        });
        EXPECT_FALSE(elsewhere);
        unsigned other = 0;
        std::thread([&] { other = parallelThreadCount(); }).join();
        EXPECT_EQ(other, everyCore > 1 ? everyCore - 1 : 1u);
    }
    EXPECT_EQ(parallelThreadCount(), everyCore);
}

}  // namespace
}  // namespace tp
