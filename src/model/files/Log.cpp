#include "model/files/Log.h"

#include "model/files/LogBoundWatch_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tp {

namespace {

// The application log's file while standard error is on it, and its bound. The paths are encoded
// when standard error is put on the file, so that keeping the bound makes nothing but its note.
struct BoundedLog {
    QByteArray path;
    QByteArray earlierPath;
    qint64 bound = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool active = false;
};

std::mutex logMutex;
LogCapture* activeCapture = nullptr;
BoundedLog boundedLog;
// The bound while standard error was last put on the log, 0 before: the watch reads it without the
// lock.
std::atomic<qint64> watchedBound{0};

// Standard error's file is the bounded log (the same file, not only the same name: a session's log
// is never bounded).
bool standardErrorIsBoundedLog(const struct stat& status)
{
    return boundedLog.active && status.st_dev == boundedLog.device && status.st_ino == boundedLog.inode;
}

void rememberStandardError()
{
    struct stat status {};
    boundedLog.active = ::fstat(STDERR_FILENO, &status) == 0 && S_ISREG(status.st_mode);
    boundedLog.device = status.st_dev;
    boundedLog.inode = status.st_ino;
}

// The lines so far go to the earlier file and the log goes on in an empty one, whose first line (put
// there before standard error moves to it, so no other writer's bytes come first) says where they
// went. Where the file cannot be moved or made anew, the log is emptied in place: the bound holds
// whatever the file system allows.
void startLogAfresh()
{
    std::fflush(stderr);
    const char* path = boundedLog.path.constData();
    const char* earlier = boundedLog.earlierPath.constData();
    const long long bound = static_cast<long long>(boundedLog.bound);
    bool kept = false;
    if (::rename(path, earlier) == 0) {
        const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file >= 0) {
            ::dprintf(file, "Warning in appLog: the log reached its bound of %lld bytes; its earlier lines are in '%s'\n",
                      bound, earlier);
            kept = ::dup2(file, STDERR_FILENO) >= 0;
            ::close(file);
        }
    }
    if (kept) {
        rememberStandardError();
        return;
    }
    // Still the bounded file, whatever its name now.
    [[maybe_unused]] const int emptied = ::ftruncate(STDERR_FILENO, 0);
    ::lseek(STDERR_FILENO, 0, SEEK_SET);
    std::fprintf(stderr,
                 "Warning in appLog: the log reached its bound of %lld bytes; its earlier lines are removed, since "
                 "they could not be moved to '%s'\n",
                 bound, earlier);
    std::fflush(stderr);
}

// Called with logMutex held, after a line went to standard error and by the bound's watch. The
// file's own size counts, so what libraries write to standard error counts too.
void keepLogWithinBound()
{
    if (!boundedLog.active)
        return;
    struct stat status {};
    if (::fstat(STDERR_FILENO, &status) != 0 || !standardErrorIsBoundedLog(status) || status.st_size < boundedLog.bound)
        return;
    startLogAfresh();
}

}  // namespace

// Here rather than in a file of its own: the small program that shows the first window compiles this
// file and no other of the log.
void runLogBoundWatch(LogBoundWatchPort& port)
{
    for (;;) {
        const LogBoundWake wake = port.wait(port.folderWatched() ? kLogBoundFallbackMs : kLogBoundPollMs);
        if (wake == LogBoundWake::Stop)
            return;
        // Only a write is followed by a rest: a look that no write asked for needs none.
        if (wake == LogBoundWake::Written) {
            if (port.stoppedWithin(kLogBoundRestMs))
                return;
            // What was written before the events are taken is seen by the look after them.
            port.takeEvents();
        }
        port.look();
    }
}

namespace {

std::atomic<LogFolderWatchCall> folderWatchCall{nullptr};

int watchFolder(int notify, const char* folder, std::uint32_t events)
{
    const LogFolderWatchCall call = folderWatchCall.load();
    return call ? call(notify, folder, events) : ::inotify_add_watch(notify, folder, events);
}

// Keeps the bound whoever writes to the log: a library writes to standard error without a line of
// ours, so a thread of its own looks at the log's size each time a file of the log's folder is
// written (and, in case an event was lost, every few seconds) and moves the log when it reached the
// bound. Every writer goes on writing straight to the file, so nothing waits for the watch and a
// crash's last lines are in the file; a write that races the move lands whole in the one file or the
// other.
class BoundWatch : private LogBoundWatchPort {
public:
    ~BoundWatch() override
    {
        // A forked child that exits has no such thread.
        if (thread.joinable() && ::getpid() != owner) {
            thread.detach();
        } else if (thread.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t woken = ::write(wake, &one, sizeof one);
            thread.join();
        }
        for (const int file : {notify, wake})
            if (file >= 0)
                ::close(file);
    }

