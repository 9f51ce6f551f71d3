#pragma once
// The kinds of the experiment tree as data: the categories the outline offers for groups and
// leaves, the sub-kinds of each category and the property key that holds them, the natural names
// shown in menus, which children each category may hold, the marks of the validity codes and the
// icon of each node. Everything here is a fixed table; nothing changes after start.

#include "model/tree/SimpleTreeNode.h"

#include <QString>
#include <QStringList>

#include <span>

namespace tp {

// A child the node accepts: every child of the category (subKind null), or only those whose
// sub-kind is subKind.
struct AcceptedKind {
    const char* category;
    const char* subKind;
};
using AcceptedKindList = std::span<const AcceptedKind>;

// The validity codes a node keeps under "Valid".
namespace validity {
inline constexpr int runtimeFailure = -3;
inline constexpr int checkedFolder = -2;  // also every protected group
inline constexpr int unchecked = -1;
inline constexpr int unacceptedChild = 0;
inline constexpr int valid = 1;
inline constexpr int notAccepted = 2;
inline constexpr int invalidBelow = 3;
inline constexpr int builtIntoEvent = 4;
}  // namespace validity

namespace kinds {

// The outline's kind menus, in menu order, and the kind of the two protected groups.
QStringList groupKinds();
QStringList leafKinds();
QStringList protectedKinds();

// The sub-kinds of a category, in menu order; empty for a category without sub-kinds. The visual
// list ends with "Ishihara" while the Ishihara plates are offered, as they are from start.
QStringList subKindsOfCategory(const QString& category, bool ishiharaFeature = true);
QStringList methodKinds();
QStringList procedureKinds();
QStringList complexstimKinds();
QStringList visualstimKinds(bool ishiharaFeature = true);
QStringList multimediastimKinds();
QStringList multielementsKinds();

// The name shown for a stored sub-kind, and back; names outside the table come back unchanged.
QString convertKindNameToNatural(const QString& subKind);
QString convertNaturalToKindName(const QString& name);

// The children a node may hold, decided on its kind and, for methods and composed stimuli, its
// sub-kind; empty when it accepts none.
AcceptedKindList acceptedKindForNode(const SimpleNodeData* node);
AcceptedKindList acceptedKindForNode(const TreeNode::Ptr& node);
// The sub-kinds that the restricted entries of a list name for a category.
QStringList lookForValueInArray(AcceptedKindList list, const QString& category);
// Whether a child of this category and sub-kind (null when it has none) is accepted.
bool accepts(AcceptedKindList list, const QString& category, const QString& subKind);

// The image of the outline's validity column for a code; null for a code that shows no mark.
const char* validityMarkName(int code);

// The resource name of a node's icon (without extension): the folder icons "typeundefgroup" and
// "typeundefleaf" for the kind "Undefined", the group's own name for the protected groups and the
// kind for every other node. Whether the image exists is the caller's question.
QString iconNameForNode(const SimpleNodeData& node);

}  // namespace kinds

}  // namespace tp
