// Syntax check of expression texts as typed in the editors and property sheets, without
// evaluating them: statements, assignments, operands, calls, groups and the bracketed variables of
// parameter formats ('[n:-1]').
//
// An operand is read from the left: unary signs; then a group "(...)" or a call "name(...)" with
// what may follow it, or else the text up to its first binary operator (the left side, a number
// or a name) and the operand after it. The check runs in time linear in the text: every position
// is looked at a bounded number of times, with the next parenthesis, operator and the matching
// parenthesis found in tables made once per statement. It runs on every property text, so long
// or hostile texts must not cost more than their length; nesting deeper than the evaluators take
// (parentheses, calls and signs) is invalid.

#include "model/expression/ExpressionContext.h"
#include "model/expression/ExpressionEval.h"
#include "model/values/StringExtensions.h"

#include <QStringList>

#include <vector>

namespace tp {

namespace {

bool isUnaryOperator(QChar ch)
{
    return ch == u'-' || ch == u'+' || ch == u'!';
}

bool isBinaryOperator(QChar ch)
{
    switch (ch.unicode()) {
    case u'*': case u'+': case u'-': case u'/': case u'%': case u'^': case u'&': case u'|': case u'<': case u'>':
    case 0x2264: case 0x2265: case 0x2260: case 0x2248:
        return true;
    default:
        return false;
    }
}

bool isNameCharacter(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '[' ||
           u == ']';
}

// A character of a name as the check reads it: accented letters count as their plain letters.
bool isNameCharacterFolded(QChar ch)
{
    if (ch.unicode() < 128)
        return isNameCharacter(ch);
    const QString folded = stringWithoutAccents(QString(ch));
    return folded.size() == 1 && isNameCharacter(folded[0]);
}

// One statement's side of an assignment, with the tables that make every question about it take
// constant time.
class OperandCheck {
public:
    explicit OperandCheck(QStringView text) : s(text)
    {
        const qsizetype n = s.size();
        nextOpen.assign(std::size_t(n + 1), n);
        nextClose.assign(std::size_t(n + 1), n);
        nextBinary.assign(std::size_t(n + 1), n);
        closeRun.assign(std::size_t(n + 1), 0);
        colonsBefore.assign(std::size_t(n + 1), 0);
        match.assign(std::size_t(n), -1);
        for (qsizetype i = n - 1; i >= 0; --i) {
            nextOpen[std::size_t(i)] = s[i] == u'(' ? i : nextOpen[std::size_t(i + 1)];
            nextClose[std::size_t(i)] = s[i] == u')' ? i : nextClose[std::size_t(i + 1)];
            nextBinary[std::size_t(i)] = isBinaryOperator(s[i]) ? i : nextBinary[std::size_t(i + 1)];
        }
        std::vector<qsizetype> open;
        for (qsizetype i = 0; i < n; ++i) {
            colonsBefore[std::size_t(i + 1)] = colonsBefore[std::size_t(i)] + (s[i] == u':' ? 1 : 0);
            closeRun[std::size_t(i + 1)] = s[i] == u']' ? closeRun[std::size_t(i)] + 1 : 0;
            if (s[i] == u'(') {
                open.push_back(i);
            } else if (s[i] == u')' && !open.empty()) {
                match[std::size_t(open.back())] = i;
                open.pop_back();
            }
        }
    }

    bool operand(qsizetype b, qsizetype e, int depth) const;
    bool variable(qsizetype b, qsizetype e) const;

private:
    static bool value(QStringView text)
    {
        if (text.isEmpty())
            return false;
        for (QChar ch : text)
            if (!(ch.unicode() >= '0' && ch.unicode() <= '9') && ch != u'.')
                return false;
        return true;
    }
    bool plainName(qsizetype b, qsizetype e) const
    {
        if (b < e && s[b] == u'$')
            ++b;
        if (b == e)
            return false;
        for (qsizetype i = b; i < e; ++i)
            if (!isNameCharacterFolded(s[i]))
                return false;
        return true;
    }
    // The first position at or after from, below e, of a table's kind; e when there is none.
    static qsizetype first(const std::vector<qsizetype>& table, qsizetype from, qsizetype e)
    {
        return std::min(table[std::size_t(from)], e);
    }
    bool leftAndRight(qsizetype b, qsizetype e, int depth, qsizetype& rest) const;
    bool arguments(qsizetype b, qsizetype e, int depth) const;

