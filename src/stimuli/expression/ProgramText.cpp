/*
 * Makes the pieces of program text: lines cut at their comments, and assignments that end in a
 * semicolon so that callers can string them together.
 */
#include "stimuli/expression/ProgramText_p.h"

#include "model/parameters/ParameterEvaluation.h"

#include <cstdlib>

namespace tp {

bool isImageFileParameter(const Dictionary& parameter)
{
    return parameter.stringValue(QStringLiteral("unitName")) == QLatin1String(kImageFileUnit);
}

QString withoutComment(QString line)
{
    const qsizetype comment = line.indexOf(u'#');
    if (comment >= 0)
        line.truncate(comment);
    return line;
}

QStringList programLines(const QString& text, const QString& prefix)
{
    QStringList lines{prefix};
    // Comments are cut line by line, before callers join the lines with semicolons; a "#" left in
    // would turn the statements after it into comment.
    for (const QString& line : text.split(u'\n'))
        lines << withoutComment(line);
    // Drops an empty prefix too.
    lines.removeAll(QString());
    return lines;
}

QString parameterValueText(const Value& value)
{
    if (value.isNumber())
        return expressionNumber(value.toFloat());
    return value.toString();
}

QString parameterAssignment(const Dictionary& parameter)
{
    return parameter.stringValue(QStringLiteral("varName")) + QStringLiteral(" = ") +
           parameterValueText(parameter.value(QStringLiteral("valueName"))) + u';';
}

QString randomAssignment(const QString& name) { return name + QStringLiteral(" = ") + randomFraction() + u';'; }

QString randomFraction()
{
    // Divides by 2 to the power 31: a draw of 1073741824 gives "0.500000".
    return QString::number(double(random()) / 2147483648.0, 'f', 6);
}

}  // namespace tp
