/*
 * Builds square symmetric matrices that store a single triangle, and maps each place to its packed
 * element. Both init functions go through make, which checks the shape and allocates zeroed
 * storage when the caller brings none. The packing rule lives in arrayIndexForRow alone, and the
 * allocation in make has to match the n (n + 1) / 2 elements it can address.
 */
#include "data/arrays/NumericalTrianularArray_p.h"

#include <algorithm>
#include <cstdlib>

namespace tp {

std::unique_ptr<NumericalTrianularArray> NumericalTrianularArray::initWithUpperTriangularArrayType(
    int arrayType, void* array, int rows, int columns, int orientation)
{
    return make(arrayType, array, rows, columns, orientation, Upper);
}

std::unique_ptr<NumericalTrianularArray> NumericalTrianularArray::initWithLowerTriangularArrayType(
    int arrayType, void* array, int rows, int columns, int orientation)
{
    return make(arrayType, array, rows, columns, orientation, Lower);
}

std::unique_ptr<NumericalTrianularArray> NumericalTrianularArray::make(int arrayType, void* array, int rows,
                                                                       int columns, int orientation,
                                                                       int triangularity)
{
    if (rows != columns || !isValidShape(arrayType, rows, columns, orientation))
        return nullptr;
    // Only storage allocated below is handed over for release. The base class releases with
    // std::free, so that storage has to come from calloc or its family.
    bool owned = false;
    if (!array) {
        const auto n = static_cast<std::size_t>(rows);
        array = std::calloc(n * (n + 1) / 2, elementSize(arrayType));
        if (!array)
            return nullptr;
        owned = true;
    }
    return std::unique_ptr<NumericalTrianularArray>(
        new NumericalTrianularArray(arrayType, array, rows, orientation, owned, triangularity));
}

NumericalTrianularArray::NumericalTrianularArray(int arrayType, void* array, int n, int orientation,
                                                 bool freeWhenDone, int triangularity)
    : NumericalArray(arrayType, array, n, n, orientation, freeWhenDone), triangularity_(triangularity)
{
}

std::size_t NumericalTrianularArray::arrayIndexForRow(int row, int column) const
{
    const auto a = static_cast<std::size_t>(std::min(row, column));
    const auto b = static_cast<std::size_t>(std::max(row, column));
    const auto n = static_cast<std::size_t>(rows());
    // An upper triangle stored by columns, like a lower one stored by rows, packs lines that grow
    // by one element each; the other two pack lines that shrink by one.
    const bool growingLines = (triangularity_ == Upper) == (orientation() == ColumnMajor);
    // With n = 5, place (1, 4) or (4, 1) has a = 1 and b = 4: growing lines give 4 * 5 / 2 + 1 =
    // 11, shrinking lines give 1 * 8 / 2 + 4 = 8.
    return growingLines ? b * (b + 1) / 2 + a : a * (2 * n - a - 1) / 2 + b;
}

}  // namespace tp
