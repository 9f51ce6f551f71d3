#include "model/files/StandardError.h"

#include <QFile>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace tp {

namespace {

bool moveStandardErrorTo(const QString& path, int mode)
{
    // Opened beside standard error first, so that a failure leaves it untouched.
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0644);
    if (file < 0)
        return false;
    std::fflush(stderr);
    const bool moved = ::dup2(file, STDERR_FILENO) >= 0;
    ::close(file);
    return moved;
}

}  // namespace

bool appendStandardErrorTo(const QString& path)
{
    return moveStandardErrorTo(path, O_APPEND);
}

bool restartStandardErrorIn(const QString& path)
{
    return moveStandardErrorTo(path, O_TRUNC);
}

}  // namespace tp
