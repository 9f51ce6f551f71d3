// The image conversion list: new steps, the category pop-up cell and sub-menus, reordering under
// its private type, and its log lines.

#include "editors/media/ImageConversionDataSource_p.h"
#include "model/files/Log.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace tp {
namespace {

// Gathers FunctionName from the steps in row order, so one list comparison checks both the values
// and the order.
QStringList categories(const Array& steps)
{
    QStringList names;
    for (const Value& step : steps)
        names << step.toDictionary().stringValue("FunctionName");
    return names;
}

TEST(ImageConversionDataSource, AddedStepsAreDefaultConversions)
{
    ImageConversionDataSource list;
    EXPECT_EQ(list.functions(), (QStringList{"Conversion", "Luminance", "Contrast", "Filter"}));
    list.addConversion();
    list.addConversion();
    EXPECT_EQ(list.title(), QStringLiteral("Conversion List (2)"));
    for (const Value& step : list.getConversionList())
        EXPECT_EQ(step.toDictionary(), (Dictionary{{"FunctionName", "Conversion"}, {"Parameters", "none"}}));
    // Adding moves the selection to the newest step: after two additions that is row 1.
    EXPECT_EQ(list.selectedRows(), std::vector<int>{1});
    list.removeConversion();
    EXPECT_EQ(list.title(), QStringLiteral("Conversion List (1)"));
    list.resetConversionList();
    EXPECT_EQ(list.numberOfRows(), 0);
}

TEST(ImageConversionDataSource, ThePopUpCellShowsAndSetsTheCategory)
{
    ImageConversionDataSource list;
    list.addConversion();
    LogCapture log;
    // The cell's value is an index into functions(), not a title: 3 stands for "Filter", and
    // reading the cell back gives 3 again.
    list.setObjectValue(3, "FunctionName", 0);
    EXPECT_EQ(categories(list.getConversionList()), QStringList{"Filter"});
    EXPECT_TRUE(log.contains("set selection to: Filter"));
    EXPECT_EQ(list.objectValue("FunctionName", 0), 3);
    EXPECT_TRUE(log.contains("objectValueForTableColumn for rowIndex: 0"));
    EXPECT_TRUE(log.contains("objectValue : 3"));
    // Without a valid row, or for a column other than FunctionName, the pop-up has no index to
    // show and the result is empty.
    EXPECT_EQ(list.objectValue("FunctionName", -1), std::nullopt);
    EXPECT_EQ(list.objectValue("Parameters", 0), std::nullopt);
    // Index 1 would mean "Luminance", but the write is ignored because the column is not
    // FunctionName.
    list.setObjectValue(1, "Parameters", 0);
    EXPECT_EQ(categories(list.getConversionList()), QStringList{"Filter"});
}

TEST(ImageConversionDataSource, ASubMenuFunctionSelectsItsCategory)
{
    ImageConversionDataSource list;
    list.addConversion();
    LogCapture log;
    EXPECT_TRUE(list.selectSubMenu("Contrast", "Michelson"));
    EXPECT_EQ(categories(list.getConversionList()), QStringList{"Contrast"});
    EXPECT_TRUE(log.contains("Selected Submenu: Michelson"));
    EXPECT_TRUE(log.contains("superitemtitle: Contrast"));
    // An unknown category is refused and logged, and the step keeps the "Contrast" chosen before.
    EXPECT_FALSE(list.selectSubMenu("Elsewhere", "Thing"));
    EXPECT_TRUE(log.contains("Error in selectSubMenu"));
    EXPECT_EQ(categories(list.getConversionList()), QStringList{"Contrast"});
}

TEST(ImageConversionDataSource, TheFirstOfThreeDraggedToRowThreeGoesLast)
{
    ImageConversionDataSource list;
    for (int i = 0; i < 3; ++i)
        list.addConversion();
    // selectSubMenu writes to the selected row, so the selection is moved before each choice. The
    // rows then read Filter, Luminance, Conversion, which makes each one recognisable after the
    // move.
    list.tableViewSelectionDidChange({1});
    list.selectSubMenu("Luminance", "Mean level");
    list.tableViewSelectionDidChange({0});
    list.selectSubMenu("Filter", "Low pass");
    QMimeData pasteboard;
    list.writeRowsWithIndexes({0}, &pasteboard);
    EXPECT_TRUE(pasteboard.hasFormat("MyImageConversionTableViewDataType"));
    // The refused drop comes first, so the order checked at the end also shows that it moved
    // nothing.
    EXPECT_FALSE(list.acceptDrop(&pasteboard, -1));
    // Row 3 equals the number of steps, which means past the last one: Filter leaves row 0 and
    // lands behind Luminance and Conversion.
    ASSERT_TRUE(list.acceptDrop(&pasteboard, 3));
    EXPECT_EQ(categories(list.getConversionList()), (QStringList{"Luminance", "Conversion", "Filter"}));
}

}  // namespace
}  // namespace tp
