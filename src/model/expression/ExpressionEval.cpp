/*
 * Runs a text of statements for the calling thread and answers a value or an error code.
 * EvaluateExpression hands the text to runStatements, each statement goes through the grammar, and
 * the grammar works through Interpreter, which computes at once on the variable slots of the
 * thread's context. Failures unwind as exceptions and become return codes at that entry, while the
 * error kept in the context can be asked for later. The other functions list, look up and clear
 * the same slots, and a small console loop drives it all.
 */
#include "model/expression/ExpressionEval.h"

#include "model/expression/ExpressionContext.h"
#include "model/expression/ExpressionFunctions.h"
#include "model/expression/ScalarGrammar_p.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tp {

using namespace expr;

// The position is the contract: raiseError takes literal code numbers, so raiseError(c, 5) must
// find "Maximum variables exceeded" at index 4. A text inserted in the middle would shift the
// later messages.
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

// Names count up to kMaxNameLength characters, so two that share their first 32 are one variable.
// The isUsed test keeps an empty name from matching a free slot.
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
    // Freeing the old slot first lets a re-assignment succeed in a full store. It can also move
    // the variable: with a, b, c stored and a removed, assigning c puts it in the first slot.
    removeVariable(c, name);
    for (ScalarVariable& slot : c.Vars)
        if (!slot.isUsed()) {
            copyName(slot.name, name);
            slot.value = value;
            return true;
        }
    return false;
}

// The evaluator's actions: every construct is computed as soon as it is read, in the thread's
// variable store.
class Interpreter {
public:
    using Value = float;

    explicit Interpreter(ExpressionContext& c) : c(c) {}

    float number(float value) { return value; }
    float unary(char op, float a) { return applyUnary(op, a); }

    float binary(char op, float a, float b)
    {
        float result = 0.0f;
        if (const int code = applyBinary(op, a, b, result))
            raiseError(c, code);
        return result;
    }

    float read(const char* name)
    {
        float value = 0.0f;
        // A name beginning with '_' is looked up in the environment alone; a miss is an error and
        // does not fall through to variables or constants.
        if (name[0] == '_') {
            if (environmentValue(name, value))
                return value;
            raiseError(c, 4);
        }
        // Variables come before constants, so one with a constant's name hides the constant.
        if (const ScalarVariable* variable = findVariable(c, name))
            return variable->value;
        if (constantValue(name, value))
            return value;
        raiseError(c, 4);
    }

    // The scalar form takes four numbers, so the fifth argument of a function such as gnoise does
    // not reach it.
    float call(const FunctionEntry& function, const float (&arguments)[6])
    {
        if (!function.scalar)
            raiseError(c, 11);
        return function.scalar(arguments[0], arguments[1], arguments[2], arguments[3]);
    }

    float assign(const char* name, float value)
    {
        if (!SetValue(c, name, value))
            raiseError(c, 5);
        return value;
    }

    float remove(const char* name)
    {
        removeVariable(c, name);
        return 0.0f;
    }

private:
    ExpressionContext& c;
};

}  // namespace

int EvaluateExpression(char* text, float* value, short clearVariables)
{
    ExpressionContext& c = context();
    // Clearing comes before the null test, so a null text with clearVariables set still empties
    // the store.
    if (clearVariables)
        ClearAllVars();
    if (!text)
        return -1;
    Interpreter interpreter(c);
    ScalarGrammar<Interpreter> grammar(c, interpreter);
    float last = 0.0f;
    try {
        const int result = runStatements(c, text, [&] { return grammar.level1(last); });
        // value is written only when the last statement is not an assignment; after -1 or an error
        // the caller's number is unchanged.
        if (result == 0 && value)
            *value = last;
        return result;
    } catch (const ExpressionFailure& failure) {
        // Code 9, an empty statement, is answered like a text without statements. Assignments made
        // before a failing statement stay in the store.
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
    // The pointer leads into the slot itself, so writing through it changes what the next
    // evaluation on this thread reads.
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
    // Passing 0 keeps the variables, so a console line can use what an earlier one assigned.
    const int result = EvaluateExpression(line, &value, 0);
    if (result == 0) {
        std::printf("%g\n", double(value));
    } else if (result > 0) {
        const ExpressionContext& c = context();
        std::printf("ERROR: %s - %s", ErrMsgs[result - 1], c.ERTOK);
        std::printf("\n%s", line);
        // The width pads an empty string: ERPOS 4 prints four spaces and puts the caret under the
        // fifth character. A negative width would still pad, hence the floor at 0.
        std::printf("\n%*s^\n", std::max(c.ERPOS, 0), "");
    }
}

int mainold(int argc, char** argv)
{
    ClearAllVars();
    if (argc > 1) {
        std::string line;
        // Arguments are joined without a blank, so 3, + and 4 become 3+4.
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
