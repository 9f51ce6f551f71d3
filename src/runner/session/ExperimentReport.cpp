/*
 * Writes the report entries of a run's events to the session's report file, either record by
 * record during the run or in one pass at its close. initEventsReport sets the mode, path and
 * file; LogReport then adds live records, syncLiveReport forces them to storage, and
 * closeEventsReport ends the report and returns the collected entries. Failures meet in
 * reportNotWritten, whose flag limits the run log to one warning per session.
 */
#include "runner/session/ExperimentReport_p.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/OpenStepText.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/LogToFile.h"
#include "runner/session/SessionFiles.h"
#include "runner/events/EventTypes.h"
#include "runner/events/RunEvent.h"

#include <QFile>

#include <unistd.h>

namespace tp {
namespace {

constexpr int kLiveReport = 1;
constexpr int kReportAtEnd = 0;

}  // namespace

// The log is held by reference and must outlive the report.
ExperimentReport::ExperimentReport(ExperimentLog& log) : log(log) {}

// Defined here because the header only declares QFileDevice, and deleting the file needs its full
// type.
ExperimentReport::~ExperimentReport() = default;

QIODevice* ExperimentReport::getEventReportFile() const
{
    return file.get();
}

void ExperimentReport::initEventsReport(const Value& session)
{
    // The last session's state is cleared before the early return, so a run without a session has
    // no file and an empty path, which closeEventsReport takes as nothing to write.
    file.reset();
    path.clear();
    failureLogged = false;
    liveRecords = 0;
    if (!session.isDictionary())
        return;
    whenCreateEventsReport = appServices().getTheCreateEventsReport();
    path = sessionFilePath(session.toDictionary(), QStringLiteral("rtspx"));
    if (whenCreateEventsReport != kLiveReport)
        return;
    // The file becomes a member only once it is open, so a non-null file means that live writing
    // is possible.
    auto live = std::make_unique<QFile>(path);
    if (!live->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        reportNotWritten(QStringLiteral("Cannot create report in initExperiment!"));
        return;
    }
    file = std::move(live);
}

void ExperimentReport::reportNotWritten(const QString& applicationLogLine)
{
    appLog(applicationLogLine);
    if (failureLogged)
        return;
    // The flag also makes isWhole false and keeps closeLiveEventsReport from removing the file as
    // an empty one.
    failureLogged = true;
    log.LogWarning(QStringLiteral("The events report could not be written to '%1'!").arg(path));
}

bool ExperimentReport::writeReportRecord(const Dictionary& entry)
{
    if (LogToFile(file.get(), openStepText(entry)))
        return true;
    reportNotWritten(QStringLiteral("Cannot write a record of the events report '%1'").arg(path));
    return false;
}

void ExperimentReport::LogReport(const Dictionary& entry)
{
    // A live report whose file could not be opened keeps its entries on the application log.
    if (whenCreateEventsReport == kLiveReport && file) {
        // Only records that were written count, since a count of 0 at the close lets the file be
        // removed.
        if (writeReportRecord(entry))
            ++liveRecords;
    }
    else
        appLog(QStringLiteral("Report: %1").arg(describe(entry)));
}

void ExperimentReport::collectReport(const RunEvent& event, bool saveToFile, Array& entries)
{
    const long type = event.getEventType();
    // An event of unknown family is left out together with everything below it.
    if (eventFamily(type) == EventFamily::Unknown) {
        appLog(QStringLiteral("Unknown Event %1 in createReport").arg(type));
        return;
    }
    for (const Value& entry : event.getReport()) {
        if (saveToFile)
            writeReportRecord(entry.toDictionary());
        // The entry is collected even when writing it failed, so the returned list does not depend
        // on the file.
        entries.append(entry);
    }
    if (!holdsChildEvents(type))
        return;
    if (const EventList* children = event.getChildrenEventList())
        for (const auto& child : *children)
            if (child)
                collectReport(*child, saveToFile, entries);
}

Array ExperimentReport::createReport(const EventList& events, bool saveToFile)
{
    Array entries;
    for (const auto& event : events)
        if (event)
            collectReport(*event, saveToFile, entries);
    return entries;
}

void ExperimentReport::syncLiveReport()
{
    if (!isWritingLive())
        return;
    auto* plain = qobject_cast<QFile*>(file.get());
    // A written record may still sit in the system's cache; fdatasync waits until the data has
    // reached the storage device.
    if (plain && ::fdatasync(plain->handle()) != 0)
        reportNotWritten(QStringLiteral("Cannot make the events report '%1' durable").arg(path));
}

void ExperimentReport::closeLiveEventsReport()
{
    // Worked out before the reset, which closes the file and clears the pointer tested here.
    const bool empty = file && liveRecords == 0 && !failureLogged;
    file.reset();
    // A run that reported nothing (one stopped before its first trial) leaves no empty report.
    if (empty)
        QFile::remove(path);
}

Array ExperimentReport::closeEventsReport(const EventList* events)
{
    const EventList none;
    const EventList& list = events ? *events : none;
    // In live mode LogReport has already written the records, so the entries are only collected
    // here and not written a second time.
    if (path.isEmpty() || whenCreateEventsReport != kReportAtEnd) {
        closeLiveEventsReport();
        return createReport(list, false);
    }
    const Array entries = createReport(list, false);
    if (entries.isEmpty())
        return entries;
    // Written whole through the checked writer and read back: a full disk must not leave an empty
    // report in place while the run reads as having written it.
    QByteArray text;
    // One record per line, encoded as UTF-8, gathered in memory so that the file can be written in
    // one step.
    for (const Value& entry : entries)
        text += openStepText(entry).toUtf8() + '\n';
    QString error;
    if (!writeSessionFileWhole(path, text, &error)) {
        appLog(QStringLiteral("The events report '%1' could not be written: %2").arg(path, error));
        reportNotWritten(QStringLiteral("Cannot create report in closeExperiment!"));
    }
    return entries;
}

}  // namespace tp
