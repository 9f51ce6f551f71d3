#include "model/files/Log.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace tp {

// Where the lines go: the active capture, else standard error. Called with logMutex held.
class LogSink {
public:
    static void write(LogCapture* capture, const QString& line)
    {
        if (capture) {
            capture->captured.append(line);
            return;
        }
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
};

namespace {
std::mutex logMutex;
LogCapture* activeCapture = nullptr;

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

bool redirectStandardErrorTo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return std::freopen(QFile::encodeName(path).constData(), "w", stderr) != nullptr;
}

}  // namespace tp
