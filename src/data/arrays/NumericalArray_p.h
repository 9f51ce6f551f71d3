#pragma once
// A matrix of numbers over one plain block of memory, read and written one element at a time as
// the session comparison's table shows and edits it. Elements are of one of five types (codes 0-4:
// 32-bit int, "long" kept as 32 bits, 64-bit int, float, double) and are laid out column-major
// (orientation 0: element (r, c) at c x rows + r) or row-major (1: at r x columns + c). The storage
// is either the matrix's own (zero-filled, released with it) or the caller's, used as it is.

#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>

namespace tp {

// How a matrix's elements read as text: integers with no fraction, reals with three decimals.
struct NumericalFormat {
    bool integral = true;
    int fractionDigits = 0;

    QString text(const QVariant& value) const;
};

// What the table data source asks of a matrix.
class NumericalArrayAccess {
public:
    virtual ~NumericalArrayAccess() = default;
    virtual int rows() const = 0;
    virtual int columns() const = 0;
    virtual NumericalFormat defaultFormatter() const = 0;
    virtual QVariant valueAtRow(int row, int column) const = 0;
    virtual bool setValue(const QVariant& value, int row, int column) = 0;
};

class NumericalArray : public NumericalArrayAccess {
public:
    enum ArrayType { Int = 0, Long = 1, LongLong = 2, Float = 3, Double = 4 };
    enum Orientation { ColumnMajor = 0, RowMajor = 1 };

    // None when the type is not 0-4, the orientation not 0 or 1, rows or columns not positive, or
    // owned storage cannot be had. With storage given it must hold rows x columns elements; it is
    // released (with std::free) with the matrix only when freeWhenDone is set.
    static std::unique_ptr<NumericalArray> create(int arrayType, void* array, int rows, int columns,
                                                  int orientation = ColumnMajor, bool freeWhenDone = false);
    ~NumericalArray() override;
    NumericalArray(const NumericalArray&) = delete;
    NumericalArray& operator=(const NumericalArray&) = delete;

    int arrayType() const { return arrayType_; }
    int orientation() const { return orientation_; }
    void* array() const { return array_; }
    int rows() const override { return rows_; }
    int columns() const override { return columns_; }

    // Integer types show no fraction, real types three decimals.
    NumericalFormat defaultFormatter() const override;
    // The element as a number of its type (int, qint64 or double for the reals); an invalid value
    // for a place outside the matrix.
    QVariant valueAtRow(int row, int column) const override;
    // Text is read from its start as the element's type ("12abc" gives 12; the "long" type keeps the
    // low 32 bits of a 64-bit reading); a number is converted, reals into integers by truncation.
    // False, with the element unchanged, for text that does not start with a number, any other
    // value, or a place outside the matrix.
    bool setValue(const QVariant& value, int row, int column) override;

    // The width in bytes of one element of a type code (0 for an unknown code).
    static std::size_t elementSize(int arrayType);

    // The element index of a place inside the matrix.
    virtual std::size_t arrayIndexForRow(int row, int column) const;

protected:
    NumericalArray(int arrayType, void* array, int rows, int columns, int orientation, bool freeWhenDone);
    static bool isValidShape(int arrayType, int rows, int columns, int orientation);

private:
    bool contains(int row, int column) const;

    int arrayType_;
    int orientation_;
    int rows_;
    int columns_;
    void* array_;
    bool freeWhenDone_;
};

}  // namespace tp
