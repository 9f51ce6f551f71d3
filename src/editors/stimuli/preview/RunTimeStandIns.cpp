/*
 * Finds the variables written without a default in a preview's drawn properties, picks a number
 * for each and writes it into the texts as the default. standInRunTimeValues makes two passes over
 * the same properties: the first only collects names, the second rewrites the texts. The numbers
 * are chosen between the passes, because that step looks for the bare variable in the strength
 * properties, which the second pass replaces. The resulting list then feeds the sentences shown to
 * the user and the strength check.
 */
#include "editors/stimuli/preview/RunTimeStandIns_p.h"

#include "editors/visual/VisualPropertiesModel_p.h"
#include "model/parameters/ParameterFormat.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace {

// Properties a still preview does not draw.
constexpr const char* kUndrawnKeys[] = {"PositionXR", "PositionYTheta", "Duration", "Expression", "Name"};

// Ends a sentence of runTimeStandInsText, as in "Contrast is set at run time: shown at 20, the
// sheet's default strength."
const QString kDefaultStrength = QStringLiteral("the sheet's default strength");

bool isUndrawn(const QString& key)
{
    for (const char* undrawn : kUndrawnKeys)
        if (key == QLatin1String(undrawn))
            return true;
    return false;
}

// A bracketed name without a default: "[Contrast]", blanks allowed inside the brackets.
const QRegularExpression& defaultlessName()
{
    // The closing bracket must follow the name, so "[Contrast:20]" does not match and a text
    // already stood in is left as it is. Compiled once, at the first call.
    static const QRegularExpression name(QStringLiteral("\\[\\s*([A-Za-z_][\\w]*)\\s*\\]"));
    return name;
}

// Calls visit on every text inside a value (nested entries, colours and parameter lists, included);
// visit may change the text. Containers are changed in place: the caller's copy is its own.
void forEachText(Value& value, const std::function<void(QString&)>& visit)
{
    if (value.isString()) {
        QString text = value.toString();
        visit(text);
        if (text != value.toString())
            value = text;
    } else if (value.isDictionary()) {
        // The nested container is not assigned back to value: the changes reach the caller because
        // both stand for the same entries.
        Dictionary nested = value.toDictionary();
        for (const QString& key : nested.keys()) {
            Value entry = nested.value(key);
            forEachText(entry, visit);
            nested.setValue(key, entry);
        }
    } else if (value.isArray()) {
        Array list = value.toArray();
        for (qsizetype i = 0; i < list.count(); ++i) {
            Value entry = list.at(i);
            forEachText(entry, visit);
            list.replace(i, entry);
        }
    }
}

// The same over the properties a still preview draws.
void forEachDrawnText(Dictionary& properties, const std::function<void(QString&)>& visit)
{
    // Only the top-level keys are tested, so a nested entry called "Name" is still visited.
    for (const QString& key : properties.keys()) {
        if (isUndrawn(key))
            continue;
        Value value = properties.value(key);
        forEachText(value, visit);
        properties.setValue(key, value);
    }
}

// The text with each stood-in variable written with its stand-in as default: "[Contrast:20]".
QString withStandIns(const QString& text, const std::vector<RunTimeStandIn>& standIns)
{
    QString result;
    qsizetype from = 0;
    for (auto match = defaultlessName().globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const auto standIn = std::find_if(standIns.begin(), standIns.end(), [&](const RunTimeStandIn& candidate) {
            return candidate.variable == found.captured(1);
        });
        if (standIn == standIns.end())
            continue;
        result += QStringView(text).mid(from, found.capturedStart(0) - from);
        // Blanks inside the brackets are dropped: "[ Contrast ]*2" with 20 becomes
        // "[Contrast:20]*2".
        result += QStringLiteral("[%1:%2]").arg(standIn->variable, standIn->value);
        from = found.capturedEnd(0);
    }
    result += QStringView(text).mid(from);
    return result;
}

bool isSystemVariable(const QString& name, const QStringList& systemVariables)
{
    return systemVariables.contains(name, Qt::CaseInsensitive);
}

// The strength keys of the stimulus's modulation: its own and, for a light/dark pair, the other
// side's, with their defaults in the sheet.
struct StrengthKey {
    const char* key;
    const char* defaultStrength;
};
std::vector<StrengthKey> strengthKeys(const Dictionary& properties)
{
    const VisualPropertiesModel::ModulationType* type =
        VisualPropertiesModel::modulationType(properties.stringValue(QStringLiteral("ContrastLuminanceType")));
    // Without a known modulation there are no strength keys, so no variable counts as a strength
    // and no default strength applies.
    if (!type)
        return {};
    std::vector<StrengthKey> keys{{type->strengthKey, type->defaultStrength}};
    if (type->pairedStrengthKey)
        keys.push_back({type->pairedStrengthKey, type->pairedDefaultStrength});
    return keys;
}

