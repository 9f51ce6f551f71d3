// The frame loop's own work per frame, with the engine's services scripted: nothing allocated.

#include "support/presentation/FrameLoopFixture.h"

#include "support/AllocationCount.h"

#include <atomic>
#include <new>
#include <thread>

namespace tp::test {
namespace {

// Kept where the compiler cannot see it, so that a new and its delete are not left out.
void* volatile escaped = nullptr;

template <typename T>
T* kept(T* p)
{
    escaped = p;
    return static_cast<T*>(escaped);
}

// The count the frame checks rely on sees every form of allocation, and only while counting.
TEST(AllocationCount, SeesEveryFormOfNew)
{
    struct alignas(64) Wide {
        char bytes[64];
    };
    AllocationCount::start();
    delete kept(new int(1));
    delete[] kept(new int[4]);
    delete kept(new (std::nothrow) int(2));
    delete kept(new Wide);
    delete[] kept(new (std::nothrow) Wide[2]);
    AllocationCount::stop();
    delete kept(new int(3));
    EXPECT_EQ(AllocationCount::count(), 5);
}

// Another thread allocating while a count runs (a socket reader, a driver's worker) is not counted,
// and the counting thread's own allocations still are.
TEST(AllocationCount, CountsOnlyTheThreadThatStartedIt)
{
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    std::atomic<long> othersCount{-1};
    std::thread other([&] {
        AllocationCount::start();  // a count of its own does not disturb the measuring thread's
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < 100; ++i)
            delete kept(new int(i));
        othersCount = AllocationCount::count();
        AllocationCount::stop();
        done = true;
    });
    AllocationCount::start();
    go = true;
    while (!done.load())
        std::this_thread::yield();
    delete kept(new int(0));
    AllocationCount::stop();
    other.join();
    EXPECT_EQ(AllocationCount::count(), 1);
    EXPECT_EQ(othersCount.load(), 100);
}

TEST_F(FrameLoopTest, FramesAllocateNothing)
{
    events = {makeEvent(0.0f, 1.0f), makeEvent(0.0f, 1.0f)};
    events[1].eventype = EventType::DynamicComposition;
    input.inputHID = responseDevice();
    input.RT = true;
    input.collection = 1;
    services.recording = false;
    clock.setSwapObserver([](int swap) {
        if (swap == 5)
            AllocationCount::start();
        if (swap == 55)
            AllocationCount::stop();
    });
    const TimingResult result = present();
    AllocationCount::stop();
    EXPECT_EQ(result.nbframes, 61);
    EXPECT_EQ(AllocationCount::count(), 0);
}

}  // namespace
}  // namespace tp::test
