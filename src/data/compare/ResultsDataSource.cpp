/*
 * Imports session files into a list of entries and turns the differences between those sessions
 * into table columns. importDataFile checks a file, and entryOf flattens its experiment into the
 * fields the sessions table shows, keeping the whole tree beside them. compareSessions walks each
 * tree against the reference, collecting signatures in one list, then looks each signature up
 * again for its cells and its title. The code that writes signatures and the searches that read
 * them must agree on the path format. Nothing here notifies the table models, so they need a reset
 * after a change.
 */
#include "data/compare/ResultsDataSource.h"

#include "data/arrays/NumericalTrianularArray_p.h"

#include "data/results/PlotterDataSource.h"
#include "model/files/Log.h"
#include "model/services/DialogService.h"
#include "model/values/PropertyListIO.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace tp {

namespace {

// The sessions table spells this key out in its own column list, so the two must stay equal.
const QString kIncluded = QStringLiteral("IsSelectedColumn");
const QString kEntries = QStringLiteral("Entries");
const QString kProperties = QStringLiteral("Properties");

// These are the fields entryOf fills from the experiment; together they decide whether two entries
// are the same session.
constexpr const char* kIdentityKeys[] = {"expName", "subjectName", "groupName", "IDName", "sessionName", "dateName"};

// The columns that lead the table, in the order they are moved to the front.
constexpr const char* kLeadingSignatures[] = {".Session.Date", ".ExpLastModified", ".Session.Session"};

struct Steps {
    QString first;
    QString rest;
};

// Splits off the first step of a signature after dropping dots at both ends: ".0.StepSize" gives
// "0" and "StepSize", and "StepSize" gives itself and an empty rest. A signature of dots alone
// gives two empty strings, which ends the searches.
Steps stepsOf(const QString& signature)
{
    qsizetype begin = 0;
    qsizetype end = signature.size();
    while (begin < end && signature[begin] == u'.')
        ++begin;
    while (end > begin && signature[end - 1] == u'.')
        --end;
    const QString path = signature.mid(begin, end - begin);
    const qsizetype dot = path.indexOf(u'.');
    if (dot < 0)
        return {path, {}};
    return {path.left(dot), path.mid(dot + 1)};
}

// Only the digits 0 to 9 count, and an empty step is no index. A dictionary key made purely of
// digits is therefore always taken as a position by the searches.
bool isIndex(const QString& step)
{
    return !step.isEmpty() && std::all_of(step.begin(), step.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The element of an array, or of a node's "Entries"; none outside it.
std::optional<Value> elementOf(const Value& tree, const QString& step)
{
    const Array array = tree.isArray() ? tree.toArray() : tree.toDictionary().arrayValue(kEntries);
    bool ok = false;
    const qsizetype index = step.toLongLong(&ok);
    // A run of digits too long for 64 bits fails the conversion and counts as outside the array.
    if (!ok || index < 0 || index >= array.count())
        return std::nullopt;
    return array.at(index);
}

Dictionary entryOf(const Dictionary& file, const Dictionary& experiment)
{
    const Dictionary properties = experiment.dictionaryValue(kProperties);
    const Dictionary session = properties.dictionaryValue(QStringLiteral("Session"));
    Dictionary entry;
    const auto copy = [&](const char* key, const Dictionary& from, const QString& fromKey) {
        // A field the file lacks is left out instead of being stored empty, because
        // isEntryAlreadyListed treats an absent field as "cannot be a duplicate".
        if (from.contains(fromKey))
            entry.setValue(QLatin1String(key), from.value(fromKey));
    };
    copy("subjectName", session.dictionaryValue(QStringLiteral("Subject")), QStringLiteral("Name"));
    copy("groupName", session, QStringLiteral("Group"));
    // The session number is stored as an integer whatever its form in the file, so the duplicate
    // check compares numbers.
    if (session.contains(QStringLiteral("Session")))
        entry.setValue(QStringLiteral("sessionName"), session.value(QStringLiteral("Session")).toLongLong());
    copy("dateName", session, QStringLiteral("Date"));
    copy("IDName", properties, QStringLiteral("ExpID"));
    copy("expName", properties, QStringLiteral("ExpTitle"));
    entry.setValue(QStringLiteral("Experiment"), experiment);
    entry.setValue(QStringLiteral("Data"), file.value(QStringLiteral("Data")));
    entry.setValue(kIncluded, false);
    return entry;
}

QStringList missingKeys(const QStringList& keys, const Dictionary& in)
{
    QStringList missing;
    for (const QString& key : keys)
        if (!in.contains(key))
            missing << key;
    return missing;
}

std::optional<QString> compareDictionaries(const Dictionary& a, const Dictionary& b, const QString& signature,
                                           QStringList& toArray)
{
    // Different key counts return the same result as equality, so even the keys both sides share
    // add no signature.
    if (a.count() != b.count())
        return std::nullopt;
    const QStringList keys = a.keys();
    QString report;
    for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
        if (!b.contains(*key))
            continue;
        // The path grows by one key per level: "Date" below ".Session" becomes ".Session.Date".
        // The two-argument arg() fills both places in one pass, so a percent sign in a name is not
        // taken for a place.
        if (const std::optional<QString> text = ResultsDataSource::CompareObject(
                a.value(*key), b.value(*key), QStringLiteral("%1.%2").arg(signature, *key), toArray))
            report += QStringLiteral("%1: %2\n").arg(*key, *text);
    }
    // The counts are equal here, so a key absent on one side means another is absent on the other.
    // Such keys are only logged; they reach neither the report nor the signatures.
    if (const QStringList missing = missingKeys(keys, b); !missing.isEmpty())
        appLog(QStringLiteral("Missing keys in reference: %1").arg(missing.join(QStringLiteral(", "))));
    if (const QStringList missing = missingKeys(b.keys(), a); !missing.isEmpty())
        appLog(QStringLiteral("Missing keys in compared: %1").arg(missing.join(QStringLiteral(", "))));
    return report.isEmpty() ? std::nullopt : std::optional<QString>(report);
}

std::optional<QString> compareArrays(const Array& a, const Array& b, const QString& signature, QStringList& toArray)
{
    if (a.count() != b.count())
        return std::nullopt;
    QString report;
    // Elements are paired by position, so one inserted and one removed element can make every
    // element between them differ.
    for (qsizetype k = 0; k < a.count(); ++k)
        if (const std::optional<QString> text = ResultsDataSource::CompareObject(
                a.at(k), b.at(k), QStringLiteral("%1.%2").arg(signature).arg(k), toArray))
            report += QStringLiteral("#%1: %2\n").arg(k).arg(*text);
    return report.isEmpty() ? std::nullopt : std::optional<QString>(report);
}

}  // namespace

// ---- Sessions ----

int ResultsDataSource::importDataFile(const QString& basePath)
{
    const QString path = basePath + QLatin1Char('.') + QLatin1String(kSessionDataExtension);
    // The size is checked before reading so that a huge file is never loaded. A missing file has
    // size 0, passes this test and is reported by the read below.
    if (QFileInfo(path).size() > kMaximumSessionFileSize) {
        logError(QStringLiteral("importDataFile"), QStringLiteral("the session data file '%1' is larger than %2 MiB "
                                                                  "and is not read")
                                                       .arg(path)
                                                       .arg(kMaximumSessionFileSize >> 20));
        return fileUnreadable;
    }
    QString reason;
    const std::optional<Value> content = plist::readFile(path, &reason);
    if (!content || !content->isDictionary()) {
        logError(QStringLiteral("importDataFile"),
                 QStringLiteral("'%1' cannot be read: %2").arg(path, content ? QStringLiteral("its root is no dictionary") : reason));
        return fileUnreadable;
    }
    const Dictionary file = content->toDictionary();
    const Value experiment = file.value(QStringLiteral("Experiment"));
    // "Experiment" must be a dictionary because the comparison walks it, while "Data" need only be
    // present, as it is just carried along in the entry.
    if (!experiment.isDictionary() || !file.contains(QStringLiteral("Data"))) {
        appLog(QStringLiteral("The selected data file '%1' is not correctly formatted: it was either not created by "
                              "Tessaphorine or has been corrupted!")
                   .arg(basePath));
        return fileMalformed;
    }
    const Dictionary entry = entryOf(file, experiment.toDictionary());
    // A duplicate is skipped silently and still returns 0, so the caller cannot tell it from a new
    // entry.
    if (!isEntryAlreadyListed(entry))
        theSessionsList.append(entry);
    return 0;
}

bool ResultsDataSource::isEntryAlreadyListed(const Dictionary& entry) const
{
    // Without all six fields the identity is incomplete, so importing such a file twice lists it
    // twice.
    for (const char* key : kIdentityKeys)
        if (!entry.contains(QLatin1String(key)))
            return false;
    return std::any_of(theSessionsList.begin(), theSessionsList.end(), [&](const Value& listed) {
        const Dictionary other = listed.toDictionary();
        return std::all_of(std::begin(kIdentityKeys), std::end(kIdentityKeys), [&](const char* key) {
            return other.contains(QLatin1String(key)) && other.value(QLatin1String(key)) == entry.value(QLatin1String(key));
        });
    });
}

// The accepting code 1 is passed whatever the user did; an empty choice has no effect because
// there is nothing to loop over.
void ResultsDataSource::addSession()
{
    loadDataSetPanelDidEnd(
        dialogService().runOpenPanelForFiles(PlotterDataSource::dataSetFolder(), QLatin1String(kSessionDataExtension)), 1);
}

void ResultsDataSource::loadDataSetPanelDidEnd(const QStringList& files, int returnCode)
{
    if (returnCode != 1)
        return;
    for (const QString& file : files) {
        // importDataFile appends the extension itself, so it is given the base path. A failing
        // file is logged and the remaining ones are still imported.
        if (const int code = importDataFile(sessionBasePath(file)))
            appLog(QStringLiteral("Problem occurred while importing data file (error #%1): %2").arg(code).arg(file));
    }
}

void ResultsDataSource::removeSession(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Rows go from the highest down so that a removal does not shift those still to come, and
    // duplicates are dropped first, or the second removal would hit the row that moved up. Rows
    // {3, 1, 3} become {1, 3}, then 3 and 1 are removed. The results columns stay as they were
    // until the next comparison.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        if (*row >= 0 && *row < theSessionsList.count())
            theSessionsList.removeAt(*row);
}

// ---- Comparison ----

void ResultsDataSource::compareSessions(const QList<int>& selectedRows)
{
    // Passing this test also proves the list is not empty, which the access to its first entry
    // further down needs.
    if (selectedRows.isEmpty() || selectedRows.front() < 0 || selectedRows.front() >= theSessionsList.count())
        return;
    const qsizetype reference = selectedRows.front();
    Dictionary referenceEntry = theSessionsList.at(reference).toDictionary();
    referenceEntry.setValue(kIncluded, true);
    const Dictionary referenceTree = referenceEntry.dictionaryValue(QStringLiteral("Experiment"));

    QStringList signatures;
    for (qsizetype i = 0; i < theSessionsList.count(); ++i) {
        if (i == reference)
            continue;
        Dictionary entry = theSessionsList.at(i).toDictionary();
        // The tick is written through the entry and read back from the list below, so both must
        // refer to the same contents. One signature list serves all sessions, and signatures found
        // before a shape mismatch stay in it.
        entry.setValue(kIncluded, CompareSession(referenceTree, entry.dictionaryValue(QStringLiteral("Experiment")),
                                                 QString(), signatures));
    }
    // Sorting is by character, not by number, so ".10.StepSize" comes before ".2.StepSize".
    std::sort(signatures.begin(), signatures.end());
    appLog(QStringLiteral("signaturesArray: %1").arg(signatures.join(QStringLiteral(", "))));

    theResultsList.clear();
    // Titles come from the first listed session, which need not be the reference or even be
    // ticked. A signature with no title there gets an empty header.
    const Value firstTree = theSessionsList.at(0).toDictionary().value(QStringLiteral("Experiment"));
    for (const QString& signature : signatures) {
        const QString title = SearchTitle(firstTree, signature).value_or(QString());
        appLog(QStringLiteral("Header for signature '%1': %2").arg(signature, title));
        Array values;
        for (const Value& listed : theSessionsList) {
            const Dictionary entry = listed.toDictionary();
            // Each ticked session adds exactly one value, null if it lacks the property. This
            // keeps row n of every column on the same session, in list order.
            if (entry.boolValue(kIncluded))
                values.append(SearchProperty(entry.value(QStringLiteral("Experiment")), signature).value_or(Value()));
        }
        theResultsList.push_back({signature, title, values});
    }
    for (const char* leading : kLeadingSignatures) {
        const auto found = std::find_if(theResultsList.begin(), theResultsList.end(),
                                        [&](const ResultColumn& c) { return c.signature == QLatin1String(leading); });
        // The rotation moves one column to the front and shifts those before it by one, keeping
        // their order. As each move goes in front of the last, the final order is the reverse of
        // the array: ".Session.Session", ".ExpLastModified", ".Session.Date", then the rest.
        if (found != theResultsList.end())
            std::rotate(theResultsList.begin(), found, found + 1);
    }
}

bool ResultsDataSource::CompareSession(const Dictionary& a, const Dictionary& b, const QString& signature,
                                       QStringList& toArray)
{
    const QString group = QStringLiteral("Group");
    const QString kind = QStringLiteral("Kind");
    // Nodes sharing a "Group" value are compared as groups; any other pair falls through to the
    // leaf test at the end, which needs the same "Name" and "Kind".
    if (a.contains(group) && a.value(group) == b.value(group)) {
        const Array aEntries = a.arrayValue(kEntries);
        const Array bEntries = b.arrayValue(kEntries);
        if (!b.contains(kind) || a.value(kind) != b.value(kind) || !a.value(kEntries).isArray()
            || !b.value(kEntries).isArray() || aEntries.count() != bEntries.count())
            return false;
        // The position of each entry becomes a step of its signature, so the root's first entry is
        // ".0". The first mismatch ends the walk, and this group's own properties are then not
        // compared.
        for (qsizetype k = 0; k < aEntries.count(); ++k)
            if (!CompareSession(aEntries.at(k).toDictionary(), bEntries.at(k).toDictionary(),
                                QStringLiteral("%1.%2").arg(signature).arg(k), toArray))
                return false;
        // The report is ignored; the call is made for the signatures it adds. "Properties" is not
        // put in the path, which is why SearchProperty has to look inside it by itself.
        CompareObject(a.value(kProperties), b.value(kProperties), signature, toArray);
        return true;
    }
    const QString name = QStringLiteral("Name");
    return a.contains(name) && a.value(name) == b.value(name) && a.contains(kind) && a.value(kind) == b.value(kind);
}

// Recurses through containers of the same kind and records a signature only at the values where
// the recursion ends. A dictionary set against an array or a plain value is treated as one plain
// pair.
std::optional<QString> ResultsDataSource::CompareObject(const Value& a, const Value& b, const QString& signature,
                                                        QStringList& toArray)
{
    if (a.isDictionary() && b.isDictionary())
        return compareDictionaries(a.toDictionary(), b.toDictionary(), signature, toArray);
    if (a.isArray() && b.isArray())
        return compareArrays(a.toArray(), b.toArray(), signature, toArray);
    if (a == b)
        return std::nullopt;
    // The same property can differ in several sessions, and the check keeps it to one column.
    if (!toArray.contains(signature))
        toArray << signature;
    return QStringLiteral("%1 <-> %2").arg(describe(a), describe(b));
}

// Follows a signature one step per call. For ".0.StepSize" it takes the first of the root's
// "Entries", finds no "StepSize" key there, takes it from that entry's "Properties", and returns
// it once no steps are left.
std::optional<Value> ResultsDataSource::SearchProperty(const Value& tree, const QString& signature)
{
    const Steps steps = stepsOf(signature);
    if (steps.first.isEmpty())
        return tree;
    if (isIndex(steps.first)) {
        const std::optional<Value> element = elementOf(tree, steps.first);
        if (!element)
            return std::nullopt;
        return SearchProperty(*element, steps.rest);
    }
    // A value that cannot be entered by key is returned as it is, even with steps left over.
    if (!tree.isDictionary())
        return tree;
    const Dictionary node = tree.toDictionary();
    // A key of the node itself wins over one of the same name in its "Properties".
    const Value next = node.contains(steps.first) ? node.value(steps.first)
                                                  : node.dictionaryValue(kProperties).value(steps.first);
    if (next.isNull())
        return std::nullopt;
    return SearchProperty(next, steps.rest);
}

// Builds the title from the inside out. If the root's group is "Block" and its first entry's is
// "Trial", ".0.StepSize" gives "Trial/StepSize" for the entry and "Block/Trial/StepSize" for the
// root.
std::optional<QString> ResultsDataSource::SearchTitle(const Value& tree, const QString& signature)
{
    const Steps steps = stepsOf(signature);
    // None here tells the caller that its own step was the last one, so the caller ends the title
    // with that step.
    if (steps.first.isEmpty())
        return std::nullopt;
    if (isIndex(steps.first)) {
        const std::optional<Value> element = elementOf(tree, steps.first);
        if (!element)
            return std::nullopt;
        const std::optional<QString> title = SearchTitle(*element, steps.rest);
        // An array adds nothing to the title, so differing elements of one array get the same
        // title.
        if (tree.isArray() || !title)
            return title;
        return tree.toDictionary().stringValue(QStringLiteral("Group")) + u'/' + *title;
    }
    if (!tree.isDictionary())
        return std::nullopt;
    const Dictionary node = tree.toDictionary();
    if (node.contains(steps.first)) {
        const std::optional<QString> title = SearchTitle(node.value(steps.first), steps.rest);
        return title ? steps.first + u'/' + *title : steps.first;
    }
    const QString name = node.contains(QStringLiteral("Group")) ? node.stringValue(QStringLiteral("Group"))
                                                                : node.stringValue(QStringLiteral("Name"));
    const std::optional<QString> title =
        SearchTitle(node.dictionaryValue(kProperties).value(steps.first), steps.rest);
    // The step's name is used only when nothing deeper has a title: ".Session.Date" on a group
    // "Block" gives "Block/Date" if the session holds a date. The property's existence is not
    // checked, so an absent one is still named.
    return name + u'/' + title.value_or(steps.first);
}

// Without columns there are no rows, even when sessions are ticked.
int ResultsDataSource::resultRowCount() const
{
    qsizetype rows = 0;
    for (const ResultColumn& column : theResultsList)
        rows = std::max(rows, column.values.count());
    return int(rows);
}

// ---- Demonstration content ----

std::shared_ptr<NumericalArray> ResultsDataSource::initResultsTable()
{
    // The array is static because the matrix keeps the pointer without owning it. Every matrix
    // made here shares it, so an edit through one shows in the others. Stored by columns, the
    // third column starts with 4, 5, 6, and place (1, 2) is index 2 * 3 / 2 + 1 = 4, which holds
    // 5.
    static float values[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    return NumericalTrianularArray::initWithUpperTriangularArrayType(NumericalArray::Float, values, 5, 5);
}

void ResultsDataSource::writeArrayToLog(const float* array)
{
    std::printf("\n");
    // The length is fixed at the 15 elements of a packed 5 x 5 triangle, so the caller must pass
    // at least that many.
    for (int i = 0; i < 15; ++i)
        std::printf("%12f ", double(array[i]));
    std::printf("\n");
}

}  // namespace tp
