/*
 * Fills a template in three steps over one shared text, and their order matters. fillProperties
 * swaps known placeholders for markers, applyTests then settles the conditional blocks and shows
 * the remaining placeholders in red, and html finally swaps the markers for the strings in
 * slotHTML. Run first, applyTests would report plain placeholders as undefined. While blocks are
 * matched a value is only a marker, so a brace inside a value cannot open or close a block.
 */
#include "data/reports/TemplateFilling_p.h"

#include "data/reports/ColourNames_p.h"
#include "data/reports/ReportNumbers_p.h"
#include "data/reports/ReportLists_p.h"
#include "model/files/Log.h"

namespace tp {

namespace {

// A marker is U+E000, the slot's number and U+E001: characters no template holds.
constexpr char16_t markerStart = 0xE000;
constexpr char16_t markerEnd = 0xE001;

// A value written as "%@" writes it: text as it is, a number by its value, a list or dictionary by
// its description.
QString valueText(const Value& value)
{
    if (value.isArray() || value.isDictionary())
        return describe(value);
    return value.toString();
}

bool isScalar(const Value& value)
{
    return value.isString() || value.isNumber();
}

// The value a test reads: an entry of a dictionary for "Key:SubKey", else the property.
std::optional<Value> testedValue(const QString& component, const Dictionary& properties)
{
    // Only a name with exactly one colon is read as a dictionary entry: "A:B" gives nothing when A
    // is not a dictionary, even if a property is itself called "A:B". With more colons the whole
    // text is the key.
    const QStringList parts = component.split(u':');
    if (parts.size() == 2) {
        const Value dictionary = properties.value(parts[0]);
        if (!dictionary.isDictionary() || !dictionary.toDictionary().contains(parts[1]))
            return std::nullopt;
        return dictionary.toDictionary().value(parts[1]);
    }
    if (!properties.contains(component))
        return std::nullopt;
    return properties.value(component);
}

// An absent value fails "=" and passes "<>", so "$[A<>1]{x}" shows x when A is missing. "?"
// compares presence with the flag, so a false flag keeps the block only when the value is absent.
bool keepsBlock(int test, const QStringList& components, const Dictionary& properties)
{
    const std::optional<Value> value = testedValue(components[0], properties);
    switch (BlockTest(test)) {
    case BlockTest::Equal: return value && valueText(*value) == components[1];
    case BlockTest::Different: return !value || valueText(*value) != components[1];
    case BlockTest::Present: return value.has_value() == boolValueOf(components[1]);
    default: return false;
    }
}

// The test of a placeholder's inner text: the first of "=", "<>" and "?" that splits it in two.
std::optional<std::pair<int, QStringList>> blockTestOf(const QString& inner)
{
    // The position in this list is the BlockTest value, so both must keep the same order. "A<>1"
    // has no "=" and falls through to the second separator; "A=1=2" splits in three, matches none
    // and is treated as undefined.
    static const char* const separators[] = {"=", "<>", "?"};
    for (int test = 0; test < 3; ++test) {
        const QStringList parts = inner.split(QLatin1String(separators[test]));
        if (parts.size() == 2)
            return std::make_pair(test, parts);
    }
    return std::nullopt;
}

}  // namespace

QString convertTeXtoHTML(const QString& text)
{
    return QStringLiteral("<blockquote>%1</blockquote>").arg(text);
}

QString equationHTML(const QString& text, int equationFormat)
{
    if (equationFormat == QuotedEquations || equationFormat == EquationImages)
        return convertTeXtoHTML(text);
    return text;
}

bool checkTestSyntax(QString& templateText, int test, const QStringList& components, TextRange inner,
                     const Dictionary& properties, int equationFormat)
{
    const std::optional<TextRange> block =
        rangeBetweenNextBrackets(templateText, inner.location, u"{", u"}");
    if (!block) {
        appLog(QStringLiteral("Could not find {...}!!!"));
        return false;
    }
    const QString blockText = templateText.mid(block->location, block->length);
    // The span runs from the "$[" before inner to the closing brace, where block->end() points.
    // For "$[A=1]{xy}" inner starts at 2 and the block ends at 9, so start is 0 and length is 9 +
    // 1 - 0 = 10.
    const qsizetype start = inner.location - 2;
    const qsizetype length = block->end() + 1 - start;
    if (BlockTest(test) == BlockTest::Equation) {
        if (equationFormat == NoEquations)
            return false;
        templateText.replace(start, length, equationHTML(blockText, equationFormat));
        return true;
    }
    if (!keepsBlock(test, components, properties)) {
        templateText.remove(start, length);
        return true;
    }
    const bool isEquation = components[0] == QLatin1String("TeXMath");
    templateText.replace(start, length, isEquation ? equationHTML(blockText, equationFormat) : blockText);
    return true;
}

TemplateFiller::TemplateFiller(const QString& templateText, const Dictionary& properties,
                               const QSet<QString>& markupEntries, int equationFormat,
                               int& nbConditions)
    : text(templateText),
      properties(properties),
      markup(markupEntries),
      equationFormat(equationFormat),
      nbConditions(nbConditions)
{
    // With both characters gone from the template, a marker met later is one that marker() wrote.
    text.remove(QChar(markerStart));
    text.remove(QChar(markerEnd));
}

void TemplateFiller::collectEntries()
{
    // Names are matched in lower case and the first one wins: with "Size" followed by "SIZE",
    // either placeholder shows the value of "Size".
    const auto add = [this](const QString& placeholder, Entry entry) {
        const QString name = placeholder.toLower();
        if (entryByPlaceholder.contains(name))
            return;
        entryByPlaceholder.insert(name, qsizetype(entries.size()));
        entries.push_back(std::move(entry));
    };
    properties.forEach([&](const QString& key, const Value& value) {
        unused.append(key);
        if (isScalar(value)) {
            add(key, Entry{key, {}, value, {}, false});
        } else if (value.isDictionary()) {
            value.toDictionary().forEach([&](const QString& subKey, const Value& subValue) {
                add(key + u':' + subKey, Entry{key, subKey, subValue, {}, false});
            });
        } else if (value.isArray()) {
            // A list is made whether the template shows it or not: a trial design counts its
            // conditions for the events that follow.
            Entry entry{key, {}, value,
                        renderArrayValue(key, value.toArray(), nbConditions,
                                         properties.dictionaryValue(QStringLiteral("COLOURVARIABLES"))),
                        true};
            add(key, std::move(entry));
        }
    });
}

// Made once per entry and then kept in it. The text is escaped unless markup names the entry,
// whose own tags would otherwise show as text. Colour names and line breaks are handled for
// top-level values only, not for entries of a dictionary.
QString TemplateFiller::entryHTML(Entry& entry) const
{
    if (entry.made)
        return entry.html;
    const QString text = isScalar(entry.value)
                             ? reportValueText(entry.subKey.isEmpty() ? entry.key : entry.subKey, entry.value)
                             : valueText(entry.value);
    const bool isMarkup = markup.contains(entry.subKey.isEmpty() ? entry.key : entry.key + u':' + entry.subKey);
    if (entry.subKey.isEmpty()) {
        // Two names of the colour table end with a blank, which a sentence must not keep.
        const QString named = colorString(text);
        entry.html = isMarkup ? emphasiseBracketedNames(text)
                              : cleanExpressionFromBracketsFormat(named == text ? text : named.trimmed());
        // Comes after the escaping, which would turn the tag into visible text.
        entry.html.replace(u'\n', QLatin1String("<br>"));
    } else {
        entry.html = isMarkup ? emphasiseBracketedNames(text) : cleanExpressionFromBracketsFormat(text);
    }
    entry.made = true;
    return entry.html;
}

QString TemplateFiller::marker(qsizetype slot) const
{
    return QChar(markerStart) + QString::number(slot) + QChar(markerEnd);
}

void TemplateFiller::fillProperties()
{
    collectEntries();
    QSet<QString> used;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(QLatin1String("$["), from);
        if (start < 0)
            break;
        const qsizetype close = text.indexOf(u']', start + 2);
        if (close < 0)
            break;
        const auto found = entryByPlaceholder.constFind(text.mid(start + 2, close - start - 2).toLower());
        if (found == entryByPlaceholder.constEnd()) {
            // Left for applyTests, which tells tests from unknown names. Only the "$[" is passed
            // over, so a placeholder that begins inside this one is still found.
            from = start + 2;
            continue;
        }
        Entry& entry = entries[size_t(*found)];
        // The push comes first because the marker carries the index of the string just added. The
        // reference into entries stays valid since that vector no longer grows after
        // collectEntries.
        slotHTML.push_back(entryHTML(entry));
        const QString slotMarker = marker(qsizetype(slotHTML.size()) - 1);
        text.replace(start, close + 1 - start, slotMarker);
        used.insert(entry.key);
        from = start + slotMarker.size();
    }
    // Use of "Key:SubKey" counts for the whole dictionary. A key read only by a test stays in the
    // list.
    unused.removeIf([&used](const QString& key) { return used.contains(key); });
}