    // Watches the folder of the log (called with logMutex held); the thread starts at the first.
    void follow(const QByteArray& folder)
    {
        if (!thread.joinable()) {
            notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (wake < 0)
                return;
            owner = ::getpid();
            thread = std::thread([this] {
                ::pthread_setname_np(::pthread_self(), "log bound");
                runLogBoundWatch(*this);
            });
        }
        const int previous = watched.exchange(-1);
        if (previous >= 0)
            ::inotify_rm_watch(notify, previous);
        // The folder rather than the file: the fresh file after a move is watched as well.
        const int added = notify >= 0 ? watchFolder(notify, folder.constData(), IN_MODIFY) : -1;
        const int failure = notify >= 0 ? errno : ENOSYS;
        watched.store(added);
        if (added >= 0)
            return;
        // Standard error is on the log already: the line says why the watch wakes so often.
        std::fprintf(stderr,
                     "Warning in appLog: the log's folder '%s' cannot be watched (%s): its size is looked at every "
                     "%d ms\n",
                     folder.constData(), std::strerror(failure), kLogBoundPollMs);
        std::fflush(stderr);
    }

    bool folderWatched() const override { return watched.load() >= 0; }

private:
    LogBoundWake wait(int timeoutMs) override
    {
        pollfd files[2] = {{wake, POLLIN, 0}, {notify, POLLIN, 0}};
        const nfds_t count = notify >= 0 ? 2 : 1;
        if (::poll(files, count, timeoutMs) < 0)
            return errno == EINTR ? LogBoundWake::TimedOut : LogBoundWake::Stop;
        if (files[0].revents != 0)
            return LogBoundWake::Stop;
        return count > 1 && files[1].revents != 0 ? LogBoundWake::Written : LogBoundWake::TimedOut;
    }

    bool stoppedWithin(int ms) override
    {
        pollfd stop{wake, POLLIN, 0};
        return ::poll(&stop, 1, ms) > 0;
    }

    void takeEvents() override
    {
        alignas(inotify_event) char events[4096];
        while (::read(notify, events, sizeof events) > 0) {
        }
    }

    // The lock is taken only when the file is at its bound.
    void look() override
    {
        const qint64 bound = watchedBound.load(std::memory_order_relaxed);
        struct stat status {};
        if (bound <= 0 || ::fstat(STDERR_FILENO, &status) != 0 || status.st_size < bound)
            return;
        std::lock_guard lock(logMutex);
        keepLogWithinBound();
    }

    int notify = -1;
    int wake = -1;
    std::atomic<int> watched{-1};
    pid_t owner = 0;
    std::thread thread;
};

// Declared after what it uses, so that it stops before they go at exit.
BoundWatch boundWatch;

}  // namespace

void setLogFolderWatchCall(LogFolderWatchCall call)
{
    folderWatchCall.store(call);
}

bool isLogFolderWatched()
{
    return boundWatch.folderWatched();
}

// Where the lines go: the active capture, else standard error. Called with logMutex held.
class LogSink {
public:
    static void write(LogCapture* capture, const QString& line)
    {
        if (capture) {
            capture->captured.append(line);
            return;
        }
        // One write a line: another writer's bytes never split it from its end, and the bound's
        // watch is woken once.
        QByteArray bytes = line.toUtf8();
        bytes.append('\n');
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        keepLogWithinBound();
    }
    static void write(LogCapture* capture, const char* line)
    {
        if (capture) {
            capture->captured.append(QString::fromUtf8(line));
            return;
        }
        std::fprintf(stderr, "%s\n", line);
        std::fflush(stderr);
        keepLogWithinBound();
    }
};

namespace {

// A ring of slots with one writer (keepLogLine) and readers that hold logMutex: keptHead counts the
// lines kept, keptTail the lines written out.
std::array<std::array<char, kKeptLogLineSize>, kKeptLogLineCount> keptLines;
std::atomic<std::size_t> keptHead{0};
std::atomic<std::size_t> keptTail{0};
std::atomic<int> keptDropped{0};

void writeKeptLocked()
{
    std::size_t tail = keptTail.load(std::memory_order_relaxed);
    const std::size_t head = keptHead.load(std::memory_order_acquire);
    for (; tail != head; ++tail) {
        LogSink::write(activeCapture, QString::fromUtf8(keptLines[tail % kKeptLogLineCount].data()));
        keptTail.store(tail + 1, std::memory_order_release);
    }
    if (const int dropped = keptDropped.exchange(0); dropped > 0)
        LogSink::write(activeCapture, QStringLiteral("Warning in keepLogLine: %1 log lines were dropped").arg(dropped));
}

}  // namespace

