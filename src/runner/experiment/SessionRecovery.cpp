#include "runner/experiment/SessionRecovery.h"

#include "model/files/Log.h"
#include "model/values/OpenStepText.h"
#include "model/values/PropertyListIO.h"
#include "runner/experiment/Experiment.h"
#include "runner/session/SessionFiles.h"
#include "runner/session/SessionJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <vector>

namespace tp {
namespace {

// Reads the framed records of a journal one after the other; a record cut short ends the reading.
class JournalReader {
public:
    explicit JournalReader(const QByteArray& bytes) : bytes(bytes) {}

    // The next tag line's words; empty at the end or when the line is cut.
    QList<QByteArray> nextTag()
    {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            return {};
        const QByteArray line = bytes.mid(at, end - at);
        at = end + 1;
        return line.split(' ');
    }

    // The text a tag line announced; nullopt when it is cut or not followed by its line feed.
    std::optional<QByteArray> text(const QByteArray& count)
    {
        bool ok = false;
        const qsizetype size = count.toLongLong(&ok);
        if (!ok || size < 0 || size > bytes.size() - at - 1 || bytes.at(at + size) != '\n')
            return std::nullopt;
        QByteArray body = bytes.mid(at, size);
        at += size + 1;
        return body;
    }

private:
    const QByteArray& bytes;
    qsizetype at = 0;
};

bool readHeader(JournalReader& reader, JournalContents& contents)
{
    const QList<QByteArray> tag = reader.nextTag();
    if (tag.size() != 2 || tag[0] != "header")
        return false;
    const std::optional<QByteArray> text = reader.text(tag[1]);
    if (!text)
        return false;
    const std::optional<Value> start = plist::fromData(*text);
    if (!start || !start->isDictionary())
        return false;
    const Dictionary fields = start->toDictionary();
    contents.session = fields.dictionaryValue(QStringLiteral("Session"));
    contents.header = fields.dictionaryValue(QStringLiteral("Header"));
    contents.experiment = fields.value(QStringLiteral("Experiment"));
    contents.entriesInReport = fields.value(QStringLiteral("EntriesInReport")).toBool();
    return true;
}

QString withExtension(const QString& journalPath, const char* extension)
{
    QString path = journalPath;
    path.chop(qsizetype(qstrlen(SessionJournal::extension)));
    return path + QLatin1String(extension);
}

QByteArray reportText(const Array& entries)
{
    QByteArray text;
    for (const Value& entry : entries)
        text += openStepText(entry).toUtf8() + '\n';
    return text;
}

struct ReportRecords {
    Array records;
    bool wholeToItsEnd = false;  // nothing but blanks follows the last record
};

ReportRecords readReportRecords(const QString& text)
{
    ReportRecords read;
    qsizetype start = 0;
    // Each record is a dictionary whose closing brace stands alone at the start of a line.
    for (;;) {
        const qsizetype close = text.indexOf(QLatin1String("\n}\n"), start);
        if (close < 0)
            break;
        const qsizetype end = close + 2;
        const std::optional<Value> record = openStepValue(QStringView(text).mid(start, end - start));
        if (!record)
            break;
        read.records.append(*record);
        start = end + 1;
    }
    read.wholeToItsEnd = QStringView(text).mid(start).trimmed().isEmpty();
    return read;
}

void logOutcome(const RecoveredSession& outcome)
{
    for (const QString& line : outcome.found)
        appLog(QStringLiteral("Session journal '%1': %2").arg(outcome.journalPath, line));
    switch (outcome.status) {
    case RecoveredSession::Status::Recovered:
        appLog(QStringLiteral("Session recovered from '%1': %2 trials").arg(outcome.journalPath).arg(outcome.trials));
        return;
    case RecoveredSession::Status::Empty:
        appLog(QStringLiteral("Session journal '%1' held no finished trial and was removed").arg(outcome.journalPath));
        return;
    case RecoveredSession::Status::FolderGone:
        appLog(QStringLiteral("Session journal '%1' not recovered: its folder is gone").arg(outcome.journalPath));
        return;
    case RecoveredSession::Status::Unreadable:
        appLog(QStringLiteral("Session journal '%1' not recovered: %2").arg(outcome.journalPath, outcome.error));
        return;
    case RecoveredSession::Status::NotWritten:
        appLog(QStringLiteral("Session journal '%1' not recovered: %2").arg(outcome.journalPath, outcome.error));
        return;
    }
}

// The names of the methods that reported trials, in the order first seen: the close makes their
// records from the methods' own state, which no entry holds whole.
Array methodsOf(const Array& entries)
{
    Array names;
    for (const Value& value : entries) {
        const Dictionary entry = value.toDictionary();
        const Value name = entry.value(QStringLiteral("Name"));
        if (entry.stringValue(QStringLiteral("Kind")) == QLatin1String("Method") && !names.contains(name))
            names.append(name);
    }
    return names;
}

// The session data file of the whole trials' entries.
QByteArray recoveredDataFile(const JournalContents& contents, const Array& entries, int trials)
{
    Dictionary recovered{{"Trials", trials},
                         {"Date", QDateTime::currentDateTime()},
                         {"Note", "Recovered from the session journal after the run ended without closing: "
                                  "the procedures' trials only."}};
    const Array absent = methodsOf(entries);
    if (!absent.isEmpty()) {
        recovered.setValue(QStringLiteral("Absent Records"), absent);
        recovered.setValue(QStringLiteral("Note"),
                           QStringLiteral("Recovered from the session journal after the run ended without closing: "
                                          "the procedures' trials only. The records of the methods named under "
                                          "\"Absent Records\" (their levels, reversals, thresholds and summaries) "
                                          "are absent: a method makes them from its own state at the close, which "
                                          "the journal does not keep. Their trials' entries are in the events "
                                          "report beside this file."));
    }
    const Dictionary data{{"Experiment", contents.experiment},
                          {"Data", recoveredResults(entries)},
                          {"Recovered", recovered}};
    return plist::toData(data);
}

bool isWholeDataFile(const QByteArray& bytes)
{
    const std::optional<Value> read = plist::fromData(bytes);
    return read && read->isDictionary() && read->toDictionary().value(QStringLiteral("Data")).isArray();
}

// What recovery finds at the name of a file the journal feeds. Only a whole file is taken as
// written; an empty one holds nothing and is written over; one that is not whole is set aside
// beside itself as it was found, and the file written in its place; a folder, or anything else
// that is not a file, is never touched: the journal stays until it is moved away.
enum class FoundAtName { Nothing, Folder, NotAFile, Empty, NotWhole, Whole };

FoundAtName foundAtName(const QString& path, const std::function<bool(const QByteArray&)>& isWhole)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FoundAtName::Nothing;
    if (info.isDir())
        return FoundAtName::Folder;
    if (!info.isFile())
        return FoundAtName::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FoundAtName::NotWhole;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return FoundAtName::Empty;
    return isWhole(bytes) ? FoundAtName::Whole : FoundAtName::NotWhole;
}

// Renames the file to a free name beside it, "<name> (set aside <time>).<extension>"; its new path,
// or nullopt when it cannot be renamed.
std::optional<QString> setAsideBeside(const QString& path)
{
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString stem = info.absolutePath() + u'/' + info.completeBaseName();
    const QString ending = u'.' + info.suffix();
    const auto taken = [](const QString& name) { return QFileInfo::exists(name) || QFileInfo(name).isSymLink(); };
    QString aside = stem + QStringLiteral(" (set aside %1)").arg(stamp) + ending;
    for (int n = 2; taken(aside); ++n)
        aside = stem + QStringLiteral(" (set aside %1 %2)").arg(stamp).arg(n) + ending;
    // A rename never replaces what is there.
    if (!QFile::rename(path, aside))
        return std::nullopt;
    return aside;
}

// One file the journal feeds, put in place from it unless a whole one is there; false when it is
// not in place, with the reason among the outcome's problems.
bool recoverFile(const QString& path, const QString& what, const std::function<bool(const QByteArray&)>& isWhole,
                 const std::function<QByteArray()>& bytes, RecoveredSession& outcome)
{
    switch (foundAtName(path, isWhole)) {
    case FoundAtName::Whole:
        return true;
    case FoundAtName::Folder:
    case FoundAtName::NotAFile:
        outcome.problems.append(QStringLiteral("'%1' is %2, not the session's %3: move it away, and the next start "
                                               "writes the %3 from the journal")
                                    .arg(path,
                                         QFileInfo(path).isDir() ? QStringLiteral("a folder")
                                                                 : QStringLiteral("not a file"),
                                         what));
        return false;
    case FoundAtName::NotWhole:
        if (const std::optional<QString> aside = setAsideBeside(path)) {
            outcome.found.append(QStringLiteral("'%1' was not a whole %2: it was set aside as '%3'").arg(path, what, *aside));
        } else {
            outcome.problems.append(QStringLiteral("'%1' is not a whole %2 and cannot be set aside to write the "
                                                   "%2 from the journal")
                                        .arg(path, what));
            return false;
        }
        break;
    case FoundAtName::Empty:
        outcome.found.append(QStringLiteral("'%1' was an empty %2").arg(path, what));
        break;
    case FoundAtName::Nothing:
        break;
    }
    QString error;
    if (!writeSessionFileWhole(path, bytes(), &error)) {
        outcome.problems.append(QStringLiteral("the %1 '%2' could not be written: %3").arg(what, path, error));
        return false;
    }
    return true;
}

}  // namespace

