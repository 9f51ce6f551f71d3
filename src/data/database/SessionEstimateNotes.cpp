#include "data/database/SessionEstimateNotes_p.h"

#include "methods/fitting/EstimateStanding.h"
#include "model/values/PropertyListIO.h"

#include <QFileInfo>
#include <QStringList>

namespace tp {

namespace {

// A data file larger than this is not read for the list: the analysis window refuses it too.
constexpr qint64 kLargestReadForNotes = qint64(64) << 20;

}  // namespace

QString estimateNotesOfSessionFile(const Dictionary& sessionFile)
{
    QStringList lines;
    for (const Value& record : sessionFile.arrayValue(QStringLiteral("Data"))) {
        if (!record.isDictionary())
            continue;
        const Dictionary fitting = record.toDictionary().dictionaryValue(QStringLiteral("Fitting"));
        const QString note = fitting.stringValue(kFittingNoteKey).trimmed();
        if (note.isEmpty())
            continue;
        const QString method = record.toDictionary().stringValue(QStringLiteral("MethodName"));
        const QString line = method.isEmpty() ? note : QStringLiteral("%1: %2").arg(method, note);
        if (!lines.contains(line))
            lines << line;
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
