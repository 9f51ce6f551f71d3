/*
 * Turns parameter texts into parsed formats and numbers. While an event is built, storeValue
 * parses a text and either stores a constant or keeps the format, registers the variables it uses
 * and reports whether it varies within a presentation. Later getVariableValue gives one number
 * from a kept format, and TimeVaryingSamples fills a buffer with one number per frame; both take
 * current variables from the event's run. Expressions are evaluated as text, with assignments such
 * as "X=2;" written in front. defaultFloatValue works from a text alone, with default values in
 * place of a run.
 */
#include "model/parameters/ParameterEvaluation.h"

#include "model/expression/ExpressionEval.h"
#include "model/files/Log.h"
#include "model/parameters/Errors.h"
#include "model/parameters/ParameterFormat.h"
#include "model/services/EventContext.h"
#include "model/services/FirstErrorGuard.h"
#include "model/services/RunServices.h"
#include "model/services/TrialContext.h"
#include "model/values/StringExtensions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace tp {

using namespace format;

namespace {

constexpr double kDefaultFrameRate = 60.0;

const QString kTime = QStringLiteral("TIME");
const QString kDurationName = QStringLiteral("DURATION");

// Display and fixation variables: plain numbers, constant for the run.
constexpr std::array<const char*, 6> kFixedVariables = {"[NYQ]", "[FRATE]", "[WFOV]", "[HFOV]", "[XFIXPOS]",
                                                        "[YFIXPOS]"};
// Names in expressions that the runner maintains; they are never registered with the event.
constexpr std::array<const char*, 8> kSystemNames = {"TIME", "DURATION", "SELECTION", "TRIAL",
                                                     "NYQ",  "FRATE",    "WFOV",      "HFOV"};
// An expression that calls one of these can differ at each evaluation, so its value must not be
// computed ahead and kept.
constexpr std::array<const char*, 3> kRandomFunctions = {"irand", "rnd", "randg"};

template <size_t N> bool isOneOf(const QString& text, const std::array<const char*, N>& table)
{
    for (const char* entry : table)
        if (text == QLatin1String(entry))
            return true;
    return false;
}

QString variableKey(const QString& name) { return u'[' + name + u']'; }
QString withoutCopyMark(const QString& name) { return name.startsWith(u'$') ? name.mid(1) : name; }

// One dummy serves every call made without an event, so callers need no null test, but whatever it
// stores is shared between those calls.
EventContext& eventOrDummy(EventContext* event)
{
    static DummyEvent dummy;
    return event ? *event : dummy;
}

void logRunError(EventContext& event, const QString& text)
{
    FirstErrorGuard guard(event);
    if (RunServices* run = event.runContext())
        run->LogError(text);
    else
        appLog(text);
}

bool isIndependentConstant(RunServices* run, const QString& key)
{
    return run && tp::isIndependentConstant(run->getTag(key));
}

// A part of a format that holds a number or a nested format.
float numberOrEvaluated(EventContext* event, const Value& part, const QString& levelName,
                        const TrialContext* trial)
{
    if (part.isDictionary())
        return getVariableValue(event, part.toDictionary(), 0.0f, levelName, trial);
    return part.toFloat();
}

}  // namespace

void appendExpressionNumber(std::string& text, float value)
{
    // Fixed notation keeps exponents out of the expression text: 1e-7 is written "0.0000001". The
    // longest float in this notation is far below 128 characters; the fallback to "0" covers a
    // conversion that reports an error.
    char buffer[128];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec == std::errc())
        text.append(buffer, end);
    else
        text.append("0");
}

