#pragma once
// The grammar of property strings: every numeric property of an event, a method or a run variable
// is text that parses into a format dictionary whose "FormatType" is "Float", "Variable",
// "Expression", "Multiple", "Range", "Sequence" or "Association". Editors, events, the run's
// variables and the parameter evaluators all read formats through these functions.

#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

// The codes of whatIsParameter.
enum ParameterKind : int {
    NotAPlainParameter = 0,
    SingleNumber = 3,
    SingleVariable = 4,
    SeveralNumbers = 6,
};

// A parenthesised modifier split off a text: its inner text and the rest of the text.
struct ParenthesisedModifier {
    QString inner;
    QString rest;
};

// The format dictionary of a property text, or nothing when the text is null or fits no format
// (logged "unknown format(...)"). A non-string value is parsed from its description. variables is
// the run's variable store (bracketed names as keys), or null.
std::optional<Dictionary> getVariableFormat(const Value& text, const Dictionary* variables = nullptr);

// True when the text, comments removed and the given variables declared, is valid syntax of the
// expression language. The empty text is an expression.
bool isExpression(const QString& text, const Dictionary* variables = nullptr);

// Classifies a text: one number, several numbers, one bracketed variable filling the text, or
// anything else.
int whatIsParameter(const QString& text);

// «3(0.5)» -> {inner "0.5", rest "3"}; nothing unless the text ends with a parenthesised part
// that follows a non-empty head.
std::optional<ParenthesisedModifier> ParenthesesSuffix(const QString& text);
// «(0.3)2» -> {inner "0.3", rest "2"}; nothing unless the text begins with a parenthesised part
// followed by a non-empty tail.
std::optional<ParenthesisedModifier> ParenthesesPrefix(const QString& text);

// True when a time-varying format depends on values that may change from trial to trial, so that
// its samples must be made again for every trial.
bool isVariableBasedTimeVarying(const Dictionary& format);

// The item at "Index" of a "Sequence" format, the index then moving to the next item (wrapping);
// nothing for an empty sequence. The format is changed in place, so a kept sequence runs on.
std::optional<float> advanceSequence(Dictionary format);

// True for a run variable's record that is a constant session value: a "Float" format marked
// "VariableType" = "Independent". Its "Value" holds for the whole run.
bool isIndependentConstant(const Value& record);

// The expression text with every whole identifier equal to name (letter case ignored, as the
// language ignores it) replaced: "a" is replaced in "2*a" but not in "tan(x)" or "a_b".
QString replaceIdentifier(const QString& expression, const QString& name, const QString& replacement);

// Names of the format types and keys, shared by every reader of formats.
namespace format {
inline const QString kFormatType = QStringLiteral("FormatType");
inline const QString kValue = QStringLiteral("Value");
inline const QString kValues = QStringLiteral("Values");
inline const QString kDefaultValue = QStringLiteral("DefaultValue");
inline const QString kVarsList = QStringLiteral("VarsList");
inline const QString kDefaultValues = QStringLiteral("DefaultValues");
inline const QString kIndex = QStringLiteral("Index");
inline const QString kMin = QStringLiteral("Min");
inline const QString kMax = QStringLiteral("Max");
inline const QString kSpeed = QStringLiteral("Speed");
inline const QString kDuration = QStringLiteral("Duration");
inline const QString kProbability = QStringLiteral("Probability");
inline const QString kCopy = QStringLiteral("Copy");
inline const QString kVariableType = QStringLiteral("VariableType");
inline const QString kIndependent = QStringLiteral("Independent");

inline const QString kFloat = QStringLiteral("Float");
inline const QString kVariable = QStringLiteral("Variable");
inline const QString kExpression = QStringLiteral("Expression");
inline const QString kMultiple = QStringLiteral("Multiple");
inline const QString kRange = QStringLiteral("Range");
inline const QString kSequence = QStringLiteral("Sequence");
inline const QString kAssociation = QStringLiteral("Association");

// Maps a random() draw to [0, 1) in single precision: 2^-31, not 1/(2^31 - 1).
inline constexpr float kRandomDrawScale = 4.656613e-10f;

// The default text of a variable written without one.
inline const QString kNoDefault = QStringLiteral("0.");

inline QString typeOf(const Dictionary& format) { return format.stringValue(kFormatType); }
}  // namespace format

}  // namespace tp
