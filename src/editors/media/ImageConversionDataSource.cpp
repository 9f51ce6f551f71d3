/*
 * Keeps the conversion steps as an array of dictionaries, beside the selected row numbers and a
 * title that carries the step count. Edits that change the number of steps refresh the title, and
 * row numbers are cleared or replaced when steps go or move, since they are plain positions. A
 * category choice arrives as a pop-up index or as a sub-menu's title; both end in setObjectValue,
 * which stores the category's title, not its index. Dragging goes through the row helpers shared
 * with the media list frame.
 */
#include "editors/media/ImageConversionDataSource_p.h"

#include "editors/media/MediaListFrame_p.h"
#include "model/files/Log.h"

#include <algorithm>

namespace tp {

const QList<ImageConversionDataSource::FunctionMenu>& ImageConversionDataSource::functionMenus()
{
    static const QList<FunctionMenu> menus{
        {QStringLiteral("Conversion"), {QStringLiteral("Grey")}},
        {QStringLiteral("Luminance"), {QStringLiteral("Mean level")}},
        {QStringLiteral("Contrast"), {QStringLiteral("RMS"), QStringLiteral("Michelson"), QStringLiteral("Weber")}},
        {QStringLiteral("Filter"), {QStringLiteral("Low pass"), QStringLiteral("High pass")}},
    };
    return menus;
}

ImageConversionDataSource::ImageConversionDataSource()
{
    // A pop-up index is a position in this list, so its order has to stay that of functionMenus.
    for (const FunctionMenu& menu : functionMenus())
        Functions << menu.category;
    setItemsNumberAsTitle();
}

void ImageConversionDataSource::setItemsNumberAsTitle()
{
    shownTitle = QStringLiteral("Conversion List (%1)").arg(items.count());
}

void ImageConversionDataSource::setConversionList(const Array& steps)
{
    items = steps.shallowCopy();
    setItemsNumberAsTitle();
    selection.clear();
    // The last step becomes the selection: row 2 of three. An empty list leaves it cleared.
    if (!items.isEmpty())
        tableViewSelectionDidChange({numberOfRows() - 1});
}

void ImageConversionDataSource::resetConversionList()
{
    items = Array();
    selection.clear();
    setItemsNumberAsTitle();
}

void ImageConversionDataSource::addConversion()
{
    // "Conversion" is the first category, so a new step reads back as pop-up index 0.
    items.append(Dictionary{{kFunctionName, "Conversion"}, {"Parameters", "none"}});
    setItemsNumberAsTitle();
    tableViewSelectionDidChange({numberOfRows() - 1});
}

void ImageConversionDataSource::removeConversion()
{
    std::vector<int> rows = selection;
    // Rows are removed from the highest down: taking row 1 out first would turn row 3 into row 2.
    // Duplicates are dropped so that a repeated row does not remove a second step.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        items.removeAt(row);
    selection.clear();
    setItemsNumberAsTitle();
}

void ImageConversionDataSource::tableViewSelectionDidChange(std::vector<int> rows)
{
    // Rows outside the list are dropped here, because removeConversion and tableViewAction index
    // the steps with the selection unchecked.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int row) { return row < 0 || row >= numberOfRows(); }),
               rows.end());
    selection = std::move(rows);
    tableViewAction();
}

void ImageConversionDataSource::tableViewAction() const
{
    if (selection.empty())
        return;
    appLog(QStringLiteral("selected item: %1").arg(describe(items.at(selection.back()))));
}

std::optional<int> ImageConversionDataSource::objectValue(const QString& column, int row) const
{
    appLog(QStringLiteral("objectValueForTableColumn for rowIndex: %1").arg(row));
    if (row < 0 || row >= numberOfRows() || column != QLatin1String(kFunctionName))
        return std::nullopt;
    // A category that is not in Functions gives -1, returned as a value; nullopt is kept for a
    // wrong row or column.
    const int index = int(Functions.indexOf(items.at(row).toDictionary().stringValue(column)));
    appLog(QStringLiteral("objectValue : %1").arg(index));
    return index;
}

void ImageConversionDataSource::setObjectValue(int itemIndex, const QString& column, int row)
{
    if (column != QLatin1String(kFunctionName) || row < 0 || row >= numberOfRows() || itemIndex < 0 ||
        itemIndex >= Functions.size())
        return;
    const QString title = Functions.at(itemIndex);
    items.at(row).toDictionary().setValue(column, title);
    appLog(QStringLiteral("set selection to: %1").arg(title));
}

// Only the menu's category reaches the steps; the item's name is just logged. With no row selected
// nothing changes and the result is still true.
bool ImageConversionDataSource::selectSubMenu(const QString& menu, const QString& item)
{
    appLog(QStringLiteral("Selected Submenu: %1").arg(item));
    const auto& menus = functionMenus();
    const auto parent = std::find_if(menus.begin(), menus.end(), [&menu](const FunctionMenu& m) { return m.category == menu; });
    if (parent == menus.end()) {
        logError(QStringLiteral("selectSubMenu"),
                 QStringLiteral("the menu %1 of the item %2 is not a sub-menu of the categories").arg(menu, item));
        return false;
    }
    const int index = int(Functions.indexOf(parent->category));
    for (int row : selection)
        setObjectValue(index, QString::fromLatin1(kFunctionName), row);
    appLog(QStringLiteral("superitemtitle: %1").arg(parent->category));
    return true;
}

void ImageConversionDataSource::writeRowsWithIndexes(const QList<int>& rows, QMimeData* pasteboard) const
{
    writeDraggedRows(rows, QString::fromLatin1(kDragType), pasteboard);
}

bool ImageConversionDataSource::acceptDrop(const QMimeData* pasteboard, int row)
{
    if (row == -1)
        return false;
    const std::optional<QList<int>> rows = readDraggedRows(pasteboard, QString::fromLatin1(kDragType));
    if (!rows || !moveDraggedEntries(items, *rows, row))
        return false;
    // The old row numbers would now point at other steps.
    selection.clear();
    return true;
}

}  // namespace tp
