#pragma once
// The property-list value model: every property dictionary, preference, calibration and session
// record travels as these values. Arrays and dictionaries are handles with reference semantics,
// like mutable collections: copying a handle shares the storage, so a tree node, an editor and a
// run holding one dictionary see each other's changes. deepMutableCopy() makes an independent copy.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace tp {

class Value;
class Array;
class Dictionary;

namespace detail {
struct ArrayStorage;
struct DictionaryStorage;
}

// Handle to a shared, mutable, ordered array of values.
class Array {
public:
    Array();
    Array(std::initializer_list<Value> values);
    explicit Array(std::vector<Value> values);

    qsizetype count() const;
    bool isEmpty() const { return count() == 0; }
    const Value& at(qsizetype index) const;
    Value& operator[](qsizetype index);
    const Value& operator[](qsizetype index) const { return at(index); }
    Value first() const;  // null value when empty
    Value last() const;   // null value when empty

    void append(const Value& value);
    void insert(qsizetype index, const Value& value);
    void removeAt(qsizetype index);
    void replace(qsizetype index, const Value& value);
    void clear();
    void reserve(qsizetype capacity);

    // Position of an equal value (deep equality), or -1.
    qsizetype indexOf(const Value& value) const;
    // Position of the very same object: the same container, or an equal scalar, or -1.
    qsizetype indexOfIdentical(const Value& value) const;
    bool contains(const Value& value) const { return indexOf(value) >= 0; }

    std::vector<Value>::const_iterator begin() const;
    std::vector<Value>::const_iterator end() const;
    std::vector<Value>::iterator begin();
    std::vector<Value>::iterator end();
    const std::vector<Value>& values() const;

    // A new array with the same elements (the elements themselves are shared).
    Array shallowCopy() const;
    // A new array whose containers are copied all the way down.
    Array deepMutableCopy() const;
    QStringList toStringList() const;

    bool isIdenticalTo(const Array& other) const { return d == other.d; }
    bool operator==(const Array& other) const;
    bool operator!=(const Array& other) const { return !(*this == other); }

private:
    std::shared_ptr<detail::ArrayStorage> d;
};

// Handle to a shared, mutable dictionary with string keys, kept in key order.
class Dictionary {
public:
    Dictionary();
    Dictionary(std::initializer_list<std::pair<QString, Value>> entries);

    qsizetype count() const;
    bool isEmpty() const { return count() == 0; }
    bool contains(const QString& key) const;
    // The stored value, or a null value when the key is absent.
    Value value(const QString& key) const;
    Value operator[](const QString& key) const;
    void setValue(const QString& key, const Value& value);
    void remove(const QString& key);
    void clear();
    QStringList keys() const;
    // Adds every entry of other, replacing equal keys.
    void addEntries(const Dictionary& other);

    // Lenient readers: text where a number is stored and a number where text is stored both read.
    QString stringValue(const QString& key, const QString& fallback = {}) const;
    double doubleValue(const QString& key, double fallback = 0.0) const;
    float floatValue(const QString& key, float fallback = 0.0f) const;
    int intValue(const QString& key, int fallback = 0) const;
    qint64 longLongValue(const QString& key, qint64 fallback = 0) const;
    bool boolValue(const QString& key, bool fallback = false) const;
    Array arrayValue(const QString& key) const;            // a new empty array when absent
    Dictionary dictionaryValue(const QString& key) const;  // a new empty dictionary when absent

    template <typename F> void forEach(F&& f) const;

    Dictionary shallowCopy() const;
    Dictionary deepMutableCopy() const;

    bool isIdenticalTo(const Dictionary& other) const { return d == other.d; }
    bool operator==(const Dictionary& other) const;
    bool operator!=(const Dictionary& other) const { return !(*this == other); }

private:
    friend class Value;
    template <typename T, typename Reader> T read(const QString& key, T fallback, Reader reader) const;
    std::shared_ptr<detail::DictionaryStorage> d;
};

class Value {
public:
    enum class Type { Null, Boolean, Integer, Real, String, Date, Data, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v(b) {}
    Value(int i) : v(qint64(i)) {}
    Value(unsigned i) : v(qint64(i)) {}
    Value(long i) : v(qint64(i)) {}
    Value(long long i) : v(qint64(i)) {}
    Value(unsigned long i) : v(qint64(i)) {}
    Value(unsigned long long i) : v(qint64(i)) {}
    Value(double d) : v(d) {}
    Value(float f) : v(double(f)) {}
    Value(const QString& s) : v(s) {}
    Value(QString&& s) : v(std::move(s)) {}
    Value(const char* s) : v(QString::fromUtf8(s)) {}
    Value(const QDateTime& t) : v(t) {}
    Value(const QByteArray& b) : v(b) {}
    Value(const tp::Array& a) : v(a) {}
    Value(const tp::Dictionary& d) : v(d) {}

    Type type() const { return Type(v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Boolean; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isDate() const { return type() == Type::Date; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Lenient readers in the manner of the platform's number and string values: text reads by its
    // leading numeric part (none reads 0), numbers format as text.
    QString toString() const;
    double toDouble() const;
    float toFloat() const { return float(toDouble()); }
    int toInt() const;
    qint64 toLongLong() const;
    bool toBool() const;
    QDateTime toDateTime() const;
    QByteArray toByteArray() const;
    // The stored container, or a new empty one when this value is not one.
    tp::Array toArray() const;
    tp::Dictionary toDictionary() const;

    Value deepMutableCopy() const;
    // Same container storage, or equal scalar.
    bool isIdenticalTo(const Value& other) const;
    // Deep equality; numbers compare by value whatever their type.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    std::variant<std::monostate, bool, qint64, double, QString, QDateTime, QByteArray, tp::Array,
                 tp::Dictionary>
        v;
};

// The value's property-list text for log lines (see OpenStepText.h); "(null)" for a null value.
QString describe(const Value& value);

// Readers of text in the manner of the platform's string values, shared by every lenient reader.
double doubleValueOf(QStringView text);
int intValueOf(QStringView text);
qint64 longLongValueOf(QStringView text);
bool boolValueOf(QStringView text);

namespace detail {
struct ArrayStorage {
    std::vector<Value> values;
};
struct DictionaryStorage {
    std::vector<std::pair<QString, Value>> entries;  // sorted by key
};
}

template <typename F> void Dictionary::forEach(F&& f) const
{
    for (const auto& [key, value] : d->entries)
        f(key, value);
}

}  // namespace tp
