/*
 * Walks an experiment tree, or its dictionary form, and gathers the variable names found in node
 * properties into one ordered list without duplicates, beside a parallel list of declaration
 * counts. The collectors end in declare(), which finds or appends the row through addVariable()
 * and then raises its count. Counts add up over successive walks until clear() is called. A row
 * number indexes both lists, so they must keep the same length and order. Registered combo boxes
 * use this object as their model and follow it through the row and reset notifications sent around
 * each change.
 */
#include "app/structure/ExperimentVariables.h"

#include "app/common/DesignerLog.h"
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"

#include <QComboBox>

#include <algorithm>

namespace tp {

namespace {

const QString keyParameters = QStringLiteral("Parameters");
const QString keyBlockDesign = QStringLiteral("BlockDesign");
const QString keyVarName = QStringLiteral("VarName");

// Properties come from files and the clipboard: a value of another type than its key holds is
// read as absent.
Value typed(const Dictionary& properties, const QString& key, Value::Type type)
{
    Value value = properties.value(key);
    return value.type() == type ? value : Value();
}

}  // namespace

ExperimentVariables::ExperimentVariables(DesignerLog& log, QObject* parent)
    : QAbstractListModel(parent), log(log)
{
}

// Built on the first call and returned by reference to a static list, which stays valid for the
// rest of the run. Nothing here adds these names to theVariablesList, so rows and counts do not
// cover them.
const QStringList& ExperimentVariables::getSystemVariablesList()
{
    static const QStringList names{
        "TIME", "DURATION", "SELECTION", "TRIAL",     "NFC",       "NFCINDEX",  "NYQ",       "FRATE",
        "WFOV", "HFOV",     "XFIXPOS",   "YFIXPOS",   "XMOUSEPIX", "YMOUSEPIX", "XMOUSEDEG", "YMOUSEDEG"};
    return names;
}

void ExperimentVariables::clear()
{
    // Both lists are emptied inside the reset, so no view reads a row that only one of them still
    // has. Registered boxes stay registered and simply show no items.
    beginResetModel();
    theVariablesList.clear();
    theVariablesStatus.clear();
    endResetModel();
}

int ExperimentVariables::addVariable(const QString& name)
{
    // Only the exact placeholder text is refused. Any other text gets a row, and the comparison is
    // case-sensitive: "Size" and "size" are two variables.
    if (name == QLatin1String(placeholder))
        return notFound;
    const qsizetype known = theVariablesList.indexOf(name);
    if (known >= 0)
        return int(known);
    const int row = int(theVariablesList.size());
    beginInsertRows({}, row, row);
    theVariablesList.append(name);
    // The count is appended before endInsertRows(), because a view may read the new row as soon as
    // the insertion is announced.
    theVariablesStatus.append(0);
    endInsertRows();
    return row;
}

void ExperimentVariables::declare(const QString& name)
{
    // Declaring "size" twice in an empty list first appends row 0 and counts 1, then finds row 0
    // again and counts 2. The placeholder must stop here, as -1 is no valid row.
    const int row = addVariable(name);
    if (row == notFound)
        return;
    ++theVariablesStatus[row];
    const QModelIndex changed = index(row);
    // Only the count role is named: the text of an existing row does not change, and a new row was
    // already announced by addVariable().
    Q_EMIT dataChanged(changed, changed, {countRole});
}

void ExperimentVariables::declareNameLevel(const Dictionary& properties)
{
    const Value name = typed(properties, QLatin1String(ExperimentVariables::nameLevelKey), Value::Type::String);
    if (!name.isNull())
        declare(name.toString());
}

void ExperimentVariables::declareParameters(const Array& parameters)
{
    for (const Value& entry : parameters) {
        if (!entry.isDictionary()) {
            log.LogError(QStringLiteral("Parameter '%1' is ill-formed!!!").arg(describe(entry)));
            continue;
        }
        const Value name = typed(entry.toDictionary(), QStringLiteral("varName"),
                                 Value::Type::String);
        if (!name.isNull())
            declare(name.toString());
    }
}

void ExperimentVariables::declareBlockDesign(const Array& blocks)
{
    // The same key is used on two levels: a block holds an array under it, and each dictionary of
    // that array holds a string under it. A block {VarName: [{VarName: "a"}, {VarName: "b"}]}
    // declares "a" and "b".
    for (const Value& block : blocks) {
        const Value variables = typed(block.toDictionary(), keyVarName, Value::Type::Array);
        for (const Value& variable : variables.toArray()) {
            const Value name = typed(variable.toDictionary(), keyVarName, Value::Type::String);
            if (!name.isNull())
                declare(name.toString());
        }
    }
}

void ExperimentVariables::getVariablesFromSingleNode(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return;
    const Dictionary properties = data->properties();
    if (data->isLeaf()) {
        declareNameLevel(properties);
        return;
    }
    // A group declares through one of these only, the first it has.
    if (properties.value(QLatin1String(ExperimentVariables::nameLevelKey)).isString())
        declareNameLevel(properties);
    else if (const Value parameters = typed(properties, keyParameters, Value::Type::Array);
             !parameters.isNull())
        declareParameters(parameters.toArray());
    else if (const Value blocks = typed(properties, keyBlockDesign, Value::Type::Array);
             !blocks.isNull())
        declareBlockDesign(blocks.toArray());
    // Runs whichever branch was taken, or none. Since the group declared first, its new names get
    // lower rows than those first met below it.
    getVariablesFromNodes(node->children());
}

void ExperimentVariables::getVariablesFromNodes(const TreeNode::List& nodes)
{
    for (const TreeNode::Ptr& node : nodes)
        getVariablesFromSingleNode(node);
}

void ExperimentVariables::initVariablesFromDictionary(const Dictionary& node)
{
    declareNameLevel(node.dictionaryValue(QStringLiteral("Properties")));
    const Value entries = typed(node, QStringLiteral("Entries"), Value::Type::Array);
    for (const Value& entry : entries.toArray()) {
        if (!entry.isDictionary()) {
            appLog(QStringLiteral("This may be a bug... a NSDictionary was expected!!!"));
            continue;
        }
        const Dictionary child = entry.toDictionary();
        // The presence of the key decides, not its value. The recursive call reads the child's own
        // name level first, so either branch reads it once.
        if (child.contains(QStringLiteral("Group")))
            initVariablesFromDictionary(child);
        else
            declareNameLevel(child.dictionaryValue(QStringLiteral("Properties")));
    }
}

// ---- The variable combo boxes ----

void ExperimentVariables::registerComboBox(QComboBox* box)
{
    if (!box || isRegistered(box))
        return;
    box->setModel(this);
    // The guarded pointer turns null when a box is destroyed, so this list neither owns boxes nor
    // keeps them alive.
    comboBoxes.emplace_back(box);
}

bool ExperimentVariables::isRegistered(const QComboBox* box) const
{
    // The null test comes first because the entry of a destroyed box would otherwise compare equal
    // to a null argument.
    return box && std::any_of(comboBoxes.begin(), comboBoxes.end(),
                              [box](const QPointer<QComboBox>& known) { return known == box; });
}

int ExperimentVariables::numberOfItemsInComboBox(const QComboBox* box) const
{
    return isRegistered(box) ? int(theVariablesList.size()) : 0;
}

QString ExperimentVariables::comboBox(const QComboBox* box, int index) const
{
    if (!isRegistered(box)) {
        appLog(QStringLiteral("Error in AppController: Unknown ComboBox in objectValueForItemAtIndex! "
                              "= %1")
                   .arg(box ? box->objectName() : QStringLiteral("(null)")));
        return {};
    }
    if (index < 0 || index >= theVariablesList.size())
        return {};
    return theVariablesList.at(index);
}

int ExperimentVariables::rowCount(const QModelIndex& parent) const
{
    // The list is flat: rows exist only under the invalid root index, and a row has no children of
    // its own.
    return parent.isValid() ? 0 : int(theVariablesList.size());
}

QVariant ExperimentVariables::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= theVariablesList.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return theVariablesList.at(index.row());
    if (role == countRole)
        return theVariablesStatus.at(index.row());
    return {};
}

}  // namespace tp
