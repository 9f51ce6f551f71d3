/*
 * Keeps a running session's finished trials on disk until its files are written. Opening writes a
 * header record, entries are then held in memory, and the end of a trial writes them with a
 * closing mark and syncs. The methods share the file descriptor as their state: it is negative
 * after a close or a failed write, and adding entries or ending a trial then does nothing. Closing
 * either removes the file or leaves it and prepares the sentence that says where the trials are.
 */
#include "runner/session/SessionJournal.h"

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/OpenStepText.h"
#include "model/values/PropertyListIO.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/SessionFiles.h"

#include <QFile>
#include <QRegularExpression>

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
    // Closing comes before the resets because close still needs the earlier journal's path and
    // mark count.
    close(false);
    failureLogged = false;
    failureText.clear();
    kept.clear();
    marks = 0;
    entriesWritten = 0;
    entriesInReport = withEntriesInReport;
    filePath = sessionFilePath(session, QString::fromLatin1(extension));
    if (filePath.isEmpty()) {
        failureText = QStringLiteral("the session names no folder");
        return false;
    }
    // O_TRUNC empties a file already at this path. The leading :: reaches the system call instead
    // of this class's own open.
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
    // The chain stops at the first step that fails, so errno still belongs to that step when
    // failed reads it. The sync makes a true answer mean the header was flushed to the device.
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
    // The count runs over the whole session, not the trial: after trials of 3 and 2 entries the
    // marks carry 3 and then 5.
    const qsizetype counted = entriesInReport ? reportEntries : entriesWritten;
    // The mark follows its entries in the same buffer, so a write cut short leaves entries without
    // a mark.
    buffer += "trial " + QByteArray::number(trial) + ' ' + QByteArray::number(counted) + '\n';
    if (!writeAll(buffer) || ::fdatasync(descriptor) != 0) {
        writeFailed(trial);
        return;
    }
    ++marks;
}

void SessionJournal::close(bool removeFile)
{
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    pending.clear();
    const bool onDisk = !filePath.isEmpty() && QFile::exists(filePath);
    if (removeFile && onDisk && !QFile::remove(filePath))
        appLog(QStringLiteral("Warning in SessionJournal: '%1' could not be removed").arg(filePath));
    // A second close finds the path empty and leaves the sentence as it was, so the destructor
    // cannot spoil it. After a failed write the path and marks are still there, and the sentence
    // is made.
    if (!removeFile && onDisk && marks > 0)
        kept = keptSentence(marks, filePath);
    // A journal kept stays for the next start; a later run never touches it.
    filePath.clear();
}

QString SessionJournal::keptSentence(int trials, const QString& path)
{
    // withoutKeptSentence matches this wording, so the two must change together.
    return QStringLiteral("%1 safe in the session journal '%2'; the next start writes the session's files from it.")
        .arg(trials == 1 ? QStringLiteral("Its 1 finished trial is")
                         : QStringLiteral("Its %1 finished trials are").arg(trials),
             path);
}

QString SessionJournal::withoutKeptSentence(const QString& notes)
{
    // The lazy path match ends at the first closing phrase, so two such sentences in one note are
    // removed separately and text between them stays.
    static const QRegularExpression sentence(
        QStringLiteral(" ?Its (?:1 finished trial is|\\d+ finished trials are) safe in the session journal '.*?'; "
                       "the next start writes the session's files from it\\."));
    QString left = notes;
    left.remove(sentence);
    return left;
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
        // A write may take fewer bytes than asked: of 10 bytes with 4 taken, the next round sends
        // the other 6.
        data += written;
        left -= written;
    }
    return true;
}

bool SessionJournal::writeText(const char* tag, const QByteArray& text)
{
    // The size counts bytes without the final newline: tag "header" and text "abc" give "header
    // 3", then "abc".
    return writeAll(QByteArray(tag) + ' ' + QByteArray::number(text.size()) + '\n' + text + '\n');
}

void SessionJournal::failed(const char* operation)
{
    // errno is saved first because later calls may overwrite it.
    const int error = errno;
    failureText = QString::fromLocal8Bit(std::strerror(error));
    appLog(QStringLiteral("Cannot %1 the session journal '%2': %3")
               .arg(QLatin1String(operation), filePath, failureText));
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

void SessionJournal::writeFailed(int trial)
{
    // This runs first because it sets the failureText used in the message below.
    failed("write");
    if (failureLogged)
        return;
    failureLogged = true;
    // An error stops the trial loop: no trial is run that could not be kept.
    const QString keeps = marks == 0 ? QStringLiteral("no trial is in the journal")
                          : marks == 1
                              ? QStringLiteral("the 1 trial finished before it is safe in the journal")
                              : QStringLiteral("the %1 trials finished before it are safe in the journal").arg(marks);
    log.LogError(QStringLiteral("The session journal '%1' could not be written: %2. The session stops at trial %3; %4.")
                     .arg(filePath, failureText)
                     .arg(trial)
                     .arg(keeps));
}

}  // namespace tp
