#pragma once
// The HTML of an array property in a report: the parameters of an expression stimulus become a
// prose list and the conditions of a trial design list items, each with its trials and values; any
// other array gives its bare list frame. Every name and value is escaped.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

// The unit written after a parameter's value: "deg", "cpd", "rad", the unit name itself, or none.
QString unitLabel(const QString& unitName);

// The parameters of an expression stimulus: the overall size it is limited to (the parameter
// "size", in degrees), and each other parameter with its unit ("sf = 1 cpd"), as HTML.
struct ExpressionParameters {
    std::optional<QString> size;
    QStringList items;
};
ExpressionParameters expressionParameters(const Array& paramsList);

// The list of the array under key. "BlockDesign" sets nbConditions to the number of conditions of
// its blocks: the product of their variables' value counts, summed over the blocks; a variable
// that colours names (colourVariables) is told as the coordinate of its colour.
QString renderArrayValue(const QString& key, const Array& array, int& nbConditions,
                         const Dictionary& colours = Dictionary());

}  // namespace tp