std::optional<JournalContents> readSessionJournal(const QByteArray& bytes)
{
    JournalReader reader(bytes);
    const QList<QByteArray> first = reader.nextTag();
    if (first.join(' ') != SessionJournal::firstLine)
        return std::nullopt;
    JournalContents contents;
    if (!readHeader(reader, contents))
        return std::nullopt;
    Array pending;
    for (;;) {
        const QList<QByteArray> tag = reader.nextTag();
        if (tag.size() == 2 && tag[0] == "entry") {
            const std::optional<QByteArray> text = reader.text(tag[1]);
            const std::optional<Value> entry = text ? openStepValue(QString::fromUtf8(*text)) : std::nullopt;
            if (!entry || !entry->isDictionary())
                break;
            pending.append(*entry);
        } else if (tag.size() == 3 && tag[0] == "trial") {
            bool trialOk = false;
            bool countOk = false;
            tag[1].toInt(&trialOk);
            const qsizetype counted = tag[2].toLongLong(&countOk);
            if (!trialOk || !countOk)
                break;
            for (const Value& entry : pending)
                contents.entries.append(entry);
            pending = Array();
            ++contents.trials;
            contents.reportEntries = counted;
            contents.countedAtMarks.push_back(counted);
        } else {
            break;
        }
    }
    return contents;
}

