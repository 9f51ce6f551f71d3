#include "data/database/SubjectListModel.h"

#include "data/DataController.h"

#include <QLocale>

namespace tp {

namespace {

constexpr const char* kSubjectColumnIdentifiers[SubjectListModel::ColumnCount] = {
    "name", "birthyear", "age", "genderName", "handName", "sessions"};
constexpr const char* kSubjectColumnTitles[SubjectListModel::ColumnCount] = {
    "Name", "Date of Birth", "Age", "Gender", "Handedness", "Sessions"};

}  // namespace

QString SubjectListModel::identifier(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kSubjectColumnIdentifiers[column]) : QString();
}

SubjectListModel::SubjectListModel(DataController& controller, QObject* parent)
    : QAbstractTableModel(parent), controller(controller)
{
}

void SubjectListModel::setRows(std::vector<SubjectRow> rows)
{
    beginResetModel();
    subjects = std::move(rows);
    endResetModel();
}

int SubjectListModel::rowOf(qint64 id) const
{
    for (std::size_t row = 0; row < subjects.size(); ++row)
        if (subjects[row].subject.id == id)
            return int(row);
    return -1;
}

void SubjectListModel::updateRow(const SubjectEntry& entry)
{
    const int row = rowOf(entry.id);
    if (row < 0)
        return;
    subjects[std::size_t(row)].subject = entry;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int SubjectListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(subjects.size());
}

int SubjectListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SubjectListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const SubjectRow& row = subjects[std::size_t(index.row())];
    switch (index.column()) {
    case Name:
        return row.subject.name;
    case Birth:
        if (role == Qt::EditRole)
            return row.subject.birthyear.isValid() ? row.subject.birthyear.date() : QDate::currentDate();
        return row.subject.birthyear.isValid()
                   ? QLocale().toString(row.subject.birthyear.date(), QLocale::ShortFormat)
                   : QString();
    case Age:
        return row.subject.age;
    case Gender:
        return row.subject.gender;
    case Handedness:
        return row.subject.handedness;
    case Sessions:
        return row.sessionCount;
    default:
        return {};
    }
}

bool SubjectListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    SubjectEntry changed = subjects[std::size_t(index.row())].subject;
    switch (index.column()) {
    case Name:
        changed.name = value.toString();
        break;
    case Birth:
        changed.birthyear = QDateTime(value.toDate(), QTime(12, 0), Qt::UTC);
        break;
    case Gender:
        changed.gender = value.toString();
        break;
    case Handedness:
        changed.handedness = value.toString();
        break;
    default:
        return false;
    }
    // The controller commits and lists the subjects again.
    return controller.changeSubject(changed);
}

Qt::ItemFlags SubjectListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const bool editable = index.column() == Name || index.column() == Birth || index.column() == Gender
                          || index.column() == Handedness;
    if (editable && !controller.isLocked())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant SubjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(kSubjectColumnTitles[section]);
}

}  // namespace tp
