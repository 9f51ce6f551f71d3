// The events report: one record per report entry of the run's events, in the property-list text
// form, written live as the events report (mode 1) or in one pass when the run closes (mode 0).
// A report that cannot be written is never lost silently: one run-log warning names the file.

#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/OpenStepText.h"
#include "runner/experiment/LogToFile.h"
#include "runner/experiment/SessionFiles.h"
#include "runner/events/EventTypes.h"
#include "runner/events/RunEvent.h"

#include <QFile>
#include <QSaveFile>

namespace tp {
namespace {

// initEventsReport comes first, as it settles the path and the mode. In mode 1 it opens the file
// at once and LogReport adds records during the run; in mode 0 closeEventsReport opens the file,
// walks the event tree and commits. Both share eventreportfp, which is null while no file is open.
// Closing returns the collected entries whether or not they could be written.
constexpr int kLiveReport = 1;
constexpr int kReportAtEnd = 0;

}  // namespace

QIODevice* Experiment::getEventReportFile() const
{
    return eventreportfp.get();
}

void Experiment::initEventsReport(const Value& session)
{
    // Reset before the early return, so a session that is no dictionary cannot inherit the
    // previous run's file. Its empty path later makes closeEventsReport collect without writing.
    eventreportfp.reset();
    eventReportPath.clear();
    reportFailureLogged = false;
    if (!session.isDictionary())
        return;
    whenCreateEventsReport = appServices().getTheCreateEventsReport();
    eventReportPath = sessionFilePath(session.toDictionary(), QStringLiteral("rtspx"));
    if (whenCreateEventsReport != kLiveReport)
        return;
    auto file = std::make_unique<QFile>(eventReportPath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        reportNotWritten(QStringLiteral("Cannot create report in initExperiment!"));
        return;
    }
    // Handed over only once open: after a failure eventreportfp stays null, which sends LogReport
    // to the application log, while the path stays set for the warning.
    eventreportfp = std::move(file);
}

void Experiment::reportNotWritten(const QString& applicationLogLine)
{
    appLog(applicationLogLine);
    // The application log gets a line for every failure, the run log only the first one after
    // initEventsReport.
    if (reportFailureLogged)
        return;
    reportFailureLogged = true;
    LogWarning(QStringLiteral("The events report could not be written to '%1'!").arg(eventReportPath));
}

bool Experiment::writeReportRecord(const Dictionary& entry)
{
    if (LogToFile(eventreportfp.get(), openStepText(entry)))
        return true;
    reportNotWritten(QStringLiteral("Cannot write a record of the events report '%1'").arg(eventReportPath));
    return false;
}

void Experiment::LogReport(const Dictionary& entry)
{
    // A live report whose file could not be opened keeps its entries on the application log.
    if (whenCreateEventsReport == kLiveReport && eventreportfp)
        writeReportRecord(entry);
    else
        appLog(QStringLiteral("Report: %1").arg(describe(entry)));
}

// Walks depth first, an event's own entries before those of its children. An event of unknown type
// ends its branch, so its children are not visited either.
void Experiment::collectReport(const RunEvent& event, bool saveToFile, Array& entries)
{
    const long type = event.getEventType();
    if (eventFamily(type) == EventFamily::Unknown) {
        appLog(QStringLiteral("Unknown Event %1 in createReport").arg(type));
        return;
    }
    for (const Value& entry : event.getReport()) {
        if (saveToFile)
            writeReportRecord(entry.toDictionary());
        // Appended even when the record could not be written, so the returned array does not
        // depend on the file.
        entries.append(entry);
    }
    if (!holdsChildEvents(type))
        return;
    if (const EventList* children = event.getChildrenEventList())
        for (const auto& child : *children)
            if (child)
                collectReport(*child, saveToFile, entries);
}

Array Experiment::createReport(const EventList& events, bool saveToFile)
{
    Array entries;
    for (const auto& event : events)
        if (event)
            collectReport(*event, saveToFile, entries);
    return entries;
}

void Experiment::closeLiveEventsReport()
{
    eventreportfp.reset();
}

Array Experiment::closeEventsReport(const EventList* events)
{
    const EventList none;
    const EventList& list = events ? *events : none;
    // In live mode the records were written during the run, so the file is closed and the entries
    // are only collected; writing them here would double them.
    if (eventReportPath.isEmpty() || whenCreateEventsReport != kReportAtEnd) {
        closeLiveEventsReport();
        return createReport(list, false);
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so an earlier report
    // at this path survives a failed write.
    auto file = std::make_unique<QSaveFile>(eventReportPath);
    if (!file->open(QIODevice::WriteOnly)) {
        reportNotWritten(QStringLiteral("Cannot create report in closeExperiment!"));
        return createReport(list, false);
    }
    eventreportfp = std::move(file);
    const Array entries = createReport(list, true);
    // The cast holds because the QSaveFile was stored just above; commit is not part of QIODevice.
    // It also fails after an earlier write error, yet the run log still gets a single warning.
    auto* saving = static_cast<QSaveFile*>(eventreportfp.get());
    if (!saving->commit())
        reportNotWritten(QStringLiteral("Cannot create report in closeExperiment!"));
    eventreportfp.reset();
    return entries;
}

}  // namespace tp
