/*
 * Reads expression text by recursive descent and applies it to numbers and images held in the
 * calling thread's variable slots. Numbers are computed while the text is read; operations on
 * images become nodes of the thread's VectorProgram, and the parser carries an Operand that holds
 * the node's index. After a statement has been read its value is dropped, the program runs and its
 * node list is emptied, so the next statement finds the assigned arrays filled. Reductions and
 * functions that need whole images make the waiting nodes run in the middle of a statement. The
 * registration and query functions work on the same slots between evaluations.
 */
#include "model/expression/VectorExpression.h"

#include "model/expression/ExpressionContext.h"
#include "model/expression/ExpressionFunctions.h"
#include "model/expression/VectorProgram_p.h"
#include "model/files/Log.h"
#include "model/numerics/VectorState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace tp {

using namespace expr;

namespace {

// The slot dump floods standard output on every evaluation; on only while debugging.
constexpr bool kPrintSlotsOnEvaluation = false;

// Assigning to one of these names raises error 12, so a text can read the coordinates x, y, r and
// theta but cannot overwrite them. The output names z, za, zr, zg and zb are absent here because
// texts assign to them.
constexpr const char* kReservedNames[] = {"r", "theta", "x", "y", "pi", "e", "yes", "no", "irand", "rnd", "time"};
// vectClearAllVars leaves the arrays under these names registered and resets just their touched
// flag.
constexpr const char* kPixelAndOutputNames[] = {"r", "theta", "x", "y", "z", "za", "zr", "zg", "zb"};
constexpr const char* kDictionaryVariables[] = {"x", "y", "r", "theta", "z", "za", "zr", "zg", "zb", "#"};

template <size_t N> bool isOneOf(const char* name, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [name](const char* n) { return std::strcmp(n, name) == 0; });
}

bool isTokenReserved(const char* name) { return isOneOf(name, kReservedNames); }

// Names from outside are matched as the lower-cased expression texts spell them.
void lowerCaseName(char (&destination)[kMaxNameLength + 1], const char* name)
{
    copyName(destination, name);
    foldToLowerCase(destination);
}

// Exact, case-sensitive search through the slots. Callers must pass the name in lower case, which
// is why names from outside go through findByOutsideName or registerImage.
ImageVariable* findImageVariable(ExpressionContext& c, const char* name)
{
    for (ImageVariable& slot : c.vectVars)
        if (slot.isUsed() && std::strcmp(slot.name, name) == 0)
            return &slot;
    return nullptr;
}

ImageVariable* freeSlot(ExpressionContext& c)
{
    for (ImageVariable& slot : c.vectVars)
        if (!slot.isUsed())
            return &slot;
    return nullptr;
}

// The calling thread's program: its node list keeps its capacity from one evaluation to the next.
VectorProgram& threadProgram()
{
    thread_local VectorProgram program;
    return program;
}

// The value of a per-pixel expression: a number, or an image of the statement's program, which it
// holds until an operation takes it over.
class Operand {
public:
    Operand() = default;
    static Operand number(float value)
    {
        Operand r;
        r.type = ResultType::Number;
        r.count = 1;
        r.value = value;
        return r;
    }
    // Marks the node as held, so a run that happens while this operand lives gives the image a
    // whole array instead of a tile register that the next tile overwrites.
    static Operand image(VectorProgram& program, int index)
    {
        Operand r;
        r.type = ResultType::Image;
        r.count = program.count(index);
        r.index = index;
        r.program = &program;
        program.hold(index);
        return r;
    }
    // The member initializers have already set program to null, so the drop() inside the
    // assignment has nothing to release.
    Operand(Operand&& other) noexcept { *this = std::move(other); }
    Operand& operator=(Operand&& other) noexcept
    {
        if (this != &other) {
            drop();
            type = other.type;
            count = other.count;
            value = other.value;
            index = other.index;
            program = other.program;
            // The hold is a flag on the node, not a count. Without this line the destructor of the
            // emptied operand would clear the flag that now belongs to this one.
            other.program = nullptr;
            other.type = ResultType::None;
        }
        return *this;
    }
    ~Operand() { drop(); }

