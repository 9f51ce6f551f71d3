#include "model/files/Log.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <mutex>

namespace tp {

namespace {
std::mutex logMutex;
LogCapture* activeCapture = nullptr;
}

void appLog(const QString& line)
{
    std::lock_guard lock(logMutex);
    if (activeCapture) {
        activeCapture->captured.append(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void logError(const QString& operation, const QString& detail)
{
    appLog(QStringLiteral("Error in %1: %2").arg(operation, detail));
}

void logWarning(const QString& operation, const QString& detail)
{
    appLog(QStringLiteral("Warning in %1: %2").arg(operation, detail));
}

LogCapture::LogCapture()
{
    std::lock_guard lock(logMutex);
    previous = activeCapture;
    activeCapture = this;
}

LogCapture::~LogCapture()
{
    std::lock_guard lock(logMutex);
    activeCapture = previous;
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(logMutex);
    return captured;
}

bool LogCapture::contains(const QString& fragment) const
{
    std::lock_guard lock(logMutex);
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
