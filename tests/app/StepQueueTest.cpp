// The start's steps: run in the order queued once the event loop turns, and those not yet run freed
// with the queue when the application goes before the last.

#include "app/shell/StepQueue_p.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <memory>

namespace tp {
namespace {

// Turns the event loop until the condition holds, for at most ten seconds.
template <typename Condition>
bool turnUntil(Condition condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return condition();
}

TEST(StepQueue, StepsRunInTheOrderQueuedOnlyOnceTheEventLoopTurns)
{
    StepQueue queue;
    std::vector<int> ran;
    queue.append({[&] { ran.push_back(1); }, [&] {
                      ran.push_back(2);
                      queue.append({[&] { ran.push_back(4); }});
                  }});
    queue.append({[&] { ran.push_back(3); }});
    EXPECT_TRUE(ran.empty()) << "nothing runs before the event loop turns";
    ASSERT_TRUE(turnUntil([&] { return queue.pending() == 0; }));
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3, 4}));
}

TEST(StepQueue, AQueueThatGoesFreesTheStepsNotRunAndRunsNoneOfThem)
{
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    int ran = 0;
    {
        StepQueue queue;
        queue.append({[&ran, held] { ++ran; }, [&ran, held] { ++ran; }});
        held.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired()) << "the steps not run are freed with their queue";
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0) << "nor does the turn the queue had asked for run any";
}

}  // namespace
}  // namespace tp
