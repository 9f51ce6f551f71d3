#include "stimuli/shader/GLSLTranslation_p.h"

#include "model/expression/ExpressionContext.h"
#include "model/expression/ExpressionEval.h"
#include "model/expression/ExpressionFunctions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace tp {

namespace {

template <std::size_t N> bool isOneOf(QChar ch, const char16_t (&set)[N])
{
    for (std::size_t k = 0; k + 1 < N; ++k)
        if (ch.unicode() == set[k])
            return true;
    return false;
}

bool isLeftStop(QChar ch) { return isOneOf(ch, kLeftStopSet); }
bool isRightStop(QChar ch) { return isOneOf(ch, kRightStopSet); }
bool isStatementEdge(QChar ch) { return ch == u';'; }
bool isAsciiDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }
bool isSign(QChar ch) { return ch == u'+' || ch == u'-'; }
bool isNameStart(QChar ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'_'; }
bool isNameCharacter(QChar ch) { return isNameStart(ch) || isAsciiDigit(ch); }
// The characters the language's reader takes; any other is a syntax error there.
constexpr char16_t kLanguageSigns[] = u"+-*/%^(),=<>&|!;. \t\u2264\u2265\u2260\u2248";
bool isLanguageCharacter(QChar ch) { return isNameCharacter(ch) || isOneOf(ch, kLanguageSigns); }
// The language reads a number as a run of digits and dots.
bool isNumberCharacter(QChar ch) { return isAsciiDigit(ch) || ch == u'.'; }
bool isBlank(QChar ch) { return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r'; }

// Where the exponent ("e" or "E", a sign, digits) that starts at i ends; i when there is none.
qsizetype exponentEnd(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    if (i >= n || (text[i] != u'e' && text[i] != u'E'))
        return i;
    qsizetype k = i + 1;
    if (k < n && isSign(text[k]))
        ++k;
    const qsizetype digits = k;
    while (k < n && isAsciiDigit(text[k]))
        ++k;
    return k > digits ? k : i;
}

// The value of a run of digits and dots with its exponent: the run's leading number (1.2.3 reads
// 1.2), scaled by the exponent.
float languageNumber(const QString& run, const QString& exponent)
{
    const qsizetype secondDot = run.indexOf(u'.', run.indexOf(u'.') + 1);
    const QString mantissa = secondDot < 0 ? run : run.left(secondDot);
    return float(expr::leadingNumber((mantissa + exponent).toLatin1().constData()));
}

QString characters(const char* first, const char* last) { return QString::fromLatin1(first, last - first); }

// "%f" when its six decimals keep the value (so 2 is "2.000000"), else the shortest text that
// keeps it ("1e-07"), always with a fraction or an exponent so that GLSL reads a float.
QString floatLiteral(float value)
{
    // A number beyond single precision reads as infinity in the language; GLSL has no name for
    // it, and a literal beyond the range reads the same there.
    if (!std::isfinite(value))
        return QStringLiteral("1e39");
    char text[128];
    const auto fixed = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, 6);
    float back = 0.0f;
    std::from_chars(text, fixed.ptr, back);
    if (back == value)
        return characters(text, fixed.ptr);
    const auto shortest = std::to_chars(std::begin(text), std::end(text), value);
    QString literal = characters(text, shortest.ptr);
    if (!literal.contains(u'.') && !literal.contains(u'e'))
        literal += QStringLiteral(".0");
    return literal;
}

// The "(" that pairs with the ")" at close, or -1.
qsizetype openingParenthesis(const QString& text, qsizetype close)
{
    int depth = 0;
    for (qsizetype k = close; k >= 0; --k) {
        if (text[k] == u')')
            ++depth;
        else if (text[k] == u'(' && --depth == 0)
            return k;
    }
    return -1;
}

// The ")" that pairs with the "(" at open, or -1.
qsizetype closingParenthesis(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype k = open; k < text.size(); ++k) {
        if (text[k] == u'(')
            ++depth;
        else if (text[k] == u')' && --depth == 0)
            return k;
    }
    return -1;
}

