#pragma once
// The application log: standard error, which the application reopens on its log file at start-up.
// Every diagnostic of the program goes through appLog, so tests can capture the lines.

#include <QString>
#include <QStringList>

namespace tp {

// Writes one line (a line end is added) to the application log.
void appLog(const QString& line);

// "Error in <operation>: <detail>" and "Warning in <operation>: <detail>".
void logError(const QString& operation, const QString& detail);
void logWarning(const QString& operation, const QString& detail);

// One line formatted like printf into a buffer of the stack (cut at kKeptLogLineSize bytes) and
// written like appLog: the lines of a loop that repeats per trial, which must not allocate. Only a
// capture, which keeps its lines as strings, allocates.
void appLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A text as UTF-8 in a buffer of the stack, for "%s" in appLogf and keepLogLine; cut (at a whole
// character) when longer than the buffer.
class Utf8Text {
public:
    explicit Utf8Text(QStringView text);
    const char* c_str() const { return bytes; }

private:
    static constexpr int kSize = 256;
    char bytes[kSize];
};

// Lines of a path that must neither allocate, lock nor write (a trigger sent at a frame's onset):
// keepLogLine formats the line into one of kKeptLogLineCount fixed slots and returns. Kept lines are
// written, in the order they were kept, just before the next line of appLog (or by
// writeKeptLogLines, or when a capture is read), so the log reads as if they had been written at
// once. Lines are kept by one thread, the one that runs the experiment; any thread may write them.
// A line longer than a slot is cut; a line kept while every slot is full is dropped, and the number
// dropped is written after the kept lines.
inline constexpr int kKeptLogLineCount = 64;
inline constexpr int kKeptLogLineSize = 4608;
void keepLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void writeKeptLogLines();

// While alive, collects the lines of appLog (of every thread) instead of writing them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& fragment) const;
    void clear();

private:
    LogCapture* previous;
    QStringList captured;
    friend class LogSink;
};

// The most the application log holds while the program runs.
inline constexpr qint64 kApplicationLogBound = 32 * 1024 * 1024;

// Reopens standard error on the given file, starting it empty; what the file held before (the log
// of the previous run, maybe of a crash) is kept beside it as "<path>.1", replacing the copy kept
// before, and what the bound moved out of the previous run's log is removed. False when the file
// cannot be opened.
// While standard error is on this file, whatever takes it to the bound (a line of appLog, or bytes
// a library writes to standard error itself) moves what it holds to "<path>.0", replacing what was
// moved there before, and the log goes on in an empty file whose first line says so. A line of
// appLog moves it at once; other writes are seen by a watch of the file within moments, without a
// line of ours, so the file holds at most the bound and what was written while the watch looked.
// The copy of the previous run's log stays as it is. Another file standard error is put on later
// has no bound.
bool redirectStandardErrorTo(const QString& path, qint64 bound = kApplicationLogBound);
// The copy of the previous run's log kept beside the log at path.
QString previousLogPath(const QString& path);
// The lines of this run that the bound moved out of the log at path.
QString earlierLogPath(const QString& path);

}  // namespace tp
