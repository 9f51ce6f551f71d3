#include "data/SetExportDataSource.h"

#include "model/files/Paths.h"
#include "model/services/AppServices.h"

#include <QDir>
#include <QFileDialog>

namespace tp {

namespace {

const QString keySelect = QStringLiteral("selectName");
const QString keyName = QStringLiteral("expName");
const QString keyProtected = QStringLiteral("protectedName");

struct ColumnTitle {
    const char* identifier;
    const char* title;
};
constexpr ColumnTitle kColumnTitles[] = {
    {"selectName", "Select"},
    {"expName", "Name"},
    {"protectedName", "Protected"},
    {"indexName", "Index"},
};

bool isCheckColumn(const QString& identifier)
{
    return identifier == keySelect || identifier == keyProtected;
}

// The folder with the home folder written as "~", as the preference keeps it.
QString abbreviatedWithTilde(const QString& folder)
{
    const QString home = QDir::cleanPath(paths::home());
    const QString clean = QDir::cleanPath(folder);
    if (clean == home)
        return QStringLiteral("~");
    if (clean.startsWith(home + u'/'))
        return u'~' + clean.mid(home.size());
    return clean;
}

QString chooseFolderWithDialog(const QString& start)
{
    QFileDialog dialog(nullptr, QStringLiteral("Choose folder"), paths::resolve(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose folder"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

SetExportDataSource::SetExportDataSource(QObject* parent)
    : QAbstractTableModel(parent),
      columns{QStringLiteral("selectName"), QStringLiteral("expName"),
              QStringLiteral("protectedName")},
      folderChooser(chooseFolderWithDialog)
{
}

void SetExportDataSource::setExpList(const std::optional<Array>& rows)
{
    beginResetModel();
    expList = rows ? *rows : Array();
    endResetModel();
}

void SetExportDataSource::selectAllNone(bool on)
{
    beginResetModel();
    for (const Value& row : expList)
        if (row.isDictionary())
            row.toDictionary().setValue(keySelect, on);
    endResetModel();
}

void SetExportDataSource::openPanelPath()
{
    if (folderChooser)
        pathChosenInPanel(folderChooser(folderText));
}

void SetExportDataSource::pathChosenInPanel(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QString stored = abbreviatedWithTilde(folder);
    appServices().setPrefsObject(stored, QStringLiteral("defaultsetdirectory"));
    if (!folderItems.contains(stored))
        folderItems.append(stored);
    folderText = stored;
}

void SetExportDataSource::comboBoxSelectionDidChange(int index)
{
    if (index < 0 || index >= folderItems.size())
        return;
    folderText = folderItems.at(index);
}

void SetExportDataSource::setColumnIdentifiers(const QStringList& identifiers)
{
    beginResetModel();
    columns = identifiers;
    endResetModel();
}

Value SetExportDataSource::tableViewObjectValue(const QString& identifier, int row) const
{
    if (row < 0 || row >= expList.count() || !expList.at(row).isDictionary())
        return {};
    return expList.at(row).toDictionary().value(identifier);
}

void SetExportDataSource::tableViewSetObjectValue(const Value& value, const QString& identifier,
                                                  int row)
{
    if (row < 0 || row >= expList.count() || !expList.at(row).isDictionary())
        return;
    expList.at(row).toDictionary().setValue(identifier, value);
}

int SetExportDataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(expList.count());
}

int SetExportDataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns.size());
}

QVariant SetExportDataSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columns.size())
        return {};
    const QString& identifier = columns.at(index.column());
    const Value value = tableViewObjectValue(identifier, index.row());
    if (isCheckColumn(identifier)) {
        if (role == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value.isInteger() ? QVariant(value.toLongLong()) : QVariant(value.toString());
    return {};
}

bool SetExportDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() >= columns.size())
        return false;
    const QString& identifier = columns.at(index.column());
    if (role == Qt::CheckStateRole && isCheckColumn(identifier))
        tableViewSetObjectValue(value.toInt() == Qt::Checked, identifier, index.row());
    else if (role == Qt::EditRole)
        tableViewSetObjectValue(value.toString(), identifier, index.row());
    else
        return false;
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags SetExportDataSource::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only the "Select" column is the experimenter's to change.
    if (columns.value(index.column()) == keySelect)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

QVariant SetExportDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columns.size())
        return {};
    for (const ColumnTitle& column : kColumnTitles)
        if (columns.at(section) == QLatin1String(column.identifier))
            return QString::fromLatin1(column.title);
    return columns.at(section);
}

}  // namespace tp
