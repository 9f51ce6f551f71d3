#include "model/expression/VectorExpression.h"

#include "model/expression/ExpressionContext.h"
#include "model/expression/ExpressionFunctions.h"
#include "model/files/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace tp {

using namespace expr;

namespace {

// The slot dump floods standard output on every evaluation; on only while debugging.
constexpr bool kPrintSlotsOnEvaluation = false;

constexpr const char* kReservedNames[] = {"r", "theta", "x", "y", "pi", "e", "yes", "no", "irand", "rnd", "time"};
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

// The value of a per-pixel expression: a number, or an image whose array it owns (taken from and
// given back to the thread's image pool).
class RESULT {
public:
    RESULT() = default;
    static RESULT number(float value)
    {
        RESULT r;
        r.type = ResultType::Number;
        r.count = 1;
        r.value = value;
        return r;
    }
    // Null buffer: allocation failed.
    static RESULT image(ImagePool& pool, quint32 count)
    {
        RESULT r;
        r.type = ResultType::Image;
        r.count = count;
        r.pool = &pool;
        r.buffer = pool.acquire(count);
        return r;
    }
    RESULT(RESULT&& other) noexcept { *this = std::move(other); }
    RESULT& operator=(RESULT&& other) noexcept
    {
        if (this != &other) {
            release();
            type = other.type;
            count = other.count;
            value = other.value;
            pool = other.pool;
            buffer = std::move(other.buffer);
            other.type = ResultType::None;
        }
        return *this;
    }
    ~RESULT() { release(); }

    bool isImage() const { return type == ResultType::Image; }
    bool isNumber() const { return type == ResultType::Number; }
    bool allocated() const { return buffer != nullptr; }
    float* data() const { return buffer.get(); }

    ResultType type = ResultType::None;
    quint32 count = 0;
    float value = 0.0f;

private:
    void release()
    {
        if (buffer && pool)
            pool->release(std::move(buffer), count);
        buffer.reset();
    }
    ImagePool* pool = nullptr;
    std::unique_ptr<float[]> buffer;
};

float truth(bool b) { return b ? 1.0f : 0.0f; }

class VectorEvaluator {
public:
    explicit VectorEvaluator(ExpressionContext& c) : c(c) {}

    // One statement; answers true for an assignment.
    bool level1(RESULT& value)
    {
        if (c.currenttype == IdentifierToken && nextCharacterIs(c, '=')) {
            if (isTokenReserved(c.token))
                raiseError(c, 12);
            char name[kMaxNameLength + 1];
            copyName(name, c.token);
            Parse(c);
            Parse(c);
            if (tokenIsEmpty(c))
                raiseError(c, 1);
            value = level2();
            vectSetValue(name, value);
            return true;
        }
        value = level2();
        return false;
    }

private:
    bool delimiterIs(char ch) const { return tokenIs(c, ch); }

    RESULT newImage(quint32 count)
    {
        RESULT image = RESULT::image(c.pool, count);
        if (!image.allocated())
            raiseError(c, 10);
        return image;
    }

    // Applies op to numbers, or element by element, in the array of an image operand.
    template <typename Op> RESULT combine(RESULT a, RESULT b, Op op)
    {
        if (a.isNumber() && b.isNumber())
            return RESULT::number(op(a.value, b.value));
        if (a.isImage() && b.isNumber()) {
            float* d = a.data();
            const float v = b.value;
            for (quint32 i = 0; i < a.count; ++i)
                d[i] = op(d[i], v);
            return a;
        }
        if (a.isNumber()) {
            float* d = b.data();
            const float v = a.value;
            for (quint32 i = 0; i < b.count; ++i)
                d[i] = op(v, d[i]);
            return b;
        }
        if (a.count != b.count)
            raiseError(c, 14);
        float* d = a.data();
        const float* e = b.data();
        for (quint32 i = 0; i < a.count; ++i)
            d[i] = op(d[i], e[i]);
        return a;
    }

    RESULT level2()
    {
        RESULT a = level3();
        while (delimiterIs('|')) {
            Parse(c);
            a = combine(std::move(a), level3(), [](float x, float y) { return truth(x != 0.0f || y != 0.0f); });
        }
        return a;
    }

    RESULT level3()
    {
        RESULT a = level4();
        while (delimiterIs('&')) {
            Parse(c);
            a = combine(std::move(a), level4(), [](float x, float y) { return truth(x != 0.0f && y != 0.0f); });
        }
        return a;
    }

    RESULT level4()
    {
        RESULT a = level5();
        if (delimiterIs(kAlmostEqual)) {
            Parse(c);
            return combine(std::move(a), level5(), [](float x, float y) { return truth(x == y); });
        }
        if (delimiterIs(kNotEqual)) {
            Parse(c);
            return combine(std::move(a), level5(), [](float x, float y) { return truth(x != y); });
        }
        return a;
    }

