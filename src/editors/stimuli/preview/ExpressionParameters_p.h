#pragma once
// The parameter table of the expression editor without its widgets: the live list of parameter
// entries {"varName", "valueName", "unitName"} the expression reads, always holding the stimulus's
// edge "size", with the unit names the evaluators convert by, and the rules of editing a row. The
// entries are the event's own dictionaries once a list is shown, so an edited row edits the event.
// It is the table view's model: columns "varName", "valueName", "unitName".

#include "model/values/PropertyList.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

namespace tp {

class ExpressionParameters : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { VarName, ValueName, UnitName, ColumnCount };
    static constexpr const char* kColumnIds[ColumnCount] = {"varName", "valueName", "unitName"};
    static constexpr const char* kImageFileUnit = "Image File";
    static constexpr const char* kSizeName = "size";

    // The units offered, in their order.
    static const QStringList& unitList();
    // The unit shown for a stored one: the older "Spatial", "ArcMin" and "1/Spatial" as their
    // present names, any other unchanged.
    static QString shownUnit(const QString& stored);
    // {"varName": "size", "valueName": "1.", "unitName": "Spatial (deg)"}, new.
    static Dictionary defaultEntry();

    // What the editor does after an edit.
    enum class Followup { None, RefreshPreview, ChooseImageFile };
    using FollowupHandler = std::function<void(Followup, int row)>;
    void setFollowupHandler(FollowupHandler handler) { followup = std::move(handler); }

    // ---- The list ----
    // A new empty list.
    void reset();
    // A new list holding the default "size" entry.
    void setDefaultList();
    // A new list holding the given entries themselves, in order.
    void setList(const Array& entries);
    // The live list.
    const Array& list() const { return params; }
    // A new list holding the current entries.
    Array copyOfList() const { return params.shallowCopy(); }
    bool hasImageFile() const;

    // ---- Adding and removing ----
    // "variable<n>" with the smallest n from 0 that no entry has.
    QString nextVariableName() const;
    // Appends {"varName": nextVariableName(), "valueName": "0.", "unitName": "Unitless"}; answers
    // its row.
    int addParam();
    // Removes the row unless it is "size" or does not exist; answers whether it did.
    bool removeParam(int row);
    bool isSizeRow(int row) const;

    // ---- Editing a row (the cells' rules) ----
    // Ignored for "size"; the unit becomes unitList()[index]: "Image File" asks for a file, any
    // other refreshes the preview.
    Followup setUnitAt(int row, int index);
    // Ignored for an "Image File" entry (its value comes from the file chooser); otherwise the
    // value is stored and the preview refreshed.
    Followup setValueAt(int row, const QString& value);
    // Stores the name (not for "size"); the preview stays.
    Followup setNameAt(int row, const QString& name);
    // The chosen file's full path becomes the value.
    void setImageFile(int row, const QString& path);

    // Whether the unit "Image File" may be chosen (a "Custom" colour kind only).
    void setImageFileEnabled(bool enabled) { imageFileEnabled = enabled; }
    bool isImageFileEnabled() const { return imageFileEnabled; }

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the name, the value (only the file name for an image), the shown unit; edit: the
    // unit's index in unitList().
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Dictionary entryAt(int row) const;
    void reload();

    Array params;
    FollowupHandler followup;
    bool imageFileEnabled = false;
};

// The expression as shader statements: split at line ends and ";", each piece cut at its first "#"
// and stripped of blanks and tabs, joined with ";".
QString expressionShaderStatements(const QString& expression);
// The names the pieces assign (a piece with exactly one "="), each once, in order of first
// appearance.
QStringList expressionLocalVariables(const QString& expression);

}  // namespace tp
