/*
 * Flattens the collected root tables into a list of named tables, then adds the events, orders the
 * list and pads the trial columns. Dictionaries and arrays act as shared handles here: a table is
 * appended to the list first and filled afterwards, and helpers taking them by value or const
 * reference still change the listed table. Roots are merged in the order given, since each one's
 * trial numbers and padding depend on the rows already held under "Trials". Condition, summary and
 * independent-variable tables are instead added anew for each root that has them.
 */
#include "data/results/ResultTables_p.h"

#include "data/tables/ResultValues_p.h"
#include "model/files/Log.h"

namespace tp {

using results::column;
using results::columnData;
using results::kNA;
using results::kTrialIndex;

namespace {

// The returned handle refers to the entry just appended, so callers fill the table through it
// without storing it back.
Dictionary newTable(Array& tables, const QString& name)
{
    Dictionary table{{"Name", name}, {"Data", Dictionary()}};
    tables.append(table);
    return table;
}

// The first table of that name that has data, else none.
std::optional<Dictionary> firstTable(const Array& tables, const QString& name)
{
    for (const Value& t : tables) {
        const Dictionary table = t.toDictionary();
        if (table.stringValue(QStringLiteral("Name")) == name && table.value(QStringLiteral("Data")).isDictionary())
            return table;
    }
    return std::nullopt;
}

// The table of a condition title: every array of the largest length, the condition's named
// "Condition". Shorter arrays are logged and left out.
void addConditionTable(Array& tables, const Dictionary& root)
{
    // The greatest array length sets the row count; with no arrays nothing is kept and no table is
    // made.
    qsizetype largest = 0;
    root.forEach([&](const QString&, const Value& v) {
        if (v.isArray())
            largest = std::max(largest, v.toArray().count());
    });
    QStringList kept;
    root.forEach([&](const QString& name, const Value& v) {
        if (!v.isArray())
            return;
        if (v.toArray().count() < largest)
            appLog(QStringLiteral("skipping column: %1 (%2 <> %3)").arg(name).arg(v.toArray().count()).arg(largest));
        else
            kept << name;
    });
    const QString marker = QStringLiteral(" Conditions");
    for (const QString& name : kept) {
        if (name.count(marker) != 1)
            continue;
        // The quotes are stripped for the table's name: "'Left' Conditions" gives a table called
        // "Left".
        QString title = name.left(name.indexOf(marker));
        while (title.startsWith(QLatin1Char('\'')))
            title.remove(0, 1);
        while (title.endsWith(QLatin1Char('\'')))
            title.chop(1);
        Dictionary table = newTable(tables, title);
        Dictionary data = table.dictionaryValue(QStringLiteral("Data"));
        // Rebuilt with quotes to find the key to rename; a key written without them keeps its own
        // name as the column.
        const QString conditionColumn = QStringLiteral("'%1' Conditions").arg(title);
        for (const QString& k : kept)
            data.setValue(k == conditionColumn ? QStringLiteral("Condition") : k, column(root.value(k).toArray()));
        // One table per root: the first matching name wins, and further condition columns go into
        // it under their own names.
        return;
    }
}

// Brackets around a name are dropped, so "[Size]" is listed as "Size". Names and values grow in
// step, which keeps each row paired.
void addIndependentVariables(Array& tables, const Dictionary& variables)
{
    Array names;
    Array values;
    variables.forEach([&](const QString& name, const Value& value) {
        QString trimmed = name;
        while (trimmed.startsWith(QLatin1Char('[')))
            trimmed.remove(0, 1);
        while (trimmed.endsWith(QLatin1Char(']')))
            trimmed.chop(1);
        names.append(trimmed);
        values.append(value);
    });
    newTable(tables, QStringLiteral("Independent Variables"))
        .setValue(QStringLiteral("Data"), Dictionary{{" Variable", column(names)}, {"Value", column(values)}});
}

// Entries that are not arrays are dropped, so every column of the table has array data.
void addSummaryTable(Array& tables, const QString& name, const Dictionary& summary)
{
    Dictionary data;
    summary.forEach([&](const QString& columnName, const Value& v) {
        if (v.isArray())
            data.setValue(columnName, column(v.toArray()));
    });
    newTable(tables, name).setValue(QStringLiteral("Data"), data);
}

// The root table's values under "Trials" (or "Fitting" when it has no trial numbers), aligned on
// the trial numbers it adds.
void addRootTable(Array& tables, const Dictionary& root)
{
    if (root.count() > 1)
        addConditionTable(tables, root);

    QStringList names = root.keys();
    // The trial numbers have to be handled first, because they set the offset that every other
    // column of this root is padded to.
    if (const qsizetype at = names.indexOf(kTrialIndex); at > 0)
        names.swapItemsAt(0, at);
    const bool hasTrials = root.contains(kTrialIndex);
    const bool hasConditions = root.contains(QStringLiteral("Condition Index"));
    qsizetype offset = 0;  // P
    for (const QString& name : names) {
        const Value value = root.value(name);
        if (name == QLatin1String("Independent Variables")) {
            addIndependentVariables(tables, value.toDictionary());
            continue;
        }
        if (value.isDictionary()) {
            addSummaryTable(tables, name, value.toDictionary());
            continue;
        }
        if (!value.isArray() && !value.isNumber() && !value.isString())
            continue;
        // Plain values of a root with condition indices but no trial numbers stay out of
        // "Fitting"; its dictionaries were already handled above.
        if (!hasTrials && hasConditions)
            continue;
        const QString target = hasTrials ? QStringLiteral("Trials") : QStringLiteral("Fitting");
        std::optional<Dictionary> table = firstTable(tables, target);
        if (!table) {
            if (hasTrials)
                appLog(QStringLiteral("Creating Trials column for: %1").arg(describe(root)));
            table = newTable(tables, target);
        }
        Dictionary data = table->dictionaryValue(QStringLiteral("Data"));
        // Lines up a column that earlier roots lacked or left short. With 3 trials held, a new
        // column gets three "NA" entries before this root's values, so its first value lands in
        // row 4.
        if (offset != 0) {
            if (!data.value(name).isDictionary())
                data.setValue(name, column(Array()));
            Array existing = columnData(data.value(name));
            while (existing.count() < offset)
                existing.append(kNA);
        }
        if (name == kTrialIndex) {
            const qsizetype held = columnData(data.value(name)).count();
            Array numbers;
            // Shifted by the rows already held: after 3 trials, a root numbered 1, 2 continues as
            // 4, 5.
            for (const Value& n : value.toArray())
                numbers.append(n.toLongLong() + held);
            addToRootData(data, numbers, name);
            // Set only after the numbers are appended, from the count before them, so it marks
            // where this root's rows begin.
            offset = held;
        } else if (name == QLatin1String("Time") && !hasTrials) {
            appLog(QStringLiteral("Attempt to add %1 column under %2: %3").arg(name, target, describe(value)));
        } else {
            addToRootData(data, value, name);
        }
    }
}

// The first table of each name, in that order, exchanged into the next position.
void orderTables(Array& tables)
{
    // Advances only when a name is found, so absent tables leave no gap: Trials, Fitting, Events
    // becomes Fitting, Trials, Events.
    qsizetype position = 0;
    for (const char* name : {"Independent Variables", "Fitting", "RT Statistics", "Trials"}) {
        for (qsizetype i = 0; i < tables.count(); ++i) {
            if (tables.at(i).toDictionary().stringValue(QStringLiteral("Name")) != QLatin1String(name))
                continue;
            // An exchange, not an insertion: the displaced table takes the vacated place, so the
            // remaining tables may change their relative order.
            if (i != position) {
                const Value moved = tables.at(i);
                tables.replace(i, tables.at(position));
                tables.replace(position, moved);
            }
            ++position;
            break;
        }
    }
}

// Needs all roots merged, as only then is the final trial count known. Columns longer than that
// count are left as they are.
void fillTrials(const Array& tables)
{
    for (const Value& t : tables) {
        const Dictionary table = t.toDictionary();
        if (table.stringValue(QStringLiteral("Name")) != QLatin1String("Trials"))
            continue;
        const Dictionary data = table.dictionaryValue(QStringLiteral("Data"));
        const qsizetype trials = columnData(data.value(kTrialIndex)).count();
        if (trials == 0)
            continue;
        data.forEach([&](const QString&, const Value& c) {
            Array values = columnData(c);
            if (!results::hasColumnData(c))
                return;
            while (values.count() < trials)
                values.append(kNA);
        });
    }
}

}  // namespace

qsizetype addToRootData(Dictionary table, const Value& value, const QString& key)
{
    const Value existing = table.value(key);
    if (!results::hasColumnData(existing)) {
        // The copy keeps later appends to this column from growing the caller's array as well. A
        // single value becomes a one-element column.
        table.setValue(key, column(value.isArray() ? value.toArray().shallowCopy() : Array{value}));
        return columnData(table.value(key)).count();
    }
    Array data = columnData(existing);
    if (value.isArray()) {
        const Array values = value.toArray();
        data.reserve(data.count() + values.count());
        for (const Value& v : values)
            data.append(v);
    } else {
        data.append(value);
    }
    return data.count();
}

Array makeResultTables(const Array& collected, const Dictionary& reports)
{
    Array tables;
    for (const Value& root : collected)
        addRootTable(tables, root.toDictionary());

    Dictionary events;
    reports.forEach([&](const QString& name, const Value& v) { events.setValue(name, column(v.toArray())); });
    tables.append(Dictionary{{"Name", "Events"}, {"Data", events}});

    // Runs after "Events" is appended, so that table can be exchanged to another place too.
    orderTables(tables);
    fillTrials(tables);
    return tables;
}

}  // namespace tp
