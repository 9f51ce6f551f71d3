/*
 * Implements the shared array and dictionary handles, the scalar value that can hold them, and the
 * lenient conversions between numbers and text. Handles copy only a pointer to their storage, so a
 * change through one handle shows in the others, and fresh storage comes from the constructors and
 * the copy methods. Dictionary entries stay in a vector sorted by key, which the binary searches
 * for reading and writing both rely on. Text conversions first cut out a leading ASCII number and
 * then parse it, so trailing text is ignored.
 */
#include "model/values/PropertyList.h"

#include "model/values/OpenStepText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace tp {

namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
}

// The leading numeric part of a text as ASCII (optional sign, digits, fraction, exponent), copied
// into out without allocating for numbers of ordinary length; false when it has no digit.
using NumberChars = QVarLengthArray<char, 64>;
// Scans without converting: leading blanks are skipped and the scan stops at the first character
// that cannot continue the number. The text " -12.5e3x" yields "-12.5e3" with allowFraction and
// "-12" without it. The sign stays in out, so callers can look at its first character, which
// exists whenever the answer is true.
bool leadingNumber(QStringView text, bool allowFraction, NumberChars& out)
{
    const qsizetype n = text.size();
    // isDigit() also accepts digits of other scripts, which would not survive the narrowing to
    // char below.
    auto isAsciiDigit = [&](qsizetype k) { return k < n && text[k].isDigit() && text[k].unicode() < 128; };
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    const qsizetype begin = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    for (; isAsciiDigit(i); ++i)
        ++digits;
    if (allowFraction) {
        if (i < n && text[i] == u'.')
            for (++i; isAsciiDigit(i); ++i)
                ++digits;
        if (digits > 0 && i < n && (text[i] == u'e' || text[i] == u'E')) {
            // The exponent is tried with a separate index and taken only when a digit follows, so
            // "5em" and "5e+" both read as 5.
            qsizetype j = i + 1;
            if (j < n && (text[j] == u'+' || text[j] == u'-'))
                ++j;
            const qsizetype exponentDigits = j;
            while (isAsciiDigit(j))
                ++j;
            if (j > exponentDigits)
                i = j;
        }
    }
    if (digits == 0)
        return false;
    out.clear();
    for (qsizetype k = begin; k < i; ++k)
        out.append(text[k] == u'E' ? 'e' : char(text[k].unicode()));
    return true;
}

QString numberText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // The shortest form that still reads back to the same double, so 0.1 gives "0.1" and not a
    // long row of digits.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

