// The rows a table's drag carries and the row its drop lands at.
#include "widgets/tables/RowDrops.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

using namespace tp;

TEST(RowDrops, ADragCarriesEachSelectedRowOnceInOrder)
{
    QStandardItemModel model(4, 3);
    // Cells of rows 2 and 0, row 2 twice, selected in that order.
    const QModelIndexList cells{model.index(2, 1), model.index(0, 0), model.index(2, 2), model.index(0, 2)};
    EXPECT_EQ(draggedRows(cells), (QList<int>{0, 2}));
    EXPECT_TRUE(draggedRows({}).isEmpty());
}

TEST(RowDrops, ADropLandsAtItsRowOnTheRowDroppedOnOrAfterTheLast)
{
    QStandardItemModel model(4, 1);
    const struct {
        int proposed;
        QModelIndex parent;
        int expected;
    } cases[] = {
        {1, {}, 1},                  // between rows: the proposed row
        {0, model.index(3, 0), 0},   // a proposed row wins over the row under it
        {-1, model.index(2, 0), 2},  // on a row: that row
        {-1, {}, 4},                 // below the last row: after it
    };
    for (const auto& drop : cases)
        EXPECT_EQ(dropRow(drop.proposed, drop.parent, model.rowCount()), drop.expected) << drop.proposed;
}
