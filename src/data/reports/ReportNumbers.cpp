#include "data/reports/ReportNumbers_p.h"

#include <QRegularExpression>

#include <cmath>

namespace tp {

namespace {

// Measures derived by arithmetic, with the decimals that a display or a viewing distance can
// resolve.
struct RoundedEntry {
    const char* key;
    int decimals;
};
constexpr RoundedEntry roundedEntries[] = {
    {"FOVWidthDeg", 2}, {"FOVHeightDeg", 2}, {"NyquistSF", 2}, {"PIXEL_ARCSEC", 1},
};

// Labels written as they were typed even when they read as a number.
constexpr const char* labelEntries[] = {"Name", "ExpVersion", "ExpID"};

// Numbers the templates test: counts of a method, a procedure or a stimulus, and the measures whose
// wording changes at 1 or 0.
constexpr const char* testedNumbers[] = {
    "NbGood", "NbWrong", "FirstReversal", "LastReversal", "NbLevels", "TrialsLevel", "NbTrials", "NbTraining",
    "BlockRepeat", "AFCn", "DiscN", "AdjustNbReversals", "NbSides", "NbColumnWedges", "NbRowRings",
    "Duration", "CarrierSF", "PedestalRange", "AdjustRangeInit", "DynamicTF", "DynamicNbLoop",
};

// Significant digits of a computed number that no row above rounds.
constexpr int computedDigits = 6;

bool isLabel(const QString& key)
{
    for (const char* label : labelEntries)
        if (key == QLatin1String(label))
            return true;
    return false;
}

const RoundedEntry* roundedEntry(const QString& key)
{
    for (const RoundedEntry& row : roundedEntries)
        if (key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

bool isDecimal(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.\\d*|\\.\\d+)$"));
    return decimal.match(text).hasMatch();
}

}  // namespace

QString tidyNumberText(const QString& text)
{
    if (!isDecimal(text))
        return text;
    QString tidy = text;
    while (tidy.endsWith(u'0'))
        tidy.chop(1);
    if (tidy.endsWith(u'.'))
        tidy.chop(1);
    if (tidy.isEmpty() || tidy == QLatin1String("-") || tidy == QLatin1String("+"))
        return QStringLiteral("0");
    if (tidy.startsWith(u'.'))
        tidy.prepend(u'0');
    if (tidy == QLatin1String("-0") || tidy == QLatin1String("+0"))
        return QStringLiteral("0");
    return tidy;
}

void tidyTestedNumbers(Dictionary& properties)
{
    for (const char* number : testedNumbers) {
        const QString key = QLatin1String(number);
        const Value value = properties.value(key);
        if (value.isString() && isDecimal(value.toString().trimmed()))
            properties.setValue(key, tidyNumberText(value.toString().trimmed()));
    }
}

QString reportValueText(const QString& key, const Value& value)
{
    if (isLabel(key) || !(value.isString() || value.isInteger() || value.isReal()))
        return value.toString();
    const QString text = value.isReal() ? QString::number(value.toDouble(), 'g', computedDigits) : value.toString();
    const RoundedEntry* rounded = roundedEntry(key);
    if (rounded && (value.isReal() || isDecimal(text)))
        return tidyNumberText(QString::number(value.toDouble(), 'f', rounded->decimals));
    return tidyNumberText(text);
}

}  // namespace tp