double doubleValueOf(QStringView text)
{
    NumberChars number;
    if (!leadingNumber(text, true, number))
        return 0.0;
    double result = 0.0;
    // std::from_chars accepts a minus sign but not a plus, so a leading plus is stepped over.
    const char* begin = number.constData() + (number.front() == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(begin, number.constData() + number.size(), result);
    if (ec == std::errc::result_out_of_range)
        return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    (void)ptr;
    return result;
}

// Reads the whole-number part only: "12.9" gives 12 and "1e3" gives 1, because the scan stops at
// the point or the exponent.
qint64 longLongValueOf(QStringView text)
{
    NumberChars number;
    if (!leadingNumber(text, false, number))
        return 0;
    qint64 result = 0;
    const char* begin = number.constData() + (number.front() == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(begin, number.constData() + number.size(), result);
    (void)ptr;
    // Too many digits saturate towards the sign: "9223372036854775808" gives LLONG_MAX. Without
    // this test result would keep its 0.
    if (ec == std::errc::result_out_of_range)
        return number.front() == '-' ? LLONG_MIN : LLONG_MAX;
    return result;
}

int intValueOf(QStringView text)
{
    // Clamped while still 64 bits wide, so "3000000000" gives 2147483647 instead of wrapping to a
    // negative number.
    return int(std::clamp<qint64>(longLongValueOf(text), INT_MIN, INT_MAX));
}

// Decides on the first character after blanks, one sign and any zeros: "Yes", "true" and "007" are
// true, "000", "no" and an empty text are false. "0.5" is false too, since the point follows the
// zero.
bool boolValueOf(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < n && text[i] == u'0')
        ++i;
    if (i >= n)
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

// ---- Array ----

Array::Array() : d(std::make_shared<detail::ArrayStorage>()) {}

// Delegating to the default constructor gives the array storage of its own before the values go
// in.
Array::Array(std::initializer_list<Value> values) : Array()
{
    d->values.assign(values.begin(), values.end());
}

Array::Array(std::vector<Value> values) : Array()
{
    d->values = std::move(values);
}

qsizetype Array::count() const { return qsizetype(d->values.size()); }
// Indexing goes through the vector's checked at(), so an index outside the array, negative ones
// included, throws std::out_of_range.
const Value& Array::at(qsizetype index) const { return d->values.at(size_t(index)); }
// The reference points into the shared storage; growing or shrinking the array through any handle
// can leave it dangling.
Value& Array::operator[](qsizetype index) { return d->values.at(size_t(index)); }
Value Array::first() const { return d->values.empty() ? Value() : d->values.front(); }
Value Array::last() const { return d->values.empty() ? Value() : d->values.back(); }
void Array::append(const Value& value) { d->values.push_back(value); }
// Takes an index from 0 to count(), where count() appends; the caller must keep to that range, as
// iterator arithmetic does no check.
void Array::insert(qsizetype index, const Value& value)
{
    d->values.insert(d->values.begin() + index, value);
}
// The index must name an existing element, from 0 to count() - 1.
void Array::removeAt(qsizetype index) { d->values.erase(d->values.begin() + index); }
void Array::replace(qsizetype index, const Value& value) { d->values.at(size_t(index)) = value; }
void Array::clear() { d->values.clear(); }
void Array::reserve(qsizetype capacity) { d->values.reserve(size_t(capacity)); }

// Compares with Value's ==, where numbers match across types, so looking for 1 also finds true or
// 1.0.
qsizetype Array::indexOf(const Value& value) const
{
    for (size_t i = 0; i < d->values.size(); ++i)
        if (d->values[i] == value)
            return qsizetype(i);
    return -1;
}

// Stricter than indexOf(): a scalar must have the same type as well, and a container must be the
// same storage, so an equal copy is not found.
qsizetype Array::indexOfIdentical(const Value& value) const
{
    for (size_t i = 0; i < d->values.size(); ++i)
        if (d->values[i].isIdenticalTo(value))
            return qsizetype(i);
    return -1;
}

// Iterators walk the shared vector itself, so a loop must not add or remove elements, not even
// through another handle to the same array.
std::vector<Value>::const_iterator Array::begin() const { return d->values.cbegin(); }
std::vector<Value>::const_iterator Array::end() const { return d->values.cend(); }
std::vector<Value>::iterator Array::begin() { return d->values.begin(); }
std::vector<Value>::iterator Array::end() { return d->values.end(); }
const std::vector<Value>& Array::values() const { return d->values; }

Array Array::shallowCopy() const { return Array(d->values); }

Array Array::deepMutableCopy() const
{
    Array copy;
    // Reserves the capacity rather than the count, so room set aside with reserve() carries over
    // to the copy.
    copy.d->values.reserve(d->values.capacity());
    for (const Value& value : d->values)
        copy.d->values.push_back(value.deepMutableCopy());
    return copy;
}

// Keeps one string per element, so positions match the array; nulls and nested containers become
// empty strings.
QStringList Array::toStringList() const
{
    QStringList list;
    list.reserve(count());
    for (const Value& value : d->values)
        list.append(value.toString());
    return list;
}

bool Array::operator==(const Array& other) const
{
    // The same storage is equal without a walk. It also makes an array holding NaN equal to
    // itself, while a separate copy of it is not, since NaN differs from NaN.
    return d == other.d || d->values == other.d->values;
}

// ---- Dictionary ----

namespace {
using Entries = std::vector<std::pair<QString, Value>>;

// For an absent key, lower_bound stops at the next greater one, hence the second comparison before
// the entry counts as found.
Entries::const_iterator findKey(const Entries& entries, const QString& key)
{
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const auto& entry, const QString& k) { return entry.first < k; });
    return (it != entries.end() && it->first == key) ? it : entries.end();
}
}  // namespace

Dictionary::Dictionary() : d(std::make_shared<detail::DictionaryStorage>()) {}

Dictionary::Dictionary(std::initializer_list<std::pair<QString, Value>> entries) : Dictionary()
{
    // Going through setValue() sorts the entries whatever order they are listed in, and lets the
    // later of two equal keys win.
    for (const auto& [key, value] : entries)
        setValue(key, value);
}