    QStringView s;
    std::vector<qsizetype> nextOpen, nextClose, nextBinary, closeRun, colonsBefore, match;
};

// A number, a name ('$' allowed before it), or a bracketed variable '[name]' or '[name:-1]'.
bool OperandCheck::variable(qsizetype b, qsizetype e) const
{
    if (!(e - b >= 1 && s[b] == u'[' && s[e - 1] == u']'))
        return plainName(b, e);
    qsizetype start = b, end = e;
    while (start < end && s[start] == u'[')
        ++start;
    end -= std::min(closeRun[std::size_t(end)], end - start);
    const qsizetype colons = colonsBefore[std::size_t(end)] - colonsBefore[std::size_t(start)];
    if (colons == 0)
        return variable(start, end);
    if (colons > 1)
        return false;
    qsizetype colon = start;
    while (s[colon] != u':')
        ++colon;
    qsizetype number = colon + 1;
    if (number < end && s[number] == u'-')
        ++number;
    return variable(start, colon) && value(s.mid(number, end - number));
}

// The text from b on has no group or call at its start: a number or name, then a binary operator
// and the rest. rest receives where the operand after the operator starts.
bool OperandCheck::leftAndRight(qsizetype b, qsizetype e, int depth, qsizetype& rest) const
{
    qsizetype op = first(nextBinary, b, e);
    // The minus of a negative default, as in '[n:-1]', belongs to the variable.
    if (op < e && op > b && s[b] == u'[' && s[op - 1] == u':')
        op = first(nextBinary, op + 1, e);
    if (op == e) {
        rest = -1;
        return value(s.mid(b, e - b)) || variable(b, e);
    }
    if (op == b || op == e - 1)
        return false;
    rest = op + 1;
    return operand(b, op, depth);
}

// Arguments are separated by the commas outside their own parentheses; each must be an operand.
bool OperandCheck::arguments(qsizetype b, qsizetype e, int depth) const
{
    qsizetype start = b;
    for (qsizetype i = b; i < e; ++i) {
        if (s[i] == u'(' && match[std::size_t(i)] >= 0 && match[std::size_t(i)] < e) {
            i = match[std::size_t(i)];
        } else if (s[i] == u',') {
            if (!operand(start, i, depth))
                return false;
            start = i + 1;
        }
    }
    return operand(start, e, depth);
}

bool OperandCheck::operand(qsizetype b, qsizetype e, int depth) const
{
    if (depth > expr::kMaxNestingDepth)
        return false;
    for (;;) {
        // Each sign applies to the operand after it: a level of nesting like a parenthesis.
        int signs = 0;
        while (b < e && isUnaryOperator(s[b])) {
            if (e - b == 1 || depth + ++signs > expr::kMaxNestingDepth)
                return false;
            ++b;
        }
        const qsizetype open = first(nextOpen, b, e);
        const qsizetype firstClose = first(nextClose, b, e);
        if (open < e && firstClose < open)
            return false;
        const bool isGroup = open < e && open == b;
        const bool isCall = open < e && !isGroup && variable(b, open);
        if (!isGroup && !isCall) {
            qsizetype rest = -1;
            if (!leftAndRight(b, e, depth, rest))
                return false;
            if (rest < 0)
                return true;
            b = rest;
            continue;
        }
        const qsizetype close = match[std::size_t(open)];
        if (close < 0 || close >= e)
            return false;
        if (!(isGroup ? operand(open + 1, close, depth + 1) : arguments(open + 1, close, depth + 1)))
            return false;
        if (close == e - 1)
            return true;
        if (!isBinaryOperator(s[close + 1]) || e - (close + 1) <= 1)
            return false;
        b = close + 2;
    }
}

bool checkExpSyntax(QStringView statement)
{
    const qsizetype equals = statement.indexOf(u'=');
    if (equals >= 0 && statement.indexOf(u'=', equals + 1) >= 0)
        return false;
    const OperandCheck check(statement);
    if (equals < 0)
        return check.operand(0, statement.size(), 0);
    return check.variable(0, equals) && check.operand(equals + 1, statement.size(), 0);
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
