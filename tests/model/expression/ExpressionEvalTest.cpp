#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace tp;

namespace {

struct Outcome {
    int status;
    float value;
};

Outcome evaluate(const std::string& text, short clearVariables = 1)
{
    std::string copy = text;
    float value = -12345.0f;
    const int status = EvaluateExpression(copy.data(), &value, clearVariables);
    return {status, value};
}

float variable(const char* name)
{
    const float* address = GetVariablesExpression(name);
    return address ? *address : NAN;
}

}  // namespace

TEST(ExpressionEval, TableOfTextsGivesStatusAndValue)
{
    struct Case {
        const char* text;
        int status;
        float value;
    };
    const Case cases[] = {
        {"x=3; y=x*2; y", 0, 6.0f},
        {"1+2*3", 0, 7.0f},
        {"(1+2)*3", 0, 9.0f},
        {"10-4-3", 0, 3.0f},
        {"2*3/4", 0, 1.5f},
        {"-2^2", 0, 4.0f},
        {"2^-1", 0, 0.5f},
        {"2^3^2", 0, 2.0f},
        {"1 2", 0, 1.0f},
        {"1)", 0, 1.0f},
        {"1e-3", 0, -3.0f},
        {"1.2.3", 0, 1.2f},
        {".", 0, 0.0f},
        {"-1 & 1", 0, 0.0f},
        {"!(-1)", 0, 0.0f},
        {"!0", 0, 1.0f},
        {"2 | 0 & 0", 0, 0.0f},
        {"1 < 2 ≈ 1", 0, 1.0f},
        {"1 ≤ 1", 0, 1.0f},
        {"2 ≥ 3", 0, 0.0f},
        {"1 ≠ 2", 0, 1.0f},
        {"2 ≈ 2", 0, 1.0f},
        {"a<b<c", 4, 0.0f},
        {"a=1; b=0; c=5; a<b<c", 0, 5.0f},
        {"0/5", 0, 0.0f},
        {"-7 % 3", 0, -1.0f},
        {"-(-3)", 0, 3.0f},
        {"(y=2)*3", 0, 6.0f},
        {"pi=3; pi", 0, 3.0f},
        {"X=1; X + Pi", 0, 1.0f + 3.1415927f},
        {"e", 0, 2.7182817f},
        {"yes + no", 0, 1.0f},
        {"time", 0, 0.0f},
        {"TIME=2.5; time*2", 0, 5.0f},
        {"sin=2; sin(0) + sin", 0, 2.0f},
        {"sin(1", 0, std::sin(1.0f)},
        {"sin(1 2)", 0, std::sin(1.0f)},
        {"max(7)", 0, 7.0f},
        {"a=1; b=2; a = b = 3", 0, 3.0f},
        // No value.
        {"x=3", -1, 0.0f},
        {"", -1, 0.0f},
        {"   ", -1, 0.0f},
        {";;", -1, 0.0f},
        {";x=1", -1, 0.0f},
        {"x=2; x=", -1, 0.0f},
        {"x=2; x=;", -1, 0.0f},
        // Errors, each code the scalar evaluator raises.
        {"1 + #", 1, 0.0f},
        {"--3", 1, 0.0f},
        {"1 <= 2", 1, 0.0f},
        {"1 == 1", 1, 0.0f},
        {"1 != 2", 1, 0.0f},
        {"2*", 1, 0.0f},
        {"(1+2", 2, 0.0f},
        {"5 % 0", 3, 0.0f},
        {"1/0", 3, 0.0f},
        {"q", 4, 0.0f},
        {"foo(1)", 6, 0.0f},
        {"sin(1,2)", 7, 0.0f},
        {"sin()", 8, 0.0f},
        {"()", 8, 0.0f},
        {"atan2(1,)", 8, 0.0f},
    };
    for (const Case& c : cases) {
        const Outcome outcome = evaluate(c.text);
        EXPECT_EQ(outcome.status, c.status) << c.text;
        if (c.status == 0)
            EXPECT_FLOAT_EQ(outcome.value, c.value) << c.text;
        else
            EXPECT_EQ(outcome.value, -12345.0f) << c.text << ": the value must stay untouched";
    }
}

