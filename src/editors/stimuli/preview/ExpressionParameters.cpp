/*
 * Holds an expression's parameters as a table model over an array of dictionaries, one row for
 * each, and breaks the expression's text into statements. Views edit through setData(), which
 * passes the value to the setter of the column; the setter writes the entry, reports the change
 * and returns a Followup, which setData() hands to the followup callback unless it is None. The
 * row named kSizeName is special: the setters and removeParam() refuse to rename it, remove it or
 * change its unit. Two free functions share statementPieces() to join the statements and to list
 * the names they assign.
 */
#include "editors/stimuli/preview/ExpressionParameters_p.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tp {

namespace {

const QString kVarName = QStringLiteral("varName");
const QString kValueName = QStringLiteral("valueName");
const QString kUnitName = QStringLiteral("unitName");

struct UnitAlias {
    const char* stored;
    const char* shown;
};
// Older names are translated when shown and stay as they are in the stored entry until a unit is
// picked. "ArcMin" is shown as "Spatial (arcmin)", for example.
constexpr UnitAlias kOlderUnitNames[] = {
    {"Spatial", "Spatial (deg)"},
    {"ArcMin", "Spatial (arcmin)"},
    {"1/Spatial", "1/Spatial (cpd)"},
};

QStringList statementPieces(const QString& expression)
{
    static const QRegularExpression edges(QStringLiteral("[\n;]"));
    static const QRegularExpression blanks(QStringLiteral("[ \t]"));
    // Splitting comes before the comments are cut, so a comment does not swallow the lines after
    // it: "a = 1 # x" with "b = 2" on the next line gives "a=1" and "b=2". Empty pieces are kept.
    QStringList pieces = expression.split(edges);
    for (QString& piece : pieces) {
        if (const qsizetype comment = piece.indexOf(u'#'); comment >= 0)
            piece.truncate(comment);
        piece.remove(blanks);
    }
    return pieces;
}

}  // namespace

// The order matters: setUnitAt() and the edit role of data() exchange units as positions in this
// list, and the text at the position is what gets stored.
const QStringList& ExpressionParameters::unitList()
{
    static const QStringList units{"Unitless",    "Integer",          "Spatial (deg)",
                                   "Spatial (arcmin)", "Angle (deg)", "Angle (rad)",
                                   "1/Spatial (cpd)",  "Fourier",     "Image File"};
    return units;
}

QString ExpressionParameters::shownUnit(const QString& stored)
{
    for (const UnitAlias& alias : kOlderUnitNames)
        if (stored == QLatin1String(alias.stored))
            return QString::fromLatin1(alias.shown);
    return stored;
}

Dictionary ExpressionParameters::defaultEntry()
{
    return Dictionary{{kVarName, QString::fromLatin1(kSizeName)},
                      {kValueName, QStringLiteral("1.")},
                      {kUnitName, QStringLiteral("Spatial (deg)")}};
}

// Makes attached views drop their indexes and read the whole table again, for a list that is
// replaced rather than edited row by row.
void ExpressionParameters::reload()
{
    beginResetModel();
    endResetModel();
}

void ExpressionParameters::reset()
{
    params = Array();
    reload();
}

void ExpressionParameters::setDefaultList()
{
    params = Array{defaultEntry()};
    reload();
}

void ExpressionParameters::setList(const Array& entries)
{
    params = entries.shallowCopy();
    reload();
}

bool ExpressionParameters::hasImageFile() const
{
    for (const Value& entry : params)
        if (entry.toDictionary().stringValue(kUnitName) == QLatin1String(kImageFileUnit))
            return true;
    return false;
}

// A row out of range gives an empty dictionary. The setters change the entry returned here and do
// not put it back, so they rely on it sharing its contents with the one in params.
Dictionary ExpressionParameters::entryAt(int row) const
{
    return row >= 0 && row < params.count() ? params.at(row).toDictionary() : Dictionary();
}

// The size parameter is known by its name, not by its position.
bool ExpressionParameters::isSizeRow(int row) const
{
    return row >= 0 && row < params.count() && entryAt(row).stringValue(kVarName) == QLatin1String(kSizeName);
}

QString ExpressionParameters::nextVariableName() const
{
    QSet<QString> taken;
    for (const Value& entry : params)
        taken.insert(entry.toDictionary().stringValue(kVarName));
    // Takes the lowest free number: with variable0 and variable2 present the new name is
    // variable1. The loop ends because the list is finite.
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("variable%1").arg(n);
        if (!taken.contains(name))
            return name;
    }
}

int ExpressionParameters::addParam()
{
    const int row = int(params.count());
    // Qt needs the begin and end calls to enclose the change; the new row's number is the count
    // before appending.
    beginInsertRows(QModelIndex(), row, row);
    params.append(Dictionary{{kVarName, nextVariableName()},
                             {kValueName, QStringLiteral("0.")},
                             {kUnitName, QStringLiteral("Unitless")}});
    endInsertRows();
    return row;
}

