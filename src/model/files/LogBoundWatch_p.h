#pragma once
// The loop of the application log's bound watch, apart from the system's waits so that a test can
// count how often it wakes. While the log's folder is watched (inotify), the watch sleeps until the
// folder is written, looks at the log's size then, and otherwise looks only rarely, in case an
// event was lost: an idle program wakes for nothing. Where the folder is not watched (no inotify,
// or the user's watches used up by other programs) no write wakes it, and it looks often.

#include <cstdint>

namespace tp {

// What ended one wait of the watch.
enum class LogBoundWake { Stop, Written, TimedOut };

// The system's side of the watch.
class LogBoundWatchPort {
public:
    virtual ~LogBoundWatchPort() = default;
    // Waits until the log's folder is written, the watch is stopped, or timeoutMs passed.
    virtual LogBoundWake wait(int timeoutMs) = 0;
    // Waits for the stop alone, up to ms: true when it came.
    virtual bool stoppedWithin(int ms) = 0;
    // Takes the events of the folder's watch that are pending.
    virtual void takeEvents() = 0;
    // Looks at the log's size and moves the log when it reached its bound.
    virtual void look() = 0;
    // Whether a write into the log's folder wakes the watch now.
    virtual bool folderWatched() const = 0;
};

// The look that no event asked for, in case one was lost; where the folder is not watched the
// watch polls.
inline constexpr int kLogBoundFallbackMs = 5000;
inline constexpr int kLogBoundPollMs = 250;
// Woken by a write, the watch rests this long before it looks, so that a burst of lines wakes it a
// few times a second rather than once a line.
inline constexpr int kLogBoundRestMs = 20;

// Runs the watch until it is stopped, asking before each wait whether the folder is watched.
void runLogBoundWatch(LogBoundWatchPort& port);

// The call that watches the log's folder: inotify_add_watch, unless a test puts in its place one
// that fails as the system's does when a user's watches are used up. Null restores the system's.
using LogFolderWatchCall = int (*)(int notify, const char* folder, std::uint32_t events);
void setLogFolderWatchCall(LogFolderWatchCall call);
// Whether the application log's folder is watched now.
bool isLogFolderWatched();

}  // namespace tp
