#include "model/expression/ExpressionEval.h"

#include "model/expression/ExpressionContext.h"
#include "model/expression/ExpressionFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tp {

using namespace expr;

const char* const ErrMsgs[16] = {
    "Syntax error",
    "Unbalanced parenthesis",
    "Division by zero",
    "Unknown variable",
    "Maximum variables exceeded",
    "Unrecognised function",
    "Wrong number of arguments",
    "Missing an argument",
    "Empty expression",
    "Allocation error",
    "Missing vectorial implementation",
    "Illegal operation",
    "Wrong type for some arguments",
    "Operands of different size",
    "No valid output variable",
    "Failed to load image file",
};

namespace {

ScalarVariable* findVariable(ExpressionContext& c, const char* name)
{
    for (ScalarVariable& slot : c.Vars)
        if (slot.isUsed() && std::strncmp(slot.name, name, kMaxNameLength) == 0)
            return &slot;
    return nullptr;
}

bool removeVariable(ExpressionContext& c, const char* name)
{
    ScalarVariable* slot = findVariable(c, name);
    if (!slot)
        return false;
    *slot = ScalarVariable{};
    return true;
}

// Re-assigning empties the variable's slot and stores it in the first free one.
bool SetValue(ExpressionContext& c, const char* name, float value)
{
    removeVariable(c, name);
    for (ScalarVariable& slot : c.Vars)
        if (!slot.isUsed()) {
            copyName(slot.name, name);
            slot.value = value;
            return true;
        }
    return false;
}

// Recursive descent over the tokens; levels as in the language's precedence table, each reading
// one token ahead. A token no level accepts ends the statement.
class ScalarEvaluator {
public:
    explicit ScalarEvaluator(ExpressionContext& c) : c(c) {}

    // One statement; answers true for an assignment (or a removal).
    bool level1(float& value)
    {
        if (c.currenttype == IdentifierToken && nextCharacterIs(c, '=')) {
            char name[kMaxNameLength + 1];
            copyName(name, c.token);
            Parse(c);
            Parse(c);
            if (tokenIsEmpty(c)) {
                removeVariable(c, name);
                value = 0.0f;
                return true;
            }
            value = level2();
            if (!SetValue(c, name, value))
                raiseError(c, 5);
            return true;
        }
        value = level2();
        return false;
    }

private:
    bool delimiterIs(char ch) const { return tokenIs(c, ch); }

    static float truth(bool b) { return b ? 1.0f : 0.0f; }

    float level2()
    {
        float a = level3();
        while (delimiterIs('&') || delimiterIs('|')) {
            const char op = c.token[0];
            Parse(c);
            const float b = level3();
            a = op == '&' ? truth(a > 0.0f && b > 0.0f) : truth(a > 0.0f || b > 0.0f);
        }
        return a;
    }

    float level3()
    {
        float a = level4();
        if (delimiterIs(kAlmostEqual) || delimiterIs(kNotEqual)) {
            const char op = c.token[0];
            Parse(c);
            const float b = level4();
            a = op == kAlmostEqual ? truth(a == b) : truth(a != b);
        }
        return a;
    }

    float level4()
    {
        float a = level5();
        if (delimiterIs('<') || delimiterIs('>') || delimiterIs(kLessEqual) || delimiterIs(kGreaterEqual)) {
            const char op = c.token[0];
            Parse(c);
            const float b = level5();
            switch (op) {
            case '<': a = truth(a < b); break;
            case '>': a = truth(a > b); break;
            case kLessEqual: a = truth(a <= b); break;
            default: a = truth(a >= b); break;
            }
        }
        return a;
    }

    float level5()
    {
        float a = level6();
        while (delimiterIs('+') || delimiterIs('-')) {
            const char op = c.token[0];
            Parse(c);
            const float b = level6();
            a = op == '+' ? a + b : a - b;
        }
        return a;
    }

    float level6()
    {
        float a = level7();
        while (delimiterIs('*') || delimiterIs('/') || delimiterIs('%')) {
            const char op = c.token[0];
            Parse(c);
            const float b = level7();
            if (op == '*') {
                a = a * b;
                continue;
            }
            if (b == 0.0f)
                raiseError(c, 3);
            a = op == '/' ? a / b : float(std::fmod(double(a), double(b)));
        }
        return a;
    }

    float level7()
    {
        float a = level8();
        if (delimiterIs('^')) {
            Parse(c);
            const float b = level8();
            a = float(std::pow(double(a), double(b)));
        }
        return a;
    }

    float level8()
    {
        char op = 0;
        if (delimiterIs('+') || delimiterIs('-') || delimiterIs('!')) {
            op = c.token[0];
            Parse(c);
        }
        const float a = primary();
        switch (op) {
        case '-': return -a;
        case '!': return truth(a == 0.0f);
        default: return a;
        }
    }

