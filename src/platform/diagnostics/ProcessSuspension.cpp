/*
 * Chooses processes that could disturb a run, stops them and later lets them continue. A listing
 * is built by parsing each stat file against one clock reading, processesToSuspend filters it, and
 * suspendProcesses records the choice on disk before it sends a signal. Identifier and start time
 * travel together through all steps, because the identifier alone may be reused. After a run that
 * ended early, the list for resumeProcesses comes from readSuspendedProcesses instead of from
 * memory.
 */
#include "platform/diagnostics/ProcessSuspension.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace tp {

namespace {

// The program itself, the tools of its host and the servers a Linux desktop session stands on.
constexpr const char* protectedNames[] = {
    "Tessaphorine", "tessaphorine", "Xcode", "Interface Builder", "Finder", "SystemUIServer", "mdimportserver",
    // display servers
    "Xorg", "X", "Xwayland", "Xvfb", "Xvnc", "Xephyr",
    // window managers and compositors
    "gnome-shell", "mutter", "kwin_x11", "kwin_wayland", "xfwm4", "openbox", "i3", "sway", "weston", "compiz",
    "picom", "compton", "marco", "metacity", "muffin", "cinnamon", "fluxbox", "awesome",
    // sound
    "pulseaudio", "pipewire", "pipewire-pulse", "wireplumber", "jackd", "jackdbus",
    // D-Bus
    "dbus-daemon", "dbus-broker", "dbus-broker-lau", "dbus-launch",
    // the session
    "systemd", "gnome-session-b", "gnome-session", "xfce4-session", "ksmserver", "lxsession", "mate-session",
    "cinnamon-sessio", "startplasma-x11", "plasmashell", "xinit", "startx", "gdm-x-session", "lightdm", "sddm",
    "ssh-agent", "gpg-agent", "at-spi-bus-laun", "at-spi2-registr",
};

constexpr const char* alwaysSuspendedNames[] = {"Safari", "Mail", "iCal", "DashboardClient"};

// The comparison is exact and case-sensitive. Linux cuts command names to 15 bytes, so a longer
// name must be listed in its cut form, as "dbus-broker-lau" is.
template <std::size_t N>
bool listed(const char* const (&names)[N], const QString& command)
{
    for (const char* name : names)
        if (command == QLatin1String(name))
            return true;
    return false;
}

QString statPath(const QString& procRoot, qint64 pid)
{
    return QStringLiteral("%1/%2/stat").arg(procRoot).arg(pid);
}

// The first number of the file is the uptime in seconds. A result of 0 on failure leaves no
// process a positive lifetime, so processor shares become 0.
double readUptime()
{
    QFile file(QStringLiteral("/proc/uptime"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).toDouble();
}

double readMemoryBytes()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("MemTotal:"))
            return line.mid(9).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return 0;
}

}  // namespace

std::optional<ProcessRecord> parseProcessStat(const QByteArray& stat, const ProcessClock& clock)
{
    // "pid (comm) state ppid ...": the name may hold blanks and parentheses, so it ends at the last ')'.
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    // At least one character must stand before the parenthesis, since the identifier is read from
    // there.
    if (open <= 0 || close < open)
        return std::nullopt;
    bool ok = false;
    ProcessRecord record;
    record.pid = stat.left(open).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    record.command = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // After the name: state 0, ppid 1, utime 11, stime 12, starttime 19, rss 21.
    if (fields.size() < 22 || fields[0].isEmpty())
        return std::nullopt;
    record.state = fields[0].at(0);
    record.parent = fields[1].toLongLong();
    const double cpuTicks = fields[11].toDouble() + fields[12].toDouble();
    record.startTime = fields[19].toULongLong();
    const double rssPages = fields[21].toDouble();
    // The start time counts ticks since boot: with an uptime of 1000 s and 100 ticks per second, a
    // start at 90000 gives a lifetime of 100 s.
    const double lifetime = clock.uptimeSeconds - double(record.startTime) / clock.ticksPerSecond;
    // In that example 2500 processor ticks are 25 s, hence 25 percent. Several threads together
    // can exceed 100.
    record.cpuPercent = lifetime > 0 ? 100.0 * cpuTicks / clock.ticksPerSecond / lifetime : 0.0;
    // With 4096-byte pages and 8 GiB of memory, 262144 resident pages are 1 GiB, hence 12.5
    // percent. An unknown memory size gives 0 instead of a division by zero.
    record.memoryPercent = clock.memoryBytes > 0 ? 100.0 * rssPages * clock.pageBytes / clock.memoryBytes : 0.0;
    return record;
}

ProcessClock currentProcessClock()
{
    ProcessClock clock;
    clock.uptimeSeconds = readUptime();
    clock.ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
    clock.pageBytes = double(::sysconf(_SC_PAGESIZE));
    clock.memoryBytes = readMemoryBytes();
    return clock;
}

