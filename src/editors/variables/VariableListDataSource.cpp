/*
 * Keeps a list of name and value rows as an editable two-column table model. Changes to the list
 * run between the model's begin and end calls, so attached views follow them, and a cell edit
 * announces itself with dataChanged. The designer is asked for its lock each time flags is called,
 * so the model holds no copy of that state.
 */
#include "editors/variables/VariableListDataSource.h"

#include "editors/base/DesignerServices.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <iterator>

namespace tp {
namespace {

// The position in both arrays is the column number, so they must stay in step. The identifiers
// also serve as the keys of each row's dictionary, and MathEditorPanel looks up varName through
// the header.
constexpr const char* kColumns[] = {"varName", "valueName"};
constexpr const char* kColumnTitles[] = {"Variable", "Value"};

}  // namespace

VariableListDataSource::VariableListDataSource(DesignerServices& designer, QObject* parent)
    : QAbstractTableModel(parent), designer(designer)
{
}

void VariableListDataSource::addVariable(QTableView* table)
{
    if (table)
        table->setFocus();
    const int row = int(variableList.count());
    beginInsertRows(QModelIndex(), row, row);
    variableList.append(Dictionary{{"varName", "unnamed"}, {"valueName", "undefined"}});
    endInsertRows();
    if (table && table->selectionModel()) {
        table->selectionModel()->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
    }
}

void VariableListDataSource::removeVariable(QTableView* table)
{
    if (!table || !table->selectionModel())
        return;
    // The focus moves first so that an open cell edit can end while its row still exists, and the
    // selection is read only afterwards. With several rows selected, only the first one listed is
    // removed.
    table->setFocus();
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    beginRemoveRows(QModelIndex(), row, row);
    variableList.removeAt(row);
    endRemoveRows();
}

void VariableListDataSource::setVarList(const std::optional<Array>& rows, QTableView* table)
{
    (void)table;
    beginResetModel();
    // The shallow copy gives the model its own list, so adding or removing rows here leaves the
    // caller's array alone.
    variableList = rows ? rows->shallowCopy() : Array();
    endResetModel();
}

int VariableListDataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(variableList.count());
}

int VariableListDataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(kColumns));
}

QVariant VariableListDataSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= variableList.count() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return variableList.at(index.row()).toDictionary().stringValue(QLatin1String(kColumns[index.column()]));
}

bool VariableListDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= variableList.count())
        return false;
    Dictionary row = variableList.at(index.row()).toDictionary();
    // Nothing is stored back into variableList, so the edit relies on toDictionary giving the
    // list's own row.
    row.setValue(QLatin1String(kColumns[index.column()]), value.toString());
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags VariableListDataSource::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !designer.arePropertiesLocked())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant VariableListDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(std::size(kColumns)))
        return QAbstractTableModel::headerData(section, orientation, role);
    // The identifier is not translated, unlike the title below, so a lookup by it does not depend
    // on the language.
    if (role == ColumnIdentifierRole)
        return QString::fromLatin1(kColumns[section]);
    if (role == Qt::DisplayRole)
        return tr(kColumnTitles[section]);
    return {};
}

}  // namespace tp