bool ExpressionParameters::removeParam(int row)
{
    if (row < 0 || row >= params.count() || isSizeRow(row))
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    params.removeAt(row);
    endRemoveRows();
    return true;
}

ExpressionParameters::Followup ExpressionParameters::setUnitAt(int row, int index)
{
    // This also turns down -1, the position data() gives for a unit that is not in unitList().
    if (isSizeRow(row) || row < 0 || row >= params.count() || index < 0 || index >= unitList().size())
        return Followup::None;
    Dictionary entry = entryAt(row);
    entry.setValue(kUnitName, unitList()[index]);
    // The whole row is reported because the value's display depends on the unit. The parameter
    // index hides the method of that name, hence this->.
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    return unitList()[index] == QLatin1String(kImageFileUnit) ? Followup::ChooseImageFile
                                                               : Followup::RefreshPreview;
}

ExpressionParameters::Followup ExpressionParameters::setValueAt(int row, const QString& value)
{
    if (row < 0 || row >= params.count())
        return Followup::None;
    Dictionary entry = entryAt(row);
    // An image file's path is not taken as typed text; setImageFile() is the way to set it.
    if (entry.stringValue(kUnitName) == QLatin1String(kImageFileUnit))
        return Followup::None;
    entry.setValue(kValueName, value);
    Q_EMIT dataChanged(index(row, ValueName), index(row, ValueName));
    return Followup::RefreshPreview;
}

ExpressionParameters::Followup ExpressionParameters::setNameAt(int row, const QString& name)
{
    if (row < 0 || row >= params.count() || isSizeRow(row))
        return Followup::None;
    entryAt(row).setValue(kVarName, name);
    Q_EMIT dataChanged(index(row, VarName), index(row, VarName));
    // None even after a rename, so setData() makes no callback for it.
    return Followup::None;
}

void ExpressionParameters::setImageFile(int row, const QString& path)
{
    if (row < 0 || row >= params.count())
        return;
    entryAt(row).setValue(kValueName, path);
    Q_EMIT dataChanged(index(row, ValueName), index(row, ValueName));
}

int ExpressionParameters::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(params.count());
}

int ExpressionParameters::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ExpressionParameters::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= params.count())
        return {};
    const Dictionary entry = entryAt(index.row());
    const QString unit = shownUnit(entry.stringValue(kUnitName));
    switch (index.column()) {
    case VarName:
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(entry.stringValue(kVarName)) : QVariant();
    case ValueName:
        // Only the display is shortened, "/a/cat.png" to "cat.png"; the edit role gives the full
        // path.
        if (role == Qt::DisplayRole && unit == QLatin1String(kImageFileUnit))
            return QFileInfo(entry.stringValue(kValueName)).fileName();
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(entry.stringValue(kValueName))
                                                               : QVariant();
    case UnitName:
        if (role == Qt::DisplayRole)
            return unit;
        // Older names are already translated here, so "ArcMin" finds "Spatial (arcmin)" and gives
        // 3.
        if (role == Qt::EditRole)
            return int(unitList().indexOf(unit));
        return {};
    default:
        return {};
    }
}

bool ExpressionParameters::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    Followup next = Followup::None;
    switch (index.column()) {
    case VarName:
        next = setNameAt(index.row(), value.toString());
        break;
    case ValueName:
        next = setValueAt(index.row(), value.toString());
        break;
    case UnitName:
        next = setUnitAt(index.row(), value.toInt());
        break;
    default:
        return false;
    }
    // The callback runs after the entry has been changed and reported, so it finds the new value
    // in the model.
    if (followup && next != Followup::None)
        followup(next, index.row());
    return true;
}

Qt::ItemFlags ExpressionParameters::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags itemFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Locks the name cell that setNameAt() would refuse to change.
    if (!(index.column() == VarName && isSizeRow(index.row())))
        itemFlags |= Qt::ItemIsEditable;
    return itemFlags;
}

QVariant ExpressionParameters::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const titles[ColumnCount] = {"Name", "Value", "Unit"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(titles[section]);
}

// Comments and blanks are gone from the result, and no ";" follows the last statement: "r = x; r*2
// # twice" gives "r=x;r*2".
QString expressionShaderStatements(const QString& expression)
{
    return statementPieces(expression).join(u';');
}

QStringList expressionLocalVariables(const QString& expression)
{
    QStringList names;
    for (const QString& piece : statementPieces(expression)) {
        // An assignment has exactly two sides: "r=x" names r, while "r*2" has one side and "a==b"
        // three. A name assigned again keeps its first place in the list.
        const QStringList sides = piece.split(u'=');
        if (sides.size() == 2 && !names.contains(sides[0]))
            names << sides[0];
    }
    return names;
}

}  // namespace tp