Array readEventsReport(const QByteArray& bytes)
{
    return readReportRecords(QString::fromUtf8(bytes)).records;
}

Array recoveredResults(const Array& entries)
{
    // The procedures' entries, by event name in the order first seen, as the results step takes
    // each procedure's report.
    std::vector<std::pair<QString, Array>> procedures;
    for (const Value& value : entries) {
        const Dictionary entry = value.toDictionary();
        if (entry.stringValue(QStringLiteral("Kind")) != QLatin1String("Procedure"))
            continue;
        const QString name = entry.stringValue(QStringLiteral("Name"));
        auto found = std::find_if(procedures.begin(), procedures.end(), [&](const auto& p) { return p.first == name; });
        if (found == procedures.end()) {
            procedures.emplace_back(name, Array());
            found = procedures.end() - 1;
        }
        found->second.append(entry);
    }
    Experiment idle;
    for (const auto& [name, reports] : procedures)
        idle.collectRTs(reports);
    return idle.getResultsList();
}

namespace {

// The entries of a session whose live events report holds them (the journal keeps the trial marks
// only): the trials recovered are those whose entries the report holds. None, with the reason among
// the outcome's problems, when it holds none of them or its name is taken by something else.
std::optional<Array> entriesOfLiveReport(const JournalContents& contents, RecoveredSession& outcome)
{
    const QString& path = outcome.reportPath;
    const FoundAtName found = foundAtName(path, [](const QByteArray&) { return true; });
    if (found == FoundAtName::Folder || found == FoundAtName::NotAFile) {
        outcome.problems.append(QStringLiteral("'%1' is %2, not the session's events report, which holds its "
                                               "trials' entries: the journal is kept")
                                    .arg(path, found == FoundAtName::Folder ? QStringLiteral("a folder")
                                                                            : QStringLiteral("not a file")));
        return std::nullopt;
    }
    QFile report(path);
    const Array records = report.open(QIODevice::ReadOnly) ? readEventsReport(report.readAll()) : Array();
    int covered = 0;
    while (covered < int(contents.countedAtMarks.size())
           && contents.countedAtMarks[std::size_t(covered)] <= records.count())
        ++covered;
    outcome.trials = covered;
    if (covered == 0) {
        outcome.problems.append(QStringLiteral("the events report '%1', which holds its trials' entries, %2: the "
                                               "journal is kept")
                                    .arg(path, found == FoundAtName::Nothing ? QStringLiteral("is missing")
                                                                             : QStringLiteral("holds none of them")));
        return std::nullopt;
    }
    Array entries;
    for (qsizetype i = 0; i < contents.countedAtMarks[std::size_t(covered - 1)]; ++i)
        entries.append(records.at(i));
    return entries;
}

}  // namespace