    float primary()
    {
        if (delimiterIs('('))
            return readGroup<float>(c, [this](float& value) { level1(value); });
        if (c.currenttype == NumberToken) {
            const float value = float(leadingNumber(c.token));
            Parse(c);
            return value;
        }
        if (c.currenttype == IdentifierToken) {
            if (nextCharacterIs(c, '('))
                return call();
            const float value = GetValue(c.token);
            Parse(c);
            return value;
        }
        raiseError(c, 1);
    }

    float GetValue(const char* name)
    {
        float value = 0.0f;
        if (name[0] == '_') {
            if (environmentValue(name, value))
                return value;
            raiseError(c, 4);
        }
        if (const ScalarVariable* variable = findVariable(c, name))
            return variable->value;
        if (constantValue(name, value))
            return value;
        raiseError(c, 4);
    }

    float call()
    {
        float arguments[6] = {};
        const FunctionEntry& function = readCall(c, arguments, [this](float& value) { level1(value); });
        if (!function.scalar)
            raiseError(c, 11);
        return function.scalar(arguments[0], arguments[1], arguments[2], arguments[3]);
    }

    ExpressionContext& c;
};

}  // namespace

int EvaluateExpression(char* text, float* value, short clearVariables)
{
    ExpressionContext& c = context();
    if (clearVariables)
        ClearAllVars();
    if (!text)
        return -1;
    ScalarEvaluator evaluator(c);
    float last = 0.0f;
    try {
        const int result = runStatements(c, text, [&] { return evaluator.level1(last); });
        if (result == 0 && value)
            *value = last;
        return result;
    } catch (const ExpressionFailure& failure) {
        return failure.code == 9 ? -1 : failure.code;
    }
}

QString EvaluationError(long context)
{
    ExpressionContext& c = expr::context();
    if (context == -1 || c.ERROR == 0) {
        c.ERROR = 0;
        return {};
    }
    const int code = c.ERROR;
    const QString message = QString::fromUtf8(code >= 1 && code <= 16 ? ErrMsgs[code - 1] : "Unknown error");
    if (code == 15) {
        // The lighting mode names the outputs it needs: colour planes in mode 5, z otherwise.
        if (context == 0)
            return message;
        return message + (context == 5 ? QStringLiteral(": zr, zg or zb") : QStringLiteral(": z"));
    }
    return message + QStringLiteral(": ") + QString::fromUtf8(c.ERTOK);
}

void setEvaluationError(int code)
{
    context().ERROR = short(code);
}

Dictionary VariablesExpression()
{
    Dictionary variables;
    for (const ScalarVariable& slot : context().Vars)
        if (slot.isUsed())
            variables.setValue(QString::fromUtf8(slot.name), Value(slot.value));
    return variables;
}

Array VariablesExpressionList()
{
    Array names;
    for (const ScalarVariable& slot : context().Vars)
        if (slot.isUsed())
            names.append(Value(QString::fromUtf8(slot.name)));
    return names;
}

float* GetVariablesExpression(const char* name)
{
    if (!name)
        return nullptr;
    ScalarVariable* variable = findVariable(context(), name);
    return variable ? &variable->value : nullptr;
}

void ClearAllVars()
{
    for (ScalarVariable& slot : context().Vars)
        slot = ScalarVariable{};
}

int ClearVar(const char* name)
{
    return name && removeVariable(context(), name) ? 1 : 0;
}

// ---- Console driver ----

static void printEvaluation(char* line)
{
    float value = 0.0f;
    const int result = EvaluateExpression(line, &value, 0);
    if (result == 0) {
        std::printf("%g\n", double(value));
    } else if (result > 0) {
        const ExpressionContext& c = context();
        std::printf("ERROR: %s - %s", ErrMsgs[result - 1], c.ERTOK);
        std::printf("\n%s", line);
        std::printf("\n%*s^\n", std::max(c.ERPOS, 0), "");
    }
}

int mainold(int argc, char** argv)
{
    ClearAllVars();
    if (argc > 1) {
        std::string line;
        for (int i = 1; i < argc && argv[i]; ++i)
            line += argv[i];
        line.resize(std::min<size_t>(line.size(), 1023));
        printEvaluation(line.data());
        return 0;
    }
    std::printf("Expression evaluator\n\nEnter EXIT to quit.");
    std::printf("\nEE> ");
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        buffer[std::strcspn(buffer, "\r\n")] = 0;
        foldToLowerCase(buffer);
        if (std::strcmp(buffer, "exit") == 0)
            break;
        if (std::strcmp(buffer, "vars") == 0) {
            for (const ScalarVariable& slot : context().Vars)
                if (slot.isUsed())
                    std::printf("%s = %g\n", slot.name, double(slot.value));
        } else if (std::strcmp(buffer, "cons") == 0) {
            for (const ConstantEntry* entry = Consts; entry->name[0]; ++entry)
                std::printf("%s = %g\n", entry->name, double(entry->value));
        } else if (std::strcmp(buffer, "clr") == 0) {
            ClearAllVars();
        } else {
            printEvaluation(buffer);
        }
        std::printf("EE> ");
    }
    return 0;
}

}  // namespace tp
