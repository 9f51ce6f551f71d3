#pragma once
// A square matrix kept as one packed triangle of n (n + 1) / 2 elements: element (i, j) and element
// (j, i) are the same stored value. The upper (triangularity 0) or lower (1) triangle is packed in
// the matrix's orientation.

#include "data/arrays/NumericalArray_p.h"

namespace tp {

class NumericalTrianularArray : public NumericalArray {
public:
    enum Triangularity { Upper = 0, Lower = 1 };

    // None when rows differ from columns or the base matrix refuses the shape. Without storage,
    // zero-filled storage of n (n + 1) / 2 elements is owned; given storage stays the caller's.
    static std::unique_ptr<NumericalTrianularArray> initWithUpperTriangularArrayType(
        int arrayType, void* array, int rows, int columns, int orientation = ColumnMajor);
    static std::unique_ptr<NumericalTrianularArray> initWithLowerTriangularArrayType(
        int arrayType, void* array, int rows, int columns, int orientation = ColumnMajor);

    int triangularity() const { return triangularity_; }

    // The packed index of a place; (i, j) and (j, i) give the same.
    std::size_t arrayIndexForRow(int row, int column) const override;

private:
    NumericalTrianularArray(int arrayType, void* array, int n, int orientation, bool freeWhenDone,
                            int triangularity);
    static std::unique_ptr<NumericalTrianularArray> make(int arrayType, void* array, int rows, int columns,
                                                         int orientation, int triangularity);

    int triangularity_;
};

}  // namespace tp
