#pragma once
// The rewriting of a stimulus expression of the language into GLSL statements: number literals
// become float literals, comparisons are cast to float, and the operators that GLSL lacks ("^" and
// "%") become calls. The callers remove every blank from the expression first.
//
// The rewriting reads the text as the language does: a number literal is the language's run of
// digits and dots, a sign right after an operator belongs to the operand that follows it (also in
// front of "^", which binds looser than a sign: -x^2 is (-x)^2), and an operand may be a call
// or run to the edge of its statement.

#include "model/values/PropertyList.h"

#include <QString>

namespace tp {

// Characters after which a number may start, and before which a left operand of "^" or "%" starts.
inline constexpr char16_t kLeftStopSet[] = u"=(*+-/%^&|<>\u2264\u2265\u2260\u2248,";
// Characters before which a right operand of "^" or "%" ends.
inline constexpr char16_t kRightStopSet[] = u")*+-/%^&|<>\u2264\u2265\u2260\u2248,";
// Characters that make a statement's right side a comparison.
inline constexpr char16_t kComparisonSet[] = u"&|<>\u2264\u2265\u2260\u2248";

// True when the whole text reads as one floating-point number: blanks before and after, a sign,
// digits with a fraction, an exponent.
bool isNumeric(const QString& text);

// The expression with its number literals written as GLSL float literals: "%f" (six decimals)
// when that keeps the number's single-precision value, else the shortest form that keeps it. A
// literal starts at the beginning or after a character of kLeftStopSet and is a run of digits and
// dots with an optional exponent (1e-7, 2E+3); the character that ends it is copied and another
// literal may follow it at once. Digits inside names (x2) stay.
QString convertIntToFloatString(const QString& expression);

// Per statement (split at ";"): a statement "left=right" whose right side holds a comparison
// becomes "left=float(right)" with the comparisons and logical operators written the GLSL way
// ("≤" "<=", "≥" ">=", "≠" "!=", "≈" "==", "&" "&&", "|" "||"); then "^" and "%" become calls
// (replaceOperatorWithFunction with "pow" and "mod"). A statement with more than one "=" gets no
// cast.
QString castBooleanToFloat(const QString& expression);

// Every occurrence of the one-character operator, the last first, rewritten as a call of the
// function with the operand on its left and the operand on its right: a^b is pow(a,b), e^x
// exp(x), a%b mod(a,b). An operand is a parenthesised group, a call, or the text up to the
// nearest stop character or edge of the statement, with a sign in front of it when that sign
// follows an operator. The rewriting stops, returning the text reached so far, when an operand is
// missing or a group has no partner.
QString replaceOperatorWithFunction(const QString& expression, QChar operatorCharacter, const QString& functionName);

// The text with every bracketed variable ("[name]" or "[name:default]") replaced by its name
// ("TIME" written "time", "DURATION" "duration"); the default (0 without one) is stored under that
// name in variables unless they already hold a non-zero value there.
QString cleanParameter(const QString& parameter, Dictionary& variables);

// The statements of a translated expression with the language's function calls named as the
// function library names them, where a GLSL built-in of the language's name means something else
// (pow, the "%" remainder, sign, round). error names the first function or random constant that a
// fragment cannot compute (Fourier, row, reduction and random functions), or is the language's
// syntax error naming the first character its reader does not take (a letter outside ASCII among
// them); the text is then unusable.
struct LibraryCalls {
    QString text;
    QString error;
};
LibraryCalls callLibraryFunctions(const QString& statements);

}  // namespace tp