void TemplateFiller::applyTests()
{
    // Text that cannot be read as a placeholder (a "$[" without "]", a test without its block) is
    // passed over once: the search goes on after it and never meets it again.
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(QLatin1String("$["), from);
        if (start < 0)
            break;
        const qsizetype close = text.indexOf(u']', start + 2);
        if (close < 0)
            break;
        const TextRange inner{start + 2, close - start - 2};
        const QString innerText = text.mid(inner.location, inner.length);
        if (const auto test = blockTestOf(innerText)) {
            // After a success the search resumes at the same place, because a kept block now
            // stands there and may hold a test of its own: "$[A=1]{$[B=2]{x}}" becomes "$[B=2]{x}"
            // and is read again. After a failure the text is unchanged, and staying would loop for
            // ever.
            if (checkTestSyntax(text, test->first, test->second, inner, properties, equationFormat))
                from = start;
            else
                from = close + 1;
            continue;
        }
        undefined.append(text.mid(start, close + 1 - start));
        // Of a placeholder such as "$[A=1=2]" the report shows only "A", while the undefined list
        // keeps the full text.
        const QString shown = QStringLiteral("<font color=\"red\"><strong>%1</strong></font>")
                                  .arg(htmlText(innerText.section(u'=', 0, 0)));
        text.replace(start, close + 1 - start, shown);
        from = start + shown.size();
    }
}

// One pass that does not read inserted HTML again. Markers removed with their block are not met,
// so their slots go unshown.
QString TemplateFiller::html() const
{
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype start = text.indexOf(QChar(markerStart), position);
        if (start < 0) {
            result += QStringView(text).mid(position);
            break;
        }
        result += QStringView(text).mid(position, start - position);
        const qsizetype end = text.indexOf(QChar(markerEnd), start);
        const qsizetype slot = text.mid(start + 1, end - start - 1).toLongLong();
        if (slot >= 0 && slot < qsizetype(slotHTML.size()))
            result += slotHTML[size_t(slot)];
        position = end + 1;
    }
    return result;
}

}  // namespace tp