TEST(ExpressionEval, AssignmentsStayInTheStoreAndRemovalsEmptyIt)
{
    EXPECT_EQ(evaluate("a=1; b=2; a = b = 3").status, 0);
    EXPECT_EQ(variable("a"), 2.0f);

    EXPECT_EQ(evaluate("x=2; x=").status, -1);
    EXPECT_EQ(GetVariablesExpression("x"), nullptr);
    EXPECT_EQ(evaluate("x", 0).status, 4);

    EXPECT_EQ(evaluate(";x=1").status, -1);
    EXPECT_EQ(GetVariablesExpression("x"), nullptr);

    // Assignments before a failing statement are kept.
    EXPECT_EQ(evaluate("k=4; 1/0").status, 3);
    EXPECT_EQ(variable("k"), 4.0f);

    std::string text = "ABC = 2; Abc";
    float value = 0;
    EXPECT_EQ(EvaluateExpression(text.data(), &value, 1), 0);
    EXPECT_EQ(text, "abc = 2; abc");

    EXPECT_EQ(evaluate("v=1; w=2").status, -1);
    EXPECT_EQ(VariablesExpressionList(), Array({Value("v"), Value("w")}));
    EXPECT_EQ(VariablesExpression().doubleValue("w"), 2.0);
    EXPECT_EQ(ClearVar("v"), 1);
    EXPECT_EQ(ClearVar("v"), 0);
    ClearAllVars();
    EXPECT_TRUE(VariablesExpression().isEmpty());
}

TEST(ExpressionEval, FiftyVariableSlotsAndThirtyTwoCharacterNames)
{
    std::string fifty;
    for (int i = 1; i <= 50; ++i)
        fifty += "v" + std::to_string(i) + "=" + std::to_string(i) + ";";
    EXPECT_EQ(evaluate(fifty + "v51=51").status, 5);
    EXPECT_EQ(evaluate(fifty + "v1=7; v50=8; v1+v50").value, 15.0f);

    const std::string forty(40, 'q');
    const Outcome outcome = evaluate(forty + "=3; " + std::string(32, 'q') + "qq");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.value, 3.0f);

    // A number too long for the token is refused, never copied past it.
    EXPECT_EQ(evaluate(std::string(300, '1')).status, 1);
}

TEST(ExpressionEval, ErrorStateAndMessages)
{
    EvaluationError(-1);
    EXPECT_EQ(evaluate("q + 1").status, 4);
    EXPECT_EQ(EvaluationError(0), "Unknown variable: q");
    EXPECT_EQ(evaluate("1 + 1").status, 0);
    EXPECT_EQ(EvaluationError(0), "Unknown variable: q") << "success does not clear the error";
    EXPECT_TRUE(EvaluationError(-1).isNull());
    EXPECT_TRUE(EvaluationError(0).isNull());

    evaluate("sin(1,2)");
    EXPECT_EQ(EvaluationError(0), "Wrong number of arguments: sin");
    evaluate("foo(2)");
    EXPECT_EQ(EvaluationError(0), "Unrecognised function: foo");

    setEvaluationError(15);
    EXPECT_EQ(EvaluationError(0), "No valid output variable");
    EXPECT_EQ(EvaluationError(5), "No valid output variable: zr, zg or zb");
    EXPECT_EQ(EvaluationError(1), "No valid output variable: z");
    EvaluationError(-1);
}

TEST(ExpressionEval, RandomConstantsDrawEachTime)
{
    for (int i = 0; i < 200; ++i) {
        const float fraction = evaluate("rnd").value;
        EXPECT_GE(fraction, 0.0f);
        EXPECT_LT(fraction, 1.0f);
        const float integer = evaluate("irand").value;
        EXPECT_GE(integer, 0.0f);
        EXPECT_LE(integer, 32766.0f);
        EXPECT_EQ(integer, std::floor(integer));
    }
    EXPECT_NE(evaluate("rnd - rnd").value, 0.0f);
}

TEST(ExpressionEval, EnvironmentVariablesThroughUnderscoreNames)
{
    setenv("tp_expression_level", "2.5", 1);
    setenv("tp_expression_text", "abc", 1);
    unsetenv("home");
    EXPECT_EQ(evaluate("_tp_expression_level * 2").value, 5.0f);
    EXPECT_EQ(evaluate("_tp_expression_text").value, 0.0f);
    EXPECT_EQ(evaluate("_home").status, 4) << "expression texts are lower-cased, HOME is out of reach";
    EXPECT_EQ(evaluate("_TP_EXPRESSION_LEVEL").value, 2.5f);
    unsetenv("tp_expression_level");
    unsetenv("tp_expression_text");
}

TEST(ExpressionEval, ConsoleDriverPointsAtTheError)
{
    char program[] = "ee";
    char argument[] = "1+#";
    char* arguments[] = {program, argument, nullptr};
    testing::internal::CaptureStdout();
    mainold(2, arguments);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Syntax error - #\n1+#\n  ^\n");

    char sum[] = "2*(3+4)";
    char* sumArguments[] = {program, sum, nullptr};
    testing::internal::CaptureStdout();
    mainold(2, sumArguments);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "14\n");
}

