/*
 * Splits expression text into tokens and supplies the values, buffers and errors that go with it.
 * Parse reads one token per call from c.expression, advances that pointer and leaves the result in
 * c.token and c.currenttype. Errors are recorded in the same context and then thrown as
 * ExpressionFailure, so raiseError does not return. constantValue and environmentValue look names
 * up, while ImagePool recycles float buffers of one current size.
 */
#include "model/expression/ExpressionContext.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <new>

namespace tp::expr {

// The empty name ends the search in constantValue, so it must stay last. The values of the two
// random entries are not read; a number is drawn at each lookup.
const ConstantEntry Consts[8] = {
    {"pi", 3.1415927f, ConstantKind::Fixed},
    {"e", 2.7182817f, ConstantKind::Fixed},
    {"yes", 1.0f, ConstantKind::Fixed},
    {"no", 0.0f, ConstantKind::Fixed},
    {"irand", 0.0f, ConstantKind::RandomInteger},
    {"rnd", 0.0f, ConstantKind::RandomFraction},
    {"time", 0.0f, ConstantKind::Fixed},
    {"", 0.0f, ConstantKind::Fixed},
};

ExpressionContext& context()
{
    // One context per thread, so threads do not disturb each other's parsing; the reference is
    // valid until its thread ends.
    thread_local ExpressionContext threadContext;
    return threadContext;
}

// Contents are not cleared, and a recycled buffer still holds its old values. The result is null
// when memory runs out.
std::unique_ptr<float[]> ImagePool::acquire(quint32 count)
{
    if (count == imageCount && !spare.empty()) {
        std::unique_ptr<float[]> buffer = std::move(spare.back());
        spare.pop_back();
        return buffer;
    }
    return std::unique_ptr<float[]>(new (std::nothrow) float[std::max<quint32>(count, 1)]);
}

void ImagePool::release(std::unique_ptr<float[]> buffer, quint32 count)
{
    // A buffer that is not kept is freed on return, because the parameter owns it. At most 64 are
    // kept.
    if (buffer && count == imageCount && spare.size() < 64)
        spare.push_back(std::move(buffer));
}

void ImagePool::setImageCount(quint32 count)
{
    if (count != imageCount) {
        // acquire does not check the size of a spare buffer, so those of the old size must go
        // before the count changes.
        spare.clear();
        imageCount = count;
    }
}

void ImageVariable::empty()
{
    name[0] = 0;
    type = ResultType::None;
    count = 0;
    value = 0.0f;
    // Cleared together with owned, so that no pointer into a released buffer remains.
    data = nullptr;
    owned.reset();
    touched = false;
}

static bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
static bool isLetter(unsigned char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
static bool isDigit(unsigned char ch) { return ch >= '0' && ch <= '9'; }

static void skipBlanks(char*& p)
{
    while (isBlank(*p))
        ++p;
}

// The length is not checked here; callers must limit it to what token can hold.
static void setToken(ExpressionContext& c, const char* from, size_t length, short type)
{
    std::memcpy(c.token, from, length);
    c.token[length] = 0;
    c.currenttype = type;
}

static bool isComparisonSignByte(unsigned char ch)
{
    // Last UTF-8 bytes of the signs for almost equal, not equal, less or equal and greater or
    // equal, which share the first bytes E2 89.
    return ch == 0x88 || ch == 0xA0 || ch == 0xA4 || ch == 0xA5;
}

void Parse(ExpressionContext& c)
{
    c.currenttype = NoToken;
    c.token[0] = 0;
    char*& p = c.expression;
    // A semicolon ends the expression and is not consumed, so further calls keep giving NoToken.
    if (*p == ';')
        return;
    skipBlanks(p);
    const unsigned char ch = *p;
    // Must precede strchr, which would also find the terminating zero.
    if (ch == 0)
        return;
    if (std::strchr("+-*/%^(),=<>&|!", ch)) {
        setToken(c, p, 1, DelimiterToken);
        ++p;
    } else if (ch == 0xE2) {
        const unsigned char second = p[1];
        // The third byte is read only if the second is not the terminator, which keeps the read
        // inside the string.
        const unsigned char third = second ? p[2] : 0;
        if (second != 0x89 || !isComparisonSignByte(third)) {
            // Stepping past the byte first makes ERPOS point at it, because raiseError subtracts
            // one: an error at offset 4 leaves the pointer at 5 and reports 4.
            ++p;
            raiseError(c, 1, "");
        }
        setToken(c, p + 2, 1, DelimiterToken);
        p += 3;
    } else if (isDigit(ch) || ch == '.') {
        // Signs and exponents are not part of a number: 2e3 yields the number 2 and then the name
        // e3.
        const char* start = p;
        while (isDigit(*p) || *p == '.')
            ++p;
        const size_t length = size_t(p - start);
        setToken(c, start, std::min<size_t>(length, kMaxTokenLength), NumberToken);
        if (length > size_t(kMaxTokenLength))
            raiseError(c, 1);
    } else if (isLetter(ch) || ch == '_') {
        const char* start = p;
        while (isLetter(*p) || isDigit(*p) || *p == '_')
            ++p;
        // Longer names are cut without an error but skipped whole, so names that agree in their
        // first kMaxNameLength characters are the same. copyName cuts at the same length.
        setToken(c, start, std::min<size_t>(size_t(p - start), kMaxNameLength), IdentifierToken);
    } else {
        setToken(c, p, 1, NoToken);
        ++p;
        raiseError(c, 1);
    }
    // The semicolon test at the top runs before blanks are skipped, so the blank in "a ;" has to
    // be consumed here.
    skipBlanks(p);
}

void foldToLowerCase(char* text)
{
    for (char* p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = char(*p - 'A' + 'a');
}

bool tokenIs(const ExpressionContext& c, char delimiter)
{
    return c.currenttype == DelimiterToken && c.token[0] == delimiter && c.token[1] == 0;
}

void copyName(char (&destination)[kMaxNameLength + 1], const char* name)
{
    const size_t length = std::min<size_t>(std::strlen(name), kMaxNameLength);
    std::memcpy(destination, name, length);
    destination[length] = 0;
}

void raiseError(ExpressionContext& c, int code)
{
    raiseError(c, code, c.token);
}

void raiseError(ExpressionContext& c, int code, const char* offendingToken)
{
    c.ERROR = short(code);
    c.ERPOS = c.expression && c.ERANC ? int(c.expression - c.ERANC - 1) : 0;
    const size_t length = std::min<size_t>(std::strlen(offendingToken), kMaxTokenLength);
    std::memmove(c.ERTOK, offendingToken, length);
    c.ERTOK[length] = 0;
    throw ExpressionFailure{code};
}

double leadingNumber(const char* text)
{
    // A fixed C locale keeps the point as decimal sign whatever the process locale is. Text after
    // the number is ignored, and text without a number gives 0.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text, nullptr, cLocale);
}

bool environmentValue(const char* name, float& value)
{
    if (name[0] != '_')
        return false;
    // The name without its underscore is looked up: _GAIN reads GAIN.
    const char* text = std::getenv(name + 1);
    if (!text)
        return false;
    value = float(leadingNumber(text));
    return true;
}

// random() draws from the C library's one process-wide generator, which the runner seeds.
static float randomFraction()
{
    const float fraction = float(double(random()) * 0x1p-31);
    // The largest draws round up to 1.0f when narrowed to float; they become the next smaller
    // float, so the result stays below 1.
    return fraction < 1.0f ? fraction : std::nextafter(1.0f, 0.0f);
}

bool constantValue(const char* name, float& value)
{
    for (const ConstantEntry* entry = Consts; entry->name[0]; ++entry) {
        if (std::strcmp(entry->name, name) != 0)
            continue;
        switch (entry->kind) {
        case ConstantKind::Fixed: value = entry->value; break;
        case ConstantKind::RandomInteger: value = float(random() % 32767); break;
        case ConstantKind::RandomFraction: value = randomFraction(); break;
        }
        return true;
    }
    return false;
}

}  // namespace tp::expr