namespace {

void appendAssignment(std::string& text, const QString& name, float value)
{
    // Accents are removed here and in foldedUtf8 alike, so that the assigned name matches the one
    // in the expression. A value of 0.5 for X adds "X=0.5;".
    text += stringWithoutAccents(name).toStdString();
    text += '=';
    appendExpressionNumber(text, value);
    text += ';';
}

// One evaluation of an expression text with a fresh variable set. The text is changed (folded to
// lower case) by the evaluator.
struct Evaluation {
    // Zero is success; -1 is also accepted by the callers and comes with a result of 0. Other
    // codes are failures.
    int code = 0;
    float result = 0.0f;
};

Evaluation evaluate(std::string& text)
{
    Evaluation e;
    // The evaluator works inside the string's own buffer, so a caller that logs the text as
    // written must copy it first, and one that evaluates repeatedly must write the expression
    // again.
    e.code = EvaluateExpression(text.data(), &e.result, 1);
    if (e.code == -1) {
        appLog(QStringLiteral("Expression Variables: %1").arg(describe(VariablesExpression())));
        e.result = 0.0f;
    }
    return e;
}

std::string foldedUtf8(const QString& text) { return stringWithoutAccents(text).toStdString(); }

// The 0x402 error of a failed expression: the event's fatal error and its run-log message.
void reportExpressionFailure(EventContext& event, int code, const QString& expression)
{
    event.setFatalError(ParameterEvaluationError);
    const Dictionary info{{QStringLiteral("ErrorCode"), code}, {QStringLiteral("Expression"), expression}};
    logRunError(event, ConversionErrorMsgWithInfo(ParameterEvaluationError, event.getEventName(), info));
}

// The value of one variable named in an expression, read from the run.
float runVariableValue(EventContext* event, const QString& name, const QString& levelName,
                       const TrialContext* trial)
{
    const QString key = variableKey(name);
    // levelName must be in bracketed form to match. The variable it names is an amount added to
    // the trial's pedestal, so it is combined with the trial instead of being read plainly.
    if (!levelName.isEmpty() && key == levelName)
        return updateVariableWithTrial(event, key, trial);
    return updateVariable(event, key);
}

// A constant expression evaluated when the event is built.
float evaluateConstant(EventContext& event, const QString& expression)
{
    std::string text = foldedUtf8(expression);
    const Evaluation e = evaluate(text);
    if (e.code == 0 || e.code == -1)
        return e.result;
    appLog(QStringLiteral("Error #%1 when evaluating expression '%2' in storeValue").arg(e.code).arg(expression));
    reportExpressionFailure(event, e.code, expression);
    return 0.0f;
}

void warnMissing(const QString& key, const char* what)
{
    appLog(QStringLiteral("Warning in storeValue (varKey = %1): %2").arg(key, QLatin1String(what)));
}

void storeVariable(EventContext& event, const Dictionary& parsed, float* value, bool* precomputable)
{
    RunServices* run = event.runContext();
    const QString key = parsed.stringValue(kValue);
    event.addToVarList(key);
    if (isOneOf(key, kFixedVariables)) {
        if (run)
            *value = run->getTag(key).toFloat();
        return;
    }
    if (isIndependentConstant(run, key)) {
        // A constant's tag is a dictionary holding its value, whereas a display variable's tag is
        // the number itself. Once an earlier parameter has cleared the flag, the value is not read
        // here.
        if (!precomputable || *precomputable)
            *value = run->getTag(key).toDictionary().floatValue(kValue);
    } else if (precomputable) {
        *precomputable = false;
    }
}

bool storeExpression(EventContext& event, const QString& key, const Dictionary& parsed,
                     std::optional<Dictionary>* format, float* value, bool* precomputable)
{
    RunServices* run = event.runContext();
    const QString expression = parsed.stringValue(kValue);
    const Array names = parsed.arrayValue(kVarsList);
    // Without variables the text is either a constant, such as "2*3", stored as 6 with no format,
    // or it calls a random function and is kept for later evaluation. A caller that passes no flag
    // gets the second kind evaluated once here as well.
    if (names.isEmpty()) {
        if (!precomputable || !containsNonPrecomputableFunctions(expression)) {
            *value = evaluateConstant(event, expression);
            format->reset();
        } else {
            *format = parsed;
            *precomputable = false;
        }
        return false;
    }
    *format = parsed;
    const bool timeVarying = names.contains(kTime);
    // Starts from the caller's flag, so this parameter can clear it but not set it again; a null
    // flag counts as true.
    bool flag = precomputable ? *precomputable : true;
    for (const Value& entry : names) {
        const QString name = entry.toString();
        const QString nameKey = variableKey(name);
        if (!isOneOf(name, kSystemNames))
            event.addToVarList(nameKey);
        // TIME changes from frame to frame, and a variable that is neither an independent constant
        // nor a display value may change during the run; one such name is enough to clear the
        // flag.
        if (name == kTime || (!isIndependentConstant(run, nameKey) && !isOneOf(nameKey, kFixedVariables)))
            flag = false;
    }
    // With X an independent constant of 2, "X+1" is stored as 3 at once, while a random function
    // leaves the value for later. The format is kept in both cases.
    if (containsNonPrecomputableFunctions(expression))
        flag = false;
    else if (flag)
        *value = getVariableValue(&event, parsed, *value, QString(), nullptr);
    if (precomputable)
        *precomputable = flag;
    if (!timeVarying)
        return false;
    event.setTimeVaryingParametersForKey(parsed, key);
    return true;
}

// Registers the variables of a nested "Speed", "Duration" or "Probability".
void registerNested(EventContext& event, const Value& part, bool* precomputable)
{
    if (part.isDictionary())
        registerFormatVariables(&event, part.toDictionary(), nullptr, precomputable);
}

// The prefix of assignments that gives every variable of an expression its current value in the
// run; TIME is left to the caller.
std::string assignmentsOfRunVariables(EventContext& event, const Array& names, const QString& levelName,
                                      const TrialContext* trial, double duration)
{
    // Assignments follow the order of the names. With X at 2 and a duration of 0.5, the names X,
    // TIME and DURATION give "X=2;DURATION=0.5;". The duration is an argument because callers
    // differ: some pass the event's own, another the length of the samples being made.
    std::string prefix;
    for (const Value& entry : names) {
        const QString name = entry.toString();
        if (name == kTime)
            continue;
        if (name == kDurationName)
            appendAssignment(prefix, name, float(duration));
        else
            appendAssignment(prefix, withoutCopyMark(name), runVariableValue(&event, name, levelName, trial));
    }
    return prefix;
}

float evaluateExpressionFormat(EventContext& event, const Dictionary& format, const QString& levelName,
                               const TrialContext* trial)
{
    const QString expression = format.stringValue(kValue);
    const Array names = format.arrayValue(kVarsList);
    if (names.contains(kTime))
        appLog(QStringLiteral("Error in getVariableValue: attempt to evaluate time-varying expression: %1!")
                   .arg(expression));
    std::string text = assignmentsOfRunVariables(event, names, levelName, trial, double(event.getStimDuration()));
    text += foldedUtf8(expression);
    const std::string original = text;
    const Evaluation e = evaluate(text);
    if (e.code == 0 || e.code == -1)
        return e.result;
    appLog(QStringLiteral("Error #%1 when evaluating expression '%2' in getVariableValue")
               .arg(e.code)
               .arg(QString::fromStdString(original)));
    logRunError(event, QStringLiteral("Error in parameter evaluation while processing event '%1':\n\t\tExpression "
                                      "'%2' generated a '%3' error")
                           .arg(event.getEventName(), QString::fromStdString(original), EvaluationError(0)));
    // A failed expression counts as 1 here, whatever default was passed to getVariableValue, and
    // the failure is logged without a call to setFatalError.
    return 1.0f;
}

float valueAt(const Array& values, qint64 index)
{
    // The list must not be empty and the index must not be negative. An index of 7 in a list of 3
    // wraps to position 1.
    return values.at(qsizetype(index % values.count())).toFloat();
}

// The frame duration of the nearest whole refresh rate; a missing rate reads as 60 Hz.
double wholeRefreshInterval(float frameDuration)
{
    double rate = 0.0;
    // A measured 0.0167 s gives 59.88, rounded to 60, so sample times fall on multiples of 1/60 s.
    // Zero, negative, infinite and NaN durations leave the rate at 0.
    if (frameDuration > 0.0f && std::isfinite(frameDuration))
        rate = std::round(1.0 / double(frameDuration));
    return rate >= 1.0 ? 1.0 / rate : 1.0 / kDefaultFrameRate;
}

void sampleRange(float* samples, const Dictionary& format, double dt, unsigned count, EventContext* event,
                 const TrialContext* trial)
{
    float min = 0.0f, max = 0.0f, speed = 0.0f;
    ParametersForRangeFormat(format, &min, &max, &speed, event, trial);
    const double step = double(speed) * dt;
    const double width = double(max) - double(min);
    if (width <= 0.0 || step == 0.0) {
        // Equal bounds hold their common value; a wider range with zero speed holds its maximum.
        const float constant = step > 0.0 || width <= 0.0 ? min : max;
        std::fill(samples, samples + count, constant);
        return;
    }
    // A sawtooth inside [min, max]; a step wider than the range still wraps into it.
    double v = step > 0.0 ? min : max;
    // With bounds 0 and 1, speed 30 and 60 Hz, the step is 0.5 and the samples run 0, 0.5, 1, 0.5,
    // 1: the maximum itself is kept and only a value beyond it wraps.
    for (unsigned i = 0; i < count; ++i) {
        if (step > 0.0 && v > max) {
            // One subtraction is enough while the step is no wider than the range. A wider step
            // needs the remainder: from 0 in a range of 0 to 1, a step of 2.5 leaves 1.5, then
            // 0.5.
            v -= width;
            if (v > max)
                v = min + std::fmod(v - min, width);
        } else if (step < 0.0 && v < min) {
            v += width;
            if (v < min)
                v = max - std::fmod(max - v, width);
        }
        samples[i] = float(v);
        v += step;
    }
}

// A nested value drawn for a block of samples starting at time start: an expression of TIME is
// read at the block's start.
float drawBlockValue(EventContext* event, const Dictionary& nested, double start, const QString& levelName,
                     const TrialContext* trial)
{
    Array names = nested.arrayValue(kVarsList);
    if (typeOf(nested) != kExpression || !names.contains(kTime))
        return getVariableValue(event, nested, 0.0f, levelName, trial);
    // The rewriting is done on a copy because the same format serves the later blocks, each with
    // its own start: "2*TIME" becomes "2*0.5" for a block at 0.5 s.
    Dictionary copy = nested.deepMutableCopy();
    Array remaining = copy.arrayValue(kVarsList);
    remaining.removeAt(remaining.indexOf(kTime));
    const QString time = start == 0.0 ? QStringLiteral("0.") : expressionNumber(float(start));
    copy.setValue(kValue, replaceIdentifier(copy.stringValue(kValue), kTime, time));
    return getVariableValue(event, copy, 0.0f, levelName, trial);
}

void sampleMultiple(float* samples, const Dictionary& format, double dt, unsigned count, EventContext* event,
                    const TrialContext* trial, const QString& levelName)
{
    double duration = numberOrEvaluated(event, format.value(kDuration), levelName, trial);
    // Written as a negation so that NaN is caught along with zero and negative durations; each
    // then lasts one frame.
    if (!(duration > 0.0))
        duration = dt;
    // A value lasts at least one frame, however short its duration, and one lasting the whole
    // presentation holds every sample, however long its duration.
    const double frames = std::round(duration / dt);
    // At 60 Hz a duration of 0.1 s gives 6 frames per value, and 0.001 s rounds to 0 and is raised
    // to 1. Comparing as doubles first keeps a huge frame count out of the conversion to unsigned.
    const unsigned perValue = frames < double(count) ? unsigned(std::max(1.0, frames)) : count;
    if (!format.contains(kValue)) {
        const Array values = format.arrayValue(kValues);
        if (values.isEmpty())
            return;
        std::vector<float> items;
        items.reserve(size_t(values.count()));
        for (const Value& item : values)
            items.push_back(item.toFloat());
        // With 3 values of 6 frames each, sample 20 is in block 3 and takes the first value again.
        for (unsigned i = 0; i < count; ++i)
            samples[i] = items[(i / perValue) % items.size()];
        return;
    }
    const Value part = format.value(kValue);
    // A nested format is drawn from a copy, so the kept format (a sequence's position) is untouched.
    const Value drawn = part.isDictionary() ? Value(part.toDictionary().deepMutableCopy()) : part;
    float value = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        if (i % perValue == 0)
            value = drawn.isDictionary() ? drawBlockValue(event, drawn.toDictionary(), double(i) * dt, levelName, trial)
                                         : drawn.toFloat();
        samples[i] = value;
    }
}

