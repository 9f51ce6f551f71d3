/*
 * Compiles an expression text once into a flat list of postfix instructions, then runs that list
 * on a stack of floats without reading the text again. The grammar drives the compiler, which
 * emits instructions as constructs are recognised and tracks how deep the stack gets; the
 * constructor sizes the stack and local slots from this, so the run loop needs no bounds checks.
 * 'a=2;a*3' becomes Number, Store, EndStatement, Local, Number, Binary, EndStatement, at most 2
 * deep. A run writes to the program's own stack and locals, so two threads must not run one
 * program at once.
 */
#include "model/expression/ScalarProgram.h"

#include "model/expression/ExpressionContext.h"
#include "model/expression/ScalarGrammar_p.h"

#include <algorithm>

namespace tp {

using namespace expr;

// The grammar's actions for reading a program: each construct becomes the instructions that
// compute it, in the order the evaluator would compute it. What the evaluator resolves by looking
// into its variable store is resolved here once, since a program runs straight through: which
// names are assigned at each point, and whether the store is full, never depend on values.
// Failures the evaluator would raise whatever the values are raised here too; the reader then
// ends the program with them.
class ScalarProgram::Compiler {
public:
    using Value = int;  // the instructions carry the values; the grammar's copies are unused

    Compiler(ExpressionContext& c, ScalarProgram& program, std::span<const std::string> inputNames)
        : c(c), program(program), inputNames(inputNames)
    {
    }

    int number(float value)
    {
        emit({.op = Op::Number, .value = value}, +1);
        return 0;
    }

    int unary(char op, int)
    {
        emit({.op = Op::Unary, .symbol = op}, 0);
        return 0;
    }

    int binary(char op, int, int)
    {
        emit({.op = Op::Binary, .symbol = op}, -1);
        return 0;
    }

    int read(const char* name)
    {
        const auto input = std::find(inputNames.begin(), inputNames.end(), name);
        if (input != inputNames.end()) {
            emit({.op = Op::Input, .index = int(input - inputNames.begin())}, +1);
            return 0;
        }
        // Underscore names are not looked up here: they always compile, and the run answers 4 if
        // the name has no value at that moment.
        if (name[0] == '_') {
            emit({.op = Op::Environment, .index = nameIndex(name)}, +1);
            return 0;
        }
        // Tested before the constants, so an assigned name hides a constant of the same name until
        // it is removed.
        if (const int slot = liveSlot(name); slot >= 0) {
            emit({.op = Op::Local, .index = slot}, +1);
            return 0;
        }
        for (const ConstantEntry* entry = Consts; entry->name[0]; ++entry) {
            if (std::strcmp(entry->name, name) != 0)
                continue;
            // A fixed constant is built into the code as a plain number; any other kind is asked
            // for again each time the instruction runs.
            if (entry->kind == ConstantKind::Fixed)
                emit({.op = Op::Number, .value = entry->value}, +1);
            else
                emit({.op = Op::RandomConstant, .index = nameIndex(name)}, +1);
            return 0;
        }
        raiseError(c, 4);
    }

    int call(const FunctionEntry& function, const int (&)[6])
    {
        if (!function.scalar)
            raiseError(c, 11);
        // The call takes its arguments off the stack and leaves one result: with three arguments
        // the depth changes by -2.
        emit({.op = Op::Call, .function = &function}, 1 - function.arity);
        return 0;
    }

    int assign(const char* name, int)
    {
        // The grammar has already compiled the right-hand side, so in 'a=a+1' the read of a sees
        // the earlier a, or fails with 4 if there was none.
        int slot = liveSlot(name);
        if (slot < 0) {
            // Only live names count towards the limit: assigning a live name again takes no room,
            // and removing one gives its room back.
            if (liveCount == kVariableSlots)
                raiseError(c, 5);
            slot = slotOf(name);
            live[size_t(slot)] = true;
            ++liveCount;
        }
        // The value stays on the stack, since an assignment in parentheses is itself an operand,
        // as in '(a=2)*3'; EndStatement drops it otherwise.
        emit({.op = Op::Store, .index = slot}, 0);
        return 0;
    }

    int remove(const char* name)
    {
        if (const int slot = liveSlot(name); slot >= 0) {
            live[size_t(slot)] = false;
            --liveCount;
        }
        // A removal must also leave one value, because EndStatement pops one after every
        // statement.
        return number(0.0f);
    }

    void endStatement() { emit({.op = Op::EndStatement}, -1); }

    void fail(int code) { emit({.op = Op::Fail, .index = code}, 0); }

