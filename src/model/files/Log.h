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
    friend void appLog(const QString& line);
};

// Reopens standard error on the given file, truncating it; false when it cannot be opened.
bool redirectStandardErrorTo(const QString& path);

}  // namespace tp