    bool isImage() const { return type == ResultType::Image; }
    bool isNumber() const { return type == ResultType::Number; }
    // Hands the image over to the operation being made.
    int take()
    {
        // Just the hold ends here. The node stays in the program's list until begin(), so the
        // index can still serve as an input of the next node.
        drop();
        return index;
    }
    // The image's whole array, after what waits has run.
    const float* whole() const { return program->whole(index); }

    ResultType type = ResultType::None;
    quint32 count = 0;
    float value = 0.0f;

private:
    void drop()
    {
        if (program)
            program->release(index);
        program = nullptr;
    }
    int index = -1;
    VectorProgram* program = nullptr;
};

// Each level reads the operators of one precedence and calls the next level for its operands, from
// level2 (|, loosest) down to level9 (signs) and primary. An error leaves through raiseError as an
// exception; the operands on the way out then release their nodes, which is why the node list must
// outlive them.
class VectorEvaluator {
public:
    VectorEvaluator(ExpressionContext& c, VectorProgram& program) : c(c), program(program) {}

    // One statement; answers true for an assignment.
    bool level1(Operand& value)
    {
        if (c.currenttype == IdentifierToken && nextCharacterIs(c, '=')) {
            if (isTokenReserved(c.token))
                raiseError(c, 12);
            // The name is copied because the Parse calls below replace c.token. The first call
            // moves to the '=', the second to the first token of the value.
            char name[kMaxNameLength + 1];
            copyName(name, c.token);
            Parse(c);
            Parse(c);
            if (tokenIsEmpty(c))
                raiseError(c, 1);
            // The value starts at level2, which knows no '='. A chained assignment therefore needs
            // parentheses, as in a=(b=1), where the group goes through level1 again.
            value = level2();
            vectSetValue(name, value);
            return true;
        }
        value = level2();
        return false;
    }

private:
    bool delimiterIs(char ch) const { return tokenIs(c, ch); }

    Operand imageOf(int index) { return Operand::image(program, index); }

    // Applies op to two numbers at once, or hands it to the program element by element.
    Operand combine(Operand a, Operand b, vmath::Binary op)
    {
        // Two numbers never reach the program. With one image the number travels inside the node;
        // with two images the counts must agree, or error 14 is raised.
        if (a.isNumber() && b.isNumber())
            return Operand::number(vmath::scalar(op, a.value, b.value));
        if (a.isImage() && b.isNumber())
            return imageOf(program.binary(op, a.take(), b.value));
        if (a.isNumber())
            return imageOf(program.binary(op, a.value, b.take()));
        if (a.count != b.count)
            raiseError(c, 14);
        return imageOf(program.binary(op, a.take(), b.take()));
    }

    Operand apply(Operand a, vmath::Unary op)
    {
        if (a.isNumber())
            return Operand::number(vmath::scalar(op, a.value));
        return imageOf(program.unary(op, a.take()));
    }

    Operand level2()
    {
        Operand a = level3();
        while (delimiterIs('|')) {
            Parse(c);
            // Reading the right operand can run the program, for instance when it contains a
            // reduction. The left operand is still held at that moment, so its image survives the
            // run in an array of its own.
            a = combine(std::move(a), level3(), vmath::Binary::Or);
        }
        return a;
    }

    Operand level3()
    {
        Operand a = level4();
        while (delimiterIs('&')) {
            Parse(c);
            a = combine(std::move(a), level4(), vmath::Binary::And);
        }
        return a;
    }

    Operand level4()
    {
        Operand a = level5();
        // An if and not a loop: one comparison is read per level, and a further operator of this
        // level is left for the caller. The same goes for level5 and for ^ in level8.
        if (delimiterIs(kAlmostEqual)) {
            Parse(c);
            return combine(std::move(a), level5(), vmath::Binary::Equal);
        }
        if (delimiterIs(kNotEqual)) {
            Parse(c);
            return combine(std::move(a), level5(), vmath::Binary::NotEqual);
        }
        return a;
    }