bool namesVariable(const QString& text, const QString& name, bool alone)
{
    // With alone set, the bracketed name has to fill the text: "[Contrast]" is 10 of 10
    // characters, while "[Contrast]*2" has 10 of 12 and fails.
    for (auto match = defaultlessName().globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(1) == name)
            return !alone || found.capturedLength(0) == text.trimmed().size();
    }
    return false;
}

// The sheet's default strength when the variable alone is a strength of the stimulus's modulation.
std::optional<QString> defaultStrengthFor(const QString& name, const Dictionary& properties)
{
    // The default belongs to the property as a whole, so a variable that is only a factor of it,
    // as in "[Contrast]*2", gets none.
    for (const StrengthKey& strength : strengthKeys(properties))
        if (strength.defaultStrength
            && namesVariable(properties.stringValue(QLatin1String(strength.key)).trimmed(), name, true))
            return QLatin1String(strength.defaultStrength);
    return std::nullopt;
}

// Wider than defaultStrengthFor: a variable inside an expression counts too. The answer only sets
// the strength flag, it does not choose the number.
bool isInStrength(const QString& name, const Dictionary& properties)
{
    for (const StrengthKey& strength : strengthKeys(properties))
        if (namesVariable(properties.stringValue(QLatin1String(strength.key)), name, false))
            return true;
    return false;
}

// A number written as the preview will write it back into a text: no trailing zeros or bare point.
QString plainNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Six significant digits at most: "20.0" becomes "20" and "0.50" becomes "0.5". Text that is
    // no number becomes "0".
    return ok ? QString::number(value, 'g', 6) : QStringLiteral("0");
}

RunTimeStandIn standInFor(const QString& name, const Dictionary& properties, const VariableStartLookup& startOf)
{
    const bool strength = isInStrength(name, properties);
    if (startOf) {
        // A start that is not a single number is passed over, and the choice goes on to the
        // default strength and then to 0.
        const std::optional<VariableStart> start = startOf(name);
        if (start && whatIsParameter(start->value.trimmed()) == SingleNumber)
            return {name, plainNumber(start->value), start->source, strength};
    }
    if (const std::optional<QString> standard = defaultStrengthFor(name, properties))
        return {name, plainNumber(*standard), kDefaultStrength, strength};
    return {name, QStringLiteral("0"), QString(), strength};
}

}  // namespace

std::vector<RunTimeStandIn> standInRunTimeValues(Dictionary& properties, const VariableStartLookup& startOf,
                                                 const QStringList& systemVariables)
{
    QStringList names;
    forEachDrawnText(properties, [&](QString& text) {
        for (auto match = defaultlessName().globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            if (!isSystemVariable(name, systemVariables) && !names.contains(name))
                names.append(name);
        }
    });
    std::vector<RunTimeStandIn> standIns;
    // Has to run before the rewrite below: once a strength reads "[Contrast:20]", namesVariable no
    // longer finds the variable in it.
    for (const QString& name : names)
        standIns.push_back(standInFor(name, properties, startOf));
    if (standIns.empty())
        return standIns;
    forEachDrawnText(properties, [&](QString& text) { text = withStandIns(text, standIns); });
    return standIns;
}

QString runTimeStandInsText(const std::vector<RunTimeStandIn>& standIns)
{
    QStringList lines;
    for (const RunTimeStandIn& standIn : standIns) {
        // A plain 0 has no source, so its sentence ends after the number: "Contrast is set at run
        // time: shown at 0."
        const QString shown = standIn.source.isEmpty()
                                  ? QStringLiteral("shown at %1").arg(standIn.value)
                                  : QStringLiteral("shown at %1, %2").arg(standIn.value, standIn.source);
        lines.append(QStringLiteral("%1 is set at run time: %2.").arg(standIn.variable, shown));
    }
    return lines.join(u'\n');
}

bool standsInForStrength(const std::vector<RunTimeStandIn>& standIns)
{
    return std::any_of(standIns.begin(), standIns.end(), [](const RunTimeStandIn& standIn) { return standIn.strength; });
}

}  // namespace tp
