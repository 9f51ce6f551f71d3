#pragma once
// The state shared by the scalar and the per-pixel expression evaluators: one tokenizer, one error
// state and the two variable stores. There is one context per thread, so an evaluation on the
// analysis thread never sees the variables or the error of one on the main thread.
// Private to the evaluators; callers use ExpressionEval.h and VectorExpression.h.

#include "model/expression/ExpressionFunctions.h"

#include <QtGlobal>

#include <cstring>
#include <memory>
#include <vector>

namespace tp::expr {

constexpr int kMaxTokenLength = 129;
constexpr int kMaxNameLength = 32;
constexpr int kVariableSlots = 50;
// Parentheses and calls nest at most this deep (real programs stay within a dozen); deeper texts are
// a syntax error rather than a stack overflow.
constexpr int kMaxNestingDepth = 256;

enum TokenType : short { NoToken = 0, IdentifierToken = 1, DelimiterToken = 2, NumberToken = 3 };

// Delimiter bytes standing for the comparison signs written in UTF-8 (E2 89 xx).
constexpr char kAlmostEqual = char(0x88);  // ≈
constexpr char kNotEqual = char(0xA0);     // ≠
constexpr char kLessEqual = char(0xA4);    // ≤
constexpr char kGreaterEqual = char(0xA5); // ≥

// Thrown by raiseError and caught at the evaluation entries; never leaves the evaluators.
struct ExpressionFailure {
    int code;
};

struct ScalarVariable {
    char name[kMaxNameLength + 1] = {};
    float value = 0.0f;
    bool isUsed() const { return name[0] != 0; }
};

// Image buffers of the current evaluation size are recycled, so an expression costs no system
// allocation per operator once the first image has been made.
class ImagePool {
public:
    // A buffer of count floats, or null when it cannot be allocated.
    std::unique_ptr<float[]> acquire(quint32 count);
    void release(std::unique_ptr<float[]> buffer, quint32 count);
    void setImageCount(quint32 count);

private:
    quint32 imageCount = 0;
    std::vector<std::unique_ptr<float[]>> spare;
};

enum class ResultType : short { None = 0, Number = 1, Image = 2 };

// One per-pixel variable slot. A borrowed array belongs to the caller and is never released here;
// an owned one (assignment results, images handed over by the caller) is released with the slot.
struct ImageVariable {
    char name[kMaxNameLength + 1] = {};
    ResultType type = ResultType::None;
    quint32 count = 0;
    float value = 0.0f;
    float* data = nullptr;
    std::unique_ptr<float[]> owned;
    bool touched = false;

    bool isUsed() const { return name[0] != 0; }
    void empty();
};

struct ExpressionContext {
    // Tokenizer.
    char token[kMaxTokenLength + 1] = {};
    short currenttype = NoToken;
    char* expression = nullptr;
    char* ERANC = nullptr;

    // Error state: kept until replaced or cleared by EvaluationError(-1).
    short ERROR = 0;
    int ERPOS = 0;
    char ERTOK[kMaxTokenLength + 1] = {};

    // Groups and calls open at the current token.
    int nesting = 0;

    ScalarVariable Vars[kVariableSlots];

    ImageVariable vectVars[kVariableSlots];
    int vectwidth = 0;
    int vectheight = 0;
    ImagePool pool;
    // Tile registers of the per-pixel evaluation, for every worker thread.
    std::vector<float> tileRegisters;
};

// The calling thread's context.
ExpressionContext& context();

// Records the error at the tokenizer's position with the current token, and unwinds.
[[noreturn]] void raiseError(ExpressionContext& c, int code);
// Same, with the given text as the offending token.
[[noreturn]] void raiseError(ExpressionContext& c, int code, const char* offendingToken);

// Reads the next token at c.expression into c.token and c.currenttype.
void Parse(ExpressionContext& c);
void foldToLowerCase(char* text);
bool tokenIs(const ExpressionContext& c, char delimiter);
inline bool tokenIsEmpty(const ExpressionContext& c) { return c.token[0] == 0; }
// True when the character after the current token (blanks skipped by Parse) is c.
inline bool nextCharacterIs(const ExpressionContext& c, char ch) { return *c.expression == ch; }
void copyName(char (&destination)[kMaxNameLength + 1], const char* name);

// The named constants, in table order, ended by an entry with an empty name.
enum class ConstantKind { Fixed = 0, RandomInteger = 1, RandomFraction = 2 };
struct ConstantEntry {
    const char* name;
    float value;
    ConstantKind kind;
};
extern const ConstantEntry Consts[8];

// Values of names that are not variables: environment variables for names beginning with '_',
// then the constants. False when the name has no such value.
bool environmentValue(const char* name, float& value);
bool constantValue(const char* name, float& value);
// Locale-independent conversion of the leading number of a text (0 when there is none).
double leadingNumber(const char* text);

// The statement loop common to both evaluators: fold, read, evaluate one statement, skip the
// separators, until the text ends. Statement is a callable answering true for an assignment.
// Answers 0, or -1 when the last statement assigned or the text holds no statement; throws
// ExpressionFailure on an error.
template <typename Statement> int runStatements(ExpressionContext& c, char* text, Statement&& statement)
{
    c.nesting = 0;
    c.expression = text;
    c.ERANC = text;
    bool assignment = true;
    while (*c.expression) {
        foldToLowerCase(c.expression);
        Parse(c);
        if (tokenIsEmpty(c))
            raiseError(c, 9);
        assignment = statement();
        while (*c.expression == ';' || *c.expression == ' ' || *c.expression == '\t')
            ++c.expression;
    }
    return assignment ? -1 : 0;
}

// One more level of groups and calls for its lifetime; past kMaxNestingDepth a syntax error.
class NestingLevel {
public:
    explicit NestingLevel(ExpressionContext& c) : c(c)
    {
        if (c.nesting >= kMaxNestingDepth)
            raiseError(c, 1);
        ++c.nesting;
    }
    ~NestingLevel() { --c.nesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    ExpressionContext& c;
};

// "(" statement ")", with statement(Value&) evaluating the inside at the statement level.
template <typename Value, typename Statement> Value readGroup(ExpressionContext& c, Statement&& statement)
{
    const NestingLevel level(c);
    Parse(c);
    if (tokenIs(c, ')'))
        raiseError(c, 8);
    Value value{};
    statement(value);
    if (!tokenIs(c, ')'))
        raiseError(c, 2);
    Parse(c);
    return value;
}

// A call of the function named by the current token: reads up to six arguments, each a statement,
// and the closing token (unchecked); answers the function's row once the count matches its arity.
template <typename Value, typename Statement>
const FunctionEntry& readCall(ExpressionContext& c, Value (&arguments)[6], Statement&& statement)
{
    const FunctionEntry* function = findFunction(c.token);
    if (!function)
        raiseError(c, 6);
    const NestingLevel level(c);
    Parse(c);
    int count = 0;
    do {
        Parse(c);
        if (tokenIs(c, ')') || tokenIs(c, ','))
            raiseError(c, 8);
        statement(arguments[count++]);
    } while (count < 6 && tokenIs(c, ','));
    Parse(c);
    if (count != function->arity)
        raiseError(c, 7, function->name);
    return *function;
}

}  // namespace tp::expr
