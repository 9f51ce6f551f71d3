/*
 * Keeps the run's variables in one dictionary, tags, under bracketed keys such as "[X]", and turns
 * each record found there into a number or a text. A record is a plain value or a format
 * dictionary that is evaluated when read: a constant, a reference, a random draw, a sequence or an
 * expression. getFloatVariable evaluates afresh, while getCopyVariable prefers the last value,
 * held under kCopy, so that one draw can be read more than once. Session values must be in tags
 * before addVariable declares the same name, because that call places the existing value inside
 * the new record, where it takes precedence on reading. Names known only to dependentVariables
 * read as 0 until a value is set, and a preview replaces references and expressions by their
 * defaults.
 */
#include "runner/session/RunVariables_p.h"

#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "model/parameters/ParameterEvaluation.h"
#include "model/parameters/ParameterFormat.h"
#include "runner/session/ExperimentLog.h"
#include "runner/session/RunState.h"

#include <cstdlib>

namespace tp {

namespace {

// Variables that refer to variables are followed this deep, so a cycle ends.
constexpr int kMaxReferenceDepth = 8;

// Entry of a record made by addVariable that holds what the key had before. Both read functions
// look inside it, so that the earlier value wins over the declared one.
const QString kIndependentVariableType = QStringLiteral("IndependentVariableType");

// The variables the run sets itself, from its display, its control settings and its frames: their
// first value adds them as a matter of course.
constexpr const char* kRunsOwnVariables[] = {
    "[NYQ]",       "[FRATE]",     "[WFOV]",      "[HFOV]",       "[XFIXPOS]",   "[YFIXPOS]",  "[FIXDURATION]",
    "[FIXPROB]",   "[TAPERIOD]",  "[XMOUSEPIX]", "[YMOUSEPIX]",  "[XMOUSEDEG]", "[YMOUSEDEG]", "[FIXCHANGED]",
};

// The key must carry its brackets and match exactly, case included; setVariableWithFloatValue uses
// the answer only to decide whether adding the variable is logged.
bool isRunsOwnVariable(const QString& key)
{
    for (const char* name : kRunsOwnVariables)
        if (key == QLatin1String(name))
            return true;
    return false;
}

QString bracketed(const QString& name) { return u'[' + name + u']'; }

// "[$X]" is a copy key: it asks for the last value of "[X]" and not for a new evaluation.
bool isCopyKey(const QString& name) { return name.startsWith(QLatin1String("[$")) && name.endsWith(u']'); }

// A default written into an expression text; a negative one keeps its sign under any operator.
QString defaultAsOperand(const QString& text)
{
    // With a default of -2, "3-A" becomes "3-(-2)"; without the parentheses two minus signs would
    // meet.
    return text.startsWith(u'-') ? u'(' + text + u')' : text;
}

}  // namespace

RunVariables::RunVariables(ExperimentLog& log, const RunState& state) : log(log), state(state) {}

// Parses the text against the known tags. Outside a preview the parsed format is returned
// unchanged; in a preview a reference or an expression is frozen to its defaults, since the
// variables it names may have no value there. An invalid text is logged and gives nullopt, which
// callers must test before use.
std::optional<Dictionary> RunVariables::getVariableFormat(const Value& text)
{
    std::optional<Dictionary> parsed = tp::getVariableFormat(text, &tags);
    if (!parsed) {
        log.LogError(
            QStringLiteral("Format '%1' is not valid!").arg(text.isString() ? text.toString() : describe(text)));
        return std::nullopt;
    }
    const QString type = format::typeOf(*parsed);
    if (!state.preview || (type != format::kVariable && type != format::kExpression))
        return parsed;
    const Array names = parsed->arrayValue(format::kVarsList);
    // An expression in TIME changes while the stimulus runs, so it can't be reduced to one number.
    // The other variables are replaced by their defaults and TIME and DURATION stay as names:
    // "A*TIME" with a default of 2 for A becomes "2*TIME".
    if (type == format::kExpression && names.contains(QStringLiteral("TIME"))) {
        const Array defaults = parsed->arrayValue(format::kDefaultValues);
        QString expression = parsed->stringValue(format::kValue);
        for (qsizetype i = 0; i < names.count(); ++i) {
            QString name = names.at(i).toString();
            if (name == QLatin1String("TIME") || name == QLatin1String("DURATION"))
                continue;
            // The list can hold a name with its copy mark; the mark is taken off before the
            // identifier is looked for in the expression. Names and defaults are matched by index,
            // so the two arrays must stay parallel.
            if (name.startsWith(u'$'))
                name.remove(0, 1);
            expression = replaceIdentifier(expression, name, defaultAsOperand(defaults.at(i).toString()));
        }
        parsed->setValue(format::kValue, expression);
        return parsed;
    }
    // What remains is a reference or an expression without TIME, which becomes a plain kFloat
    // record. Later reads then need no other variable.
    const QString source = text.isString() ? text.toString() : describe(text);
    return Dictionary{{format::kFormatType, format::kFloat},
                      {format::kValue, defaultFloatValue(source, 0.0f, nullptr)}};
}

// Gives -1 for a null text and the code of whatIsParameter for anything but a single variable. A
// single variable gives 1 when its key is in tags and 2 when it isn't.
int RunVariables::whatVariableTag(const QString& text)
{
    if (text.isNull()) {
        log.LogError(QStringLiteral("Error in whatVariableTag: theTag is nil!"));
        return -1;
    }
    const int code = whatIsParameter(text);
    if (code != SingleVariable)
        return code;
    // A default written after a colon is not part of the key: "[X:5]" is looked up as "[X]".
    const qsizetype colon = text.indexOf(u':');
    const QString key = colon < 0 ? text : text.left(colon) + u']';
    return tags.contains(key) ? 1 : 2;
}

// Returns a null string on success and the message for a name already taken, which is left to the
// caller to report. The first declaring event stays the owner, even when the same event declares
// the name twice.
QString RunVariables::addDependentVariable(const QString& name, const QString& forDeclaringEvent)
{
    const QString trimmed = name.trimmed();
    const QString key = bracketed(trimmed);
    if (dependentVariables.contains(key))
        return QStringLiteral("Event '%1' declares the dependent variable '%2' already in use by event '%3'!")
            .arg(forDeclaringEvent, name, dependentVariables.stringValue(key));
    dependentVariables.setValue(key, forDeclaringEvent);
    return QString();
}

void RunVariables::removeDependentVariable(const QString& key) { dependentVariables.remove(key); }

// Tells only whether the name was declared, not whether it has a value. The callers ask after a
// lookup in tags has found nothing, and that order is what makes the answer mean uninitialized.
bool RunVariables::isUninitializedDependentVariable(const QString& key) const
{
    appLog(QStringLiteral("Checking '%1' in : %2").arg(key, describe(dependentVariables)));
    return dependentVariables.contains(key);
}

// A null value removes the key instead of storing a null, so passing null to the trial, nFC and
// selection setters ends that variable.
void RunVariables::setReserved(const QString& key, const Value& value)
{
    if (value.isNull())
        tags.remove(key);
    else
        tags.setValue(key, value);
}

void RunVariables::setTrialWith(const Value& number) { setReserved(QStringLiteral("[TRIAL]"), number); }
Value RunVariables::getTrial() const { return lookUp(QStringLiteral("[TRIAL]")); }
void RunVariables::setnFCWith(const Value& number) { setReserved(QStringLiteral("[NFC]"), number); }
Value RunVariables::getnFC() const { return lookUp(QStringLiteral("[NFC]")); }

// The index is kept as text whatever its type, so the number 3 is stored as "3". Unlike
// setReserved, a null does not remove the key; its description is stored.
void RunVariables::setnFCIndexWith(const Value& object)
{
    tags.setValue(QStringLiteral("[NFCINDEX]"), object.isString() || object.isNumber() ? object.toString()
                                                                                        : describe(object));
}

void RunVariables::setSelectionWith(const Value& object) { setReserved(QStringLiteral("[SELECTION]"), object); }
Value RunVariables::getSelection() const { return lookUp(QStringLiteral("[SELECTION]")); }

QString RunVariables::getStringVariable(const QString& key) const
{
    const Value record = lookUp(key);
    return record.isString() ? record.toString() : QString();
}

// A text may add a variable or replace another text. Numbers and format records are left as they
// are, with a warning.
void RunVariables::setVariableWithStringValue(const QString& name, const QString& text)
{
    const QString key = name.trimmed();
    const Value record = lookUp(key);
    if (!record.isNull() && !record.isString()) {
        log.LogWarning(QStringLiteral("Variable %1 cannot be set to a string!").arg(key));
        return;
    }
    tags.setValue(key, text);
}

// A missing or plain variable takes the number itself. A formatted one keeps its format and takes
// the number as its last value, so the format is still there for the next evaluation.
void RunVariables::setVariableWithFloatValue(const QString& name, float value)
{
    const QString key = name.trimmed();
    const Value record = lookUp(key);
    if (record.isNull()) {
        // Only a name no part of the run declared is worth a word: the run's own variables and a
        // method's or procedure's level variable are added by their first value.
        if (!isRunsOwnVariable(key) && !dependentVariables.contains(key))
            appLog(QStringLiteral("Warning in setVariable: %1 did not exist, it has been added!").arg(key));
        tags.setValue(key, value);
    } else if (record.isDictionary()) {
        Dictionary format = record.toDictionary();
        if (format.contains(format::kFormatType))
            format.setValue(format::kCopy, value);
        else
            log.LogWarning(QStringLiteral("Variable %1 does not have a valid format!").arg(key));
    } else {
        tags.setValue(key, value);
    }
}

float RunVariables::getFloatVariable(const QString& name)
{
    const QString key = name.trimmed();
    const Value record = lookUp(key);
    if (record.isNull()) {
        // No tag is stored under the copy key itself, so the read passes to getCopyVariable, which
        // strips the mark.
        if (isCopyKey(key))
            return getCopyVariable(key);
        if (isUninitializedDependentVariable(key) || state.preview)
            return 0.0f;
        log.LogError(QStringLiteral("Variable %1 does not exist!").arg(key));
        appLog(QStringLiteral("tagsList = %1").arg(describe(tags)));
        return 0.0f;
    }
    if (!record.isDictionary())
        return record.toFloat();
    Dictionary evaluated = record.toDictionary();
    // A declared variable that had an earlier value is read through that value. If the session
    // gave "[X]" the constant 5 and an event declares a default of 2, the result is 5.
    if (evaluated.contains(kIndependentVariableType)) {
        const Value inner = evaluated.value(kIndependentVariableType);
        if (!inner.isDictionary())
            return inner.toFloat();
        evaluated = inner.toDictionary();
    }
    if (!evaluated.contains(format::kFormatType)) {
        log.LogError(QStringLiteral("Variable %1 does not have a valid format!").arg(key));
        return 0.0f;
    }
    float value = 0.0f;
    if (!evaluateRecord(key, evaluated, &value))
        return 0.0f;
    // The new value becomes the last value, which keepsPrevious and drawMultiple compare with and
    // getCopyVariable returns.
    evaluated.setValue(format::kCopy, value);
    return value;
}

// Writes the number to value and returns true, or returns false when a sequence gives no next
// value or the type is not handled. The name serves only the error message; numericReading passes
// an empty one.
bool RunVariables::evaluateRecord(const QString& name, const Dictionary& record, float* value)
{
    const QString type = format::typeOf(record);
    if (type == format::kFloat) {
        *value = record.floatValue(format::kValue);
    } else if (type == format::kVariable) {
        *value = numericReading(lookUp(record.stringValue(format::kValue)));
    } else if (type == format::kMultiple) {
        *value = drawMultiple(record);
    } else if (type == format::kSequence) {
        // An empty result is a failure to the caller, which then reads 0 and records no last
        // value.
        const std::optional<float> next = advanceSequence(record);
        if (!next)
            return false;
        *value = *next;
    } else if (type == format::kRange) {
        *value = drawRange(record);
    } else if (type == format::kExpression) {
        *value = evaluateExpressionRecord(record);
    } else {
        appLog(QStringLiteral("Warning: FormatType has not been validated!?: %1").arg(describe(record)));
        log.LogError(QStringLiteral("Format for variable %1 is not yet supported!").arg(name));
        return false;
    }
    return true;
}

// Decides whether a format with a probability of change stays at its last value. With a
// probability of 0.25, a scaled draw of 0.1 allows a change and one of 0.7 keeps the value.
// Without a last value there is nothing to keep, so the caller must draw; the random number is
// used up all the same.
bool RunVariables::keepsPrevious(const Dictionary& record)
{
    if (!record.contains(format::kProbability))
        return false;
    const float probability = numericReading(record.value(format::kProbability));
    const float draw = float(random()) * format::kRandomDrawScale;
    return probability <= draw && record.contains(format::kCopy);
}

float RunVariables::drawMultiple(const Dictionary& record)
{
    // The empty list is answered before item is used, because item takes the remainder by the
    // count and would divide by zero. With three values, a draw of 7 gives index 1.
    const Array values = record.arrayValue(format::kValues);
    if (values.isEmpty())
        return numericReading(record.value(format::kValue));
    auto item = [&](long draw) { return values.at(qsizetype(draw % values.count())).toFloat(); };
    if (!record.contains(format::kProbability))
        return item(random());
    if (keepsPrevious(record))
        return record.floatValue(format::kCopy);
    if (!record.contains(format::kCopy))
        return item(random());
    // A change must change the value; with no other value to change to, the previous one stays.
    const float previous = record.floatValue(format::kCopy);
    // This check is what lets the loop below end: in a list such as 4, 4, 4 with a previous value
    // of 4 it would draw for ever.
    bool anyOther = false;
    for (const Value& v : values)
        anyOther = anyOther || v.toFloat() != previous;
    if (!anyOther)
        return previous;
    float next = previous;
    while (next == previous)
        next = item(random());
    return next;
}

float RunVariables::drawRange(const Dictionary& record)
{
    if (keepsPrevious(record))
        return record.floatValue(format::kCopy);
    const float min = numericReading(record.value(format::kMin));
    const float max = numericReading(record.value(format::kMax));
    // Limits of 2 and 6 with a scaled draw of 0.5 give 4. The limits are read anew at each draw,
    // so they may themselves be variables.
    return min + (max - min) * float(random()) * format::kRandomDrawScale;
}

// Code 0 gives the value. Code -1 gives 0 with a note in the application log only, while other
// codes log an error to the experiment log and give 1.
float RunVariables::evaluateExpressionRecord(const Dictionary& record)
{
    QByteArray text = record.stringValue(format::kValue).toUtf8();
    // EvaluateExpression gets a writable buffer. Calling data() detaches text from this copy, so
    // the messages below can still show the expression as it was written.
    const QByteArray original = text;
    float value = 0.0f;
    const int code = EvaluateExpression(text.data(), &value, 1);
    if (code == 0)
        return value;
    if (code == -1) {
        appLog(QStringLiteral("Expression Variables: %1").arg(describe(VariablesExpression())));
        return 0.0f;
    }
    appLog(QStringLiteral("Error #%1 when evaluating expression '%2' in getFloatVariable")
               .arg(code)
               .arg(QString::fromUtf8(original)));
    log.LogError(QStringLiteral("Error in parameter evaluation :\n\t\tExpression '%1' generated a '%2' error")
                     .arg(QString::fromUtf8(original), EvaluationError(0)));
    return 1.0f;
}

// Reads a part of a format, such as a limit or a probability, that may be a number or a nested
// record. A value evaluated here is not stored as a last value.
float RunVariables::numericReading(const Value& part, int depth)
{
    if (!part.isDictionary())
        return part.toFloat();
    const Dictionary nested = part.toDictionary();
    // A formatted variable referred to by name reads as its last value, so nothing is drawn.
    if (nested.contains(format::kCopy))
        return nested.floatValue(format::kCopy);
    // References are followed here and not through evaluateRecord, which calls this function
    // without a depth and would start the count again. At the limit the reading is 0.
    if (format::typeOf(nested) == format::kVariable)
        return depth < kMaxReferenceDepth
                   ? numericReading(lookUp(nested.stringValue(format::kValue)), depth + 1)
                   : 0.0f;
    float value = 0.0f;
    return nested.contains(format::kFormatType) && evaluateRecord(QString(), nested, &value) ? value : 0.0f;
}

float RunVariables::getCopyVariable(const QString& name)
{
    QString key = name.trimmed();
    Value record = lookUp(key);
    if (record.isNull() && isCopyKey(key)) {
        // Removes the character after the bracket, so "[$X]" becomes "[X]".
        key.remove(1, 1);
        record = lookUp(key);
    }
    if (record.isNull()) {
        if (isUninitializedDependentVariable(key)) {
            appLog(QStringLiteral("Variable %1 is a dependent variable").arg(key));
            return 0.0f;
        }
        if (state.preview)
            return 0.0f;
        log.LogError(
            QStringLiteral("Value for variable %1 cannot be retrieved because this variable does not exist!").arg(key));
        appLog(QStringLiteral("TagList at error time: %1").arg(describe(tags)));
        return 0.0f;
    }
    if (!record.isDictionary())
        return record.toFloat();
    Dictionary format = record.toDictionary();
    // The outer last value comes first because setVariableWithFloatValue writes it there; the
    // inner record is consulted only when there is none.
    if (!format.contains(format::kCopy) && format.contains(kIndependentVariableType)) {
        const Value inner = format.value(kIndependentVariableType);
        if (!inner.isDictionary())
            return inner.toFloat();
        format = inner.toDictionary();
    }
    if (format.contains(format::kCopy))
        return format.floatValue(format::kCopy);
    // A constant has its value from the start and needs no evaluation before it can be copied.
    if (isIndependentConstant(format))
        return format.floatValue(format::kValue);
    appLog(QStringLiteral("Value for variable %1 was not initialized yet! Tag Record: %2").arg(key, describe(format)));
    // The key the record was found under: a copy key here would come back to this function.
    return getFloatVariable(key);
}

// Each entry holds a "varName" and a "valueName". The fixation duration and probability go to
// members of their own and not to tags, the "[TAPERIOD]" value is stored as a number, and the rest
// are parsed as formats. A later entry with the same name replaces the earlier one.
void RunVariables::addSessionVariables(const Value& entries)
{
    if (!entries.isArray())
        return;
    for (const Value& entry : entries.toArray()) {
        const Dictionary variable = entry.toDictionary();
        const QString name = variable.stringValue(QStringLiteral("varName")).trimmed();
        const QString valueText = variable.stringValue(QStringLiteral("valueName"));
        const QString key = bracketed(name);
        if (key == QLatin1String("[FIXDURATION]")) {
            fixationDurationValue = float(doubleValueOf(valueText));
            continue;
        }
        if (key == QLatin1String("[FIXPROB]")) {
            fixationProbabilityValue = float(doubleValueOf(valueText));
            continue;
        }
        if (key == QLatin1String("[TAPERIOD]")) {
            setVariableWithFloatValue(key, float(doubleValueOf(valueText)));
            continue;
        }
        std::optional<Dictionary> format = getVariableFormat(variable.value(QStringLiteral("valueName")));
        if (!format) {
            // An unreadable value is stored as the constant 0, so the variable exists and later
            // reads don't also report it as missing.
            format = Dictionary{{format::kFormatType, format::kFloat}, {format::kValue, 0.0f}};
            log.LogError(QStringLiteral("Value '%1' for independent variable '%2' has an unrecognized format!")
                             .arg(valueText, name));
        } else if (format::typeOf(*format) == format::kFloat) {
            format->setValue(format::kVariableType, format::kIndependent);
        } else if (format::typeOf(*format) == format::kExpression && !format->arrayValue(format::kVarsList).isEmpty()) {
            log.LogError(QStringLiteral("Value '%1' for independent variable '%2' has an invalid format: the "
                                        "expression cannot contain variables!")
                             .arg(valueText, name));
        }
        tags.setValue(key, *format);
    }
}

// Declares a variable with its default. False means a null argument or an invalid format, and
// nothing is stored then.
bool RunVariables::addVariable(const QString& name, const QString& withValue)
{
    if (name.isNull() || withValue.isNull())
        return false;
    const QString trimmed = name.trimmed();
    // The trial number is set by setTrialWith, so declaring it succeeds without storing a default
    // over it.
    if (trimmed == QLatin1String("TRIAL"))
        return true;
    std::optional<Dictionary> format = getVariableFormat(withValue);
    appLog(QStringLiteral("addVariable: %1 withValue: %2 as format: %3 in taglist: %4")
               .arg(name, withValue, format ? describe(*format) : QStringLiteral("(null)"), describe(tags)));
    if (!format) {
        log.LogError(QStringLiteral("Variable %1 has an invalid format!").arg(name));
        return false;
    }
    const QString key = bracketed(trimmed);
    const Value existing = lookUp(key);
    // An association already under this key is kept whole and the new default is dropped, which
    // counts as success.
    if (existing.isDictionary() && format::typeOf(existing.toDictionary()) == format::kAssociation)
        return true;
    if (!existing.isNull())
        format->setValue(kIndependentVariableType, existing);
    tags.setValue(key, *format);
    return true;
}

}  // namespace tp
