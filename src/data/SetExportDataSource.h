#pragma once
// The export sheet's list: one check-box row per top-level experiment or folder of the designer's
// tree, and the destination folder of the set with its folder chooser. Rows are the designer's own
// dictionaries ("expName", "indexName", "protectedName", "selectName"); each column of the table
// shows and edits the row's value under the column's identifier. Main thread only.

#include "widgets/tables/KeyedRowsModel.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace tp {

class SetExportDataSource : public KeyedRowsModel {
    Q_OBJECT

public:
    // Asks for a folder, starting in the given one; an empty answer is a cancel.
    using FolderChooser = std::function<QString(const QString& start)>;

    explicit SetExportDataSource(QObject* parent = nullptr);

    // Keeps the given array itself as the list (none gives a new empty list) and reloads the table.
    void setExpList(const std::optional<Array>& rows) { setRows(rows ? *rows : Array()); }
    Array getExpList() const { return rows(); }
    // Ticks every row when on, none otherwise.
    void selectAllNone(bool on);

    // The destination folder: the combo box's text and its items.
    QString dirName() const { return folderText; }
    void setDirName(const QString& folder) { folderText = folder; }
    QStringList dirNameItems() const { return folderItems; }
    void setDirNameItems(const QStringList& items) { folderItems = items; }

    // The folder chooser, by default a folder dialog; tests and the sheet may set their own.
    void setFolderChooser(FolderChooser chooser) { folderChooser = std::move(chooser); }
    void dirChoose() { openPanelPath(); }
    void openPanelPath();
    // A folder chosen with OK (an empty one is a cancel): stored with the home folder written "~" as
    // the preference "defaultsetdirectory", added once to the items and selected.
    void pathChosenInPanel(const QString& folder);
    // An item picked from the combo box's list becomes its text; -1 (no selection) does nothing.
    void comboBoxSelectionDidChange(int index);

private:
    QString folderText;
    QStringList folderItems;
    FolderChooser folderChooser;
};

}  // namespace tp
