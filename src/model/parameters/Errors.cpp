/*
 * Builds the readable message for an error code raised while an event is processed. rowFor picks a
 * table row holding a format and the sources of its placeholders, valueOf turns each source into
 * text, and fillFormat puts the texts in place. A code without a row gets a general message with
 * its number. Details beyond the event name come from the info value, which may be null, plain
 * text or a dictionary, depending on the code.
 */
#include "model/parameters/Errors.h"

#include "model/colour/ColourSpaces.h"
#include "model/expression/ExpressionEval.h"
#include "model/values/PropertyList.h"

#include <array>
#include <cctype>
#include <span>
#include <string_view>

namespace tp {

namespace {

// Where each placeholder of a message takes its value from, in order of the placeholders.
enum class Part : unsigned char {
    EventName,
    Info,                   // the information itself, as text
    InfoEvent,              // info "Event"
    InfoDevice,             // info "Device"
    InfoExpression,         // info "Expression"
    ExpressionMessage,      // the text of info "ErrorCode"
    MaximumContrastPercent, // getMaximumContrast() x 100
};

// One message and its sources. Unlisted entries of parts are zero-initialised and so read as
// EventName, which is why partCount must state how many are real.
struct MessageRow {
    long code;
    std::string_view format;
    std::array<Part, 3> parts;
    int partCount;
};

// The parts of a row follow the order of the placeholders in its text, not a fixed order: the
// missing association row names the info first and the event second. A new row must keep parts,
// partCount and placeholders in step, and the first row with a matching code wins.
constexpr MessageRow kMessages[] = {
    {0x101, "Undefined error in RGB/HSB conversion while processing event '%@'", {Part::EventName}, 1},
    {0x102, "Contrast or Luminance Overflow occurred while processing event '%@': %.1f %% maximum allowed!",
     {Part::EventName, Part::MaximumContrastPercent}, 2},
    {0x103, "Undefined color conversion matrix occurs while processing event '%@'", {Part::EventName}, 1},
    {StimulusFloatMissing,
     "Error in stimulus generation while processing event '%@': float representation missing", {Part::EventName}, 1},
    {StimulusTextureMemory,
     "Error in stimulus generation while processing event '%@': could not create texture due to memory "
     "limitation (eg. failed to keep texture in VRAM)",
     {Part::EventName}, 1},
    {StimulusUndefinedError, "Undefined error in stimulus generation while processing event '%@';",
     {Part::EventName}, 1},
    {StimulusOutOfMemory,
     "Error in stimulus generation while processing event '%@': not enough memory to generate and store stimulus",
     {Part::EventName}, 1},
    {StimulusTextureMemoryExceeded,
     "Error in stimulus generation while processing event '%@': not enough texture memory to store the stimulus",
     {Part::EventName}, 1},
    {StimulusShaderAndSizeFailed,
     "Error in stimulus generation while processing event '%@': shader compilation failed and software "
     "rendering also failed because size set to 0!",
     {Part::EventName}, 1},
    {ParameterEvaluationError, "Evaluation error occurred while processing event '%@':\n\t%@ in expression '%@'",
     {Part::EventName, Part::ExpressionMessage, Part::InfoExpression}, 3},
    {ParameterNameNotSet, "Error in event '%@': parameter name not set", {Part::EventName}, 1},
    {ParameterDecisionVariablesMissing, "Error in event '%@': variables list not defined for decision",
     {Part::EventName}, 1},
    {ParameterSelectionUndefined,
     "Error in event '%@': system-defined variable [SELECTION] is undefined or may have been reset!",
     {Part::EventName}, 1},
    {ParameterAlreadyDeclared, "Warning in event '%@': parameter name '%@' already declared in a different event",
     {Part::EventName, Part::Info}, 2},
    {InputDeviceMissing, "Error in event '%@': No '%@' input device has been set up in this experiment!",
     {Part::EventName, Part::Info}, 2},
    {InputUnknownEvent, "Error in event '%@': unknown input event '%@' for device named '%@'",
     {Part::EventName, Part::InfoEvent, Part::InfoDevice}, 3},
    {RunMissingInformation, "Missing information while running event '%@'", {Part::EventName}, 1},
    {RunIndexOutOfRange, "Index out of range while running event '%@'", {Part::EventName}, 1},
    {RunUndefinedTexture, "Undefined texture while running event '%@'", {Part::EventName}, 1},
    {RunTriggeringFailed, "Triggering failed while running event '%@'", {Part::EventName}, 1},
    {RunMissingAssociation, "Cannot find an associated event for '%@' while running event '%@'",
     {Part::Info, Part::EventName}, 2},
    {RunMissingCondition, "Cannot find an event for the condition '%@' while running event '%@'",
     {Part::Info, Part::EventName}, 2},
    {RunMissedFrames, "%@ missed frames occurred while running event '%@'", {Part::Info, Part::EventName}, 2},
    {RunNestedTimeline, "Cannot run the timeline event embedded in timeline event '%@'", {Part::EventName}, 1},
    {RunUnknownError, "Unknown error while running event '%@'", {Part::EventName}, 1},
    {MethodInvalidResponseCount, "Error in Method event '%@': number of provided responses (%@) is not valid",
     {Part::EventName, Part::Info}, 2},
};

// 0x905 reported without the associated event's name.
constexpr MessageRow kMissingAssociationWarning{
    RunMissingAssociation, "Warning: Missing association while running event '%@'", {Part::EventName}, 1};

// Any code without a row; the code is written in hexadecimal.
constexpr std::string_view kUnknownCodeFormat = "Unknown error (0xs%x) for event '%@'!";

// The expression error codes carried by 0x402 read as the evaluator's own messages, except that
// here a wrong argument count names the function, and the codes the per-pixel caller sets (14 and
// above) read as unknown.
constexpr int kLastEventExpressionCode = 13;
struct ExpressionMessageOverride {
    int code;
    std::string_view text;
};
// Consulted after the evaluator's own text has been chosen, so an entry here replaces it.
constexpr ExpressionMessageOverride kExpressionMessageOverrides[] = {
    {7, "Wrong number of arguments to function"},
};
constexpr std::string_view kUnknownExpressionError = "Unknown error";

// How a missing object reads inside a message.
const QString kMissing = QStringLiteral("(null)");

// A null value gets a visible marker instead of leaving a gap in the sentence.
QString textOf(const Value& value)
{
    return value.isNull() ? kMissing : value.toString();
}

// Info that is no dictionary and a dictionary without the key both give the same marker.
QString infoEntry(const Value& info, const QString& key)
{
    return info.isDictionary() ? textOf(info.toDictionary().value(key)) : kMissing;
}

QString expressionMessage(const Value& info)
{
    const Value code = info.isDictionary() ? info.toDictionary().value(QStringLiteral("ErrorCode")) : Value();
    // An absent code counts as 0, which lies outside the known range and so reads as the unknown
    // error.
    const int index = code.isNull() ? 0 : code.toInt();
    std::string_view text = kUnknownExpressionError;
    // Codes start at 1 and the message array at 0: code 1 reads ErrMsgs[0] and code 13 reads
    // ErrMsgs[12]. The range test also keeps the index inside that stretch of the array.
    if (index >= 1 && index <= kLastEventExpressionCode)
        text = ErrMsgs[index - 1];
    for (const ExpressionMessageOverride& entry : kExpressionMessageOverrides)
        if (entry.code == index)
            text = entry.text;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString valueOf(Part part, const QString& eventName, const Value& info)
{
    switch (part) {
    case Part::EventName: return eventName;
    case Part::Info: return textOf(info);
    case Part::InfoEvent: return infoEntry(info, QStringLiteral("Event"));
    case Part::InfoDevice: return infoEntry(info, QStringLiteral("Device"));
    case Part::InfoExpression: return infoEntry(info, QStringLiteral("Expression"));
    case Part::ExpressionMessage: return expressionMessage(info);
    // The number is formatted here because fillFormat ignores the precision in a placeholder; a
    // maximum of 0.85 becomes "85.0".
    case Part::MaximumContrastPercent: return QString::asprintf("%.1f", double(getMaximumContrast()) * 100.0);
    }
    return {};
}

// Fills the placeholders of a format ("%@", "%.1f", "%x": each takes the next value, already written
// as text) and turns "%%" into "%".
QString fillFormat(std::string_view format, std::span<const QString> values)
{
    QString message;
    std::size_t next = 0;
    // One pass over the format alone: inserted values are not scanned again, so a percent sign in
    // an event name appears as it is. The format is copied byte by byte as Latin-1, so its text
    // should stay within ASCII.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            message += QLatin1Char(format[i]);
            continue;
        }
        // Tested before the placeholders, because a doubled percent sign must not use up a value.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            message += QLatin1Char('%');
            ++i;
            continue;
        }
        // Skips precision and other characters up to the conversion letter. For "%.1f" the index
        // passes '.' and '1', the step after the loop lands on 'f', and the outer loop moves
        // beyond it. The cast is needed because isalpha is undefined for negative char values.
        while (i + 1 < format.size() && format[i + 1] != '@' && !std::isalpha((unsigned char)format[i + 1]))
            ++i;
        ++i;
        // A placeholder without a value left is dropped from the message.
        if (next < values.size())
            message += values[next++];
    }
    return message;
}