void sampleExpression(float* samples, const Dictionary& format, double dt, unsigned count, EventContext& event,
                      const TrialContext* trial, const QString& levelName)
{
    const QString expression = format.stringValue(kValue);
    RunServices* run = event.runContext();
    const Array names = format.arrayValue(kVarsList);
    std::string prefix;
    // A preview takes the default values stored in the format, matched to the names by position,
    // instead of asking the run. DURATION is the sampled time: 120 frames at 60 Hz give 2.
    if (run && run->isPreviewMode()) {
        const Array defaults = format.arrayValue(kDefaultValues);
        for (qsizetype i = 0; i < names.count(); ++i) {
            const QString name = names.at(i).toString();
            if (name == kDurationName)
                appendAssignment(prefix, name, float(double(count) * dt));
            else if (name != kTime)
                appendAssignment(prefix, withoutCopyMark(name), defaults.at(i).toFloat());
        }
    } else {
        prefix = assignmentsOfRunVariables(event, names, levelName, trial, double(count) * dt);
    }
    // The prefix ends with an open assignment that each sample completes with its own time, as in
    // "X=2;TIME=0.5;X*TIME".
    prefix += "TIME=";
    const std::string body = foldedUtf8(expression);
    // One buffer for every sample: only the time and the expression after it are written again.
    std::string text;
    text.reserve(prefix.size() + 130 + body.size());
    text = prefix;
    for (unsigned i = 0; i < count; ++i) {
        // Cutting back to the prefix drops the previous time and the expression, which the
        // evaluator has altered. The assignments in front stay in the folded form the evaluator
        // left.
        text.resize(prefix.size());
        appendExpressionNumber(text, float(double(i) * dt));
        text += ';';
        text += body;
        const Evaluation e = evaluate(text);
        // The first failure ends the sampling, so one error is reported and not one per frame; the
        // samples from this one on keep the caller's contents.
        if (e.code != 0 && e.code != -1) {
            appLog(QStringLiteral("Error #%1 when evaluating expression '%2' in TimeVaryingSamples")
                       .arg(e.code)
                       .arg(expression));
            reportExpressionFailure(event, e.code, expression);
            return;
        }
        samples[i] = e.result;
    }
}

