#pragma once
// What a composed-stimulus sheet writes into the children of its node: the i-th row of a composer
// table goes into the i-th child. A table that gives fewer rows than the node has children leaves
// the children without a row as they are; a row never reaches a child outside the table. These are
// plain functions over (rows, children), so the rules run and are tested without a widget.

#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tp::composedwrites {

// Marks every variable reference of a text as initialised by the composition: each "[" becomes
// "[$", then each "$$" becomes "$", so that marking twice equals marking once.
QString addAlreadyInitializedMarker(const QString& text);

// True when every child's "Duration" equals the marked duration (also with no children): the
// children then follow the composition's duration.
bool childrenFollowDuration(const TreeNode::List& children, const QString& markedDuration);

// Static composition: "Operation" from operations[i], "OpStrength" the strength in percent / 100
// written "%f". Answers the children written.
TreeNode::List writeStaticRows(const QStringList& operations, const std::vector<double>& strengths,
                               const TreeNode::List& children);

// Dynamic composition: "DynDuration" the row's seconds written "%f"; a negative row (a frame count
// the table could not give) writes "Error: FrameDuration is -1!!!" and leaves the key. With a
// marked duration (the children follow the composition's) each child with a row also takes it as
// "Duration". Answers the children written.
TreeNode::List writeDynamicRows(const std::vector<double>& durations, const TreeNode::List& children,
                                const std::optional<QString>& markedDuration);

// The "Duration" a timeline row gives its child: for a child in RSVP mode the duration of one image,
// the row's number divided by "NbRSVPImages". An image count that is absent, not a number or not
// above 0, or a row duration that is not one number, keeps the row's duration as written, with one
// line on standard error naming the child.
Value timelineChildDuration(const Value& rowDuration, const Dictionary& child, const QString& childName);

// Timeline: "Duration" (above), "Onset" and "OnsetMode" from the row, "SOAEvent" from the row or
// removed when the row has none. Answers the children written.
TreeNode::List writeTimelineRows(const Array& rows, const TreeNode::List& children);

}  // namespace tp::composedwrites
