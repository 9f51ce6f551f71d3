/*
 * Builds nested dictionaries from the inside out and reads trees back as short strings. Events go
 * into experiments, experiments and leaves into groups, and groups into the outer set. The two
 * picture overloads call each other to walk a tree depth first, so a comparison covers names,
 * nesting and order but not properties.
 */
#pragma once
// Small experiment trees in the dictionary form of the experiments store, and a one-line picture
// of a tree for comparisons: "Storage[A,B],Trash[]".

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"

#include <QStringList>

namespace tp::test {

inline Dictionary experimentEntry(const QString& name, const QString& expID = {},
                                  const Array& events = {})
{
    // The title repeats the name; an empty expID leaves its key out instead of storing an empty
    // string.
    Dictionary properties{{"ExpTitle", name}};
    if (!expID.isEmpty())
        properties.setValue("ExpID", expID);
    return Dictionary{{"Group", name},       {"Entries", events}, {"Kind", "Experiment"},
                      {"Properties", properties}, {"Protected", false}, {"Valid", 1}};
}

inline Dictionary groupEntry(const QString& name, const QString& kind, const Array& entries)
{
    return Dictionary{{"Group", name}, {"Entries", entries}, {"Kind", kind},
                      {"Properties", Dictionary()}, {"Protected", false}, {"Valid", -1}};
}

inline Dictionary leafEntry(const QString& name, const QString& kind)
{
    return Dictionary{{"Name", name}, {"Kind", kind}, {"Properties", Dictionary()},
                      {"Protected", false}, {"Valid", 1}};
}

inline Dictionary setOf(const Array& entries)
{
    return Dictionary{{"Entries", entries}, {"Group", "OVRoot"}};
}

// Declared ahead because the list overload below calls it.
inline QString picture(const TreeNode::Ptr& node);

inline QString picture(const TreeNode::List& nodes)
{
    QStringList parts;
    for (const TreeNode::Ptr& node : nodes)
        parts.append(picture(node));
    return parts.join(u',');
}

inline QString picture(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    if (!data)
        return QStringLiteral("?");
    // An experiment's events are left out: one named A with two events gives A, while an empty
    // group named Trash gives Trash[].
    if (data->isLeaf() || data->kind() == QLatin1String("Experiment"))
        return data->name();
    return data->name() + u'[' + picture(node->children()) + u']';
}

inline QString expID(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = simpleNodeData(node);
    return data ? data->properties().stringValue("ExpID") : QString();
}

}  // namespace tp::test
