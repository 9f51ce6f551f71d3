#pragma once
// A small ordered list of image conversion steps, each naming a function category ("Conversion",
// "Luminance", "Contrast", "Filter") chosen in a pop-up cell or through a category's sub-menu of
// functions. Steps are added, removed and reordered by drag and drop as in the media list frame.
// The list is kept in memory only; nothing here writes it into an event or applies it to a picture.

#include "model/values/PropertyList.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

class QMimeData;

namespace tp {

class ImageConversionDataSource {
public:
    static constexpr const char* kDragType = "MyImageConversionTableViewDataType";
    static constexpr const char* kFunctionName = "FunctionName";

    // A category and the functions of its sub-menu.
    struct FunctionMenu {
        QString category;
        QStringList functions;
    };
    static const QList<FunctionMenu>& functionMenus();

    ImageConversionDataSource();

    // The category titles, in the pop-up's order.
    const QStringList& functions() const { return Functions; }

    // ---- The list ----
    Array getConversionList() const { return items.shallowCopy(); }
    void setConversionList(const Array& steps);
    void resetConversionList();
    void addConversion();
    void removeConversion();
    QString title() const { return shownTitle; }
    void setItemsNumberAsTitle();

    // ---- Selection ----
    void tableViewSelectionDidChange(std::vector<int> rows);
    const std::vector<int>& selectedRows() const { return selection; }
    void tableViewAction() const;

    // ---- The table's cells ----
    int numberOfRows() const { return int(items.count()); }
    // The "FunctionName" cell: the index of the step's category in the pop-up; nothing for row -1
    // or another column.
    std::optional<int> objectValue(const QString& column, int row) const;
    // The "FunctionName" cell chose the pop-up's item index: the step takes that category.
    void setObjectValue(int itemIndex, const QString& column, int row);

    // A function of a sub-menu was chosen: its category is selected for the selected steps. False,
    // with an error logged, when the menu is no category's sub-menu.
    bool selectSubMenu(const QString& menu, const QString& item);

    // ---- Reordering ----
    void writeRowsWithIndexes(const QList<int>& rows, QMimeData* pasteboard) const;
    bool acceptDrop(const QMimeData* pasteboard, int row);

private:
    QStringList Functions;
    Array items;
    std::vector<int> selection;
    QString shownTitle;
};

}  // namespace tp
