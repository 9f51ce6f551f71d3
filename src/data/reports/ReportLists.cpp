/*
 * Turns array properties into HTML: helpers word each element, and the pieces are joined as prose
 * or set as list items. For a trial design, each block multiplies up its condition and trial
 * counts while its variables are worded, then adds its conditions to the caller's total. Variables
 * that are coordinates of one colour are gathered and told together. The helpers return finished
 * HTML, which the steps that join it must not escape again.
 */
#include "data/reports/ReportLists_p.h"

#include "data/reports/ColourVariables_p.h"
#include "data/reports/ReportDerivedValues_p.h"
#include "data/reports/ReportNumbers_p.h"
#include "data/reports/TemplateText_p.h"

#include <QSet>

#include <algorithm>

namespace tp {

namespace {

struct UnitRow {
    const char* unitName;
    const char* label;  // null: no label
};
// A null label still marks the unit as known. Without the "Integer" row, a count would read "n = 3
// (in Integer units)" instead of "n = 3".
constexpr UnitRow unitRows[] = {
    {"Spatial", "deg"},          {"Spatial (deg)", "deg"}, {"1/Spatial", "cpd"},   {"1/Spatial (cpd)", "cpd"},
    {"Fourier", "cpd"},          {"Angle (deg)", "deg"},   {"Angle (rad)", "rad"}, {"Spatial (arcmin)", "arcmin"},
    {"ArcMin", "arcmin"},        {"Integer", nullptr},     {"Unitless", nullptr},
};

const UnitRow* unitRow(const QString& unitName)
{
    for (const UnitRow& row : unitRows)
        if (unitName == QLatin1String(row.unitName))
            return &row;
    return nullptr;
}

// One parameter of an expression: "sf = 1 cpd", "n = 3", "x = 2 (in Pixel Scaled units)".
QString parameterItem(const Dictionary& entry)
{
    const QString name = htmlText(entry.stringValue(QStringLiteral("varName")));
    const QString value = htmlText(tidyNumberText(entry.stringValue(QStringLiteral("valueName"))));
    const QString unitName = entry.stringValue(QStringLiteral("unitName"));
    // This unit is not in the table, so without its own case the file name would be followed by
    // "(in Image File units)".
    if (unitName == QLatin1String("Image File"))
        return QStringLiteral("%1 = the image file '%2'").arg(name, value);
    const QString label = htmlText(unitLabel(unitName));
    if (label.isEmpty())
        return QStringLiteral("%1 = %2").arg(name, value);
    // unitLabel gives back the name of a unit it does not know, so a label alone does not tell the
    // two wordings apart; the table is asked again.
    if (unitRow(unitName))
        return QStringLiteral("%1 = %2 %3").arg(name, value, label);
    return QStringLiteral("%1 = %2 (in %3 units)").arg(name, value, label);
}

// How often the trials of a value come, against the other values of its variable: a value whose
// trial count differs from the others' shows it as its weight.
QString conditionValue(const Dictionary& value, bool weighted)
{
    const QString text = htmlText(tidyNumberText(value.stringValue(QStringLiteral("ValuesName"))));
    return weighted ? QStringLiteral("%1 (weight %2)").arg(text).arg(value.intValue(QStringLiteral("TrialsName")))
                    : text;
}

// The values of a variable in words, "1, 2 or 4"; the trial count of each value is its share of
// the combinations.
QStringList variableValueTexts(const Dictionary& variable, int& combinations, int& trials)
{
    const Array values = variable.arrayValue(QStringLiteral("ValuesName"));
    // Both products run over all the variables of a block. Three values of 2 trials each and two
    // values of 1 trial each give 3 x 2 = 6 combinations and 6 x 2 = 12 trials. A variable without
    // values makes both 0.
    combinations *= int(values.count());
    int sum = 0;
    // A set keeps the distinct trial counts: 10, 10 and 20 leave two, so every value shows its
    // weight; 10, 10 and 10 leave one, and none does.
    QSet<int> counts;
    for (const Value& value : values) {
        // A negative count is taken as 0, so it cannot lower the sum.
        const int count = std::max(0, value.toDictionary().intValue(QStringLiteral("TrialsName")));
        sum += count;
        counts.insert(count);
    }
    trials *= sum;
    QStringList texts;
    for (const Value& value : values)
        texts.append(conditionValue(value.toDictionary(), counts.size() > 1));
    return texts;
}

// A colour whose coordinates a condition sets: "the figure's colour at CIE xy (0.362, 0.3205)"
// when each coordinate takes one value, else each coordinate with its values ("the CIE x of the
// figure's colour = 0.36 or 0.4").
struct ConditionColour {
    QString colour;
    QString space;
    // The three lists run in parallel: entry k of each belongs to the k-th coordinate met, in the
    // order of the block's variables.
    QList<int> indices;
    QStringList coordinates;
    QList<QStringList> values;
};

QString colourText(const ConditionColour& colour)
{
    bool single = true;
    for (const QStringList& values : colour.values)
        single = single && values.size() == 1;
    // The sorted copy gives the group name and the values their usual order, while the lists keep
    // the order of the variables. If y (index 1) came before x (index 0), index 0 is found at
    // position 1, and the value of x is written first.
    QList<int> sorted = colour.indices;
    std::sort(sorted.begin(), sorted.end());
    const QString group = colourCoordinatesName(colour.space, sorted);
    QStringList parts;
    // An empty group name, like a coordinate with several values, leads to the wording coordinate
    // by coordinate below.
    if (single && !group.isEmpty()) {
        for (int index : sorted)
            parts.append(colour.values[colour.indices.indexOf(index)].first());
        return QStringLiteral("%1 at %2 (%3)").arg(colour.colour, htmlText(group), parts.join(QStringLiteral(", ")));
    }
    for (qsizetype k = 0; k < colour.coordinates.size(); ++k)
        parts.append(QStringLiteral("the %1 of %2 = %3")
                         .arg(htmlText(colour.coordinates[k]), colour.colour,
                              proseList(colour.values[k], QStringLiteral("or"))));
    return proseList(parts);
}

// Each variable of a block in words: "<em>tilt</em> = 1, 2 or 4", or the colour it is a
// coordinate of.
QStringList blockVariables(const Dictionary& block, const Dictionary& colours, int& combinations, int& trials)
{
    QStringList texts;
    QList<ConditionColour> conditionColours;
    QList<qsizetype> colourSlots;  // where each colour's text goes among the variables' texts
    for (const Value& element : block.arrayValue(QStringLiteral("VarName"))) {
        const Dictionary variable = element.toDictionary();
        const QString name = variable.stringValue(QStringLiteral("VarName")).trimmed();
        // Called before the colour test because a colour's coordinate counts towards the
        // combinations and trials like any other variable.
        const QStringList values = variableValueTexts(variable, combinations, trials);
        if (!colours.contains(name)) {
            texts.append(QStringLiteral("<em>%1</em> = %2").arg(htmlText(name), proseList(values, QStringLiteral("or"))));
            continue;
        }
        const Dictionary coordinate = colours.dictionaryValue(name);
        const QString colour = htmlText(coordinate.stringValue(QStringLiteral("Colour")));
        // Coordinates belong together when their colour's text is the same; the space is taken
        // from the first one met.
        auto found = std::find_if(conditionColours.begin(), conditionColours.end(),
                                  [&colour](const ConditionColour& each) { return each.colour == colour; });
        if (found == conditionColours.end()) {
            conditionColours.append({colour, coordinate.stringValue(QStringLiteral("Space")), {}, {}, {}});
            // The colour holds the place of its first coordinate with an empty text. For tilt, x,
            // size and y, with x and y of one colour, the texts are tilt, the colour and size, and
            // the colour's slot is 1.
            colourSlots.append(texts.size());
            texts.append(QString());
            // Appending may move the list's elements, so the iterator is taken anew.
            found = conditionColours.end() - 1;
        }
        found->indices.append(coordinate.intValue(QStringLiteral("Index")));
        found->coordinates.append(coordinate.stringValue(QStringLiteral("Coordinate")));
        found->values.append(values);
    }
    // The placeholders are filled only now, since a later variable may still have added a
    // coordinate to an earlier colour.
    for (qsizetype k = 0; k < conditionColours.size(); ++k)
        texts[colourSlots[k]] = colourText(conditionColours[k]);
    return texts;
}

// "'low' (60 trials)" and "<em>contrast</em> = 5, 10 or 20 and <em>size</em> = 1 or 2", joined by
// the separator.
QString blockItem(const Dictionary& block, const QString& separator, const Dictionary& colours, int& nbConditions)
{
    // The products start at 1, so a block without variables counts as one condition of one trial.
    int combinations = 1;
    int trials = 1;
    const QStringList variables = blockVariables(block, colours, combinations, trials);
    nbConditions += combinations;
    const QString name = block.stringValue(QStringLiteral("ConditionName")).trimmed();
    const QString count = QStringLiteral("%1 trial%2").arg(trials).arg(trials == 1 ? QString() : QStringLiteral("s"));
    const QString head = name.isEmpty() ? QStringLiteral("(%1)").arg(count)
                                        : QStringLiteral("'%1' (%2)").arg(htmlText(name), count);
    return variables.isEmpty() ? head : head + separator + proseList(variables);
}

}  // namespace

QString unitLabel(const QString& unitName)
{
    // A unit outside the table gives its own name, a listed unit without a label an empty text.
    const UnitRow* row = unitRow(unitName);
    if (!row)
        return unitName;
    return row->label ? QString::fromLatin1(row->label) : QString();
}

ExpressionParameters expressionParameters(const Array& paramsList)
{
    ExpressionParameters parameters;
    for (const Value& element : paramsList) {
        const Dictionary entry = element.toDictionary();
        // The size is kept apart from the items and its unit name is not read; if the name comes
        // twice, the last one counts.
        if (entry.stringValue(QStringLiteral("varName")) == QLatin1String("size"))
            parameters.size = tidyNumberText(entry.stringValue(QStringLiteral("valueName")));
        else
            parameters.items.append(parameterItem(entry));
    }
    return parameters;
}

QString renderArrayValue(const QString& key, const Array& array, int& nbConditions, const Dictionary& colours)
{
    if (key == QLatin1String("ParamsList"))
        return proseList(expressionParameters(array).items);
    // Other arrays give the empty frame only from two elements on; one or none gives no text.
    // These keys leave nbConditions as the caller had it.
    if (key != QLatin1String("BlockDesign"))
        return array.count() > 1 ? QStringLiteral("<ul></ul>") : QString();
    // Reset here because blockItem only adds to it; an empty design therefore reports 0
    // conditions.
    nbConditions = 0;
    // A single block continues the sentence before it, hence the leading space and ", with ";
    // several blocks become list items with a colon.
    if (array.count() == 1)
        return QStringLiteral(" %1.").arg(blockItem(array[0].toDictionary(), QStringLiteral(", with "), colours, nbConditions));
    QString html = QStringLiteral("<ul>");
    for (const Value& block : array)
        html += QStringLiteral("<li>%1.</li>").arg(blockItem(block.toDictionary(), QStringLiteral(": "), colours, nbConditions));
    return html + QStringLiteral("</ul>");
}

}  // namespace tp