    RESULT level5()
    {
        RESULT a = level6();
        const char op = c.token[0];
        if (!(delimiterIs('<') || delimiterIs('>') || delimiterIs(kLessEqual) || delimiterIs(kGreaterEqual)))
            return a;
        Parse(c);
        RESULT b = level6();
        switch (op) {
        case '<': return combine(std::move(a), std::move(b), [](float x, float y) { return truth(x < y); });
        case '>': return combine(std::move(a), std::move(b), [](float x, float y) { return truth(x > y); });
        case kLessEqual:
            return combine(std::move(a), std::move(b), [](float x, float y) { return truth(x <= y); });
        default: return combine(std::move(a), std::move(b), [](float x, float y) { return truth(x >= y); });
        }
    }

    RESULT level6()
    {
        RESULT a = level7();
        while (delimiterIs('+') || delimiterIs('-')) {
            const char op = c.token[0];
            Parse(c);
            if (op == '+')
                a = combine(std::move(a), level7(), [](float x, float y) { return x + y; });
            else
                a = combine(std::move(a), level7(), [](float x, float y) { return x - y; });
        }
        return a;
    }

    RESULT level7()
    {
        RESULT a = level8();
        while (delimiterIs('*') || delimiterIs('/') || delimiterIs('%')) {
            const char op = c.token[0];
            Parse(c);
            RESULT b = level8();
            if (op == '*') {
                a = combine(std::move(a), std::move(b), [](float x, float y) { return x * y; });
                continue;
            }
            // Only a number divisor is checked; image elements follow the float rules.
            if (b.isNumber() && b.value == 0.0f)
                raiseError(c, 3);
            if (op == '/')
                a = combine(std::move(a), std::move(b), [](float x, float y) { return x / y; });
            else
                a = combine(std::move(a), std::move(b), [](float x, float y) { return std::fmod(x, y); });
        }
        return a;
    }

    RESULT level8()
    {
        RESULT a = level9();
        if (!delimiterIs('^'))
            return a;
        Parse(c);
        RESULT b = level9();
        if (a.isNumber() && b.isImage())
            return combine(std::move(a), std::move(b), [](float x, float y) { return std::exp(y * std::log(x)); });
        // Squares are the common case (r^2 of envelopes); x * x is the exactly rounded square.
        if (a.isImage() && b.isNumber() && b.value == 2.0f)
            return combine(std::move(a), std::move(b), [](float x, float) { return x * x; });
        return combine(std::move(a), std::move(b), [](float x, float y) { return std::pow(x, y); });
    }

    RESULT level9()
    {
        char op = 0;
        if (delimiterIs('+') || delimiterIs('-') || delimiterIs('!')) {
            op = c.token[0];
            Parse(c);
        }
        RESULT a = primary();
        if (op == '-')
            return combine(std::move(a), RESULT::number(0.0f), [](float x, float) { return -x; });
        if (op == '!')
            return combine(std::move(a), RESULT::number(0.0f), [](float x, float) { return truth(x == 0.0f); });
        return a;
    }

    RESULT primary()
    {
        if (delimiterIs('('))
            return readGroup<RESULT>(c, [this](RESULT& value) { level1(value); });
        if (c.currenttype == NumberToken) {
            const float value = float(leadingNumber(c.token));
            Parse(c);
            return RESULT::number(value);
        }
        if (c.currenttype == IdentifierToken) {
            if (nextCharacterIs(c, '('))
                return call();
            RESULT value = vectGetValue(c.token);
            Parse(c);
            return value;
        }
        raiseError(c, 1);
    }

    // A variable's image comes as a private copy, so later assignments cannot change it.
    RESULT vectGetValue(const char* name)
    {
        float number = 0.0f;
        if (name[0] == '_') {
            if (environmentValue(name, number))
                return RESULT::number(number);
            raiseError(c, 4);
        }
        if (const ImageVariable* variable = findImageVariable(c, name)) {
            if (variable->type == ResultType::Number)
                return RESULT::number(variable->value);
            RESULT copy = newImage(variable->count);
            if (variable->data)
                std::copy_n(variable->data, variable->count, copy.data());
            else
                std::fill_n(copy.data(), variable->count, 0.0f);
            return copy;
        }
        if (constantValue(name, number))
            return RESULT::number(number);
        appLog(QStringLiteral("unknown token (vectLevel6): %1").arg(QString::fromUtf8(name)));
        raiseError(c, 4);
    }

