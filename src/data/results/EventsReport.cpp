/*
 * Builds a table of events, a dictionary of equally long columns, either from entries in memory or
 * from their saved text. Both ways first collect the column names, then fill the rows through
 * ColumnBuilder, and last sort the rows by "StartTime". reloadReport only adds the reading of the
 * file in front of the text route. Sorting works out one row order with MinimumTree and applies it
 * to the columns, so the values of an event stay on the same row.
 */
#include "data/results/EventsReport.h"

#include "data/tables/ResultValues_p.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <array>
#include <cmath>
#include <utility>

namespace tp {

namespace {

const QString kMarker = QStringLiteral("TOBEREMOVED");

// Columns in the order their names first appear, filled row by row.
class ColumnBuilder {
public:
    void addName(const QString& name)
    {
        if (!positions.contains(name)) {
            positions.insert(name, names.size());
            names.push_back(name);
        }
    }
    // Needs the names to be complete, since it makes one column for each name known now. A null
    // from valueAt becomes kNA, so a column has a value for each row and the columns stay aligned.
    template <class Lookup> void fill(qsizetype rows, Lookup valueAt)
    {
        // Each column its own array: copies of one array handle would share their storage.
        columns.clear();
        columns.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            columns.emplace_back();
            columns.back().reserve(rows);
        }
        for (qsizetype row = 0; row < rows; ++row)
            for (std::size_t i = 0; i < names.size(); ++i) {
                Value v = valueAt(row, names[i]);
                columns[i].append(v.isNull() ? Value(results::kNA) : std::move(v));
            }
    }
    Dictionary result() const
    {
        Dictionary out;
        for (std::size_t i = 0; i < names.size(); ++i)
            out.setValue(names[i], columns[i]);
        return out;
    }

private:
    QHash<QString, std::size_t> positions;
    std::vector<QString> names;
    std::vector<Array> columns;
};

QString trimmed(QStringView text, QStringView characters)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && characters.contains(text[begin]))
        ++begin;
    while (end > begin && characters.contains(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

// Each innermost brace block, then the blocks around it, collapses into the marker. A "}" with no
// "{" before it is passed over.
void collapseNestedBlocks(QString& text)
{
    // The first "}" and the last "{" before it enclose an innermost block. "a = {b = {c}}" becomes
    // "a = {b = TOBEREMOVED}", then "a = TOBEREMOVED". The marker holds no brace, so each
    // replacement leaves fewer of them and the loop ends.
    qsizetype from = 0;
    qsizetype close;
    while ((close = text.indexOf(QLatin1Char('}'), from)) >= 0) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('{'), close);
        if (open < 0) {
            from = close + 1;
            continue;
        }
        text.replace(open, close - open + 1, kMarker);
    }
}

// Reads the "key = value" lines of one entry and leaves out those whose value was a nested block.
// From "{\n    A = 1;\n    B = "x";\n}" the outer trim takes the braces and line ends, the split
// gives two lines, and the inner trims give A with 1 and B with x, free of blanks, semicolon and
// quotes.
std::vector<std::pair<QString, QString>> entryOfPiece(QStringView piece)
{
    static const QString kEnds = QStringLiteral("{}\n");
    static const QString kValueEnds = QStringLiteral("\n; {}()\"");
    QString text = trimmed(piece, kEnds);
    collapseNestedBlocks(text);
    std::vector<std::pair<QString, QString>> entry;
    for (const QString& line : text.split(QStringLiteral(";\n    "))) {
        const QStringList parts = line.split(QStringLiteral(" = "));
        if (parts.size() < 2)
            continue;
        QString key = trimmed(parts[0], kValueEnds);
        const QString value = trimmed(parts[1], kValueEnds);
        if (value == kMarker)
            continue;
        if (key == QLatin1String("PreFly"))
            key = QStringLiteral("Prefly");
        entry.emplace_back(std::move(key), value);
    }
    return entry;
}

