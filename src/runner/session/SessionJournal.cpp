#include "runner/session/SessionJournal.h"

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/OpenStepText.h"
#include "model/values/PropertyListIO.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/SessionFiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tp {

SessionJournal::SessionJournal(ExperimentLog& log) : log(log) {}

SessionJournal::~SessionJournal()
{
    close(false);
}

bool SessionJournal::open(const Dictionary& session, const Dictionary& header,
                          const std::shared_ptr<TreeNode>& experiment, bool withEntriesInReport)
{
    close(false);
    failureLogged = false;
    entriesWritten = 0;
    entriesInReport = withEntriesInReport;
    filePath = sessionFilePath(session, QString::fromLatin1(extension));
    if (filePath.isEmpty())
        return false;
    descriptor = ::open(QFile::encodeName(filePath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        failed("create");
        return false;
    }
    pending.clear();
    pending.reserve(reservedEntries);
    const Dictionary start{{"Session", session},
                           {"Header", header},
                           {"Experiment", experiment ? arrayFromItems({experiment}).first() : Value()},
                           {"EntriesInReport", entriesInReport}};
    if (!writeAll(QByteArray(firstLine) + '\n') || !writeText("header", plist::toData(start))
        || ::fdatasync(descriptor) != 0) {
        failed("write");
        return false;
    }
    return true;
}

void SessionJournal::append(const Dictionary& entry)
{
    if (descriptor < 0 || entriesInReport)
        return;
    pending.push_back(entry);
}

void SessionJournal::endTrial(int trial, qsizetype reportEntries)
{
    if (descriptor < 0)
        return;
    buffer.clear();
    for (const Dictionary& entry : pending) {
        const QByteArray text = openStepText(entry).toUtf8();
        buffer += "entry " + QByteArray::number(text.size()) + '\n' + text + '\n';
        ++entriesWritten;
    }
    pending.clear();
    const qsizetype counted = entriesInReport ? reportEntries : entriesWritten;
    buffer += "trial " + QByteArray::number(trial) + ' ' + QByteArray::number(counted) + '\n';
    if (!writeAll(buffer) || ::fdatasync(descriptor) != 0)
        failed("write");
}

void SessionJournal::close(bool removeFile)
{
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    pending.clear();
    if (removeFile && !filePath.isEmpty() && QFile::exists(filePath) && !QFile::remove(filePath))
        appLog(QStringLiteral("Warning in SessionJournal: '%1' could not be removed").arg(filePath));
    // A journal kept stays for the next start; a later run never touches it.
    filePath.clear();
}

bool SessionJournal::writeAll(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool SessionJournal::writeText(const char* tag, const QByteArray& text)
{
    return writeAll(QByteArray(tag) + ' ' + QByteArray::number(text.size()) + '\n' + text + '\n');
}

void SessionJournal::failed(const char* operation)
{
    const int error = errno;
    appLog(QStringLiteral("Cannot %1 the session journal '%2': %3")
               .arg(QLatin1String(operation), filePath, QString::fromLocal8Bit(std::strerror(error))));
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    if (failureLogged)
        return;
    failureLogged = true;
    log.LogWarning(QStringLiteral("The session journal could not be written to '%1'!").arg(filePath));
}

}  // namespace tp