// The block of duration that holds the time: -1 before time 0; a block beyond what an index can
// count (a duration far below one frame) saturates.
qint64 blockIndex(float time, float duration)
{
    const double index = std::floor(double(time) / double(duration));
    if (!(index >= 0.0))
        return -1;
    // Converting a double outside the range of qint64 is undefined in C++, hence the limit before
    // the cast.
    return index < 0x1p62 ? qint64(index) : qint64(0x1p62);
}

float defaultMultipleValue(Dictionary& format, float time)
{
    float duration = numberOrEvaluated(nullptr, format.value(kDuration), QString(), nullptr);
    if (!(duration > 0.0f))
        duration = float(1.0 / kDefaultFrameRate);
    const qint64 k = blockIndex(time, duration);
    if (!format.contains(kValue)) {
        const Array values = format.arrayValue(kValues);
        return values.isEmpty() || k < 0 ? 0.0f : valueAt(values, k);
    }
    // A list already in the format answers for the blocks it covers; past its end a new value is
    // drawn and appended.
    Array drawn = format.value(kValues).isArray() ? format.arrayValue(kValues) : Array();
    format.setValue(kValues, drawn);
    if (k >= 0 && k < drawn.count())
        return drawn.at(qsizetype(k)).toFloat();
    const float value = numberOrEvaluated(nullptr, format.value(kValue), QString(), nullptr);
    drawn.append(value);
    return value;
}

