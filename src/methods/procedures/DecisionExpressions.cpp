/*
 * Turns the decision strings of a trial into numbers, variable lists and a record. A text is first
 * parsed into a format by the run; a constant or a single variable is answered directly, while an
 * expression becomes a small program that assigns the variables' values and is then evaluated.
 * decisionRecord can write a method's values into the run's variables, so it has to come before
 * evalDecisionExpression when both serve the same trial. Failures are logged on the run and come
 * back as not-a-number.
 */
#include "methods/procedures/DecisionExpressions_p.h"

#include "methods/procedures/ProcedureEvent.h"
#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "model/values/StringExtensions.h"
#include "runner/events/RunContext.h"

#include <algorithm>
#include <limits>

namespace tp {
namespace {

// Not-a-number is unequal even to itself, so a caller that must detect a failure needs an isnan
// test; comparing with this constant by == is false every time.
constexpr float kFailed = std::numeric_limits<float>::quiet_NaN();

// The run's variables that change within a presentation or belong to the answer itself: a decision
// over them would not describe the trial's stimulus.
constexpr const char* kSystemVariables[] = {"TIME", "DURATION", "SELECTION"};

// Names are compared without brackets and with exact case; one match is enough to reject the whole
// expression.
bool namesSystemVariable(const Array& names)
{
    return std::any_of(names.begin(), names.end(), [](const Value& name) {
        return std::any_of(std::begin(kSystemVariables), std::end(kSystemVariables),
                           [&](const char* reserved) { return name.toString() == QLatin1String(reserved); });
    });
}

QString bracketed(const QString& name)
{
    return u'[' + name + u']';
}

// The selection as the record shows it: its text, whatever the run stored.
QString selectionText(const Value& selection)
{
    return selection.isString() || selection.isNumber() ? selection.toString() : describe(selection);
}

// Logs and yields the failure value together, so a caller can leave with a single return
// statement.
float failWithRunError(RunServices& run, const QString& message)
{
    run.LogError(message);
    return kFailed;
}

// "v=value;" for every variable the expression names, then the expression with its brackets
// removed, so the language sees the variables' current values.
QByteArray decisionProgram(const Dictionary& expressionFormat, RunServices& run)
{
    std::string program;
    for (const Value& entry : expressionFormat.arrayValue(format::kVarsList)) {
        const QString name = entry.toString();
        // A copy "[$x]" reads as x in the expression text.
        const QString identifier = name.startsWith(u'$') ? name.mid(1) : name;
        program += identifier.toStdString();
        program += '=';
        // The value is fetched under the full name, "$" included, although the assignment drops
        // the sign: for "$x" the program assigns to x what the run holds for "[$x]".
        appendExpressionNumber(program, run.getCopyVariable(bracketed(name)));
        program += ';';
    }
    program += expressionFormat.stringValue(format::kValue).toStdString();
    // Accents are removed from the finished program, not from each name, so a variable is spelled
    // alike in its assignment and in the expression that uses it.
    return stringWithoutAccents(QString::fromStdString(program)).toUtf8();
}

float evaluateDecisionProgram(const Dictionary& expressionFormat, ProcedureEvent& procedure, const QString& text)
{
    RunContext& run = *procedure.runContext();
    QByteArray program = decisionProgram(expressionFormat, run);
    // The evaluator gets a writable buffer, so the text is kept apart for the error line below.
    const QByteArray written = program;
    float value = 0.0f;
    const int code = EvaluateExpression(program.data(), &value, 1);
    if (code == 0)
        return value;
    // This case is logged but is no run error: the result is 0, not not-a-number, and the run is
    // not told of a failure.
    if (code == -1) {
        // The program ends with an assignment: the language gives it no value.
        appLog(QStringLiteral("Expression Variables: %1").arg(describe(VariablesExpression())));
        return 0.0f;
    }
    appLog(QString::asprintf("Error #%d when evaluating expression '%s' in evalDecisionExpression", code,
                             written.constData()));
    // The run gets two errors for one failure: this one carries the error code and the parsed
    // expression, the next one quotes the text as the experimenter wrote it.
    run.LogError(ConversionErrorMsgWithInfo(
        ParameterEvaluationError, procedure.getEventName(),
        Dictionary{{QStringLiteral("ErrorCode"), code},
                   {QStringLiteral("Expression"), expressionFormat.value(format::kValue)}}));
    return failWithRunError(run, QStringLiteral("An error occurred while evaluating expression '%1' !").arg(text));
}

float evaluateExpressionFormat(const Dictionary& expressionFormat, ProcedureEvent& procedure, const QString& text,
                               const QString& trimmed)
{
    RunContext& run = *procedure.runContext();
    const Array names = expressionFormat.arrayValue(format::kVarsList);
    // Without bracketed names there is nothing to assign, so the whole trimmed text is tried as
    // one name: "level" is looked up as "[level]". The untrimmed text serves the messages only.
    if (names.isEmpty()) {
        // A name without brackets: the variable of that name, when the run has one.
        const QString variable = bracketed(trimmed);
        if (run.whatVariableTag(variable) == 1)
            return run.getCopyVariable(variable);
        return failWithRunError(
            run, QStringLiteral("Expression '%1' has incorrect format: make sure to add [ ] around variables!").arg(text));
    }
    // Tested before any program is built, so an expression over these variables is never
    // evaluated.
    if (namesSystemVariable(names))
        return failWithRunError(run, QStringLiteral("Some system-defined variables ([TIME],[DURATION],[SELECTION]) are "
                                                    "not supported in decision statements: revise expression '%1'!")
                                         .arg(text));
    return evaluateDecisionProgram(expressionFormat, procedure, text);
}

}  // namespace

// The match is exact: "&" with a blank beside it gives None, which combineDecisionConditions later
// reports and treats as not holding.
long decisionCombination(const QString& text)
{
    if (text == QLatin1String("&"))
        return DecisionCombination::All;
    if (text == QLatin1String("|"))
        return DecisionCombination::Any;
    return DecisionCombination::None;
}

QStringList listDecisionVariables(const QString& text, RunServices& run)
{
    const std::optional<Dictionary> parsed = run.getVariableFormat(text);
    if (!parsed)
        return {};
    const QString type = format::typeOf(*parsed);
    if (type == format::kVariable)
        return {text};
    // For "[a]+[b]" this gives "[a]" and "[b]". An expression without bracketed names gives an
    // empty list, even when evaluation would take it as a bare variable name.
    QStringList names;
    if (type == format::kExpression)
        for (const Value& name : parsed->arrayValue(format::kVarsList))
            names << bracketed(name.toString());
    return names;
}

float evalDecisionExpression(const QString& text, ProcedureEvent& procedure)
{
    RunContext& run = *procedure.runContext();
    const QString trimmed = text.trimmed();
    const QString lower = trimmed.toLower();
    // Both words are tested before parsing, so a variable called "yes" or "no" can't be reached by
    // its bare name, only in brackets.
    if (lower == QLatin1String("yes"))
        return 1.0f;
    if (lower == QLatin1String("no"))
        return 0.0f;

    const std::optional<Dictionary> parsed = run.getVariableFormat(trimmed);
    // A text that can't be parsed has an empty type, passes the cases below and ends in the format
    // error.
    const QString type = parsed ? format::typeOf(*parsed) : QString();
    if (type == format::kFloat)
        return parsed->floatValue(format::kValue);
    if (type == format::kVariable)
        return run.getCopyVariable(trimmed);
    if (type == format::kExpression)
        return evaluateExpressionFormat(*parsed, procedure, text, trimmed);
    appLog(QStringLiteral("Error: formatType '%1' not supported in evalDecisionExpression").arg(type));
    return failWithRunError(run,
                            QStringLiteral("Format for expression '%1' is not supported in decision statement!").arg(text));
}

Dictionary decisionRecord(ProcedureEvent& procedure, const QStringList& expressions,
                          const std::optional<Dictionary>& trialVariables)
{
    RunContext& run = *procedure.runContext();
    Dictionary record;
    for (const QString& expression : expressions) {
        for (const QString& name : listDecisionVariables(expression, run)) {
            float value = 0.0f;
            // The method's value takes precedence over the run's and is written back on every
            // mention of the variable, even when its record entry already exists.
            if (trialVariables && trialVariables->contains(name)) {
                value = trialVariables->floatValue(name);
                run.setVariableWithFloatValue(name, value);
            } else if (name != kSelectionVariable) {
                value = run.getCopyVariable(name);
            }
            // A variable named by several expressions keeps its first entry; this check follows
            // the write above so that the run's variable is set in any case.
            if (record.contains(name))
                continue;
            if (name != kSelectionVariable) {
                record.setValue(name, value);
                continue;
            }
            const Value selection = run.getSelection();
            // The loop goes on after this error, so the record still receives the other variables.
            if (selection.isNull()) {
                procedure.setFatalError(ParameterSelectionUndefined);
                run.LogError(ConversionErrorMsg(ParameterSelectionUndefined, procedure.getEventName()));
            } else {
                record.setValue(name, selectionText(selection));
            }
        }
    }
    return record;
}

// With conditions true and false, All gives false and Any gives true. With no conditions at all,
// All holds and Any does not.
bool combineDecisionConditions(long combination, std::span<const bool> conditions, const char* procedureClass)
{
    switch (combination) {
    case DecisionCombination::All: return std::all_of(conditions.begin(), conditions.end(), [](bool c) { return c; });
    case DecisionCombination::Any: return std::any_of(conditions.begin(), conditions.end(), [](bool c) { return c; });
    default:
        appLog(QString::asprintf("Error in %s Run: value for DecisionVarCombine %ld unvalid!", procedureClass,
                                 combination));
        return false;
    }
}

}  // namespace tp