qsizetype Dictionary::count() const { return qsizetype(d->entries.size()); }

bool Dictionary::contains(const QString& key) const
{
    return findKey(d->entries, key) != d->entries.end();
}

Value Dictionary::value(const QString& key) const
{
    auto it = findKey(d->entries, key);
    return it == d->entries.end() ? Value() : it->second;
}

Value Dictionary::operator[](const QString& key) const { return value(key); }

// One search serves both cases: it finds the entry to overwrite, or else the place where inserting
// keeps the keys sorted.
void Dictionary::setValue(const QString& key, const Value& value)
{
    auto& entries = d->entries;
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const auto& entry, const QString& k) { return entry.first < k; });
    if (it != entries.end() && it->first == key)
        it->second = value;
    else
        entries.insert(it, {key, value});
}

void Dictionary::remove(const QString& key)
{
    auto it = findKey(d->entries, key);
    if (it != d->entries.end())
        d->entries.erase(it);
}

void Dictionary::clear() { d->entries.clear(); }

// The list is a snapshot, so a caller may add or remove entries while going through it; a
// forEach() callback must not, as it runs inside a walk over the entries.
QStringList Dictionary::keys() const
{
    QStringList keys;
    keys.reserve(count());
    for (const auto& entry : d->entries)
        keys.append(entry.first);
    return keys;
}

void Dictionary::addEntries(const Dictionary& other)
{
    // Two handles to one dictionary have nothing to add to each other.
    if (other.d == d)
        return;
    for (const auto& [key, value] : other.d->entries)
        setValue(key, value);
}

// Every typed reader: the fallback for an absent key or a null value, else the value read.
template <typename T, typename Reader>
T Dictionary::read(const QString& key, T fallback, Reader reader) const
{
    // The fallback stands in for a missing or null entry only, not for one that reads badly:
    // intValue() with fallback 5 gives 0 for a stored "abc".
    auto it = findKey(d->entries, key);
    return (it == d->entries.end() || it->second.isNull()) ? fallback : (it->second.*reader)();
}

QString Dictionary::stringValue(const QString& key, const QString& fallback) const
{
    return read(key, fallback, &Value::toString);
}

double Dictionary::doubleValue(const QString& key, double fallback) const
{
    return read(key, fallback, &Value::toDouble);
}

float Dictionary::floatValue(const QString& key, float fallback) const
{
    return float(doubleValue(key, fallback));
}

int Dictionary::intValue(const QString& key, int fallback) const
{
    return read(key, fallback, &Value::toInt);
}

qint64 Dictionary::longLongValue(const QString& key, qint64 fallback) const
{
    return read(key, fallback, &Value::toLongLong);
}

bool Dictionary::boolValue(const QString& key, bool fallback) const
{
    return read(key, fallback, &Value::toBool);
}

// A stored array comes back as a handle, so appending to it changes this dictionary. The empty one
// given for an absent key is not linked in; it has to be put back with setValue().
Array Dictionary::arrayValue(const QString& key) const { return value(key).toArray(); }
Dictionary Dictionary::dictionaryValue(const QString& key) const
{
    return value(key).toDictionary();
}

Dictionary Dictionary::shallowCopy() const
{
    Dictionary copy;
    copy.d->entries = d->entries;
    return copy;
}

Dictionary Dictionary::deepMutableCopy() const
{
    Dictionary copy = shallowCopy();
    // Only the values are replaced, so the key order holds and no search is needed.
    for (auto& entry : copy.d->entries)
        entry.second = entry.second.deepMutableCopy();
    return copy;
}

bool Dictionary::operator==(const Dictionary& other) const
{
    return d == other.d || d->entries == other.d->entries;
}

// ---- Value ----

QString Value::toString() const
{
    // Dates are converted to UTC and written to the second, without milliseconds; data becomes
    // hexadecimal digits.
    switch (type()) {
    case Type::Null: return {};
    case Type::Boolean: return std::get<bool>(v) ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Integer: return QString::number(std::get<qint64>(v));
    case Type::Real: return numberText(std::get<double>(v));
    case Type::String: return std::get<QString>(v);
    case Type::Date: return std::get<QDateTime>(v).toUTC().toString(Qt::ISODate);
    case Type::Data: return QString::fromLatin1(std::get<QByteArray>(v).toHex());
    case Type::Array:
    case Type::Dictionary: return {};
    }
    return {};
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Boolean: return std::get<bool>(v) ? 1.0 : 0.0;
    case Type::Integer: return double(std::get<qint64>(v));
    case Type::Real: return std::get<double>(v);
    case Type::String: return doubleValueOf(std::get<QString>(v));
    default: return 0.0;
    }
}