// Where the operand left of the operator at i starts, or -1 when there is none (or its group has
// no partner): a group, with the name of the function it calls; else the text after the nearest
// stop character, or from the statement's start. A sign that follows an operator or opens the
// statement is part of it, as the language reads -x^2 as (-x)^2.
qsizetype leftOperandStart(const QString& text, qsizetype i)
{
    qsizetype start = i;
    if (i > 0 && text[i - 1] == u')') {
        start = openingParenthesis(text, i - 1);
        if (start < 0)
            return -1;
        while (start > 0 && isNameCharacter(text[start - 1]))
            --start;
    } else {
        while (start > 0 && !isLeftStop(text[start - 1]) && !isStatementEdge(text[start - 1]))
            --start;
    }
    if (start > 0 && isSign(text[start - 1])
        && (start == 1 || isLeftStop(text[start - 2]) || isStatementEdge(text[start - 2])))
        --start;
    return start == i ? -1 : start;
}

// Where the operand right of the operator at i ends (one past it), or -1 when there is none: an
// optional sign, then a group, a call, or the text up to the nearest stop character or the
// statement's end.
qsizetype rightOperandEnd(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    qsizetype k = i + 1;
    if (k < n && isSign(text[k]))
        ++k;
    qsizetype nameEnd = k;
    while (nameEnd < n && isNameCharacter(text[nameEnd]))
        ++nameEnd;
    if (nameEnd < n && text[nameEnd] == u'(') {
        const qsizetype close = closingParenthesis(text, nameEnd);
        return close < 0 ? -1 : close + 1;
    }
    qsizetype end = k;
    while (end < n && !isRightStop(text[end]) && !isStatementEdge(text[end]))
        ++end;
    return end == k ? -1 : end;
}

QString castComparison(const QString& statement)
{
    const QStringList sides = statement.split(u'=');
    if (sides.size() != 2 || !std::any_of(sides[1].begin(), sides[1].end(), [](QChar ch) {
            return isOneOf(ch, kComparisonSet);
        }))
        return statement;
    QString right = sides[1];
    right.replace(QChar(0x2264), QStringLiteral("<="))
        .replace(QChar(0x2265), QStringLiteral(">="))
        .replace(QChar(0x2260), QStringLiteral("!="))
        .replace(QChar(0x2248), QStringLiteral("=="))
        .replace(u'&', QStringLiteral("&&"))
        .replace(u'|', QStringLiteral("||"));
    return QStringLiteral("%1=float(%2)").arg(sides[0], right);
}

// The language's functions whose GLSL built-in namesake computes something else, and the
// library's function that computes the language's meaning. "mod" is what "%" became.
struct LibraryName {
    const char* language;
    const char* library;
};
constexpr LibraryName kLibraryNames[] = {
    {"pow", "_pow"},        // a negative base with a whole exponent
    {"mod", "_fmod"},       // the remainder keeps the sign of the dividend
    {"sign", "_sign"},      // sign(0) is 1
    {"round", "_roundeven"},  // per pixel, halves go to the even neighbour
};

// The constants whose value is drawn anew at every reading.
constexpr const char* kRandomConstants[] = {"irand", "rnd"};

QString libraryName(const QString& name)
{
    for (const LibraryName& row : kLibraryNames)
        if (name == QLatin1String(row.language))
            return QString::fromLatin1(row.library);
    return name;
}

// A function a fragment can compute: its per-pixel form reads only the same pixel of its
// arguments.
bool isPointwise(const FunctionEntry& function)
{
    return function.reach == Reach::Pixel && function.vector != nullptr;
}

QString noShaderForm(const QString& name)
{
    return QStringLiteral("'%1' has no GLSL form: Fourier, row, reduction and random functions are computed on the "
                          "processor only")
        .arg(name);
}

// The language's answer to a character it does not read, naming the whole character.
QString syntaxError(const QString& text, qsizetype i)
{
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return QStringLiteral("%1: %2").arg(QLatin1String(ErrMsgs[0]), text.mid(i, pair ? 2 : 1));
}

}  // namespace

bool isNumeric(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && isSign(text[i]))
        ++i;
    qsizetype digits = 0;
    for (; i < n && isAsciiDigit(text[i]); ++i)
        ++digits;
    if (i < n && text[i] == u'.')
        for (++i; i < n && isAsciiDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && isSign(text[j]))
            ++j;
        const qsizetype exponentStart = j;
        while (j < n && isAsciiDigit(text[j]))
            ++j;
        if (j > exponentStart)
            i = j;
    }
    while (i < n && isBlank(text[i]))
        ++i;
    return i == n;
}

