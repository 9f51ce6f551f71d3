// Suspending the user's other programs during a run: the process table read from recorded /proc
// text, the choice of what is stopped, and a child of the test stopped, resumed, and left alone
// when its identifier no longer names the process that was stopped.

#include "platform/diagnostics/ProcessSuspension.h"
#include "platform/diagnostics/RunDiagnostics_p.h"
#include "support/ChildSignals.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tp;

namespace {

// 100 ticks a second, 1000 s since boot, pages of 4 KiB, 4 GiB of memory.
const ProcessClock recordedClock{1000.0, 100.0, 4096.0, 4096.0 * 1024 * 1024};

TEST(ProcessSuspension, StatLinesParseIntoRecords)
{
    struct Case {
        const char* stat;
        bool parsed;
        qint64 pid;
        const char* command;
        char state;
        qint64 parent;
        double cpu;
        double memory;
    };
    // utime + stime = 3500 ticks = 35 s over a life of 1000 - 500 = 500 s: 7 %; 52429 pages of 4 KiB of
    // 4 GiB: 5 %.
    const Case cases[] = {
        {"812 (firefox) S 700 812 812 0 -1 4194560 1 0 0 0 3000 500 0 0 20 0 1 0 50000 1000 52429", true, 812,
         "firefox", 'S', 700, 7.0, 5.0},
        {"90 (Interface Builder) T 1 90 90 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 90000 0 0", true, 90, "Interface Builder",
         'T', 1, 0.0, 0.0},
        {"91 (a) b) R 1 91 91 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 90000 0 0", true, 91, "a) b", 'R', 1, 0.0, 0.0},
        {"92 (short) S 1 2 3", false, 0, "", '?', 0, 0, 0},
        {"x (name) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21", false, 0, "", '?', 0, 0, 0},
        {"", false, 0, "", '?', 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<ProcessRecord> record = parseProcessStat(c.stat, recordedClock);
        ASSERT_EQ(record.has_value(), c.parsed) << c.stat;
        if (!record)
            continue;
        EXPECT_EQ(record->pid, c.pid);
        EXPECT_EQ(record->command, QString::fromLatin1(c.command));
        EXPECT_EQ(record->state, c.state);
        EXPECT_EQ(record->parent, c.parent);
        EXPECT_NEAR(record->cpuPercent, c.cpu, 0.01) << c.stat;
        EXPECT_NEAR(record->memoryPercent, c.memory, 0.01) << c.stat;
    }
}

TEST(ProcessSuspension, OnlyTheUsersBusyProgramsOutsideOurFamilyAndTheDesktopServersAreChosen)
{
    const uint me = 1000;
    const qint64 self = 400;
    auto process = [&](qint64 pid, qint64 parent, const char* command, double cpu, double memory, uint uid = 1000) {
        ProcessRecord record;
        record.pid = pid;
        record.parent = parent;
        record.command = QString::fromLatin1(command);
        record.cpuPercent = cpu;
        record.memoryPercent = memory;
        record.uid = uid;
        return record;
    };
    const std::vector<ProcessRecord> listing{
        process(1, 0, "systemd", 9, 9, 0),
        process(300, 1, "bash", 9, 0),           // our parent
        process(400, 300, "tessaphorine", 90, 9),  // ourselves
        process(410, 400, "helper", 50, 0),      // our child
        process(411, 410, "grandchild", 50, 0),  // and its child
        process(500, 1, "browser", 7, 0),
        process(501, 1, "editor", 5, 5),
        process(502, 1, "Mail", 0, 0),
        process(503, 1, "Finder", 90, 0),
        process(504, 1, "Xorg", 30, 30),
        process(505, 1, "pipewire", 30, 0),
        process(506, 1, "dbus-daemon", 30, 0),
        process(507, 1, "gnome-shell", 30, 30),
        process(508, 1, "Interface Builder", 30, 0),
        process(509, 1, "other user's", 90, 90, 1001),
        process(510, 1, "big", 0, 5.5),
    };
    QStringList chosen;
    for (const ProcessRecord& record : processesToSuspend(listing, 5.0, self, me))
        chosen.append(record.command);
    EXPECT_EQ(chosen, QStringList({"browser", "Mail", "big"}));
}

// A child that waits for signals until it is killed.
pid_t startChild()
{
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;)
            ::pause();
    }
    return child;
}

char stateOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const std::optional<ProcessRecord> record = parseProcessStat(stat.readAll(), ProcessClock{});
    return record ? record->state : '?';
}

// Polls until the child's state is (or is not) the one asked for, or a second has passed.
bool waitForState(pid_t pid, char state, bool is)
{
    for (int i = 0; i < 200; ++i) {
        if ((stateOf(pid) == state) == is)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void endChild(pid_t child)
{
    if (test::signalChild(child, SIGKILL))
        ::waitpid(child, nullptr, 0);
}

TEST(ProcessSuspension, AChildIsStoppedRecordedAndResumed)
{
    QTemporaryDir folder;
    const QString records = folder.filePath("suspended.txt");
    const pid_t child = startChild();
    ASSERT_GT(child, 0);
    const std::optional<quint64> start = processStartTime(child);
    ASSERT_TRUE(start.has_value());
    ProcessRecord record;
    record.pid = child;
    record.startTime = *start;
    record.command = QStringLiteral("child");

    const std::vector<SuspendedProcess> stopped = suspendProcesses({record}, records);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_TRUE(waitForState(child, 'T', true));
    // The record is on disk before the process is stopped, for the next start should this one end.
    const std::vector<SuspendedProcess> left = readSuspendedProcesses(records);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].pid, child);
    EXPECT_EQ(left[0].startTime, *start);
    EXPECT_EQ(left[0].command, "child");

    EXPECT_EQ(resumeProcesses(left, records), 1);
    EXPECT_TRUE(waitForState(child, 'T', false));
    EXPECT_FALSE(QFile::exists(records));
    endChild(child);
}

TEST(ProcessSuspension, AnIdentifierThatNamesAnotherProcessIsLeftAlone)
{
    QTemporaryDir folder;
    const pid_t child = startChild();
    ASSERT_GT(child, 0);
    ASSERT_TRUE(FreezeApp(child, "-stop"));
    ASSERT_TRUE(waitForState(child, 'T', true));
    // The record's start time is not the child's: its identifier was reused.
    const quint64 start = processStartTime(child).value_or(0);
    EXPECT_EQ(resumeProcesses({{child, start + 1, "child"}}, folder.filePath("suspended.txt")), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stateOf(child), 'T');
    EXPECT_TRUE(FreezeApp(child, "-cont"));
    EXPECT_TRUE(waitForState(child, 'T', false));
    EXPECT_FALSE(FreezeApp(child, "-kill"));
    endChild(child);
}

TEST(RunDiagnostics, PrivilegedCommandsRunNothingAndFail)
{
    EXPECT_FALSE(installNVinject(64));
    EXPECT_FALSE(AuthorizeSudoCommand("/bin/true", {}, "TessaphorineSmallIcon.png", "prompt"));
    EXPECT_EQ(cocoasudo("/bin/true", {}, {}, {}), 1);
    EXPECT_TRUE(getDisplayDither().empty());
    EXPECT_FALSE(isDitherDisabled());
    EXPECT_TRUE(kernelBitsVersion() == 64 || kernelBitsVersion() == 32);
    // The Bits# check never offers to install anything.
    QStringList offered;
    const int answer = checkBitsSharpRequirements(
        [&](const QString&, const QString&, const QStringList& buttons) {
            offered = buttons;
            return 0;
        },
        [](const QString&) {});
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(offered, QStringList({"Perform T-Lock Diagnostics", "OK"}));
}

}  // namespace
