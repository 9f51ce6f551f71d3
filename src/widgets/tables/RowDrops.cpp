/*
 * Turns a drag's cell indexes into sorted, distinct rows, and a drop's position into a target row.
 */
#include "widgets/tables/RowDrops.h"

#include <algorithm>

namespace tp {

QList<int> draggedRows(const QModelIndexList& indexes)
{
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (!rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int dropRow(int proposed, const QModelIndex& parent, int rowCount)
{
    if (proposed >= 0)
        return proposed;
    // With 5 rows and no proposed row (-1), a drop on row 2 gives 2 and one on empty space gives
    // 5.
    return parent.isValid() ? parent.row() : rowCount;
}

}  // namespace tp