QString convertIntToFloatString(const QString& expression)
{
    const qsizetype n = expression.size();
    QString converted;
    converted.reserve(n * 2);
    bool afterOperator = true;
    for (qsizetype i = 0; i < n;) {
        const QChar ch = expression[i];
        if (afterOperator && isNumberCharacter(ch)) {
            qsizetype runEnd = i;
            while (runEnd < n && isNumberCharacter(expression[runEnd]))
                ++runEnd;
            qsizetype end = exponentEnd(expression, runEnd);
            const QString exponent = expression.mid(runEnd, end - runEnd);
            converted += floatLiteral(languageNumber(expression.mid(i, runEnd - i), exponent));
            if (end < n)
                converted += expression[end++];
            i = end;
            continue;
        }
        converted += ch;
        afterOperator = isLeftStop(ch);
        ++i;
    }
    return converted;
}

QString castBooleanToFloat(const QString& expression)
{
    QStringList statements = expression.split(u';');
    for (QString& statement : statements) {
        statement = castComparison(statement);
        statement = replaceOperatorWithFunction(statement, u'^', QStringLiteral("pow"));
        statement = replaceOperatorWithFunction(statement, u'%', QStringLiteral("mod"));
    }
    return statements.join(u';');
}

QString replaceOperatorWithFunction(const QString& expression, QChar operatorCharacter, const QString& functionName)
{
    QString text = expression;
    // Each pass removes one operator; the bound also holds when the name holds the operator.
    for (qsizetype passes = expression.count(operatorCharacter); passes > 0; --passes) {
        const qsizetype i = text.lastIndexOf(operatorCharacter);
        if (i < 0)
            break;
        const qsizetype start = leftOperandStart(text, i);
        const qsizetype end = start < 0 ? -1 : rightOperandEnd(text, i);
        if (end < 0)
            break;
        const QString operand = text.mid(start, i - start);
        QString head = text.left(start);
        if (operatorCharacter == u'^')
            head += operand == QLatin1String("e") ? QStringLiteral("exp(") : QStringLiteral("pow(%1,").arg(operand);
        else
            head += QStringLiteral("%1(%2,").arg(functionName, operand);
        text = head + text.mid(i + 1, end - i - 1) + u')' + text.mid(end);
    }
    return text;
}

QString cleanParameter(const QString& parameter, Dictionary& variables)
{
    QString cleaned;
    qsizetype i = 0;
    while (i < parameter.size()) {
        const qsizetype open = parameter.indexOf(u'[', i);
        const qsizetype close = open < 0 ? -1 : parameter.indexOf(u']', open);
        if (close < 0) {
            cleaned += parameter.mid(i);
            break;
        }
        cleaned += parameter.mid(i, open - i);
        const QString inner = parameter.mid(open + 1, close - open - 1);
        const qsizetype colon = inner.indexOf(u':');
        QString name = colon < 0 ? inner : inner.left(colon);
        if (name == QLatin1String("TIME") || name == QLatin1String("DURATION"))
            name = name.toLower();
        const double fallback = colon < 0 ? 0.0 : doubleValueOf(inner.mid(colon + 1));
        if (!(variables.contains(name) && variables.doubleValue(name) != 0.0))
            variables.setValue(name, fallback);
        cleaned += name;
        i = close + 1;
    }
    return cleaned;
}

LibraryCalls callLibraryFunctions(const QString& statements)
{
    LibraryCalls calls;
    const qsizetype n = statements.size();
    calls.text.reserve(n + 16);
    for (qsizetype i = 0; i < n;) {
        const QChar ch = statements[i];
        const bool startsName = isNameStart(ch) && (i == 0 || !isNameCharacter(statements[i - 1]))
                                && (i == 0 || statements[i - 1] != u'.');
        if (!startsName) {
            if (!isLanguageCharacter(ch) && calls.error.isEmpty())
                calls.error = syntaxError(statements, i);
            calls.text += ch;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && isNameCharacter(statements[end]))
            ++end;
        const QString name = statements.mid(i, end - i);
        // The language reads its texts in lower case.
        const QString lower = name.toLower();
        if (end < n && statements[end] == u'(') {
            const FunctionEntry* function = findFunction(lower.toLatin1().constData());
            if (function && !isPointwise(*function) && calls.error.isEmpty())
                calls.error = noShaderForm(lower);
            calls.text += function || lower == QLatin1String("mod") ? libraryName(lower) : name;
        } else {
            for (const char* constant : kRandomConstants)
                if (lower == QLatin1String(constant) && calls.error.isEmpty())
                    calls.error = noShaderForm(lower);
            calls.text += name;
        }
        i = end;
    }
    return calls;
}

}  // namespace tp