    size_t slotCount() const { return slots.size(); }
    size_t stackSize() const { return size_t(std::max(deepest, 1)); }

private:
    // Every instruction must pass through here with its true effect on the stack: too small a
    // stackChange would make the stack too short for the run.
    void emit(Instruction instruction, int stackChange)
    {
        program.code.push_back(instruction);
        depth += stackChange;
        deepest = std::max(deepest, depth);
    }

    int nameIndex(const char* name)
    {
        program.names.emplace_back(name);
        return int(program.names.size() - 1);
    }

    // A removed name keeps its slot and gets the same index when assigned again, so indices
    // already emitted stay valid.
    int slotOf(const char* name)
    {
        const auto found = std::find(slots.begin(), slots.end(), name);
        if (found != slots.end())
            return int(found - slots.begin());
        slots.emplace_back(name);
        live.push_back(false);
        return int(slots.size() - 1);
    }

    int liveSlot(const char* name) const
    {
        const auto found = std::find(slots.begin(), slots.end(), name);
        if (found == slots.end() || !live[size_t(found - slots.begin())])
            return -1;
        return int(found - slots.begin());
    }

    ExpressionContext& c;
    ScalarProgram& program;
    std::span<const std::string> inputNames;
    std::vector<std::string> slots;
    std::vector<bool> live;
    int liveCount = 0;
    int depth = 0;
    int deepest = 0;
};

ScalarProgram::ScalarProgram(std::string_view text, std::span<const std::string> inputNames)
{
    ExpressionContext& c = context();
    // The reader shares the thread's tokenizer and error state with the evaluators; an error
    // reported to the user must not be replaced by one met while reading a program.
    const short savedError = c.ERROR;
    const int savedPosition = c.ERPOS;
    char savedToken[sizeof c.ERTOK];
    std::memcpy(savedToken, c.ERTOK, sizeof savedToken);

    std::string copy(text);
    Compiler compiler(c, *this, inputNames);
    ScalarGrammar<Compiler> grammar(c, compiler);
    try {
        const int result = runStatements(c, copy.data(), [&] {
            int unused = 0;
            const bool assignment = grammar.level1(unused);
            compiler.endStatement();
            return assignment;
        });
        endsWithAssignment = result == -1;
    } catch (const ExpressionFailure& failure) {
        // What was compiled before the failure still runs first, so '1/0+x' with x unknown answers
        // 3 for the division, not 4 for the name.
        compiler.fail(failure.code);
    }
    // Locals are not cleared between runs; a Local instruction is emitted only after a Store to
    // its slot, so a value from an earlier run is never read.
    locals.assign(compiler.slotCount(), 0.0f);
    stack.assign(compiler.stackSize(), 0.0f);

    c.ERROR = savedError;
    c.ERPOS = savedPosition;
    std::memcpy(c.ERTOK, savedToken, sizeof savedToken);
    // The text copy ends with this constructor, so the thread's context must not keep pointers
    // into it.
    c.expression = nullptr;
    c.ERANC = nullptr;
}

int ScalarProgram::run(const float* inputs, float* value)
{
    float* next = stack.data();  // the free place above the top of the stack
    float last = 0.0f;
    for (const Instruction& instruction : code) {
        switch (instruction.op) {
        case Op::Number:
            *next++ = instruction.value;
            break;
        case Op::Input:
            *next++ = inputs[instruction.index];
            break;
        case Op::Local:
            *next++ = locals[size_t(instruction.index)];
            break;
        case Op::Environment:
            if (!environmentValue(names[size_t(instruction.index)].c_str(), *next++))
                return 4;
            break;
        case Op::RandomConstant:
            constantValue(names[size_t(instruction.index)].c_str(), *next++);
            break;
        case Op::Unary:
            next[-1] = applyUnary(instruction.symbol, next[-1]);
            break;
        case Op::Binary: {
            float result = 0.0f;
            // The left operand lies below the right one: for 7-2 the 5 replaces the 7 and the top
            // moves down by one.
            if (const int code = applyBinary(instruction.symbol, next[-2], next[-1], result))
                return code;
            *(--next - 1) = result;
            break;
        }
        case Op::Call: {
            const int arity = instruction.function->arity;
            // Parameters beyond the function's arity are passed as 0.
            float arguments[6] = {};
            next -= arity;
            std::copy(next, next + arity, arguments);
            *next++ = instruction.function->scalar(arguments[0], arguments[1], arguments[2], arguments[3]);
            break;
        }
        case Op::Store:
            locals[size_t(instruction.index)] = next[-1];
            break;
        case Op::EndStatement:
            last = *--next;
            break;
        case Op::Fail:
            return instruction.index == 9 ? -1 : instruction.index;
        }
    }
    if (endsWithAssignment)
        return -1;
    // The caller's value is written only on a result of 0; after an assignment or a failure it
    // keeps what it held.
    if (value)
        *value = last;
    return 0;
}

}  // namespace tp
