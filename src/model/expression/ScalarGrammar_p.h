#pragma once
// The grammar of the scalar expression language, written once for its two users: the evaluator,
// which computes as it reads, and the program compiler, which records what it reads as
// instructions to run later. Both see exactly the same tokens in the same order, so a compiled
// program performs the same operations, reads and draws as the evaluator would.
// Private to the evaluators; callers use ExpressionEval.h and ScalarProgram.h.
//
// Actions supplies the value type and what each construct does:
//   number(float), read(name), unary(op, a), binary(op, a, b), call(function, arguments),
//   assign(name, value), remove(name)
// where op is the delimiter byte of the operator.

#include "model/expression/ExpressionContext.h"

#include <cmath>

namespace tp::expr {

inline float truth(bool b) { return b ? 1.0f : 0.0f; }

// The unary operators '+', '-' and '!'.
inline float applyUnary(char op, float a)
{
    switch (op) {
    case '-': return -a;
    case '!': return truth(a == 0.0f);
    default: return a;
    }
}

// The binary operators by delimiter byte: 0 with the result, or 3 for a division by zero.
inline int applyBinary(char op, float a, float b, float& result)
{
    switch (op) {
    case '&': result = truth(a > 0.0f && b > 0.0f); return 0;
    case '|': result = truth(a > 0.0f || b > 0.0f); return 0;
    case kAlmostEqual: result = truth(a == b); return 0;
    case kNotEqual: result = truth(a != b); return 0;
    case '<': result = truth(a < b); return 0;
    case '>': result = truth(a > b); return 0;
    case kLessEqual: result = truth(a <= b); return 0;
    case kGreaterEqual: result = truth(a >= b); return 0;
    case '+': result = a + b; return 0;
    case '-': result = a - b; return 0;
    case '*': result = a * b; return 0;
    case '^': result = float(std::pow(double(a), double(b))); return 0;
    default:
        if (b == 0.0f)
            return 3;
        result = op == '/' ? a / b : float(std::fmod(double(a), double(b)));
        return 0;
    }
}

// Recursive descent over the tokens; levels as in the language's precedence table, each reading
// one token ahead. A token no level accepts ends the statement.
template <typename Actions> class ScalarGrammar {
public:
    using Value = typename Actions::Value;

    ScalarGrammar(ExpressionContext& c, Actions& actions) : c(c), actions(actions) {}

    // One statement; answers true for an assignment (or a removal).
    bool level1(Value& value)
    {
        if (c.currenttype == IdentifierToken && nextCharacterIs(c, '=')) {
            char name[kMaxNameLength + 1];
            copyName(name, c.token);
            Parse(c);
            Parse(c);
            if (tokenIsEmpty(c)) {
                value = actions.remove(name);
                return true;
            }
            value = actions.assign(name, level2());
            return true;
        }
        value = level2();
        return false;
    }

private:
    bool delimiterIs(char ch) const { return tokenIs(c, ch); }

    // Reads the delimiter that was just recognised and moves past it.
    char takeOperator()
    {
        const char op = c.token[0];
        Parse(c);
        return op;
    }

    Value level2()
    {
        Value a = level3();
        while (delimiterIs('&') || delimiterIs('|')) {
            const char op = takeOperator();
            a = actions.binary(op, a, level3());
        }
        return a;
    }

    Value level3()
    {
        Value a = level4();
        if (delimiterIs(kAlmostEqual) || delimiterIs(kNotEqual)) {
            const char op = takeOperator();
            a = actions.binary(op, a, level4());
        }
        return a;
    }

    Value level4()
    {
        Value a = level5();
        if (delimiterIs('<') || delimiterIs('>') || delimiterIs(kLessEqual) || delimiterIs(kGreaterEqual)) {
            const char op = takeOperator();
            a = actions.binary(op, a, level5());
        }
        return a;
    }

    Value level5()
    {
        Value a = level6();
        while (delimiterIs('+') || delimiterIs('-')) {
            const char op = takeOperator();
            a = actions.binary(op, a, level6());
        }
        return a;
    }

    Value level6()
    {
        Value a = level7();
        while (delimiterIs('*') || delimiterIs('/') || delimiterIs('%')) {
            const char op = takeOperator();
            a = actions.binary(op, a, level7());
        }
        return a;
    }

    Value level7()
    {
        Value a = level8();
        if (delimiterIs('^')) {
            const char op = takeOperator();
            a = actions.binary(op, a, level8());
        }
        return a;
    }

    Value level8()
    {
        if (delimiterIs('+') || delimiterIs('-') || delimiterIs('!')) {
            const char op = takeOperator();
            return actions.unary(op, primary());
        }
        return primary();
    }

    Value primary()
    {
        if (delimiterIs('('))
            return readGroup<Value>(c, [this](Value& value) { level1(value); });
        if (c.currenttype == NumberToken) {
            const Value value = actions.number(float(leadingNumber(c.token)));
            Parse(c);
            return value;
        }
        if (c.currenttype == IdentifierToken) {
            if (nextCharacterIs(c, '('))
                return call();
            const Value value = actions.read(c.token);
            Parse(c);
            return value;
        }
        raiseError(c, 1);
    }

    Value call()
    {
        Value arguments[6] = {};
        const FunctionEntry& function = readCall(c, arguments, [this](Value& value) { level1(value); });
        return actions.call(function, arguments);
    }

    ExpressionContext& c;
    Actions& actions;
};

}  // namespace tp::expr