float defaultExpressionValue(const Dictionary& format, float time, const Dictionary* values)
{
    const Array names = format.arrayValue(kVarsList);
    const Array defaults = format.arrayValue(kDefaultValues);
    std::string text;
    for (qsizetype i = 0; i < names.count(); ++i) {
        const QString name = withoutCopyMark(names.at(i).toString());
        // A value passed by the caller wins over the format's default and is looked up without the
        // copy mark: with a default of 3 and X given as 5, the text has "X=5;".
        const bool given = values && values->contains(name);
        if (name == kTime && !given)
            continue;
        appendAssignment(text, name, given ? values->floatValue(name) : defaults.at(i).toFloat());
    }
    text += "TIME=";
    appendExpressionNumber(text, time);
    text += ';';
    text += foldedUtf8(format.stringValue(kValue));
    const std::string original = text;
    const Evaluation e = evaluate(text);
    if (e.code != 0 && e.code != -1) {
        appLog(QStringLiteral("Error #%1 when evaluating expression '%2' in defaultFloatValue")
                   .arg(e.code)
                   .arg(QString::fromStdString(original)));
        return 0.0f;
    }
    return e.result;
}

}  // namespace

QString expressionNumber(float value)
{
    std::string text;
    appendExpressionNumber(text, value);
    return QString::fromStdString(text);
}

