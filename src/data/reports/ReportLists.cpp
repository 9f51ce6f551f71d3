#include "data/reports/ReportLists_p.h"

#include "data/reports/ReportNumbers_p.h"
#include "data/reports/TemplateText_p.h"

namespace tp {

namespace {

struct UnitRow {
    const char* unitName;
    const char* label;  // null: no label
};
constexpr UnitRow unitRows[] = {
    {"Spatial", "deg"},  {"Spatial (deg)", "deg"},    {"1/Spatial", "cpd"},
    {"1/Spatial (cpd)", "cpd"}, {"Fourier", "cpd"},   {"Angle (deg)", "deg"},
    {"Angle (rad)", "rad"}, {"Integer", nullptr},     {"Unitless", nullptr},
};

QString paramsListItems(const Array& array)
{
    QString html;
    for (const Value& element : array) {
        const Dictionary entry = element.toDictionary();
        const QString name = htmlText(entry.stringValue(QStringLiteral("varName")));
        const QString value = htmlText(tidyNumberText(entry.stringValue(QStringLiteral("valueName"))));
        if (name == QLatin1String("size")) {
            html += QStringLiteral("<li>the stimulus overall size was limited to %1 x %1 deg of visual angle,</li><br>")
                        .arg(value);
            continue;
        }
        const QString label = htmlText(unitLabel(entry.stringValue(QStringLiteral("unitName"))));
        if (label.isEmpty())
            html += QStringLiteral("<li>%1 = %2,</li><br>").arg(name, value);
        else
            html += QStringLiteral("<li>%1 = %2 &nbsp;&nbsp;&nbsp;(in %3 units),</li><br>").arg(name, value, label);
    }
    return html;
}

// One value of a condition variable: its trial count shows when above one.
QString conditionValue(const Dictionary& value)
{
    const QString text = htmlText(tidyNumberText(value.stringValue(QStringLiteral("ValuesName"))));
    const int trials = value.intValue(QStringLiteral("TrialsName"));
    return trials > 1 ? QStringLiteral("%1 (#%2)").arg(text).arg(trials) : text;
}

QString blockItems(const Dictionary& block, bool severalBlocks, int& nbConditions)
{
    const QString condition = htmlText(block.stringValue(QStringLiteral("ConditionName")));
    QString html = severalBlocks ? QStringLiteral("<li> '%1':</li><br>").arg(condition)
                                 : QStringLiteral(" '%1'").arg(condition);
    const Array variables = block.arrayValue(QStringLiteral("VarName"));
    const bool severalVariables = variables.count() > 1;
    html += severalVariables ? QStringLiteral(" with the following values for the stimulus parameters: <ul>")
                             : QStringLiteral(" (");
    int product = 1;
    for (const Value& element : variables) {
        const Dictionary variable = element.toDictionary();
        const QString name = htmlText(variable.stringValue(QStringLiteral("VarName")));
        html += (severalVariables ? QStringLiteral("<li><em>%1</em>: ") : QStringLiteral("<em>%1</em> = ")).arg(name);
        const Array values = variable.arrayValue(QStringLiteral("ValuesName"));
        product *= int(values.count());
        QStringList texts;
        for (const Value& value : values)
            texts.append(conditionValue(value.toDictionary()));
        html += texts.join(QStringLiteral(", "));
        html += severalVariables ? QStringLiteral("</li>") : QStringLiteral(").");
    }
    nbConditions += product;
    if (severalVariables)
        html += QStringLiteral("</ul>");
    return html;
}

}  // namespace

QString unitLabel(const QString& unitName)
{
    for (const UnitRow& row : unitRows)
        if (unitName == QLatin1String(row.unitName))
            return row.label ? QString::fromLatin1(row.label) : QString();
    return unitName;
}

QString renderArrayValue(const QString& key, const Array& array, int& nbConditions)
{
    const bool several = array.count() > 1;
    QString html = several ? QStringLiteral("<ul>") : QString();
    if (key == QLatin1String("ParamsList")) {
        html += paramsListItems(array);
    } else if (key == QLatin1String("BlockDesign")) {
        nbConditions = 0;
        for (const Value& block : array)
            html += blockItems(block.toDictionary(), several, nbConditions);
    }
    if (several)
        html += QStringLiteral("</ul>");
    return html;
}

}  // namespace tp