    Operand level5()
    {
        Operand a = level6();
        vmath::Binary op;
        if (delimiterIs('<'))
            op = vmath::Binary::Less;
        else if (delimiterIs('>'))
            op = vmath::Binary::Greater;
        else if (delimiterIs(kLessEqual))
            op = vmath::Binary::LessEqual;
        else if (delimiterIs(kGreaterEqual))
            op = vmath::Binary::GreaterEqual;
        else
            return a;
        Parse(c);
        return combine(std::move(a), level6(), op);
    }

    Operand level6()
    {
        Operand a = level7();
        // The loop makes the operators left-associative: 5-2-1 gives 3, then 2. The operator is
        // saved before Parse moves on to the right operand.
        while (delimiterIs('+') || delimiterIs('-')) {
            const vmath::Binary op = c.token[0] == '+' ? vmath::Binary::Add : vmath::Binary::Subtract;
            Parse(c);
            a = combine(std::move(a), level7(), op);
        }
        return a;
    }

    Operand level7()
    {
        Operand a = level8();
        while (delimiterIs('*') || delimiterIs('/') || delimiterIs('%')) {
            const char op = c.token[0];
            Parse(c);
            // Read into a variable of its own so that the divisor can be looked at before the
            // operation is made. The test covers / and % alike and raises error 3 for a zero
            // number.
            Operand b = level8();
            if (op == '*') {
                a = combine(std::move(a), std::move(b), vmath::Binary::Multiply);
                continue;
            }
            // Only a number divisor is checked; image elements follow the float rules.
            if (b.isNumber() && b.value == 0.0f)
                raiseError(c, 3);
            a = combine(std::move(a), std::move(b), op == '/' ? vmath::Binary::Divide : vmath::Binary::Remainder);
        }
        return a;
    }

    // The operands come from level9, so a sign binds tighter than ^: -2^2 is read as (-2)^2. For a
    // number raised to an image, base 2 and an element 3 give log 2 = 0.693, times 3 = 2.079, and
    // exp of that is about 8.
    Operand level8()
    {
        Operand a = level9();
        if (!delimiterIs('^'))
            return a;
        Parse(c);
        Operand b = level9();
        // A number raised to an image is exp(y log x), element by element.
        if (a.isNumber() && b.isImage())
            return apply(combine(std::move(b), Operand::number(std::log(a.value)), vmath::Binary::Multiply),
                         vmath::Unary::Exp);
        // Squares are the common case (r^2 of envelopes); x * x is the exactly rounded square.
        if (a.isImage() && b.isNumber() && b.value == 2.0f) {
            // The same node becomes both inputs. The program counts it as one reader, so its
            // register can still be reused by the product.
            const int image = a.take();
            return imageOf(program.binary(vmath::Binary::Multiply, image, image));
        }
        return combine(std::move(a), std::move(b), vmath::Binary::Power);
    }

    Operand level9()
    {
        char op = 0;
        // A single sign is accepted. A leading + is consumed without effect, and a second sign
        // reaches primary, which raises error 1.
        if (delimiterIs('+') || delimiterIs('-') || delimiterIs('!')) {
            op = c.token[0];
            Parse(c);
        }
        Operand a = primary();
        if (op == '-')
            return apply(std::move(a), vmath::Unary::Negate);
        if (op == '!')
            return apply(std::move(a), vmath::Unary::Not);
        return a;
    }

