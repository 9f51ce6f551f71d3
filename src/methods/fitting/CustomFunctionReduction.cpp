#include "methods/fitting/CustomFunctionReduction.h"

#include "model/parameters/ParameterFormat.h"
#include "model/values/StringExtensions.h"

namespace tp {

namespace {

constexpr QStringView kBlanks = u" \t";

QString trimmed(const QString& text) { return trimmingCharactersInSet(text, kBlanks); }

// What a range end must be for a row of the change of variables.
enum class End { MinusInfinity, PlusInfinity, Zero, Any };

bool matches(End end, const QString& text)
{
    switch (end) {
    case End::MinusInfinity: return text == u"-inf";
    case End::PlusInfinity: return text == u"inf" || text == u"+inf";
    case End::Zero: return text == u"0";
    case End::Any: return true;
    }
    return false;
}

// The change of variables of a bounded parameter, by its range ends; the first matching row
// applies. {L} and {U} stand for the ends as written, {P} for the unbounded variable. The tanh
// rows spread the range over an internal scale of about ±1000, the scale of the random starts.
struct BoundTransform {
    End lower, upper;
    const char16_t* forward;  // the user's parameter from the variable; null: no change
    const char16_t* inverse;  // the variable from a value of the parameter held in {P}
};

constexpr BoundTransform kBoundTransforms[] = {
    {End::MinusInfinity, End::PlusInfinity, nullptr, nullptr},
    {End::Zero, End::PlusInfinity, u"{P}^2", u"sqrt(abs({P}))"},
    {End::Any, End::PlusInfinity, u"{L}+{P}^2", u"sqrt(abs({P}-{L}))"},
    // The language applies a leading minus before the power: -p^2 would be (-p)^2.
    {End::MinusInfinity, End::Zero, u"-({P}^2)", u"sqrt(abs(-{P}))"},
    {End::MinusInfinity, End::Any, u"{U}-{P}^2", u"sqrt(abs({U}-{P}))"},
    {End::Zero, End::Any, u"{U}*(tanh({P}/1000)+1)*0.5", u"1000*atanh({P}/(0.5*{U})-1)"},
    {End::Any, End::Zero, u"{L}*(1-(tanh({P}/1000)+1)*0.5)", u"1000*atanh((1-{P}/{L})/0.5-1)"},
    {End::Any, End::Any, u"{L}+({U}-{L})*(tanh({P}/1000)+1)*0.5", u"1000*atanh(({P}-{L})/(0.5*({U}-{L}))-1)"},
};

const BoundTransform& boundTransform(const QString& lower, const QString& upper)
{
    for (const BoundTransform& row : kBoundTransforms)
        if (matches(row.lower, lower) && matches(row.upper, upper))
            return row;
    return kBoundTransforms[std::size(kBoundTransforms) - 1];
}

QString filled(const char16_t* pattern, const QString& lower, const QString& upper, const QString& variable)
{
    QString text = QString::fromUtf16(pattern);
    text.replace(QStringLiteral("{L}"), lower)
        .replace(QStringLiteral("{U}"), upper)
        .replace(QStringLiteral("{P}"), variable);
    return text;
}

Dictionary expressionEntry(const QString& name, const QString& expression)
{
    return Dictionary{{kEntryName, name}, {kEntryExpression, expression}};
}

struct Range {
    QString name, lower, upper;
};

// «name = lower : upper», each part trimmed; exactly one "=" and one ":".
std::optional<Range> rangeOf(const QString& line)
{
    const QStringList sides = line.split(u'=');
    if (sides.size() != 2)
        return std::nullopt;
    const QStringList ends = sides[1].split(u':');
    if (ends.size() != 2)
        return std::nullopt;
    return Range{trimmed(sides[0]), trimmed(ends[0]), trimmed(ends[1])};
}

// "=$k;": the assignment of the k-th free parameter's value.
QString placeholder(int k) { return QStringLiteral("=$") + QString::number(k) + u';'; }

class Reduction {
public:
    explicit Reduction(bool changeOfVariables) : changeOfVariables(changeOfVariables) {}

    void addLine(QString line)
    {
        line = line.left(line.indexOf(u'#'));
        const qsizetype question = line.indexOf(u'?');
        if (question >= 0) {
            addOutput(line.mid(question + 1).section(u'?', 0, 0));
            line = line.left(question);
        }
        line = trimmed(line);
        if (line.isEmpty())
            return;
        if (const std::optional<Range> range = rangeOf(line)) {
            addParameter(*range);
            return;
        }
        const QStringList sides = line.split(u'=');
        if (sides.size() == 2 && whatIsParameter(sides[1]) == SingleNumber)
            fixed.append(expressionEntry(sides[0], sides[1]));
        model += line + u';';
    }

    Dictionary result() const
    {
        return Dictionary{{kReducedFunction, trimmingCharactersInSet(model, u";\n\r")},
                          {kReducedParams, params},
                          {kReducedOutputs, outputs},
                          {kReducedFixed, fixed},
                          {kReducedInversed, inversed}};
    }

private:
    void addOutput(const QString& definition)
    {
        const QStringList sides = definition.split(u'=');
        if (sides.size() == 2)
            outputs.append(expressionEntry(trimmed(sides[0]), trimmed(sides[1])));
    }

    void addParameter(const Range& range)
    {
        const int k = int(params.count()) + 1;
        const BoundTransform& transform = boundTransform(range.lower, range.upper);
        if (!changeOfVariables || !transform.forward) {
            model += range.name + placeholder(k);
            params.append(Dictionary{
                {kEntryName, range.name}, {kEntryMinimum, range.lower}, {kEntryMaximum, range.upper}});
            return;
        }
        const QString variable = range.name + u'_';
        const QString forward = filled(transform.forward, range.lower, range.upper, variable);
        model += variable + placeholder(k) + range.name + u'=' + forward + u';';
        fixed.append(expressionEntry(range.name, forward));
        const QString inverse = filled(transform.inverse, range.lower, range.upper, variable);
        inversed.append(expressionEntry(range.name, inverse));
        params.append(Dictionary{{kEntryName, variable}, {kEntryMinimum, "-inf"}, {kEntryMaximum, "inf"}});
    }

    bool changeOfVariables;
    QString model = QStringLiteral("x=$0;");
    Array params, outputs, fixed, inversed;
};

}  // namespace

Dictionary reduceCustomFunction(const QString& text, bool changeOfVariables)
{
    Reduction reduction(changeOfVariables);
    for (const QString& line : componentsSeparatedByCharactersInSet(text, u";\n\r"))
        reduction.addLine(line);
    return reduction.result();
}

}  // namespace tp
