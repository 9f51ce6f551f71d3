#pragma once
// Small readers of property texts used by the event constructors: positions that differ between
// the eyes, per-element expressions of multi-element stimuli, and whether an event is part of a
// timeline composition.

#include "model/values/PropertyList.h"

#include <QString>

#include <memory>
#include <optional>

namespace tp {

class TreeNode;

// A position text: "x", "D=d", "L=x", "R=x", or two of these joined by ";". Answers the position
// strings by key ("PositionXR", "DisparityPositionXR", "LeftPositionXR", "RightPositionXR"),
// untrimmed, or nothing for a text that is none of these.
std::optional<Dictionary> StereoPosition(const QString& text);

// The per-element placeholders "{x}", "{y}", "{r}", "{theta}", "{i}", "{k}" (any letter case)
// rewritten to X, Y, R, THETA, I, K; without a placeholder, a text in braces loses its braces.
// A null string when the text is not element-specific.
QString DotSpecificExpression(const QString& text);

// True when the node, or a node above it within its experiment, is a timeline composition.
bool checkTimelineParent(const std::shared_ptr<TreeNode>& node);

}  // namespace tp