qint64 Value::toLongLong() const
{
    switch (type()) {
    case Type::Boolean: return std::get<bool>(v) ? 1 : 0;
    case Type::Integer: return std::get<qint64>(v);
    case Type::Real: {
        // Saturates: 2^63 itself is out of range, and double(LLONG_MAX) rounds up to it.
        const double d = std::get<double>(v);
        // NaN fails both range tests below and would reach the cast, whose result is then
        // undefined. Other values lose their fraction towards zero, so -2.7 gives -2.
        if (std::isnan(d))
            return 0;
        if (d >= 0x1p63)
            return LLONG_MAX;
        return d <= -0x1p63 ? LLONG_MIN : qint64(d);
    }
    case Type::String: return longLongValueOf(std::get<QString>(v));
    default: return 0;
    }
}

int Value::toInt() const
{
    if (type() == Type::Real) {
        // Clamped as a double before the cast; std::clamp would let NaN through, so it is tested
        // first.
        const double d = std::get<double>(v);
        return std::isnan(d) ? 0 : int(std::clamp(d, double(INT_MIN), double(INT_MAX)));
    }
    return int(std::clamp<qint64>(toLongLong(), INT_MIN, INT_MAX));
}

bool Value::toBool() const
{
    // Numbers are true when not zero, so the real 0.5 is true although the text "0.5" is not.
    switch (type()) {
    case Type::Boolean: return std::get<bool>(v);
    case Type::Integer: return std::get<qint64>(v) != 0;
    case Type::Real: return std::get<double>(v) != 0.0;
    case Type::String: return boolValueOf(std::get<QString>(v));
    default: return false;
    }
}

QDateTime Value::toDateTime() const
{
    return type() == Type::Date ? std::get<QDateTime>(v) : QDateTime();
}

// Text gives its UTF-8 bytes and is not decoded as hexadecimal, so this does not undo toString()
// on a data value.
QByteArray Value::toByteArray() const
{
    if (type() == Type::Data)
        return std::get<QByteArray>(v);
    if (type() == Type::String)
        return std::get<QString>(v).toUtf8();
    return {};
}

tp::Array Value::toArray() const
{
    return type() == Type::Array ? std::get<tp::Array>(v) : tp::Array();
}

tp::Dictionary Value::toDictionary() const
{
    return type() == Type::Dictionary ? std::get<tp::Dictionary>(v) : tp::Dictionary();
}

Value Value::deepMutableCopy() const
{
    if (type() == Type::Array)
        return std::get<tp::Array>(v).deepMutableCopy();
    if (type() == Type::Dictionary)
        return std::get<tp::Dictionary>(v).deepMutableCopy();
    return *this;
}

// Containers are settled before the last line, because == there would compare them by content.
// Scalars need the same type, so 1 and 1.0 are equal but not identical.
bool Value::isIdenticalTo(const Value& other) const
{
    if (type() == Type::Array && other.type() == Type::Array)
        return std::get<tp::Array>(v).isIdenticalTo(std::get<tp::Array>(other.v));
    if (type() == Type::Dictionary && other.type() == Type::Dictionary)
        return std::get<tp::Dictionary>(v).isIdenticalTo(std::get<tp::Dictionary>(other.v));
    if (isArray() || isDictionary() || other.isArray() || other.isDictionary())
        return false;
    return type() == other.type() && *this == other;
}

bool Value::operator==(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        // With a real on either side both become doubles, so the integer 9007199254740993 equals
        // the real 9007199254740992. Two integers are compared as 64-bit numbers and stay distinct
        // at that size.
        if (isReal() || other.isReal())
            return toDouble() == other.toDouble();
        return toLongLong() == other.toLongLong();
    }
    if (type() != other.type())
        return false;
    return v == other.v;
}

QString describe(const Value& value)
{
    // Only a null at the top reads "(null)"; one inside a container is written by openStepText().
    return value.isNull() ? QStringLiteral("(null)") : openStepText(value);
}

}  // namespace tp