TEST(ExpressionEval, SyntaxCheck)
{
    struct Case {
        const char* text;
        int valid;
    };
    const Case cases[] = {
        {"x = 2*(y+1)", 1}, {"a = b = 1", 0},   {"x+", 0},        {"*x", 0},
        {"(x", 0},          {"f()", 0},         {"[n:-1]+2", 1},  {"$v*3", 1},
        {"", 1},            {"sin(x)+cos(y)", 1}, {"atan2(y, x)", 1}, {"pow(max(a,b),2)", 1},
        {"y=1; z=y*2", 1},  {"x ≤ 2", 1},       {"a)(b", 0},      {"-x", 1},
        {"-", 0},           {"(x+1)*", 0},      {"é + 1", 1},     {"x=", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkExpressionSyntax(QString::fromUtf8(c.text)), c.valid) << c.text;
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Texts nested past any real program are refused as a syntax error by both evaluators and the
// check, instead of overflowing the stack; nesting within the bound still works.
TEST(ExpressionEval, DeepNestingIsASyntaxError)
{
    struct Case {
        std::string text;
        int status;  // of both evaluators; the check answers 1 for 0 and 0 otherwise
    };
    const Case cases[] = {
        {repeated("(", 40000) + "1" + repeated(")", 40000), 1},
        {repeated("sin(", 400) + "1" + repeated(")", 400), 1},
        {repeated("-", 50000) + "1", 1},
        {repeated("-(", 50000) + "1" + repeated(")", 50000), 1},
        {repeated("(", 200) + "1" + repeated(")", 200), 0},
        {repeated("abs(", 100) + "-1" + repeated(")", 100), 0},
    };
    std::vector<float> z(12);
    vectSetVariablesExpression("z", z.data(), 12);
    for (const Case& c : cases) {
        std::string scalar = c.text, perPixel = "z = " + c.text;
        float value = 0;
        EXPECT_EQ(EvaluateExpression(scalar.data(), &value, 1), c.status) << c.text.substr(0, 20);
        EXPECT_EQ(vectEvaluateExpression(perPixel.data(), nullptr, 4, 3, 0, {}), c.status ? c.status : -1)
            << c.text.substr(0, 20);
        EXPECT_EQ(checkExpressionSyntax(QString::fromStdString(c.text)), c.status ? 0 : 1) << c.text.substr(0, 20);
    }
    vectClearVar("z");
    EvaluationError(-1);
}

// The check runs on every property text: its cost follows the text's length, so texts of a few
// hundred kilobytes (nested calls, long chains, many bracketed variables) are answered at once.
TEST(ExpressionEval, SyntaxCheckOfLongTexts)
{
    const std::string nested = repeated("f(", 200) + "a" + repeated(",b)", 200);
    struct Case {
        std::string text;
        int valid;
    };
    const Case cases[] = {
        {nested + repeated("+" + nested, 100), 1},
        {repeated("[n:-1]+", 20000) + "2", 1},
        {repeated("x*", 50000) + "(y", 0},
        {repeated("[a]+", 30000) + "[a](x)", 1},
        {repeated("a,", 50000), 0},
        {repeated("x*-", 30000) + "1", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkExpressionSyntax(QString::fromStdString(c.text)), c.valid) << c.text.substr(0, 30);
}

// The analysis thread fits with its own variables while the main thread runs.
TEST(ExpressionEval, ThreadsEvaluateWithTheirOwnVariablesAndErrors)
{
    const auto work = [](float scale, bool withErrors, int& failures) {
        for (int i = 0; i < 3000; ++i) {
            std::string text = "a=" + std::to_string(i) + "; b=a*" + std::to_string(int(scale)) + "; b";
            float value = 0;
            if (EvaluateExpression(text.data(), &value, 1) != 0 || value != float(i) * scale)
                ++failures;
            if (const float* a = GetVariablesExpression("a"); !a || *a != float(i))
                ++failures;
            if (withErrors) {
                std::string bad = "nope";
                EvaluateExpression(bad.data(), &value, 0);
            } else if (!EvaluationError(0).isNull()) {
                ++failures;
            }
            float z[6] = {};
            float x[6] = {0, 1, 2, 3, 4, 5};
            vectSetVariablesExpression("x", x, 6);
            vectSetVariablesExpression("z", z, 6);
            std::string image = "z = x * " + std::to_string(int(scale)) + " + 0 * mag(x)";
            if (vectEvaluateExpression(image.data(), nullptr, 3, 2, 1, {}) != -1 || z[5] != 5.0f * scale)
                ++failures;
        }
    };
    EvaluationError(-1);
    int failuresA = 0, failuresB = 0;
    std::thread analysis(work, 3.0f, true, std::ref(failuresA));
    std::thread run(work, 7.0f, false, std::ref(failuresB));
    analysis.join();
    run.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
}
