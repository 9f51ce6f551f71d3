#pragma once
// What a design's variables stand for when the stimuli below it take them as the coordinates of a
// colour, so that a report names a condition's colours as what they are ("the figure's colour at
// CIE xy (0.362, 0.3205)") rather than by the variables that carry them ("FigureX = 0.362").

#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

namespace tp {

// By variable name, for each variable that a stimulus below the node (the node included) uses
// alone as a coordinate of one of its colours: a dictionary with "Colour" (the colour in words:
// "the figure's colour", "the colour of 'Dot'"), "Coordinate" (the coordinate: "CIE x", "red"),
// "Space" (the colour space's name) and "Index" (0, 1 or 2). The first use of a variable names it.
Dictionary colourVariables(const TreeNode::Ptr& node);

// The short name of some coordinates of a colour space taken together, in their order: "CIE xy"
// for x and y of xyY, "RGB" for the three of RGB; empty when they have none.
QString colourCoordinatesName(const QString& space, const QList<int>& indices);

}  // namespace tp
