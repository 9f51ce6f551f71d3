#include "runner/experiment/SessionRecovery.h"

#include "model/files/Log.h"
#include "model/values/OpenStepText.h"
#include "model/values/PropertyListIO.h"
#include "runner/experiment/Experiment.h"
#include "runner/session/SessionJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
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

void logOutcome(const RecoveredSession& outcome)
{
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

// Writes the missing files of the session; false with the reason when one cannot be written.
bool writeRecoveredFiles(const JournalContents& contents, const Array& entries, RecoveredSession& outcome)
{
    if (!contents.entriesInReport && !QFileInfo::exists(outcome.reportPath)
        && !plist::replaceFileWhole(outcome.reportPath, reportText(entries), &outcome.error))
        return false;
    if (QFileInfo::exists(outcome.dataPath))
        return true;
    Dictionary recovered{{"Trials", outcome.trials},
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
    return plist::replaceFileWhole(outcome.dataPath, plist::toData(data), &outcome.error);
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
        } else {
            break;
        }
    }
    return contents;
}

Array readEventsReport(const QByteArray& bytes)
{
    Array records;
    const QString text = QString::fromUtf8(bytes);
    qsizetype start = 0;
    // Each record is a dictionary whose closing brace stands alone at the start of a line.
    for (;;) {
        const qsizetype close = text.indexOf(QLatin1String("\n}\n"), start);
        const qsizetype end = close < 0 ? -1 : close + 2;
        if (end < 0)
            break;
        const std::optional<Value> record = openStepValue(QStringView(text).mid(start, end - start));
        if (!record)
            break;
        records.append(*record);
        start = end + 1;
    }
    return records;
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
    if (contents->trials == 0) {
        QFile::remove(journalPath);
        outcome.status = RecoveredSession::Status::Empty;
        logOutcome(outcome);
        return outcome;
    }
    Array entries = contents->entries;
    if (contents->entriesInReport) {
        QFile report(outcome.reportPath);
        const Array records = report.open(QIODevice::ReadOnly) ? readEventsReport(report.readAll()) : Array();
        entries = Array();
        for (qsizetype i = 0; i < std::min(records.count(), contents->reportEntries); ++i)
            entries.append(records.at(i));
    }
    if (!writeRecoveredFiles(*contents, entries, outcome)) {
        outcome.status = RecoveredSession::Status::NotWritten;
        logOutcome(outcome);
        return outcome;
    }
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
