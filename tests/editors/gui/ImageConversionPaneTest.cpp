// The image conversion list's pane: the pop-up cell, a function of a category's sub-menu, and a
// row dragged inside the table.

#include "editors/media/ImageConversionPane_p.h"
#include "support/Pictures.h"

#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tp {
namespace {

// Reads column 0 through the model, top to bottom, so the order and the category of the steps can
// be compared as one list.
QStringList shownCategories(const QTableView& table)
{
    QStringList names;
    for (int row = 0; row < table.model()->rowCount(); ++row)
        names << table.model()->index(row, 0).data().toString();
    return names;
}

TEST(ImageConversionPane, ThePopUpCellTheSubMenusAndADragEditTheSteps)
{
    ImageConversionPane pane;
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(pane.addButton(), Qt::LeftButton);
    QTableView* table = pane.tableView();
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Conversion List (3)"));

    const QModelIndex first = table->model()->index(0, 0);
    // Opening the editor creates the pop-up as a descendant of the viewport, where the next line
    // finds it. Without this call there is no combo box to find.
    table->edit(first);
    auto* popUp = table->viewport()->findChild<QComboBox*>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->count(), 4);
    popUp->setCurrentIndex(3);
    // The chosen entry is handed to the delegate directly, so the result doesn't depend on when an
    // open editor commits. Index 3 is the last of the four entries, "Filter".
    table->itemDelegateForColumn(0)->setModelData(popUp, table->model(), first);
    EXPECT_EQ(shownCategories(*table), (QStringList{"Filter", "Conversion", "Conversion"}));

    table->selectRow(1);
    QMenu* luminance = pane.functionsButton()->menu()->actions().at(1)->menu();
    ASSERT_NE(luminance, nullptr);
    // The function goes to the selected row, so row 1 must be selected before the action is
    // triggered. Rows 0 and 2 keep their categories.
    luminance->actions().first()->trigger();
    EXPECT_EQ(shownCategories(*table), (QStringList{"Filter", "Luminance", "Conversion"}));

    std::unique_ptr<QMimeData> dragged(table->model()->mimeData({first}));
    // The drop row is counted while the dragged row is still in place: 3 is past the end of three
    // rows, so "Filter" moves from first to last. The caller owns what mimeData returns, hence the
    // unique_ptr.
    ASSERT_TRUE(table->model()->dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, {}));
    EXPECT_EQ(shownCategories(*table), (QStringList{"Luminance", "Conversion", "Filter"}));

    test::keepPicture(pane, "image-conversion-list");
}

}  // namespace
}  // namespace tp