    Operand primary()
    {
        // A group is read by level1, so it may contain an assignment whose value goes on into the
        // surrounding expression: (z=x*2)+1 fills z and continues with x*2.
        if (delimiterIs('('))
            return readGroup<Operand>(c, [this](Operand& value) { level1(value); });
        if (c.currenttype == NumberToken) {
            const float value = float(leadingNumber(c.token));
            Parse(c);
            return Operand::number(value);
        }
        if (c.currenttype == IdentifierToken) {
            if (nextCharacterIs(c, '('))
                return call();
            Operand value = vectGetValue(c.token);
            Parse(c);
            return value;
        }
        raiseError(c, 1);
    }

    // A variable's image is read as it is now: a later assignment in the statement cannot change it.
    Operand vectGetValue(const char* name)
    {
        float number = 0.0f;
        // A name with a leading underscore is looked up among the environment variables and
        // nowhere else; when that fails the statement ends with error 4.
        if (name[0] == '_') {
            if (environmentValue(name, number))
                return Operand::number(number);
            raiseError(c, 4);
        }
        if (ImageVariable* variable = findImageVariable(c, name)) {
            if (variable->type == ResultType::Number)
                return Operand::number(variable->value);
            // An image variable without an array reads as zeros of its declared count, so no node
            // is ever made to load from a null pointer.
            if (!variable->data)
                return imageOf(program.fill(0.0f, variable->count));
            return imageOf(program.load(*variable));
        }
        // Variables were searched first, so a registered variable hides a constant of the same
        // name. A constant gives one number for the whole statement position, not one per pixel.
        if (constantValue(name, number))
            return Operand::number(number);
        appLog(QStringLiteral("unknown token (vectLevel6): %1").arg(QString::fromUtf8(name)));
        raiseError(c, 4);
    }

    // A new variable takes the type and count of its value, while an existing one keeps its type.
    // The slot is filled in while the text is read, but an image's elements arrive when the
    // program runs.
    void vectSetValue(const char* name, Operand& value)
    {
        if (ImageVariable* variable = findImageVariable(c, name)) {
            variable->touched = true;
            assignExisting(*variable, value);
            return;
        }
        ImageVariable* slot = freeSlot(c);
        if (!slot)
            raiseError(c, 5);
        if (value.isImage()) {
            // The allocation comes before anything is written to the slot, so a failure raises
            // error 10 and leaves the slot free. At least one element is allocated, which keeps
            // data non-null for an empty image.
            std::unique_ptr<float[]> array(new (std::nothrow) float[std::max<quint32>(value.count, 1)]());
            if (!array)
                raiseError(c, 10);
            slot->data = array.get();
            slot->owned = std::move(array);
        }
        copyName(slot->name, name);
        slot->type = value.type;
        slot->count = value.count;
        slot->value = value.isNumber() ? value.value : 0.0f;
        slot->touched = true;
        if (value.isImage())
            storeImage(*slot, value);
    }

    // The statement's value stays the parser's: the store reads it, and a group's value goes on.
    void storeImage(ImageVariable& variable, Operand& value)
    {
        // The hold must end before the store is added: store() copies held reads of the variable,
        // and z=z would otherwise make a needless copy. Holding the image again afterwards lets an
        // enclosing group go on using it.
        const int image = value.take();
        program.store(variable, image);
        value = imageOf(image);
    }

    // Number to number is set at once, image to image needs equal counts, and a number given to an
    // image fills its elements: z=0.5 writes 0.5 through the whole array. An image given to a
    // number variable raises error 5.
    void assignExisting(ImageVariable& variable, Operand& value)
    {
        if (variable.type == value.type && value.isNumber()) {
            variable.value = value.value;
        } else if (variable.type == value.type) {
            // A variable that has no array yet gets one of the value's size and adopts its count,
            // so the size check below then passes.
            if (!variable.data) {
                variable.owned.reset(new (std::nothrow) float[std::max<quint32>(value.count, 1)]());
                if (!variable.owned)
                    raiseError(c, 10);
                variable.data = variable.owned.get();
                variable.count = value.count;
            }
            if (variable.count != value.count) {
                appLog(QStringLiteral("Size Error for '%1': has size %2 instead of %3")
                           .arg(QString::fromUtf8(variable.name))
                           .arg(variable.count)
                           .arg(value.count));
                raiseError(c, 14);
            }
            storeImage(variable, value);
        } else if (variable.type == ResultType::Image && value.isNumber()) {
            // The statement's own value stays the number; the fill is a node of the program and
            // runs with the rest of the statement.
            if (variable.data)
                program.store(variable, value.value);
        } else {
            appLog(QStringLiteral("Error in vectSetValue: incompatibility in assignment type: variable '%1' and "
                                  "value have different types (%2 -> %3)!")
                       .arg(QString::fromUtf8(variable.name))
                       .arg(int(value.type))
                       .arg(int(variable.type)));
            raiseError(c, 5);
        }
    }

