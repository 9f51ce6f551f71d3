#include "data/database/SessionEstimateNotes_p.h"

#include "methods/estimates/EstimateRecord.h"
#include "model/values/PropertyListIO.h"
#include "runner/session/EstimateOutcome.h"

#include <QFileInfo>
#include <QStringList>

namespace tp {

namespace {

// A data file larger than this is not read for the list: the analysis window refuses it too.
constexpr qint64 kLargestReadForNotes = qint64(64) << 20;

}  // namespace

namespace {

// A staircase's or an adjustment's estimate as its record keeps it: what it says when it fell short,
// or that the track never ended when the run wrote no estimate (a file of a session stopped before
// runs stated it); empty for an estimate that stands or a record of neither.
QString thresholdNote(const Dictionary& record)
{
    const Value threshold = record.value(QStringLiteral("Threshold"));
    if (!threshold.isDictionary())
        return {};
    const Dictionary column = threshold.toDictionary();
    if (const QString shortfall = estimate::shortfallInWords(column); !shortfall.isEmpty())
        return shortfall + u'.';
    const bool track = record.contains(QStringLiteral("Parameter Rate"))
                       || record.contains(QStringLiteral("Trial Index")) || record.contains(QStringLiteral("Index Trial"));
    if (track && !column.contains(QStringLiteral("Mean")) && !column.contains(QString::fromLatin1(estimate::kEnding)))
        return QStringLiteral("No threshold: the session ended before its track did.");
    return {};
}

}  // namespace

QString estimateNotesOfSessionFile(const Dictionary& sessionFile)
{
    QStringList lines;
    for (const Value& value : sessionFile.arrayValue(QStringLiteral("Data"))) {
        if (!value.isDictionary())
            continue;
        const Dictionary record = value.toDictionary();
        const QString method = record.stringValue(QStringLiteral("MethodName"));
        const QString fitNote = record.dictionaryValue(QStringLiteral("Fitting")).stringValue(kFittingNoteKey).trimmed();
        for (const QString& note : {fitNote, thresholdNote(record)}) {
            if (note.isEmpty())
                continue;
            const QString line = method.isEmpty() ? note : QStringLiteral("%1: %2").arg(method, note);
            if (!lines.contains(line))
                lines << line;
        }
    }
    return lines.join(u'\n');
}

QString SessionEstimateNotes::notesOf(const QString& dataFilePath)
{
    const QFileInfo file(dataFilePath);
    if (!file.isFile() || file.size() > kLargestReadForNotes) {
        files.remove(dataFilePath);
        return {};
    }
    const auto known = files.constFind(dataFilePath);
    if (known != files.constEnd() && known->modified == file.lastModified() && known->size == file.size())
        return known->notes;
    const std::optional<Value> content = plist::readFile(dataFilePath);
    Read read{file.lastModified(), file.size(), {}};
    if (content && content->isDictionary())
        read.notes = estimateNotesOfSessionFile(content->toDictionary());
    files.insert(dataFilePath, read);
    return read.notes;
}

}  // namespace tp
