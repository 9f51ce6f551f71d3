/*
 * Turns session rows into table cells and sends the user's edits back to the database controller.
 * Reading goes from a cell's row and column to a value chosen by role, with the import flag
 * answered before the text columns. Editing never touches the held row: a changed copy of its
 * entry goes to the controller, whose answer is the result. The controller's lock closes the notes
 * to editing but not the flag.
 */
#include "data/database/SessionListModel_p.h"

#include "data/database/DataController.h"

#include <QBrush>
#include <QLocale>

namespace tp {

namespace {

// The titles stand in the order of the Column enum, so a column added or moved there needs the
// same change here.
constexpr const char* kSessionColumnTitles[SessionListModel::ColumnCount] = {
    "Import", "Exp ID", "Experiment", "Group", "Session", "Date", "Notes", "Files", "Estimates"};

}  // namespace

SessionListModel::SessionListModel(DataController& controller, QObject* parent)
    : SessionRows(controller, kSessionColumnTitles, parent)
{
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const
{
    const SessionRow* found = rowAt(index);
    if (!found)
        return {};
    const SessionRow& row = *found;
    // Leaving here for every role keeps the path tip below off the checkbox column.
    if (index.column() == Selected)
        return role == Qt::CheckStateRole ? QVariant(row.session.selected ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role == Qt::ForegroundRole && index.column() == Files)
        return QBrush(Qt::darkRed);
    if (role == Qt::ForegroundRole && index.column() == Estimates)
        return QBrush(Qt::darkBlue);
    // The notes are long: the cell shows their start, the tip all of them.
    if (role == Qt::ToolTipRole && index.column() == Estimates && !row.estimateNotes.isEmpty())
        return row.estimateNotes;
    // Estimates cells without notes also get this tip.
    if (role == Qt::ToolTipRole)
        return row.filesFound ? row.session.path
                              : QStringLiteral("No data file is at '%1.dtspx'").arg(row.session.path);
    // Display and edit share the values below, so a notes editor opens with the full text.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ExpID:
        return row.expid;
    case Experiment:
        return row.experimentName;
    case Group:
        return row.groupName;
    case Index:
        return row.session.index;
    case Date:
        return QLocale().toString(row.session.date.toLocalTime(), QLocale::ShortFormat);
    case Notes:
        return row.session.notes;
    case Files:
        return row.filesFound ? QString() : QStringLiteral("not found");
    case Estimates:
        return QString(row.estimateNotes).replace(u'\n', QStringLiteral("; "));
    default:
        return {};
    }
}

bool SessionListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const SessionRow* row = rowAt(index);
    if (!row)
        return false;
    // A copy, so a refused change leaves the shown row as it was.
    SessionEntry changed = row->session;
    if (index.column() == Selected && role == Qt::CheckStateRole)
        changed.selected = value.toInt() == Qt::Checked;
    else if (index.column() == Notes && role == Qt::EditRole && (flags(index) & Qt::ItemIsEditable))
        changed.notes = value.toString();
    else
        return false;
    return controller.changeSession(changed);
}

Qt::ItemFlags SessionListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == Selected)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() == Notes && !controller.isLocked())
        flags |= Qt::ItemIsEditable;
    return flags;
}

}  // namespace tp
