/*
 * Splits, trims, tests and folds text without changing what the caller passes in. Splitting walks
 * the text once, alternating between a part and the run of separators after it. Folding sends each
 * character through a cheap range test before searching the accent table.
 */
#include "model/values/StringExtensions.h"

#include "model/values/PropertyList.h"

namespace tp {

namespace {

struct AccentFold {
    char16_t plain;
    // The zero that ends the literal stops the search in fold().
    const char16_t* accented;
};
constexpr AccentFold accentFolds[] = {
    {u'a', u"àáâãä"}, {u'A', u"ÀÁÂÃÄ"}, {u'c', u"ç"},    {u'C', u"Ç"},
    {u'e', u"èéêë"},  {u'E', u"ÈÉÊË"},  {u'i', u"ìíîï"}, {u'I', u"ÌÍÎÏ"},
    {u'n', u"ñ"},     {u'N', u"Ñ"},     {u'o', u"òóôõö"}, {u'O', u"ÒÓÔÕÖ"},
    {u'u', u"úùûü"},  {u'U', u"ÙÚÛÜ"},  {u'y', u"ýÿ"},   {u'Y', u"ÝŸ"},
};

// Every folded letter lies in Latin-1 except Ÿ (U+0178).
bool mayFold(char16_t c)
{
    // The range also lets through characters the table lacks, such as × or å, and fold() hands
    // those back unchanged. A letter followed by a separate combining accent has neither unit in
    // range and stays as it is.
    return (c >= 0xC0 && c <= 0xFF) || c == 0x178;
}

char16_t fold(char16_t c)
{
    for (const AccentFold& entry : accentFolds)
        for (const char16_t* a = entry.accented; *a; ++a)
            if (*a == c)
                return entry.plain;
    return c;
}

}  // namespace

QStringList componentsSeparatedByCharactersInSet(QStringView text, QStringView separators)
{
    QStringList parts;
    const auto isSeparator = [&](qsizetype i) { return separators.contains(text[i]); };
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool partSeen = false;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && !isSeparator(i))
            ++i;
        if (i > start) {
            parts.append(text.mid(start, i - start).toString());
            partSeen = true;
        }
        qsizetype run = 0;
        while (i < n && isSeparator(i)) {
            ++i;
            ++run;
        }
        // A leading run gives one empty part per separator, a trailing run one, a run between
        // two parts one fewer than its length.
        qsizetype empties = run;
        // With "," as separator, ",,a,,b,," gives "", "", "a", "", "b", "". Text made only of
        // separators has no part before its end, so it counts as a leading run: ",," gives two
        // empty parts.
        if (run > 0 && partSeen)
            empties = i == n ? 1 : run - 1;
        for (qsizetype k = 0; k < empties; ++k)
            parts.append(QString());
    }
    return parts;
}

bool isEmptyString(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool isEmptyString(const Value& object)
{
    // A value that is neither null nor a string, a number for instance, is not empty.
    return object.isNull() || (object.isString() && isEmptyString(object.toString()));
}

QString stringWithoutAccents(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded)
        if (mayFold(c.unicode()))
            c = QChar(fold(c.unicode()));
    return folded;
}

QString trimmingCharactersInSet(const QString& text, QStringView characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    // The bound on start keeps text made wholly of trimmed characters from being passed twice; it
    // ends as an empty string.
    while (end > start && characters.contains(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QStringList stringListOf(std::span<const char* const> names)
{
    QStringList list;
    list.reserve(qsizetype(names.size()));
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

}  // namespace tp