    // Arguments are read by level1, so they may be whole expressions or assignments. With numbers
    // alone the scalar form is called immediately; otherwise the number of images and the
    // function's reach decide between a node in the program and a call on whole arrays.
    Operand call()
    {
        Operand arguments[6];
        const FunctionEntry* function = &readCall(c, arguments, [this](Operand& value) { level1(value); });
        const int count = function->arity;
        const int images = int(std::count_if(arguments, arguments + count, [](const Operand& r) { return r.isImage(); }));
        if (images == 0) {
            if (!function->scalar)
                raiseError(c, 11);
            return Operand::number(function->scalar(arguments[0].value, arguments[1].value, arguments[2].value,
                                                    arguments[3].value));
        }
        if (count == 2 && images == 1 && function->imageNumber && function->numberImage)
            return callMixed(*function, arguments[0], arguments[1]);
        return callWithImages(*function, arguments, count, images);
    }

    Operand callMixed(const FunctionEntry& function, Operand& first, Operand& second)
    {
        // The number goes into numbers[0] whichever side it was written on; the choice of
        // imageNumber or numberImage keeps the order of the arguments.
        const float numbers[4] = {first.isImage() ? second.value : first.value, 0.0f, 0.0f, 0.0f};
        if (first.isImage())
            return imageOf(program.call(function.imageNumber, first.take(), -1, numbers));
        const int image = second.take();
        // The image is passed as both inputs: the program takes the node's count from the first,
        // and the form finds it as second argument too.
        return imageOf(program.call(function.numberImage, image, image, numbers));
    }

    // Argument patterns: one image; two images; an image and two or four numbers.
    bool acceptedPattern(const FunctionEntry& function, const Operand* arguments, int count, int images)
    {
        // A pair of one image and one number that callMixed did not take ends here with error 13.
        // With three arguments f(image, 1, 2) is accepted and f(1, image, 2) is not.
        if (count <= 2)
            return images == count;
        if (function.arity != 3 && function.arity != 5)
            return false;
        return arguments[0].isImage() && images == 1;
    }

    Operand callWithImages(const FunctionEntry& function, Operand* arguments, int count, int images)
    {
        if (!function.vector && !function.reduce)
            raiseError(c, 11);
        if (!acceptedPattern(function, arguments, count, images))
            raiseError(c, 13);
        const quint32 n = arguments[0].count;
        if (count == 2 && arguments[1].count != n)
            raiseError(c, 14);
        // A function that works along rows needs the image to have exactly the shape of the
        // evaluation. The product is formed in 64 bits so that large sizes cannot wrap.
        if (function.reach == Reach::Rows && quint64(n) != quint64(c.vectwidth) * quint64(c.vectheight))
            raiseError(c, 14);
        float numbers[4] = {};
        // The numbers follow the image, so argument 1 lands in numbers[0] and argument 4 in
        // numbers[3].
        for (int i = 1; i < count && i <= 4; ++i)
            numbers[i - 1] = arguments[i].value;
        // A function that looks at one pixel at a time can wait in the program and run tile by
        // tile like an operator.
        if (function.reach == Reach::Pixel) {
            const int b = count == 2 ? arguments[1].take() : -1;
            return imageOf(program.call(function.vector, arguments[0].take(), b, numbers));
        }
        // The whole images: what waits runs first.
        if (!function.elementWise)
            return Operand::number(function.reduce(arguments[0].whole(), n));
        VectorCall call;
        // The first whole() runs the waiting nodes. Both arguments are held, so that one run gives
        // each its array and the second call finds nothing left to do.
        call.a = arguments[0].whole();
        call.b = count == 2 ? arguments[1].whole() : nullptr;
        float* out = nullptr;
        // The result gets a fresh array, so the function never writes over the images it is
        // reading.
        Operand result = imageOf(program.wholeImage(n, out));
        if (function.reach == Reach::Rows)  // a transform that cannot run leaves zeros
            std::fill_n(out, n, 0.0f);
        call.out = out;
        std::copy_n(numbers, 4, call.numbers);
        call.n = n;
        call.width = c.vectwidth;
        call.height = c.vectheight;
        function.vector(call);
        return result;
    }