void appLog(const QString& line)
{
    std::lock_guard lock(logMutex);
    writeKeptLocked();
    LogSink::write(activeCapture, line);
}

void appLogf(const char* format, ...)
{
    char line[kKeptLogLineSize];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::lock_guard lock(logMutex);
    writeKeptLocked();
    LogSink::write(activeCapture, line);
}

Utf8Text::Utf8Text(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(char16_t(code), text[++i].unicode());
        else if (QChar::isSurrogate(code))
            code = 0xFFFD;
        char encoded[4];
        int length;
        if (code < 0x80) {
            encoded[0] = char(code);
            length = 1;
        } else if (code < 0x800) {
            encoded[0] = char(0xC0 | (code >> 6));
            encoded[1] = char(0x80 | (code & 0x3F));
            length = 2;
        } else if (code < 0x10000) {
            encoded[0] = char(0xE0 | (code >> 12));
            encoded[1] = char(0x80 | ((code >> 6) & 0x3F));
            encoded[2] = char(0x80 | (code & 0x3F));
            length = 3;
        } else {
            encoded[0] = char(0xF0 | (code >> 18));
            encoded[1] = char(0x80 | ((code >> 12) & 0x3F));
            encoded[2] = char(0x80 | ((code >> 6) & 0x3F));
            encoded[3] = char(0x80 | (code & 0x3F));
            length = 4;
        }
        if (n + length >= kSize)
            break;
        for (int k = 0; k < length; ++k)
            bytes[n++] = encoded[k];
    }
    bytes[n] = '\0';
}

void keepLogLine(const char* format, ...)
{
    const std::size_t head = keptHead.load(std::memory_order_relaxed);
    if (head - keptTail.load(std::memory_order_acquire) >= std::size_t(kKeptLogLineCount)) {
        keptDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(keptLines[head % kKeptLogLineCount].data(), kKeptLogLineSize, format, arguments);
    va_end(arguments);
    keptHead.store(head + 1, std::memory_order_release);
}

void writeKeptLogLines()
{
    std::lock_guard lock(logMutex);
    writeKeptLocked();
}

void logError(const QString& operation, const QString& detail)
{
    appLog(QStringLiteral("Error in %1: %2").arg(operation, detail));
}

void logWarning(const QString& operation, const QString& detail)
{
    appLog(QStringLiteral("Warning in %1: %2").arg(operation, detail));
}

// Lines kept before a capture starts go where the log went then; lines kept while it is alive are
// its own.
LogCapture::LogCapture()
{
    std::lock_guard lock(logMutex);
    writeKeptLocked();
    previous = activeCapture;
    activeCapture = this;
}

LogCapture::~LogCapture()
{
    std::lock_guard lock(logMutex);
    writeKeptLocked();
    activeCapture = previous;
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(logMutex);
    writeKeptLocked();
    return captured;
}

bool LogCapture::contains(const QString& fragment) const
{
    std::lock_guard lock(logMutex);
    writeKeptLocked();
    for (const QString& line : captured)
        if (line.contains(fragment))
            return true;
    return false;
}

void LogCapture::clear()
{
    std::lock_guard lock(logMutex);
    captured.clear();
}

QString previousLogPath(const QString& path)
{
    return path + QStringLiteral(".1");
}

QString earlierLogPath(const QString& path)
{
    return path + QStringLiteral(".0");
}

bool redirectStandardErrorTo(const QString& path, qint64 bound)
{
    std::lock_guard lock(logMutex);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path)) {
        QFile::remove(previousLogPath(path));
        QFile::rename(path, previousLogPath(path));
    }
    QFile::remove(earlierLogPath(path));
    boundedLog.active = false;
    if (!std::freopen(QFile::encodeName(path).constData(), "w", stderr))
        return false;
    boundedLog.path = QFile::encodeName(path);
    boundedLog.earlierPath = QFile::encodeName(earlierLogPath(path));
    boundedLog.bound = bound;
    rememberStandardError();
    watchedBound.store(bound, std::memory_order_relaxed);
    boundWatch.follow(QFile::encodeName(QFileInfo(path).absolutePath()));
    return true;
}

}  // namespace tp