// The smallest start time of a range of rows, the leftmost of equal ones: a tree of minima over the
// rows, each node holding the row of its range's smallest value.
class MinimumTree {
public:
    explicit MinimumTree(const std::vector<float>& values) : keys(values)
    {
        // Leaves sit at size and beyond, and node i has children 2i and 2i + 1, which needs a
        // power of two. Three rows give size 4, with leaves 4 to 6 in use and leaf 7 left at
        // kNone, which loses to a real row.
        size = 1;
        while (size < keys.size())
            size *= 2;
        nodes.assign(2 * size, kNone);
        for (std::size_t i = 0; i < keys.size(); ++i)
            nodes[size + i] = i;
        for (std::size_t i = size - 1; i >= 1; --i)
            nodes[i] = better(nodes[2 * i], nodes[2 * i + 1]);
    }
    // The leftmost row of the smallest value among rows first to the end.
    std::size_t leftmostMinimumFrom(std::size_t first) const
    {
        std::size_t best = kNone;
        // Left to right: the nodes covering [first, size) visited from the left.
        std::size_t lo = first + size;
        std::size_t hi = 2 * size;  // exclusive
        std::array<std::size_t, 64> right;  // at most one node per level
        std::size_t rights = 0;
        while (lo < hi) {
            // An odd lo is a right child whose parent also covers rows before first, so it is
            // taken by itself. With size 4 and first 1, lo is 5: node 5 (row 1) is taken, lo moves
            // to 6 and then 3, and node 3 (rows 2 and 3) completes the range.
            if (lo & 1)
                best = better(best, nodes[lo++]);
            if (hi & 1)
                right[rights++] = nodes[--hi];
            lo /= 2;
            hi /= 2;
        }
        while (rights > 0)
            best = better(best, right[--rights]);
        return best;
    }
    void exchange(std::size_t a, std::size_t b)
    {
        // Both keys change before either path is updated. The leaves name rows, not values, so
        // only the nodes above them need work.
        std::swap(keys[a], keys[b]);
        update(a);
        update(b);
    }

private:
    static constexpr std::size_t kNone = std::size_t(-1);
    // Of two rows, the one with the smaller value; the left one (the first argument) when equal.
    std::size_t better(std::size_t left, std::size_t right) const
    {
        if (left == kNone)
            return right;
        if (right == kNone)
            return left;
        // The strict comparison lets the left row win a tie.
        return keys[right] < keys[left] ? right : left;
    }
    void update(std::size_t row)
    {
        for (std::size_t i = (row + size) / 2; i >= 1; i /= 2)
            nodes[i] = better(nodes[2 * i], nodes[2 * i + 1]);
    }

    std::vector<float> keys;
    std::size_t size = 1;
    std::vector<std::size_t> nodes;
};

}  // namespace

Dictionary generateReport(const Array& entries)
{
    ColumnBuilder builder;
    for (const Value& entry : entries)
        entry.toDictionary().forEach([&](const QString& key, const Value& value) {
            if (!value.isArray() && !value.isDictionary())
                builder.addName(key);
        });
    // A name becomes a column once one entry holds a plain value for it; entries without that name
    // show kNA there.
    builder.fill(entries.count(), [&](qsizetype row, const QString& name) {
        return entries.at(row).toDictionary().value(name);
    });
    Dictionary columns = builder.result();
    orderByStartTime(columns);
    return columns;
}

Dictionary reportFromText(const QString& text)
{
    std::vector<std::vector<std::pair<QString, QString>>> entries;
    for (const QStringView piece : QStringView(text).split(QStringLiteral("}\n{")))
        entries.push_back(entryOfPiece(piece));

    ColumnBuilder builder;
    for (const auto& entry : entries)
        for (const auto& [key, value] : entry)
            if (key != QLatin1String("ChildReport"))
                builder.addName(key);
    builder.fill(qsizetype(entries.size()), [&](qsizetype row, const QString& name) -> Value {
        // When a key occurs twice in an entry, the first value is shown.
        for (const auto& [key, value] : entries[std::size_t(row)])
            if (key == name)
                return value;
        return {};
    });
    Dictionary columns = builder.result();
    orderByStartTime(columns);
    return columns;
}

std::optional<Dictionary> reloadReport(const QString& basePath)
{
    // The size is checked before anything is read into memory. A file that is too large, cannot be
    // opened or is not valid UTF-8 gives no report instead of a partial one.
    QFile file(basePath + QLatin1Char('.') + QLatin1String(kEventsReportExtension));
    if (QFileInfo(file).size() > kMaximumEventsReportSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return reportFromText(text);
}

std::vector<qsizetype> startTimeOrder(const std::vector<float>& startTimes)
{
    const std::size_t n = startTimes.size();
    std::vector<qsizetype> rowAt(n);
    for (std::size_t i = 0; i < n; ++i)
        rowAt[i] = qsizetype(i);
    if (n == 0)
        return rowAt;
    MinimumTree tree(startTimes);
    // A selection sort by exchanges, with the tree finding each minimum in logarithmic time. The
    // result lists the original row for each new position. Equal times need not keep their order:
    // for 2, 2, 1 the first step exchanges rows 0 and 2, and the result is 2, 1, 0. A stable sort
    // would give 2, 0, 1.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::size_t smallest = tree.leftmostMinimumFrom(i);
        if (smallest != i) {
            tree.exchange(i, smallest);
            std::swap(rowAt[i], rowAt[smallest]);
        }
    }
    return rowAt;
}

void orderByStartTime(Dictionary& columns)
{
    const Value times = columns.value(QStringLiteral("StartTime"));
    if (!times.isArray())
        return;
    std::vector<float> keys;
    keys.reserve(std::size_t(times.toArray().count()));
    for (const Value& v : times.toArray()) {
        const float t = v.toFloat();
        // A text that is no number reads as 0, and so does a number that is none.
        keys.push_back(std::isnan(t) ? 0.0f : t);
    }
    const std::vector<qsizetype> order = startTimeOrder(keys);
    for (const QString& name : columns.keys()) {
        const Array column = columns.value(name).toArray();
        // A column of another length cannot follow the row order and is left as it is.
        if (column.count() != qsizetype(order.size()))
            continue;
        std::vector<Value> moved;
        moved.reserve(order.size());
        for (const qsizetype row : order)
            moved.push_back(column.at(row));
        columns.setValue(name, Array(std::move(moved)));
    }
}

}  // namespace tp