const MessageRow* rowFor(long code, const Value& info)
{
    // Must come before the table search, which would find the ordinary row for this code and print
    // the missing marker as the name of the associated event.
    if (code == RunMissingAssociation && info.isNull())
        return &kMissingAssociationWarning;
    for (const MessageRow& row : kMessages)
        if (row.code == code)
            return &row;
    return nullptr;
}

}  // namespace

QString ConversionErrorMsgWithInfo(long code, const QString& eventName, const Value& info)
{
    const MessageRow* row = rowFor(code, info);
    if (!row) {
        // The values stand in the order of the general format, code first. Narrowing to 32
        // unsigned bits keeps a negative code from being written with a minus sign.
        const QString values[] = {QString::number(quint32(code), 16), eventName};
        return fillFormat(kUnknownCodeFormat, values);
    }
    std::array<QString, 3> values;
    for (int i = 0; i < row->partCount; ++i)
        values[std::size_t(i)] = valueOf(row->parts[std::size_t(i)], eventName, info);
    // The span covers only the entries filled above, and it points into the local array, which
    // outlives the call.
    return fillFormat(row->format, std::span<const QString>(values.data(), std::size_t(row->partCount)));
}

// Passes a null info, so placeholders that depend on it show the missing marker, an expression
// error reads as unknown, and a missing association takes its shorter warning.
QString ConversionErrorMsg(long code, const QString& eventName)
{
    return ConversionErrorMsgWithInfo(code, eventName, Value());
}

}  // namespace tp
