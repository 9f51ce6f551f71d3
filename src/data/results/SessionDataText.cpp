/*
 * Turns one item of the result tree into plain text and writes that text to disk, with helpers
 * that name the files. sessionDataText picks the layout from the item's ObjectType; the experiment
 * layout reuses the group layout for its DataSets entries, and every table passes through
 * spreadsheetText. Building and writing are separate calls, so a character that cannot be encoded
 * is noticed only in writeSessionDataText.
 */
#include "data/results/SessionDataText.h"

#include "data/results/PlotterDataSource.h"
#include "data/tables/Spreadsheet_p.h"
#include "model/files/FileHelpers.h"
#include "model/values/DataSummaryText.h"
#include "model/values/PropertyListIO.h"

#include <QFileInfo>

#include <algorithm>

namespace tp {

namespace {

const QString kTitleName = QStringLiteral("TitleName");
const QString kSubjectName = QStringLiteral("SubjectName");
const QString kSessionName = QStringLiteral("SessionName");

// The text before the first occurrence of the separator (the whole text without one).
QString before(const QString& text, const QString& separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? text : text.left(at);
}

std::optional<Dictionary> tableOf(const Dictionary& item)
{
    // Anything not marked DataSet is read as a group, with its table under Data; a data set has
    // its own under RawData. An entry that is not a dictionary counts as no table, and
    // spreadsheetText is still called, with none.
    const bool isGroup = item.stringValue(QStringLiteral("ObjectType")) != QLatin1String("DataSet");
    const Value table = item.value(isGroup ? QStringLiteral("Data") : QStringLiteral("RawData"));
    if (table.isDictionary())
        return table.toDictionary();
    return std::nullopt;
}

// A group's or data set's part: its title, the condition's two lines when it has both, its table.
QString itemPart(const Dictionary& item)
{
    QString text = kTextLineEnd + item.stringValue(kTitleName);
    if (item.contains(kSubjectName) && item.contains(kSessionName))
        text += kTextLineEnd + item.stringValue(kSubjectName) + kTextLineEnd + item.stringValue(kSessionName);
    return text + kTextLineEnd + spreadsheetText(tableOf(item)) + kTextLineEnd;
}

QString experimentPart(const Dictionary& experiment)
{
    QString text = kTextLineEnd + experiment.stringValue(kTitleName) + kTextLineEnd + experiment.stringValue(kSubjectName) + kTextLineEnd
                   + experiment.stringValue(kSessionName) + kTextLineEnd;
    for (const ResultTable& table : PlotterDataSource::tabbedTables(experiment.arrayValue(QStringLiteral("Data"))))
        text += kTextLineEnd + table.name + kTextLineEnd + spreadsheetText(table.data) + kTextLineEnd;
    for (const Value& group : experiment.arrayValue(QStringLiteral("DataSets")))
        text += itemPart(group.toDictionary());
    return text;
}

}  // namespace

QString spreadsheetText(const std::optional<Dictionary>& table)
{
    Spreadsheet sheet;
    sheet.bindToTableView(nullptr, table);
    return dataSummaryText(sheet, {}, {});
}

QString sessionDataText(const Dictionary& item)
{
    QString text = QString::fromLatin1(kSessionDataHeader);
    const QString type = item.stringValue(QStringLiteral("ObjectType"));
    if (type == QLatin1String("Experiment"))
        text += experimentPart(item);
    else if (type == QLatin1String("Group") || type == QLatin1String("DataSet"))
        text += itemPart(item);
    return text;
}

QString sessionDataFileStem(const Dictionary& item)
{
    // A subject "AB (group #2)" gives "AB" and a session "3 (late)" gives "3". The three texts go
    // into a single arg call, which fills the markers in one pass, so a "%2" inside a title is not
    // taken for a marker.
    return QStringLiteral("Exp_%1_Subject_%2_Session_%3")
        .arg(safeFileName(before(item.stringValue(kTitleName), QStringLiteral(" - "))),
             safeFileName(before(item.stringValue(kSubjectName), QStringLiteral(" (group #"))),
             safeFileName(before(item.stringValue(kSessionName), QStringLiteral(" ("))));
}

bool writeSessionDataText(const QString& path, const QString& text, QString* error)
{
    // Checked before the write because toLatin1 reports no failure and would lose the character.
    // The test is on UTF-16 units: é (0xE9) passes, € (0x20AC) is refused, and so is a character
    // beyond 16 bits, whose two surrogates both exceed 0xFF.
    const auto beyondLatin1 = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
    if (beyondLatin1 != text.cend()) {
        if (error)
            *error = QStringLiteral("the text holds \"%1\", which ISO Latin 1 lacks").arg(QString(*beyondLatin1));
        return false;
    }
    return plist::replaceFileWhole(path, text.toLatin1(), error);
}

QString firstFreeTemporaryPath(const QString& folder, const QString& extension)
{
    // Nothing is created here, so two calls made before a file exists under the name return the
    // same path.
    QString path = QStringLiteral("%1/tsptmp.%2").arg(folder, extension);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/tsptmp%2.%3").arg(folder).arg(n).arg(extension);
    return path;
}

}  // namespace tp
