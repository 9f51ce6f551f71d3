#include "model/files/LogBoundWatch_p.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tp {
namespace {

// The system's side of the watch on a simulated clock: writes come at the given milliseconds, and
// the watch is stopped at stopAt. Every return from a wait is one wake-up of the watch's thread.
class SimulatedLog : public LogBoundWatchPort {
public:
    SimulatedLog(std::vector<long> writes, long stopAt) : writes(std::move(writes)), stopAt(stopAt) {}

    LogBoundWake wait(int timeoutMs) override
    {
        ++wakeUps;
        timeouts.push_back(timeoutMs);
        const long until = now + timeoutMs;
        const long next = nextWrite();
        if (stopAt <= until && (next < 0 || stopAt <= next)) {
            now = stopAt;
            return LogBoundWake::Stop;
        }
        if (next >= 0 && next <= until) {
            now = next;
            return LogBoundWake::Written;
        }
        now = until;
        return LogBoundWake::TimedOut;
    }
    bool stoppedWithin(int ms) override
    {
        ++wakeUps;
        ++rests;
        if (stopAt <= now + ms)
            return true;
        now += ms;
        return false;
    }
    void takeEvents() override
    {
        while (taken < writes.size() && writes[taken] <= now)
            ++taken;
    }
    void look() override { ++looks; }
    // Watched until watchLostAt (a new folder whose watch failed), and again from watchBackAt.
    bool folderWatched() const override { return now < watchLostAt || now >= watchBackAt; }

    int wakeUps = 0;
    int rests = 0;
    int looks = 0;
    std::vector<int> timeouts;
    long watchLostAt = std::numeric_limits<long>::max();
    long watchBackAt = std::numeric_limits<long>::max();

private:
    long nextWrite() const { return taken < writes.size() ? writes[taken] : -1; }

    std::vector<long> writes;
    std::size_t taken = 0;
    long stopAt;
    long now = 0;
};

// An idle program's watch sleeps: in ten seconds without a write it wakes twice, for the looks in
// case an event was lost, and never rests after them.
TEST(LogBoundWatch, TenSecondsWithNothingWrittenWakeItOnlyForTheRareLook)
{
    SimulatedLog log({}, 10'001);
    runLogBoundWatch(log);
    EXPECT_EQ(log.wakeUps, 2 + 1);  // the last is the stop
    EXPECT_EQ(log.looks, 2);
    EXPECT_EQ(log.rests, 0);
    for (const int timeout : log.timeouts)
        EXPECT_EQ(timeout, kLogBoundFallbackMs);
}

// A burst of lines, one a millisecond for a second, is looked at once a rest rather than once a
// line.
TEST(LogBoundWatch, ABurstOfLinesIsLookedAtOncePerRest)
{
    std::vector<long> burst;
    for (long t = 1000; t < 2000; ++t)
        burst.push_back(t);
    SimulatedLog log(burst, 3000);
    runLogBoundWatch(log);
    EXPECT_EQ(log.rests, log.looks);
    EXPECT_GE(log.looks, 1000 / (kLogBoundRestMs + 1));
    EXPECT_LE(log.looks, 1000 / kLogBoundRestMs + 1);
}

// Where the folder is not watched (no inotify, or the user's watches used up) no write wakes the
// watch: it looks as often as it must to keep the bound.
TEST(LogBoundWatch, WithoutAWatchedFolderTheWatchPolls)
{
    SimulatedLog log({}, 1000);
    log.watchLostAt = 0;
    runLogBoundWatch(log);
    EXPECT_EQ(log.looks, 1000 / kLogBoundPollMs - 1);
    for (const int timeout : log.timeouts)
        EXPECT_EQ(timeout, kLogBoundPollMs);
}

// The watch asks at each wait: once the folder is no longer watched it polls, and it sleeps again
// once it is.
TEST(LogBoundWatch, TheWatchPollsWhileItsFolderIsNotWatched)
{
    SimulatedLog log({}, 20'001);
    log.watchLostAt = 5000;
    log.watchBackAt = 6000;
    runLogBoundWatch(log);
    const std::vector<int> expected = {kLogBoundFallbackMs, kLogBoundPollMs, kLogBoundPollMs, kLogBoundPollMs,
                                       kLogBoundPollMs,     kLogBoundFallbackMs, kLogBoundFallbackMs,
                                       kLogBoundFallbackMs};
    EXPECT_EQ(log.timeouts, expected);
}

}  // namespace
}  // namespace tp
