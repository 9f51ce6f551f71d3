#pragma once
// Stopping the other programs of the user that could disturb a run's timing, and resuming them. The
// process table is read from /proc. Only the user's own processes are candidates, never this
// process, its ancestors or its descendants, nor the servers a desktop session stands on (display,
// window manager and compositor, sound, D-Bus, the session itself). A process is stopped with
// SIGSTOP by its identifier, after its identifier and start time have been written to a record
// file; it is resumed only while the identifier still names the process of that start time (a
// reused identifier is left alone), and a record left by a run that never ended is resumed at the
// next start.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tp {

struct ProcessRecord {
    qint64 pid = 0;
    qint64 parent = 0;
    uint uid = 0;
    QString command;     // the command name, as /proc/<pid>/stat gives it
    char state = '?';    // 'R', 'S', 'T' (stopped) ...
    quint64 startTime = 0;  // clock ticks since boot
    double cpuPercent = 0;  // processor time over its life, as ps shows it
    double memoryPercent = 0;
};

// What a process listing needs of the machine to turn ticks and pages into percentages.
struct ProcessClock {
    double uptimeSeconds = 0;
    double ticksPerSecond = 100;
    double pageBytes = 4096;
    double memoryBytes = 0;
};

// One line of /proc/<pid>/stat; none when it is not of that form.
std::optional<ProcessRecord> parseProcessStat(const QByteArray& stat, const ProcessClock& clock);
ProcessClock currentProcessClock();
// Every process of the folder (/proc by default) with its owner.
std::vector<ProcessRecord> listProcesses(const QString& procRoot = QStringLiteral("/proc"));
// The start time of a process now; none when it has gone.
std::optional<quint64> processStartTime(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

// Command names that are never stopped, and those stopped whatever their use.
bool isProtectedProcessName(const QString& command);
bool isAlwaysSuspendedName(const QString& command);

// The processes of the listing to stop: the user's, outside the protected ones and this process's
// family, whose processor or memory share exceeds the threshold (percent), or which are always
// stopped. In the listing's order.
std::vector<ProcessRecord> processesToSuspend(const std::vector<ProcessRecord>& listing, double threshold,
                                              qint64 self, uint uid);

struct SuspendedProcess {
    qint64 pid = 0;
    quint64 startTime = 0;
    QString command;
};

// Writes the records to the file, then stops each process; the ones stopped. Nothing is stopped
// when the file cannot be written.
std::vector<SuspendedProcess> suspendProcesses(const std::vector<ProcessRecord>& processes, const QString& recordFile);
// Resumes each process whose identifier still names the process of that start time, then removes
// the record file. The number resumed.
int resumeProcesses(const std::vector<SuspendedProcess>& processes, const QString& recordFile,
                    const QString& procRoot = QStringLiteral("/proc"));
// The records a run left in the file (none when there is no file).
std::vector<SuspendedProcess> readSuspendedProcesses(const QString& recordFile);

}  // namespace tp
