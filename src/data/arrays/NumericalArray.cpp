/*
 * Gives typed access by row and column to a flat block of numbers, either the caller's or one
 * allocated here. create() checks the type and shape, so the later methods can rely on a known
 * type and positive sizes. Reading and writing both test the cell, turn it into a position with
 * arrayIndexForRow() and then treat the block as the element type. Written values are first
 * reduced to a real or a 64-bit integer, then fitted to the element.
 */
#include "data/arrays/NumericalArray_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace tp {

namespace {

// Bytes per element, indexed by the array type's number; an entry must match the pointer type that
// valueAtRow() and setValue() use for that type.
constexpr std::size_t kElementSizes[] = {4, 4, 8, 4, 8};

bool isReal(int arrayType)
{
    return arrayType == NumericalArray::Float || arrayType == NumericalArray::Double;
}

// The leading number of a text, as a scanner reads it: optional spaces and sign, then digits (and
// for reals a fraction and exponent); none when the text does not start so.
std::optional<QString> leadingNumber(const QString& text, bool real)
{
    // From "12.7abc" the integer pattern takes "12" and the decimal one "12.7"; ".5" is a number
    // only for reals.
    static const QRegularExpression integer(QStringLiteral("^\\s*([+-]?\\d+)"));
    static const QRegularExpression decimal(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = (real ? decimal : integer).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

qint64 clampedInteger(const QString& digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // The pattern lets through only a sign and digits, so a failed conversion means the number is
    // too large, and the sign tells which limit to return.
    if (ok)
        return value;
    return digits.startsWith(u'-') ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// Limits before the cast: 3000000000 becomes 2147483647.
qint32 clampedToInt(qint64 value)
{
    return static_cast<qint32>(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

// Drops the fraction, so 2.9 gives 2 and -2.9 gives -2. Casting a NaN or an out-of-range double is
// undefined in C++, hence the tests first.
qint64 truncatedToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // The constant is 2^63 as a double, one more than the largest qint64, so equality must count
    // as too large.
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// Booleans and characters are left out, so setValue() refuses them.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isRealNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

}  // namespace

QString NumericalFormat::text(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    if (integral)
        return QString::number(value.toLongLong());
    return QString::number(value.toDouble(), 'f', fractionDigits);
}

// An unknown type has size 0, which isValidShape() takes as the sign to reject it.
std::size_t NumericalArray::elementSize(int arrayType)
{
    return arrayType >= 0 && arrayType <= Double ? kElementSizes[arrayType] : 0;
}

bool NumericalArray::isValidShape(int arrayType, int rows, int columns, int orientation)
{
    return elementSize(arrayType) != 0 && (orientation == ColumnMajor || orientation == RowMajor) && rows > 0
           && columns > 0;
}

// On a bad shape the result is null and the caller's block is not freed. With freeWhenDone the
// block must come from malloc or its kin, as the destructor calls std::free.
std::unique_ptr<NumericalArray> NumericalArray::create(int arrayType, void* array, int rows, int columns,
                                                       int orientation, bool freeWhenDone)
{
    if (!isValidShape(arrayType, rows, columns, orientation))
        return nullptr;
    if (!array) {
        // The sizes are widened before multiplying, since 50000 by 50000 overflows an int. The new
        // block is zeroed and owned by the object whatever the caller passed.
        array = std::calloc(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns),
                            elementSize(arrayType));
        if (!array)
            return nullptr;
        freeWhenDone = true;
    }
    return std::unique_ptr<NumericalArray>(
        new NumericalArray(arrayType, array, rows, columns, orientation, freeWhenDone));
}

NumericalArray::NumericalArray(int arrayType, void* array, int rows, int columns, int orientation,
                               bool freeWhenDone)
    : arrayType_(arrayType), orientation_(orientation), rows_(rows), columns_(columns), array_(array),
      freeWhenDone_(freeWhenDone)
{
}

NumericalArray::~NumericalArray()
{
    if (freeWhenDone_)
        std::free(array_);
}

NumericalFormat NumericalArray::defaultFormatter() const
{
    return isReal(arrayType_) ? NumericalFormat{false, 3} : NumericalFormat{true, 0};
}

bool NumericalArray::contains(int row, int column) const
{
    return row >= 0 && row < rows_ && column >= 0 && column < columns_;
}

// In an array of 2 rows and 3 columns, row 1, column 0 is position 1 by columns and 3 by rows. The
// cell must already have passed contains().
std::size_t NumericalArray::arrayIndexForRow(int row, int column) const
{
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    return orientation_ == ColumnMajor ? c * static_cast<std::size_t>(rows_) + r
                                       : r * static_cast<std::size_t>(columns_) + c;
}

QVariant NumericalArray::valueAtRow(int row, int column) const
{
    // The invalid value returned here becomes an empty text in NumericalFormat::text().
    if (!contains(row, column))
        return {};
    const std::size_t i = arrayIndexForRow(row, column);
    switch (arrayType_) {
    case Int:
    case Long:
        return static_cast<int>(static_cast<const qint32*>(array_)[i]);
    case LongLong:
        return static_cast<qint64>(static_cast<const qint64*>(array_)[i]);
    case Float:
        return static_cast<double>(static_cast<const float*>(array_)[i]);
    default:
        return static_cast<const double*>(array_)[i];
    }
}

// Returns false, leaving the array untouched, for a cell outside it, a text with no leading number
// or a value of another kind.
bool NumericalArray::setValue(const QVariant& value, int row, int column)
{
    if (!contains(row, column))
        return false;
    double real = 0;
    qint64 integer = 0;
    if (value.typeId() == QMetaType::QString) {
        const std::optional<QString> number = leadingNumber(value.toString(), isReal(arrayType_));
        if (!number)
            return false;
        if (isReal(arrayType_))
            real = number->toDouble();
        else
            integer = clampedInteger(*number);
    } else if (isNumber(value)) {
        real = value.toDouble();
        // Reals are truncated here because QVariant's own conversion rounds. Integers skip the
        // double, which cannot hold every whole number above 2^53.
        integer = isRealNumber(value) ? truncatedToInteger(real) : value.toLongLong();
    } else {
        return false;
    }
    const std::size_t i = arrayIndexForRow(row, column);
    switch (arrayType_) {
    case Int:
        static_cast<qint32*>(array_)[i] = clampedToInt(integer);
        break;
    // Unlike Int, which stops at its limits, Long keeps the low 32 bits: 4294967301 is stored as
    // 5, where Int stores 2147483647.
    case Long:
        static_cast<qint32*>(array_)[i] = static_cast<qint32>(static_cast<std::uint32_t>(integer));
        break;
    case LongLong:
        static_cast<qint64*>(array_)[i] = integer;
        break;
    case Float:
        // Narrowing loses digits, so 0.1 reads back as about 0.1000000015.
        static_cast<float*>(array_)[i] = static_cast<float>(real);
        break;
    default:
        static_cast<double*>(array_)[i] = real;
        break;
    }
    return true;
}

}  // namespace tp
