#include "data/reports/ProcedureProse_p.h"

#include "data/reports/ReportDerivedValues_p.h"
#include "data/reports/ReportNumbers_p.h"
#include "data/reports/TemplateText_p.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace tp {

namespace {

const QString selectionName = QStringLiteral("SELECTION");

// A response input that names a key or a button: the sheets write "undefined" for none.
bool isSetInput(const Value& input)
{
    const QString name = input.toString().trimmed();
    return !name.isEmpty() && name != QLatin1String("undefined");
}

QString quotedInput(const Value& input)
{
    return QStringLiteral("'%1'").arg(htmlText(input.toString().trimmed()));
}

// The name inside one pair of brackets, without its default and without the "$" that reads a
// variable's last value: "[ $Tilt:45 ]" is Tilt.
QString bracketedVariableName(const QString& inner)
{
    QString name = inner.section(u':', 0, 0).trimmed();
    if (name.startsWith(u'$'))
        name.remove(0, 1);
    return name;
}

// The whole text is one variable: "[x]", "[x:2]", or a bare name, which the run reads as the
// variable of that name.
std::optional<QString> singleVariable(const QString& text)
{
    static const QRegularExpression bracketed(QStringLiteral("^\\[([^\\[\\]]+)\\]$"));
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (const QRegularExpressionMatch match = bracketed.match(text); match.hasMatch())
        return bracketedVariableName(match.captured(1));
    if (bare.match(text).hasMatch() && text.compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0
        && text.compare(QLatin1String("no"), Qt::CaseInsensitive) != 0)
        return text;
    return std::nullopt;
}

QString variableWords(const QString& name, const QString& selection)
{
    if (name == selectionName)
        return selection;
    return QStringLiteral("the variable <em>%1</em>").arg(htmlText(name));
}

// An expression as it was typed, escaped, its variables emphasised by name (the selection in
// words); blanks stay where they were typed.
QString expressionWords(const QString& text, const QString& selection)
{
    static const QRegularExpression variable(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    QString html;
    qsizetype position = 0;
    for (auto match = variable.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        html += htmlText(text.mid(position, found.capturedStart() - position));
        const QString name = bracketedVariableName(found.captured(1));
        if (name == selectionName)
            html += selection;
        else if (!name.isEmpty())
            html += QStringLiteral("<em>%1</em>").arg(htmlText(name));
        position = found.capturedEnd();
    }
    return html + htmlText(text.mid(position));
}

// The variables a rule's text reads, in words, each once.
void collectVariableWords(const QString& text, const QString& selection, QStringList& words)
{
    static const QRegularExpression variable(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    QStringList names;
    if (const std::optional<QString> single = singleVariable(text.trimmed()))
        names.append(*single);
    else
        for (auto match = variable.globalMatch(text); match.hasNext();)
            names.append(bracketedVariableName(match.next().captured(1)));
    for (const QString& name : names) {
        const QString phrase = variableWords(name, selection);
        if (!name.isEmpty() && !words.contains(phrase))
            words.append(phrase);
    }
}

// "ANSWERS": "with the input 'a' for yes", "with the inputs '1', '2' and '3'"; none without inputs.
void setAnswers(Dictionary& properties, const QStringList& answers, const QString& conjunction,
                QSet<QString>& markupEntries)
{
    if (answers.isEmpty())
        return;
    const QString list = proseList(answers, conjunction);
    properties.setValue(reportKey("ANSWERS"), answers.size() == 1 ? QStringLiteral("with the input %1").arg(list)
                                                                  : QStringLiteral("with the inputs %1").arg(list));
    markupEntries.insert(reportKey("ANSWERS"));
}

// A word between single quotes, which the run compares with the selection as text.
std::optional<QString> quotedWord(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\''))
        return std::nullopt;
    return text.mid(1, text.size() - 2);
}

bool isNumber(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// A yes is right when the procedure's decision expressions hold, each when its value is above 0:
// an expression that compares is read as the condition it writes.
QString yesConditionWords(const QString& expression, const QString& selection)
{
    static const QRegularExpression comparison(QStringLiteral("[<>=!]"));
    const QString text = expression.simplified();
    if (singleVariable(text) || isNumber(text))
        return decisionSideWords(text, selection) + QStringLiteral(" was above 0");
    if (text.contains(comparison))
        return QStringLiteral("the condition %1 held").arg(expressionWords(text, selection));
    return QStringLiteral("the expression %1 was above 0").arg(expressionWords(text, selection));
}

void addYesNoProse(Dictionary& properties, const QString& selection, QSet<QString>& markupEntries)
{
    const QString joiner = properties.stringValue(reportKey("DecisionVarCombine")) == QLatin1String("|")
                               ? QStringLiteral(" or ") : QStringLiteral(" and ");
    QStringList conditions;
    QStringList variables;
    for (const Value& element : properties.arrayValue(reportKey("DecisionVarList"))) {
        const QString expression = element.toDictionary().stringValue(reportKey("varName"));
        if (expression.trimmed().isEmpty())
            continue;
        conditions.append(yesConditionWords(expression, selection));
        collectVariableWords(expression, selection, variables);
    }
    // Without a rule the answers are yes and no as given, with one they are scored against it. A
    // yes/no without a rule that shows a standard and a test in random order scores its answers as
    // the standard or the test by where each was shown, which the inputs alone do not tell: they are
    // named without a meaning.
    const bool ordered = conditions.isEmpty()
                         && properties.stringValue(reportKey("RandomizeStandardTest")) == QLatin1String("Yes");
    static const char* const meanings[] = {"yes", "no", "unsure"};
    const Array inputs = properties.arrayValue(reportKey("ResponseInput"));
    QStringList answers;
    for (qsizetype k = 0; k < 3 && k < inputs.count(); ++k) {
        if (!isSetInput(inputs[k]))
            continue;
        answers.append(ordered ? quotedInput(inputs[k])
                               : QStringLiteral("%1 for %2").arg(quotedInput(inputs[k]), QLatin1String(meanings[k])));
    }
    setAnswers(properties, answers, ordered ? QStringLiteral("and") : QStringLiteral("or"), markupEntries);
    if (conditions.isEmpty())
        return;
    properties.setValue(reportKey("DECISION"), conditions.join(joiner));
    properties.setValue(reportKey("STIMULUSPARAMETERS"), proseList(variables));
    markupEntries.insert(reportKey("DECISION"));
    markupEntries.insert(reportKey("STIMULUSPARAMETERS"));
}

// One comparison of a discrimination's rule: "the variable <em>x</em> was 1".
QString comparisonWords(const Dictionary& comparison, const QString& selection)
{
    return QStringLiteral("%1 was %2")
        .arg(decisionSideWords(comparison.stringValue(reportKey("varName")), selection),
             decisionSideWords(comparison.stringValue(reportKey("valueName")), selection));
}

// Whether a comparison holds exactly when the selection is the input's own name, as when each key
// of a plate's digits answers that digit.
bool namesTheSelection(const Dictionary& comparison, const QString& input)
{
    if (comparison.stringValue(reportKey("varName")).trimmed() != QLatin1String("[SELECTION]"))
        return false;
    const QString value = comparison.stringValue(reportKey("valueName")).trimmed();
    const QString word = quotedWord(value).value_or(value);
    return !word.isEmpty() && word == input.trimmed();
}

void addDiscriminationProse(Dictionary& properties, const QString& selection, QSet<QString>& markupEntries)
{
    const Array intervals = properties.arrayValue(reportKey("IntervalInput"));
    const Array decisions = properties.arrayValue(reportKey("DecisionVarList"));
    // The run binds one input to each of its alternatives.
    const qsizetype alternatives = properties.contains(reportKey("DiscN"))
                                       ? std::min<qsizetype>(properties.intValue(reportKey("DiscN")), intervals.count())
                                       : intervals.count();
    QStringList inputs;
    QStringList rules;  // "'a' ... when ...", one per alternative that has conditions
    QStringList variables;
    bool everyInputNamesTheSelection = true;
    for (qsizetype k = 0; k < alternatives; ++k) {
        if (!isSetInput(intervals[k]))
            continue;
        inputs.append(quotedInput(intervals[k]));
        const Dictionary decision = k < decisions.count() ? decisions[k].toDictionary() : Dictionary();
        const QString joiner = decision.stringValue(reportKey("Combination")) == QLatin1String("|")
                                   ? QStringLiteral(" or ") : QStringLiteral(" and ");
        QStringList conditions;
        const Array comparisons = decision.arrayValue(reportKey("Variables"));
        for (const Value& element : comparisons) {
            const Dictionary comparison = element.toDictionary();
            if (comparison.stringValue(reportKey("varName")).trimmed().isEmpty())
                continue;
            conditions.append(comparisonWords(comparison, selection));
            collectVariableWords(comparison.stringValue(reportKey("varName")), selection, variables);
            collectVariableWords(comparison.stringValue(reportKey("valueName")), selection, variables);
        }
        everyInputNamesTheSelection = everyInputNamesTheSelection && comparisons.count() == 1
                                      && namesTheSelection(comparisons[0].toDictionary(), intervals[k].toString());
        // An alternative without conditions is never the right answer: the rule has nothing to
        // say of it.
        if (!conditions.isEmpty())
            rules.append(QStringLiteral("%1%2 when %3")
                             .arg(quotedInput(intervals[k]),
                                  rules.isEmpty() ? QStringLiteral(" was the correct answer") : QString(),
                                  conditions.join(joiner)));
    }
    setAnswers(properties, inputs, QStringLiteral("and"), markupEntries);
    if (rules.isEmpty())
        return;
    const QString rule = everyInputNamesTheSelection
                             ? QStringLiteral("An answer was correct when its input matched %1").arg(selection)
                             : QStringLiteral("Input ") + rules.join(QStringLiteral("; input "));
    properties.setValue(reportKey("DECISION"), rule);
    properties.setValue(reportKey("STIMULUSPARAMETERS"), proseList(variables));
    markupEntries.insert(reportKey("DECISION"));
    markupEntries.insert(reportKey("STIMULUSPARAMETERS"));
}

void addAdjustmentProse(Dictionary& properties)
{
    const Array responses = properties.arrayValue(reportKey("ResponseInput"));
    if (responses.count() != 3)
        return;
    static const char* const actions[] = {"increase", "decrease", "stopping"};
    QStringList inputs;
    for (qsizetype k = 0; k < 3; ++k)
        if (isSetInput(responses[k]))
            inputs.append(QStringLiteral("input '%1' for %2").arg(responses[k].toString(), QLatin1String(actions[k])));
    if (!inputs.isEmpty())
        properties.setValue(reportKey("DECISION"), inputs.join(QStringLiteral(", ")));
}

// The run binds an input to each alternative entered, and none to the inputs after them.
void addForcedChoiceProse(Dictionary& properties)
{
    const Array intervals = properties.arrayValue(reportKey("IntervalInput"));
    const qsizetype alternatives = properties.contains(reportKey("AFCn"))
                                       ? std::clamp<qsizetype>(properties.intValue(reportKey("AFCn")), 0, intervals.count())
                                       : intervals.count();
    QStringList inputs;
    for (qsizetype k = 0; k < alternatives; ++k)
        if (isSetInput(intervals[k]))
            inputs.append(QStringLiteral("'%1'").arg(intervals[k].toString()));
    if (!inputs.isEmpty())
        properties.setValue(reportKey("DECISION"), inputs.join(QStringLiteral(", ")));
}

// The inter-stimulus interval is spent half before each presentation and half after the answer
// (Yes/No, discrimination, adjustment, spatial forced choice): it separates intervals only where a
// trial presents several one after the other.
void addIntervalProse(Dictionary& properties)
{
    if (!properties.contains(reportKey("ISI")))
        return;
    const QString isi = properties.stringValue(reportKey("ISI")).trimmed();
    bool number = false;
    if (isi.isEmpty() || (isi.toDouble(&number) == 0.0 && number))
        return;
    const QString procedure = properties.stringValue(reportKey("ProcedureName"));
    QString between = QStringLiteral("Trials");
    if (procedure == QLatin1String("nAFC") && properties.stringValue(reportKey("AFCType")) == QLatin1String("Temporal"))
        between = QStringLiteral("Intervals");
    else if (procedure == QLatin1String("Yes/No")
             && properties.stringValue(reportKey("RandomizeStandardTest")) == QLatin1String("Yes")
             && properties.stringValue(reportKey("ISIBetweenTestStandard")) == QLatin1String("Yes"))
        between = QStringLiteral("StandardTest");
    properties.setValue(reportKey("ISIBETWEEN"), between);
    if (number)
        properties.setValue(reportKey("ISI"), tidyNumberText(isi));
}

}  // namespace

QString decisionSideWords(const QString& text, const QString& selection)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (trimmed.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    if (const std::optional<QString> word = quotedWord(trimmed))
        return htmlText(*word);
    if (const std::optional<QString> name = singleVariable(trimmed))
        return variableWords(*name, selection);
    if (isNumber(trimmed))
        return htmlText(tidyNumberText(trimmed));
    return QStringLiteral("the expression %1").arg(expressionWords(trimmed, selection));
}

void addProcedureProse(Dictionary& properties, const QString& selection, QSet<QString>& markupEntries)
{
    const QString procedure = properties.stringValue(reportKey("ProcedureName"));
    if (procedure == QLatin1String("Adjust"))
        addAdjustmentProse(properties);
    else if (procedure == QLatin1String("nAFC"))
        addForcedChoiceProse(properties);
    else if (procedure == QLatin1String("Yes/No"))
        addYesNoProse(properties, selection, markupEntries);
    else if (procedure == QLatin1String("Disc"))
        addDiscriminationProse(properties, selection, markupEntries);
    if (!procedure.isEmpty())
        addIntervalProse(properties);
}

}  // namespace tp