std::vector<ProcessRecord> listProcesses(const QString& procRoot)
{
    // One clock reading serves the whole listing, so the shares are measured against the same
    // uptime.
    const ProcessClock clock = currentProcessClock();
    std::vector<ProcessRecord> records;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile file(statPath(procRoot, pid));
        // A process may end between the folder listing and this open, so a failure just skips it.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        std::optional<ProcessRecord> record = parseProcessStat(file.readAll(), clock);
        if (!record)
            continue;
        // The stat line does not hold the user, so it is taken from the owner of the process's
        // folder.
        record->uid = QFileInfo(QStringLiteral("%1/%2").arg(procRoot, entry)).ownerId();
        records.push_back(*record);
    }
    return records;
}

std::optional<quint64> processStartTime(qint64 pid, const QString& procRoot)
{
    QFile file(statPath(procRoot, pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The default clock makes the percentages meaningless, but the start time does not depend on
    // it.
    const std::optional<ProcessRecord> record = parseProcessStat(file.readAll(), ProcessClock{});
    if (!record)
        return std::nullopt;
    return record->startTime;
}

bool isProtectedProcessName(const QString& command)
{
    return listed(protectedNames, command);
}

bool isAlwaysSuspendedName(const QString& command)
{
    return listed(alwaysSuspendedNames, command);
}

std::vector<ProcessRecord> processesToSuspend(const std::vector<ProcessRecord>& listing, double threshold,
                                              qint64 self, uint uid)
{
    // This process's family: its ancestors, then every descendant.
    QSet<qint64> family{self};
    // Climbs from parent to parent up to process 1. It also ends when a parent is not in the
    // listing, or when one is already in the family, which keeps an inconsistent listing from
    // looping forever.
    for (qint64 pid = self; pid > 1;) {
        qint64 parent = 0;
        for (const ProcessRecord& record : listing)
            if (record.pid == pid)
                parent = record.parent;
        if (parent <= 0 || family.contains(parent))
            break;
        family.insert(parent);
        pid = parent;
    }
    QSet<qint64> descendants{self};
    // A child can be listed before its parent, as "1000" sorts before "999" by name, so passes
    // repeat until one adds nothing. Growth starts from this process alone, so other children of
    // its ancestors remain candidates.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessRecord& record : listing)
            if (descendants.contains(record.parent) && !descendants.contains(record.pid)) {
                descendants.insert(record.pid);
                grew = true;
            }
    }
    family.unite(descendants);

    std::vector<ProcessRecord> chosen;
    for (const ProcessRecord& record : listing) {
        if (record.uid != uid || record.pid <= 1 || family.contains(record.pid) || isProtectedProcessName(record.command))
            continue;
        // A share equal to the threshold is not enough. Either share suffices by itself.
        if (record.cpuPercent > threshold || record.memoryPercent > threshold || isAlwaysSuspendedName(record.command))
            chosen.push_back(record);
    }
    return chosen;
}

std::vector<SuspendedProcess> suspendProcesses(const std::vector<ProcessRecord>& processes, const QString& recordFile)
{
    QByteArray lines;
    // The command comes last because it may contain blanks, which would otherwise shift the
    // numbers.
    for (const ProcessRecord& record : processes)
        lines += QByteArray::number(record.pid) + ' ' + QByteArray::number(record.startTime) + ' '
                 + record.command.toUtf8() + '\n';
    QDir().mkpath(QFileInfo(recordFile).absolutePath());
    // QSaveFile replaces the record only on commit, so a failed write leaves an earlier record
    // whole.
    QSaveFile file(recordFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size() || !file.commit())
        return {};
    std::vector<SuspendedProcess> stopped;
    // A process that has gone or refuses the signal is missing from the result, though its line
    // stays in the record file.
    for (const ProcessRecord& record : processes)
        if (::kill(pid_t(record.pid), SIGSTOP) == 0)
            stopped.push_back({record.pid, record.startTime, record.command});
    return stopped;
}

int resumeProcesses(const std::vector<SuspendedProcess>& processes, const QString& recordFile, const QString& procRoot)
{
    int resumed = 0;
    for (const SuspendedProcess& process : processes) {
        const std::optional<quint64> start = processStartTime(process.pid, procRoot);
        // If 4200 was recorded with start 90000 and now shows 95000, the identifier belongs to a
        // newer process and gets no signal.
        if (start && *start == process.startTime && ::kill(pid_t(process.pid), SIGCONT) == 0)
            ++resumed;
    }
    // The record goes even when some processes were not resumed, so they are not tried again from
    // it.
    QFile::remove(recordFile);
    return resumed;
}

std::vector<SuspendedProcess> readSuspendedProcesses(const QString& recordFile)
{
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<SuspendedProcess> records;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // The final newline yields an empty last piece, which is dropped here.
        if (parts.size() < 3)
            continue;
        bool pidOk = false, startOk = false;
        SuspendedProcess record{parts[0].toLongLong(&pidOk), parts[1].toULongLong(&startOk),
                                QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2))};
        // For kill, 0 and negative identifiers address groups of processes, so a damaged line must
        // not get that far.
        if (pidOk && startOk && record.pid > 1)
            records.push_back(record);
    }
    return records;
}

}  // namespace tp