RecoveredSession recoverSessionJournal(const QString& journalPath)
{
    RecoveredSession outcome;
    outcome.journalPath = journalPath;
    outcome.dataPath = withExtension(journalPath, "dtspx");
    outcome.reportPath = withExtension(journalPath, "rtspx");
    if (!QFileInfo(QFileInfo(journalPath).absolutePath()).isDir()) {
        outcome.status = RecoveredSession::Status::FolderGone;
        logOutcome(outcome);
        return outcome;
    }
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.error = file.errorString();
        logOutcome(outcome);
        return outcome;
    }
    const std::optional<JournalContents> contents = readSessionJournal(file.readAll());
    file.close();
    if (!contents) {
        outcome.error = QStringLiteral("it is not a session journal");
        logOutcome(outcome);
        return outcome;
    }
    outcome.subject = contents->header.value(QStringLiteral("Subject")).toString();
    outcome.group = contents->header.value(QStringLiteral("Group")).toString();
    outcome.expid = contents->header.value(QStringLiteral("ExpID")).toString();
    outcome.experiment = contents->header.value(QStringLiteral("ExpTitle")).toString();
    outcome.session = contents->header.value(QStringLiteral("Session")).toString();
    outcome.trials = contents->trials;
    outcome.trialsFinished = contents->trials;
    if (contents->trials == 0) {
        QFile::remove(journalPath);
        outcome.status = RecoveredSession::Status::Empty;
        logOutcome(outcome);
        return outcome;
    }
    const std::optional<Array> entries = contents->entriesInReport ? entriesOfLiveReport(*contents, outcome)
                                                                   : std::optional<Array>(contents->entries);
    // Every file the journal feeds is tried, so that one that cannot be written costs only itself.
    bool inPlace = entries.has_value();
    if (entries && !contents->entriesInReport) {
        const qsizetype journaled = entries->count();
        inPlace = recoverFile(
            outcome.reportPath, QStringLiteral("events report"),
            [journaled](const QByteArray& bytes) {
                const ReportRecords read = readReportRecords(QString::fromUtf8(bytes));
                return read.wholeToItsEnd && read.records.count() >= journaled;
            },
            [&entries] { return reportText(*entries); }, outcome);
    }
    if (entries)
        inPlace = recoverFile(outcome.dataPath, QStringLiteral("data file"), isWholeDataFile,
                              [&] { return recoveredDataFile(*contents, *entries, outcome.trials); }, outcome)
                  && inPlace;
    if (!inPlace) {
        outcome.error = outcome.problems.join(QStringLiteral("; "));
        outcome.status = RecoveredSession::Status::NotWritten;
        logOutcome(outcome);
        return outcome;
    }
    // Only now that both files are whole in place does the journal go.
    QFile::remove(journalPath);
    outcome.status = RecoveredSession::Status::Recovered;
    logOutcome(outcome);
    return outcome;
}

namespace {

void collectJournals(const QString& folder, int depth, QStringList& found)
{
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.") + QLatin1String(SessionJournal::extension)}, QDir::Files, QDir::Name))
        found.append(dir.filePath(name));
    if (depth == 0)
        return;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        collectJournals(dir.filePath(name), depth - 1, found);
}

}  // namespace

QStringList findSessionJournals(const QString& folder, int depth)
{
    QStringList found;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        collectJournals(folder, depth, found);
    return found;
}

}  // namespace tp