    ExpressionContext& c;
    VectorProgram& program;
};

// Names are kept by prefix and without regard to case: "Temp" keeps temp1 and temperature. An
// empty prefix is ignored, since it would match every name.
bool isKept(const char* name, const QStringList& keep)
{
    const QString text = QString::fromUtf8(name);
    return std::any_of(keep.begin(), keep.end(), [&](const QString& prefix) {
        return !prefix.isEmpty() && text.startsWith(prefix, Qt::CaseInsensitive);
    });
}

// Shared by both public forms. It answers 0 for a missing name or when no slot is free; an array
// handed over is then released along with the parameter. Retargeting an existing variable leaves
// its touched flag as it was.
int registerImage(const char* name, float* data, std::unique_ptr<float[]> owned, quint32 count)
{
    if (!name || !name[0])
        return 0;
    ExpressionContext& c = context();
    char key[kMaxNameLength + 1];
    lowerCaseName(key, name);
    ImageVariable* variable = findImageVariable(c, key);
    if (!variable) {
        variable = freeSlot(c);
        if (!variable)
            return 0;
        copyName(variable->name, key);
        variable->touched = false;
    }
    // Replacing owned releases an array the store had before. An array of the caller's comes with
    // a null owned, so the store never deletes it.
    variable->owned = std::move(owned);
    variable->data = data;
    variable->count = count;
    variable->type = ResultType::Image;
    variable->value = 0.0f;
    return 1;
}

ImageVariable* findByOutsideName(const char* name)
{
    if (!name)
        return nullptr;
    char key[kMaxNameLength + 1];
    lowerCaseName(key, name);
    return findImageVariable(context(), key);
}

}  // namespace

int vectEvaluateExpression(char* text, float* /*out*/, int width, int height, short clearVariables,
                           const QStringList& keep)
{
    clearUpperVectorState();
    ExpressionContext& c = context();
    c.vectwidth = std::max(width, 0);
    c.vectheight = std::max(height, 0);
    // Counts are kept in 32 bits, so the product is checked in 64: 70000 x 70000 is 4.9e9, above
    // 4294967295, and gives error 10 before any variable is cleared.
    const quint64 count = quint64(c.vectwidth) * quint64(c.vectheight);
    if (count > 0xFFFFFFFFull) {
        c.ERROR = 10;
        return 10;
    }
    c.pool.setImageCount(quint32(count));
    // Clearing comes before the test for a null text, so a call without text can still be used to
    // clear the variables.
    if (clearVariables)
        vectClearAllVars(keep);
    if (kPrintSlotsOnEvaluation)
        vectInfoVariablesExpression();
    if (!text)
        return -1;
    VectorProgram& program = threadProgram();
    program.begin(c);
    VectorEvaluator evaluator(c, program);
    int status = 0;
    try {
        status = runStatements(c, text, [&] {
            Operand value;
            const bool assigned = evaluator.level1(value);
            // The value must go before begin() empties the node list, or its destructor would
            // release an index that no longer exists. Dropping it before run() also spares an
            // unused result and lets an assigned image be written straight into its variable.
            value = Operand();
            program.run();
            program.begin(c);
            return assigned;
        });
    } catch (const ExpressionFailure& failure) {
        // Code 9 is answered as -1 and so skips the run for failed statements below.
        status = failure.code == 9 ? -1 : failure.code;
    } catch (const std::bad_alloc&) {
        c.ERROR = 10;
        status = 10;
    }
    // In (zr=x)+unknown the store to zr is still waiting when the unknown name raises error 4.
    // Running the program now fills zr; a second failure is swallowed so that the first error
    // stays the answer.
    if (status > 0) {
        // The assignments the failing statement made before its error take effect.
        try {
            program.run();
        } catch (...) {
        }
    }
    // Gives the buffers back to the pool and drops the nodes' pointers to variables, which may be
    // cleared or retargeted before the next evaluation.
    program.begin(c);
    return status;
}

