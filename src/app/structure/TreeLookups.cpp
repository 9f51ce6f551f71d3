/*
 * Answers questions about a node by climbing from it through its parents to the root, which is
 * known by its name alone. The search for a variable's start tries three readings of each node's
 * properties, nearest node first, and ends at the first that yields a number; a match without a
 * number lets the climb go on. The other lookups gather condition names on the same kind of climb,
 * find the node under the root, or read one property with a fallback. Nothing is kept between
 * calls.
 */
#include "app/structure/TreeLookups_p.h"

#include "app/preferences/Preferences_p.h"
#include "model/parameters/ParameterFormat.h"
#include "model/tree/SimpleTreeNode.h"

namespace tp {

namespace {

bool isRoot(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    return data && data->name() == QLatin1String(rootGroupName);
}

// Reduces a written reference to its bare name before comparing: "[Level:2]" loses its brackets,
// is cut at the first colon and so matches "level".
bool namesVariable(const QString& written, const QString& name)
{
    QString bare = written.trimmed();
    bare.remove(u'[');
    bare.remove(u']');
    return bare.section(u':', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// Only text that counts as a single number makes a start. Anything else gives none, which
// startOfVariable takes as leave to look further.
std::optional<VariableStart> numberFrom(const QString& value, const QString& source)
{
    if (whatIsParameter(value.trimmed()) != SingleNumber)
        return std::nullopt;
    return VariableStart{value.trimmed(), source};
}

// The level a method or a procedure starts its level variable at.
struct LevelStart {
    const char* subKindKey;
    const char* subKind;
    const char* valueKey;
    int rangeIndex;  // an entry of the array under valueKey, or -1 for the value itself
    const char* words;
};
// A row applies when the node's sub-kind equals its text exactly, letter case included. The index
// 7 counts from zero, so that array needs at least eight entries to give a value.
constexpr LevelStart kLevelStarts[] = {
    {"MethodName", "Staircase", "InitValue", -1, "where '%1' starts"},
    {"ProcedureName", "Adjust", "AdjustMeanInit", -1, "where '%1' starts"},
    {"MethodName", "Constant Stimuli", "MaxLevel", -1, "the highest level of '%1'"},
    {"MethodName", "Bayesian", "ParametersRange", 7, "the highest level of '%1'"},
};

// The level name is tested first, so a staircase that drives another variable is passed over. The
// first row whose sub-kind fits then decides, and no later row is tried even if its value is not a
// number.
std::optional<VariableStart> levelStart(const Dictionary& properties, const QString& nodeName, const QString& name)
{
    if (!namesVariable(properties.stringValue(QStringLiteral("NameLevel")), name))
        return std::nullopt;
    for (const LevelStart& row : kLevelStarts) {
        if (properties.stringValue(QLatin1String(row.subKindKey)) != QLatin1String(row.subKind))
            continue;
        const Array range = properties.arrayValue(QLatin1String(row.valueKey));
        // An array too short for the index gives an empty text instead of a read past its end.
        const QString value = row.rangeIndex < 0 ? properties.stringValue(QLatin1String(row.valueKey))
                              : row.rangeIndex < range.count() ? range.at(row.rangeIndex).toString()
                                                               : QString();
        return numberFrom(value, QString::fromLatin1(row.words).arg(nodeName));
    }
    return std::nullopt;
}

// The first entry that names the variable and has values decides; one with an empty list is
// skipped. With the values 4, 8 and 16 the start is 4, and if the first value is not a number the
// later ones are not tried.
std::optional<VariableStart> designStart(const Dictionary& properties, const QString& nodeName, const QString& name)
{
    for (const Value& block : properties.arrayValue(QStringLiteral("BlockDesign")))
        for (const Value& variable : block.toDictionary().arrayValue(QStringLiteral("VarName"))) {
            const Dictionary entry = variable.toDictionary();
            const Array values = entry.arrayValue(QStringLiteral("ValuesName"));
            if (namesVariable(entry.stringValue(QStringLiteral("VarName")), name) && !values.isEmpty())
                return numberFrom(values.at(0).toDictionary().stringValue(QStringLiteral("ValuesName")),
                                  QStringLiteral("the first value of '%1'").arg(nodeName));
        }
    return std::nullopt;
}

std::optional<VariableStart> parameterStart(const Dictionary& properties, const QString& nodeName, const QString& name)
{
    for (const Value& parameter : properties.arrayValue(QStringLiteral("Parameters"))) {
        const Dictionary entry = parameter.toDictionary();
        // The first parameter of that name settles the answer for this node, even when its text is
        // not a number.
        if (namesVariable(entry.stringValue(QStringLiteral("varName")), name))
            return numberFrom(entry.stringValue(QStringLiteral("valueName")),
                              QStringLiteral("its value in '%1'").arg(nodeName));
    }
    return std::nullopt;
}

}  // namespace

std::optional<VariableStart> startOfVariable(const TreeNode::Ptr& node, const QString& name)
{
    for (TreeNode::Ptr current = node; current && !isRoot(current); current = current->nodeParent()) {
        const SimpleNodeData* data = simpleNodeData(current);
        // A node without simple data is stepped over; the loop still moves on to its parent.
        if (!data)
            continue;
        const Dictionary properties = data->properties();
        // The order decides when one node could answer in several ways: its level, then its
        // design, then its parameters.
        for (const auto& lookup : {levelStart, designStart, parameterStart})
            if (std::optional<VariableStart> start = lookup(properties, data->name(), name))
                return start;
    }
    return std::nullopt;
}

// With a method inside an experiment under the root, a call on the method steps to the experiment,
// finds the root above it and returns the experiment.
TreeNode::Ptr findTopParentNode(const TreeNode::Ptr& node)
{
    for (TreeNode::Ptr current = node; current;) {
        TreeNode::Ptr parent = current->nodeParent();
        if (!parent)
            return nullptr;
        if (isRoot(parent))
            return current;
        current = std::move(parent);
    }
    return nullptr;
}

Value getPropertyNode(const TreeNode::Ptr& node, const QString& key)
{
    const SimpleNodeData* data = simpleNodeData(node);
    return data ? data->properties().value(key) : Value();
}

QStringList retrieveConditionsList(const TreeNode::Ptr& node)
{
    QStringList conditions;
    for (TreeNode::Ptr current = node; current && !isRoot(current);
         current = current->nodeParent()) {
        const Value design = getPropertyNode(current, QStringLiteral("BlockDesign"));
        if (!design.isArray())
            continue;
        for (const Value& block : design.toArray()) {
            const Value name = block.toDictionary().value(QStringLiteral("ConditionName"));
            // Repeated names are kept: two blocks named "A" give "A" twice, in block order.
            if (!name.isNull())
                conditions.append(name.toString());
        }
    }
    return conditions;
}

QString chromaticModeNameOf(const TreeNode::Ptr& experiment, const QString& defaultMode)
{
    const Value mode = getPropertyNode(experiment, QStringLiteral("DisplayChromaticMode"));
    return mode.isNull() ? defaultMode : mode.toString();
}

QString colorSpaceForChromaticMode(const QString& modeName, const QString& defaultColorSpace)
{
    return Preferences::isMonochromeChromaticMode(modeName) ? QStringLiteral("Achromatic")
                                                            : defaultColorSpace;
}

}  // namespace tp
