// Syntax check of expression texts as typed in the editors and property sheets, without
// evaluating them: statements, assignments, operands, calls, groups and the bracketed variables of
// parameter formats ('[n:-1]').

#include "model/expression/ExpressionEval.h"
#include "model/values/StringExtensions.h"

#include <QStringList>

namespace tp {

namespace {

// The character sets of the check, made once.
struct SyntaxSets {
    QString startSet = QStringLiteral("(");
    QString endSet = QStringLiteral(")");
    QString unitOpSet = QStringLiteral("-+!");
    QString binaryOpSet = QStringLiteral("*+-/%^&|<>") + QChar(0x2264) + QChar(0x2265) + QChar(0x2260) +
                          QChar(0x2248);
    QString bracketsSet = QStringLiteral("[]");
    QString unitminusOpSet = QStringLiteral("-");
};

const SyntaxSets& sets()
{
    static const SyntaxSets instance;
    return instance;
}

qsizetype firstOf(const QString& text, const QString& set, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (set.contains(text[i]))
            return i;
    return -1;
}

bool checkValueSyntax(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar ch : text)
        if (!(ch.isDigit() && ch.unicode() < 128) && ch != u'.')
            return false;
    return true;
}

bool checkVarSyntax(const QString& text)
{
    if (text.startsWith(u'[') && text.endsWith(u']')) {
        qsizetype start = 0, end = text.size();
        while (start < end && text[start] == u'[')
            ++start;
        while (end > start && text[end - 1] == u']')
            --end;
        const QStringList parts = text.mid(start, end - start).split(u':');
        if (parts.size() == 1)
            return checkVarSyntax(parts[0]);
        if (parts.size() == 2) {
            QString number = parts[1];
            if (number.startsWith(sets().unitminusOpSet))
                number.remove(0, 1);
            return checkVarSyntax(parts[0]) && checkValueSyntax(number);
        }
        return false;
    }
    QString name = text;
    if (name.startsWith(u'$'))
        name.remove(0, 1);
    name = stringWithoutAccents(name);
    if (name.isEmpty())
        return false;
    for (QChar ch : name) {
        const char16_t u = ch.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                             u == '_' || sets().bracketsSet.contains(ch);
        if (!allowed)
            return false;
    }
    return true;
}

bool checkOperandSyntax(const QString& s);

// Index of the ")" closing the "(" at open, or -1.
qsizetype closingParenthesis(const QString& s, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        if (sets().startSet.contains(s[i]))
            ++depth;
        else if (sets().endSet.contains(s[i]) && --depth == 0)
            return i;
    }
    return -1;
}

// Arguments are found by joining comma-separated pieces until the joined text is an operand, so
// the commas of nested calls stay inside their argument.
bool checkArguments(const QString& inside)
{
    QString argument;
    bool pending = false;
    bool lastPassed = false;
    for (const QString& piece : inside.split(u',')) {
        argument = pending ? argument + u',' + piece : piece;
        lastPassed = checkOperandSyntax(argument);
        pending = !lastPassed;
    }
    return lastPassed;
}

bool checkBinaryOperation(const QString& s)
{
    qsizetype b = firstOf(s, sets().binaryOpSet);
    if (b < 0)
        return checkValueSyntax(s) || checkVarSyntax(s);
    const QString before = s.left(b);
    if (before.startsWith(u'[') && before.endsWith(u':')) {
        b = firstOf(s, sets().binaryOpSet, b + 1);
        if (b < 0)
            return checkValueSyntax(s) || checkVarSyntax(s);
    }
    if (b == 0 || b == s.size() - 1)
        return false;
    return checkOperandSyntax(s.left(b)) && checkOperandSyntax(s.mid(b + 1));
}

bool checkOperandSyntax(const QString& s)
{
    if (!s.isEmpty() && sets().unitOpSet.contains(s[0]))
        return s.size() > 1 && checkOperandSyntax(s.mid(1));
    const qsizetype open = firstOf(s, sets().startSet);
    if (open < 0)
        return checkBinaryOperation(s);
    const qsizetype firstClose = firstOf(s, sets().endSet);
    if (firstClose >= 0 && firstClose < open)
        return false;
    const bool isGroup = open == 0;
    const bool isCall = !isGroup && checkVarSyntax(s.left(open));
    if (!isCall && !isGroup)
        return checkBinaryOperation(s);
    const qsizetype close = closingParenthesis(s, open);
    if (close < 0)
        return false;
    const QString inside = s.mid(open + 1, close - open - 1);
    if (!(isGroup ? checkOperandSyntax(inside) : checkArguments(inside)))
        return false;
    if (close == s.size() - 1)
        return true;
    const QString rest = s.mid(close + 1);
    return sets().binaryOpSet.contains(rest[0]) && rest.size() > 1 && checkOperandSyntax(rest.mid(1));
}

bool checkExpSyntax(const QString& statement)
{
    const QStringList parts = statement.split(u'=');
    if (parts.size() == 2)
        return checkVarSyntax(parts[0]) && checkOperandSyntax(parts[1]);
    if (parts.size() == 1)
        return checkOperandSyntax(parts[0]);
    return false;
}

}  // namespace

int checkExpressionSyntax(const QString& text)
{
    QString compact = text;
    compact.remove(u' ');
    compact.remove(u'\t');
    for (const QString& statement : compact.split(u';', Qt::SkipEmptyParts))
        if (!checkExpSyntax(statement))
            return 0;
    return 1;
}

}  // namespace tp
