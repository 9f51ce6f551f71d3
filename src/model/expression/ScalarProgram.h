#pragma once
// A scalar program of the expression language read once and run many times, for callers that
// evaluate one text over many values (a model at every data point of a fit). Reading a text costs
// far more than computing it; a program reads it once into a list of operations.
//
// A run performs the same operations in the same order as EvaluateExpression on the text with a
// cleared variable store: the same value bit for bit, the same error code, the same random draws.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

struct FunctionEntry;

class ScalarProgram {
public:
    // Reads text as EvaluateExpression would. Every name of inputNames (in lower case) reads the
    // value that run is given at its index, before variables, environment variables and
    // constants; the text should neither assign nor otherwise use these names. The calling
    // thread's variable store and error state are left as they were.
    explicit ScalarProgram(std::string_view text, std::span<const std::string> inputNames = {});

    // Runs the program with the values of the input names: 0 with the value of the last
    // statement, -1 when the last statement assigned or the text holds no statement, or the
    // error code EvaluateExpression answers for these values. Uses the program's own variables,
    // never the thread's store, and sets no error state. Not reentrant: one thread runs a
    // program at a time.
    int run(const float* inputs, float* value);

private:
    enum class Op : unsigned char {
        Number,          // push value
        Input,           // push inputs[index]
        Local,           // push locals[index]
        Environment,     // push the environment variable names[index], or fail with 4
        RandomConstant,  // push a fresh draw of the constant names[index]
        Unary,           // replace the top by symbol applied to it
        Binary,          // replace the top two by symbol applied to them, or fail (division by 0)
        Call,            // replace the function's arguments by its value
        Store,           // locals[index] = top, kept on the stack
        EndStatement,    // pop the statement's value
        Fail,            // end with error code index
    };

    struct Instruction {
        Op op;
        char symbol = 0;
        int index = 0;
        float value = 0.0f;
        const FunctionEntry* function = nullptr;
    };

    class Compiler;

    std::vector<Instruction> code;
    std::vector<std::string> names;
    std::vector<float> locals;
    std::vector<float> stack;
    bool endsWithAssignment = true;
};

}  // namespace tp
