#pragma once
// Signals to a process a test started. An id of 0 or less names no child: kill(2) reads 0 as the
// caller's own process group, -1 as every process the caller may signal and any other negative id
// as a group, so nothing is sent for it. A QProcess that has already ended gives 0.

#include <QtGlobal>

#include <signal.h>
#include <sys/types.h>

namespace tp::test {

// True when the signal was sent to the child.
inline bool signalChild(qint64 pid, int signalNumber)
{
    return pid > 0 && ::kill(pid_t(pid), signalNumber) == 0;
}

// To the whole process group that the child leads (a child started through setsid).
inline bool signalChildGroup(qint64 pid, int signalNumber)
{
    return pid > 1 && ::kill(-pid_t(pid), signalNumber) == 0;
}

}  // namespace tp::test
