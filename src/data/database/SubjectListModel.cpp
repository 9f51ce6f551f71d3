/*
 * Answers the views from the rows its base holds and turns an edit into a changed copy of the
 * row's entry, handed to the controller. It never alters a row itself: the new value shows once
 * the controller has listed the subjects again. The controller's lock decides in flags() which
 * cells can be edited, and setData() asks flags() too.
 */
#include "data/database/SubjectListModel.h"

#include "data/database/DataController.h"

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
    : SubjectRows(controller, kSubjectColumnTitles, parent)
{
}

QVariant SubjectListModel::data(const QModelIndex& index, int role) const
{
    const SubjectRow* found = rowAt(index);
    // Answered in every column, so a caller can get the subject's id from whichever cell it holds.
    if (found && role == IdentifierRole)
        return found->subject.id;
    if (!found || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const SubjectRow& row = *found;
    switch (index.column()) {
    case Name:
        return row.subject.name;
    case Birth:
        // A date editor needs a valid date to open on, so a subject without one starts at today;
        // the display stays empty.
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
    const SubjectRow* row = rowAt(index);
    // Views ask flags() before editing, but other callers may not; testing it here makes the lock
    // hold for them too.
    if (!row || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    SubjectEntry changed = row->subject;
    switch (index.column()) {
    case Name:
        changed.name = value.toString();
        break;
    case Birth:
        // Noon keeps the calendar day when the moment is read in another zone: 5 March 12:00 UTC
        // is 5 March 07:00 at UTC-5, where midnight would have fallen on 4 March.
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

}  // namespace tp