bool containsNonPrecomputableFunctions(const QString& text)
{
    // This is a substring search, so a variable whose name contains one of these words counts as
    // well; the value is then simply not computed ahead.
    for (const char* name : kRandomFunctions)
        if (text.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

// Answers true only for a format that varies within a presentation. A constant ends up in value
// with an empty format; otherwise a valid format is kept, and value is filled in only when it can
// be computed now. The precomputable flag is cleared here but not set, so the caller chooses its
// starting value.
bool storeValue(EventContext* eventPointer, const QString& key, const Dictionary& properties,
                std::optional<Dictionary>* format, float* value, bool* precomputable)
{
    EventContext& event = eventOrDummy(eventPointer);
    const Value text = properties.value(key);
    if (text.isNull())
        warnMissing(key, "varStr is nil");
    if (!format)
        warnMissing(key, "tagInfo is nil");
    if (!value)
        warnMissing(key, "floatValue is NULL");
    if (text.isNull() || !format || !value)
        return false;

    RunServices* run = event.runContext();
    std::optional<Dictionary> parsed;
    {
        FirstErrorGuard guard(event);
        parsed = run ? run->getVariableFormat(text) : getVariableFormat(text, nullptr);
    }
    // A text that does not parse leaves the type empty, matches no branch below and reaches the
    // error at the end.
    const QString type = parsed ? typeOf(*parsed) : QString();
    if (type == kFloat) {
        *value = parsed->floatValue(kValue);
        format->reset();
        return false;
    }
    if (type == kVariable) {
        *format = parsed;
        storeVariable(event, *parsed, value, precomputable);
        return false;
    }
    if (type == kExpression)
        return storeExpression(event, key, *parsed, format, value, precomputable);
    // A speed or a duration is what makes these formats vary within a presentation; without one, a
    // range or a multiple is drawn as a single value.
    const bool timeVaryingRange = type == kRange && parsed->contains(kSpeed);
    const bool timeVaryingMultiple = type == kMultiple && parsed->contains(kDuration);
    if (timeVaryingRange || timeVaryingMultiple) {
        *format = parsed;
        registerNested(event, parsed->value(timeVaryingRange ? kSpeed : kDuration), precomputable);
        event.setTimeVaryingParametersForKey(*parsed, key);
        return true;
    }
    if (type == kRange || type == kMultiple || type == kSequence) {
        *format = parsed;
        if (precomputable)
            *precomputable = false;
        if (type != kSequence)
            registerNested(event, parsed->value(kProbability), precomputable);
        return false;
    }
    event.setFatalError(ParameterEvaluationError);
    const QString textString = text.isString() ? text.toString() : describe(text);
    logRunError(event, QStringLiteral("Error in stimulus generation while processing event '%1':\n\t\tFormat '%2' "
                                      "for parameter '%3' is not valid.")
                           .arg(event.getEventName(), textString, key));
    appLog(QStringLiteral("Unrecognized Format: %1").arg(parsed ? describe(*parsed) : QStringLiteral("(null)")));
    return false;
}

// Both flags move one way: timeVarying can only become true and precomputable only false, so one
// pair can be passed through several calls. Either may be null, and formats other than variables
// and expressions change nothing.
void registerFormatVariables(EventContext* eventPointer, const Dictionary& format, bool* timeVarying,
                             bool* precomputable)
{
    EventContext& event = eventOrDummy(eventPointer);
    RunServices* run = event.runContext();
    const QString type = typeOf(format);
    if (type == kVariable) {
        if (precomputable && !isIndependentConstant(run, format.stringValue(kValue)))
            *precomputable = false;
        return;
    }
    if (type != kExpression)
        return;
    const Array names = format.arrayValue(kVarsList);
    if (timeVarying && names.contains(kTime))
        *timeVarying = true;
    for (const Value& entry : names) {
        const QString name = entry.toString();
        const QString nameKey = variableKey(name);
        if (!isOneOf(name, kSystemNames))
            event.addToVarList(nameKey);
        // TIME does not clear the flag here; it is reported through timeVarying instead.
        if (precomputable && name != kTime && !isIndependentConstant(run, nameKey))
            *precomputable = false;
    }
    if (precomputable && containsNonPrecomputableFunctions(format.stringValue(kValue)))
        *precomputable = false;
}

std::string runVariableAssignments(EventContext* eventPointer, const Dictionary& format, const QString& levelName,
                                   const TrialContext* trial)
{
    EventContext& event = eventOrDummy(eventPointer);
    return assignmentsOfRunVariables(event, format.arrayValue(kVarsList), levelName, trial,
                                     double(event.getStimDuration()));
}

// Draws or computes one value now. Random and sequence formats can give a different number at each
// call, so the result has to be kept where one value must hold for a whole presentation. With an
// empty levelName the trial has no effect.
float getVariableValue(EventContext* eventPointer, const std::optional<Dictionary>& format, float defaultValue,
                       const QString& levelName, const TrialContext* trial)
{
    if (!format)
        return defaultValue;
    EventContext& event = eventOrDummy(eventPointer);
    const QString type = typeOf(*format);
    if (type == kFloat)
        return format->floatValue(kValue);
    if (type == kMultiple) {
        const Array values = format->arrayValue(kValues);
        if (!values.isEmpty())
            return valueAt(values, random());
        if (format->contains(kValue))
            return numberOrEvaluated(&event, format->value(kValue), levelName, trial);
        return defaultValue;
    }
    // The position is part of the format, so each call moves the sequence on and an extra call
    // skips an entry.
    if (type == kSequence)
        return advanceSequence(*format).value_or(defaultValue);
    if (type == kRange) {
        // The bounds may come in either order, since the draw starts at the first and moves by the
        // signed difference.
        const float min = numberOrEvaluated(&event, format->value(kMin), levelName, trial);
        const float max = numberOrEvaluated(&event, format->value(kMax), levelName, trial);
        if (min == max)
            return min;
        return min + ((max - min) * float(random())) * kRandomDrawScale;
    }
    if (type == kVariable) {
        const QString key = format->stringValue(kValue);
        if (!levelName.isEmpty() && key == levelName)
            return updateVariableWithTrial(&event, key, trial);
        return updateVariable(&event, key);
    }
    if (type == kExpression)
        return evaluateExpressionFormat(event, *format, levelName, trial);
    appLog(QStringLiteral("Parameter format not valid in getVariableValue: %1").arg(describe(*format)));
    logRunError(event, QStringLiteral("Error in parameter evaluation while processing event '%1':\n\t\tSome "
                                      "format is not supported.")
                           .arg(event.getEventName()));
    return defaultValue;
}

float updateVariable(EventContext* eventPointer, const QString& key)
{
    EventContext& event = eventOrDummy(eventPointer);
    RunServices* run = event.runContext();
    if (!run)
        return 0.0f;
    FirstErrorGuard guard(event);
    return run->getCopyVariable(key);
}

float updateVariableWithTrial(EventContext* eventPointer, const QString& key, const TrialContext* trial)
{
    if (!trial)
        return 0.0f;
    EventContext& event = eventOrDummy(eventPointer);
    const float pedestal = trial->getPedestal();
    const long target = trial->getIsTarget();
    // With a pedestal of 0.5 and a variable of 0.1, target 2 gives 0.6 and target 1 gives the
    // pedestal alone, 0.5.
    if (target == 2)
        return pedestal + updateVariable(&event, key);
    if (target == 1)
        return pedestal;
    // The message is written out here because 0x401 has no text in the message table.
    event.setFatalError(ParameterInvalidTarget);
    logRunError(event, QStringLiteral("Error in updateVariable: %1 is not a valid target tag!").arg(target));
    return 0.0f;
}

void ParametersForRangeFormat(const Dictionary& format, float* min, float* max, float* speed,
                              EventContext* event, const TrialContext* trial)
{
    // The level name is empty, so variables in the bounds and the speed are read without the
    // trial's pedestal.
    const float first = numberOrEvaluated(event, format.value(kMin), QString(), trial);
    const float second = numberOrEvaluated(event, format.value(kMax), QString(), trial);
    // Bounds of 5 and 2 come out as 2 and 5, while the speed keeps its sign, which gives the
    // direction.
    if (min)
        *min = std::min(first, second);
    if (max)
        *max = std::max(first, second);
    if (speed)
        *speed = numberOrEvaluated(event, format.value(kSpeed), QString(), trial);
}

// The buffer must have room for count values. Formats other than a range, a multiple or an
// expression leave it untouched.
void TimeVaryingSamples(float* samples, const Dictionary& format, float frameDuration, unsigned count,
                        EventContext* eventPointer, const TrialContext* trial)
{
    if (count == 0 || !samples)
        return;
    EventContext& event = eventOrDummy(eventPointer);
    const double dt = wholeRefreshInterval(frameDuration);
    const QString levelName = trial ? trial->getPedestalName() : QString();
    const QString type = typeOf(format);
    if (type == kRange)
        sampleRange(samples, format, dt, count, &event, trial);
    else if (type == kMultiple)
        sampleMultiple(samples, format, dt, count, &event, trial, levelName);
    else if (type == kExpression)
        sampleExpression(samples, format, dt, count, event, trial, levelName);
}

float defaultFloatValue(const QString& text, float time, const Dictionary* values)
{
    std::optional<Dictionary> parsed = getVariableFormat(text, nullptr);
    const QString type = parsed ? typeOf(*parsed) : QString();
    if (type == kFloat)
        return parsed->floatValue(kValue);
    if (type == kVariable)
        return parsed->floatValue(kDefaultValue);
    if (type == kRange) {
        float min = 0.0f, max = 0.0f, speed = 0.0f;
        ParametersForRangeFormat(*parsed, &min, &max, &speed, nullptr, nullptr);
        const double p = double(time) * double(speed);
        const double w = double(max) - double(min);
        if (w <= 0.0)
            return min;
        // With bounds 0 and 2, speed 1 and time 5, p is 5 and two whole widths are removed,
        // leaving 1. A speed of -1 counts down from the maximum: 2 - 1 is also 1. Zero speed gives
        // the maximum, as in sampleRange.
        if (p > 0.0)
            return float(min + (p - std::floor(p / w) * w));
        return float(max - (-p - std::floor(-p / w) * w));
    }
    if (type == kMultiple)
        return defaultMultipleValue(*parsed, time);
    if (type == kExpression)
        return defaultExpressionValue(*parsed, time, values);
    // A sequence and a text that does not parse end here too, with 0 as the result.
    appLog(QStringLiteral("Error: formatType '%1' not supported in defaultFloatValue for parameter: %2 and format: %3")
               .arg(type.isNull() ? QStringLiteral("(null)") : type, text,
                    parsed ? describe(*parsed) : QStringLiteral("(null)")));
    return 0.0f;
}

}  // namespace tp