int vectSetVariablesExpression(const char* name, float* data, quint32 count)
{
    return registerImage(name, data, nullptr, count);
}

int vectSetVariablesExpression(const char* name, std::unique_ptr<float[]> data, quint32 count)
{
    // The address is read before the move, because the order in which call arguments are evaluated
    // is not fixed and a moved-from pointer is null.
    float* array = data.get();
    return registerImage(name, array, std::move(data), count);
}

int vectClearVar(const char* name)
{
    ImageVariable* variable = findByOutsideName(name);
    if (!variable)
        return 0;
    variable->empty();
    return 1;
}

void vectClearAllVars(const QStringList& keep)
{
    for (ImageVariable& slot : context().vectVars) {
        // A kept variable is skipped entirely, so its touched flag survives as well as its value.
        if (!slot.isUsed() || isKept(slot.name, keep))
            continue;
        if (isOneOf(slot.name, kPixelAndOutputNames))
            slot.touched = false;
        else
            slot.empty();
    }
}

Array VectVariablesExpression()
{
    Array names;
    for (const ImageVariable& slot : context().vectVars)
        if (slot.isUsed())
            names.append(Value(QString::fromUtf8(slot.name)));
    return names;
}

// For a number the address lies inside the slot itself, so it shows whatever the slot's value
// becomes later. An image without an array gives null although vectGetVariableSize still answers
// its count.
float* vectGetVariablesExpression(const char* name)
{
    ImageVariable* variable = findByOutsideName(name);
    if (!variable)
        return nullptr;
    return variable->type == ResultType::Number ? &variable->value : variable->data;
}

quint32 vectGetVariableSize(const char* name)
{
    const ImageVariable* variable = findByOutsideName(name);
    if (!variable)
        return 0;
    return variable->type == ResultType::Number ? 1 : variable->count;
}

int vectIsVarTouched(const char* name)
{
    const ImageVariable* variable = findByOutsideName(name);
    return variable && variable->touched ? 1 : 0;
}

Dictionary DictionaryExpression()
{
    Dictionary words;
    const auto add = [&words](const char* word) { words.setValue(QString::fromUtf8(word), Value(word)); };
    // Table entries of arity 0 are left out of the word list. The constants below have no length
    // at hand and end at the entry with an empty name.
    for (const FunctionEntry& entry : Funcs)
        if (entry.arity != 0)
            add(entry.name);
    for (const ConstantEntry* entry = Consts; entry->name[0]; ++entry)
        add(entry->name);
    for (const char* word : kDictionaryVariables)
        add(word);
    return words;
}

void vectInfoVariablesExpression()
{
    for (const ImageVariable& slot : context().vectVars) {
        if (!slot.isUsed())
            std::printf("Unknown\n");
        else if (slot.type == ResultType::Number)
            std::printf("%f\n", double(slot.value));
        else
            std::printf("%p\n", static_cast<void*>(slot.data));
    }
}

}  // namespace tp