    void vectSetValue(const char* name, const RESULT& value)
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
            std::unique_ptr<float[]> copy(new (std::nothrow) float[std::max<quint32>(value.count, 1)]);
            if (!copy)
                raiseError(c, 10);
            std::copy_n(value.data(), value.count, copy.get());
            slot->data = copy.get();
            slot->owned = std::move(copy);
        }
        copyName(slot->name, name);
        slot->type = value.type;
        slot->count = value.count;
        slot->value = value.isNumber() ? value.value : 0.0f;
        slot->touched = true;
    }

    void assignExisting(ImageVariable& variable, const RESULT& value)
    {
        if (variable.type == value.type && value.isNumber()) {
            variable.value = value.value;
        } else if (variable.type == value.type) {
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
            std::copy_n(value.data(), value.count, variable.data);
        } else if (variable.type == ResultType::Image && value.isNumber()) {
            if (variable.data)
                std::fill_n(variable.data, variable.count, value.value);
        } else {
            appLog(QStringLiteral("Error in vectSetValue: incompatibility in assignment type: variable '%1' and "
                                  "value have different types (%2 -> %3)!")
                       .arg(QString::fromUtf8(variable.name))
                       .arg(int(value.type))
                       .arg(int(variable.type)));
            raiseError(c, 5);
        }
    }

    RESULT call()
    {
        RESULT arguments[6];
        const FunctionEntry* function = &readCall(c, arguments, [this](RESULT& value) { level1(value); });
        const int count = function->arity;
        const int images = int(std::count_if(arguments, arguments + count, [](const RESULT& r) { return r.isImage(); }));
        if (images == 0) {
            if (!function->scalar)
                raiseError(c, 11);
            return RESULT::number(function->scalar(arguments[0].value, arguments[1].value, arguments[2].value,
                                                   arguments[3].value));
        }
        if (count == 2 && images == 1 && function->imageNumber && function->numberImage)
            return callMixed(*function, arguments[0], arguments[1]);
        return callWithImages(*function, arguments, count, images);
    }

    RESULT callMixed(const FunctionEntry& function, const RESULT& first, const RESULT& second)
    {
        const RESULT& image = first.isImage() ? first : second;
        RESULT out = newImage(image.count);
        VectorCall call;
        call.out = out.data();
        call.n = image.count;
        call.width = c.vectwidth;
        call.height = c.vectheight;
        if (first.isImage()) {
            call.a = first.data();
            call.numbers[0] = second.value;
            function.imageNumber(call);
        } else {
            call.b = second.data();
            call.numbers[0] = first.value;
            function.numberImage(call);
        }
        return out;
    }

    // Argument patterns: one image; two images; an image and two or four numbers.
    bool acceptedPattern(const FunctionEntry& function, const RESULT* arguments, int count, int images)
    {
        if (count <= 2)
            return images == count;
        if (function.arity != 3 && function.arity != 5)
            return false;
        return arguments[0].isImage() && images == 1;
    }

    RESULT callWithImages(const FunctionEntry& function, const RESULT* arguments, int count, int images)
    {
        if (!function.vector && !function.reduce)
            raiseError(c, 11);
        if (!acceptedPattern(function, arguments, count, images))
            raiseError(c, 13);
        const quint32 n = arguments[0].count;
        if (count == 2 && arguments[1].count != n)
            raiseError(c, 14);
        if (function.usesRows && quint64(n) != quint64(c.vectwidth) * quint64(c.vectheight))
            raiseError(c, 14);
        if (!function.elementWise)
            return RESULT::number(function.reduce(arguments[0].data(), n));
        RESULT out = newImage(n);
        if (function.usesRows)  // a transform that cannot run leaves zeros
            std::fill_n(out.data(), n, 0.0f);
        VectorCall call;
        call.out = out.data();
        call.a = arguments[0].data();
        call.b = count == 2 ? arguments[1].data() : nullptr;
        for (int i = 1; i < count && i <= 4; ++i)
            call.numbers[i - 1] = arguments[i].value;
        call.n = n;
        call.width = c.vectwidth;
        call.height = c.vectheight;
        function.vector(call);
        return out;
    }

    ExpressionContext& c;
};

bool isKept(const char* name, const QStringList& keep)
{
    const QString text = QString::fromUtf8(name);
    return std::any_of(keep.begin(), keep.end(), [&](const QString& prefix) {
        return !prefix.isEmpty() && text.startsWith(prefix, Qt::CaseInsensitive);
    });
}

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
    ExpressionContext& c = context();
    c.vectwidth = std::max(width, 0);
    c.vectheight = std::max(height, 0);
    const quint64 count = quint64(c.vectwidth) * quint64(c.vectheight);
    if (count > 0xFFFFFFFFull) {
        c.ERROR = 10;
        return 10;
    }
    c.pool.setImageCount(quint32(count));
    if (clearVariables)
        vectClearAllVars(keep);
    if (kPrintSlotsOnEvaluation)
        vectInfoVariablesExpression();
    if (!text)
        return -1;
    VectorEvaluator evaluator(c);
    RESULT last;
    try {
        return runStatements(c, text, [&] {
            last = RESULT();
            return evaluator.level1(last);
        });
    } catch (const ExpressionFailure& failure) {
        return failure.code == 9 ? -1 : failure.code;
    } catch (const std::bad_alloc&) {
        c.ERROR = 10;
        return 10;
    }
}

int vectSetVariablesExpression(const char* name, float* data, quint32 count)
{
    return registerImage(name, data, nullptr, count);
}

int vectSetVariablesExpression(const char* name, std::unique_ptr<float[]> data, quint32 count)
{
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
