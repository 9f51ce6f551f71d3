/*
 * Holds a ScalarProgram, built once from a text and run repeatedly, to the results of
 * EvaluateExpression on the same text. Two helpers return status and value in the same shape, so
 * failures are compared as well as numbers. Later tests cover inputs supplied per run, random
 * draws and environment values read at run time, and the thread's variable store and error staying
 * untouched.
 */
#include "model/expression/ExpressionEval.h"
#include "model/expression/ScalarProgram.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tp;

namespace {

// Status 0 is success; the tests also meet 1 for the unfinished "1+", 3 for a division by zero and
// 4 for an unset environment variable.
struct Outcome {
    int status;
    float value;
};

Outcome evaluate(const std::string& text)
{
    std::string copy = text;
    // Both helpers start from the same number, so the values still compare equal when neither side
    // writes one.
    float value = -12345.0f;
    const int status = EvaluateExpression(copy.data(), &value, 1);
    return {status, value};
}

Outcome runProgram(ScalarProgram& program, const std::vector<float>& inputs = {})
{
    float value = -12345.0f;
    const int status = program.run(inputs.data(), &value);
    return {status, value};
}

// Bit for bit, so that a program and the evaluator cannot differ even in the last place.
void expectSame(const Outcome& program, const Outcome& evaluator, const std::string& text)
{
    EXPECT_EQ(program.status, evaluator.status) << text;
    // Comparing bits lets a NaN match an identical NaN and tells 0 from -0.
    EXPECT_EQ(std::bit_cast<quint32>(program.value), std::bit_cast<quint32>(evaluator.value)) << text;
}

}  // namespace

TEST(ScalarProgram, RunsEveryTextAsTheEvaluatorDoes)
{
    std::string fiftyOne;
    // Makes 51 names, v0 to v50, one more than the next text, which fills 50 and then reassigns v3
    // to end in 14.
    for (int i = 0; i <= 50; ++i)
        fiftyOne += "v" + std::to_string(i) + "=" + std::to_string(i) + ";";
    std::string fiftyReassigned;
    for (int i = 0; i < 50; ++i)
        fiftyReassigned += "v" + std::to_string(i) + "=" + std::to_string(i) + ";";
    fiftyReassigned += "v3=7;v3*2";

    const std::vector<std::string> texts = {
        "1+2*3",
        "2^3^2",
        "-2^2",
        "7%3+7/2-0.1",
        "a=0.1;b=a*3;b-0.3",
        "(a=2)+a*a",
        "A=3;a",
        "1<2&2>3|1",
        "!0+!5",
        "3≈3.0+(2≠2)",
        "1≤1&2≥3",
        "sqrt(2)*exp(-1.5)+tanh(0.25)+atan2(1,2)",
        "x=0.5;10*(tanh(x/1000)+1)*0.5",
        "pi*e+yes-no",
        "2 3",
        "1/0",
        "5%0",
        "a=1;a=;a",
        "unknown+1",
        "1+",
        "sqrt(1,2)",
        "nosuchfunction(1)",
        "(1+2",
        "1/0;(",
        "a=1",
        "",
        " ;; ",
        "2;3;4",
        "a=2;a^0.5",
        "1.5.5+1",
        fiftyOne,
        fiftyReassigned,
    };
    for (const std::string& text : texts) {
        ScalarProgram program(text);
        expectSame(runProgram(program), evaluate(text), text);
        // A second run starts afresh, like an evaluation with a cleared store.
        expectSame(runProgram(program), evaluate(text), text);
    }
}

TEST(ScalarProgram, InputsStandForTheNumbersOfTheText)
{
    // Names match inputs by position. A leading underscore otherwise reads the environment, but a
    // listed name is an input.
    const std::vector<std::string> names = {"_in0", "_in1"};
    const std::string withInputs = "x=_in0;a=_in1;a*exp(-x/3)+1/x";
    ScalarProgram program(withInputs, names);
    const float values[][2] = {{0.25f, 2.0f}, {-1.5f, 1e-7f}, {3.0f, -1234567.0f}, {0.0f, 1.0f}};
    for (const auto& pair : values) {
        // std::to_string writes six decimals, so 1e-7 becomes 0. With x = -1.5 the lost term is
        // about 1.6e-7 beside 0.67, within the 4 units in the last place that EXPECT_FLOAT_EQ
        // allows.
        std::string written = "x=" + std::to_string(pair[0]) + ";a=" + std::to_string(pair[1]) + ";a*exp(-x/3)+1/x";
        // Numbers that std::to_string writes exactly enough for these values.
        ScalarProgram literal(written);
        const Outcome viaInputs = runProgram(program, {pair[0], pair[1]});
        const Outcome viaText = runProgram(literal);
        EXPECT_EQ(viaInputs.status, viaText.status) << written;
        if (viaText.status == 0) {
            EXPECT_FLOAT_EQ(viaInputs.value, viaText.value) << written;
        }
    }
    // x = 0 divides by zero in this run only.
    EXPECT_EQ(runProgram(program, {0.0f, 1.0f}).status, 3);
    EXPECT_EQ(runProgram(program, {2.0f, 1.0f}).status, 0);
}

TEST(ScalarProgram, RandomDrawsAndEnvironmentAreReadAtEveryRun)
{
    const std::string text = "rnd+irand*rnd";
    ScalarProgram program(text);
    srandom(17);
    const Outcome evaluator = evaluate(text);
    srandom(17);
    expectSame(runProgram(program), evaluator, text);
    EXPECT_EQ(evaluator.status, 0);
    // There is no new seed here: a program that kept its earlier draws would repeat the value.
    EXPECT_NE(runProgram(program).value, evaluator.value);

    ScalarProgram environment("_tp_program_level*2");
    unsetenv("tp_program_level");
    EXPECT_EQ(runProgram(environment).status, 4);
    // Set after the program was built and had already failed once, so the value can only come from
    // a lookup during the next run.
    setenv("tp_program_level", "1.25", 1);
    const Outcome read = runProgram(environment);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.value, 2.5f);
    unsetenv("tp_program_level");
}

TEST(ScalarProgram, ReadingLeavesTheThreadsStoreAndErrorAlone)
{
    std::string failing = "1+";
    float value = 0;
    ASSERT_EQ(EvaluateExpression(failing.data(), &value, 1), 1);
    std::string assign = "kept=4";
    // The final 0 keeps the store, so that kept can be found below; the evaluate helper passes 1
    // and starts from a cleared one.
    EvaluateExpression(assign.data(), &value, 0);
    const QString error = EvaluationError(0);

    ScalarProgram program("z=1/0;unknown");
    EXPECT_EQ(runProgram(program).status, 3);
    EXPECT_EQ(EvaluationError(0), error);
    ASSERT_NE(GetVariablesExpression("kept"), nullptr);
    EXPECT_EQ(*GetVariablesExpression("kept"), 4.0f);
    EXPECT_EQ(GetVariablesExpression("z"), nullptr);
}
