/*
 * Builds and reads the small dictionaries from which tables and plots are put together. column
 * wraps an array under "Data" and columnData takes it out again; nothing here keeps any state.
 */
#include "data/tables/ResultValues_p.h"

#include "model/values/ValueStrings.h"

namespace tp::results {

Array columnData(const Value& column)
{
    const Value data = column.toDictionary().value(QStringLiteral("Data"));
    return data.isArray() ? data.toArray() : Array();
}

bool hasColumnData(const Value& column)
{
    return column.isDictionary() && column.toDictionary().value(QStringLiteral("Data")).isArray();
}

Dictionary column(const Array& data) { return Dictionary{{"Data", data}}; }

Array valuesOfKey(const Array& entries, const char* key)
{
    // An entry without the key still adds a value, so the result matches entries index for index.
    Array out;
    for (const Value& entry : entries)
        out.append(entry.toDictionary().value(QLatin1String(key)));
    return out;
}

QString capitalized(const QString& text)
{
    // Lowering the text first drops capitals inside a word, and only white space starts a new one:
    // "two-way RT" gives "Two-way Rt".
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

QString blue() { return setStringfromColor(RGBAColor{0.0, 0.0, 1.0, 1.0}); }
QString red() { return setStringfromColor(RGBAColor{1.0, 0.0, 0.0, 1.0}); }

Dictionary newDataSet() { return Dictionary{{"ObjectType", "DataSet"}, {"doPlot", false}}; }

}  // namespace tp::results
