/*
 * Writes the rows of a composer table into a node's children, pairing row and child by index. The
 * static, dynamic and timeline writers each skip a child without node data, yet the index still
 * advances, so later rows keep their own children. Each answers the children it wrote, and the
 * timeline writer first passes the row's duration through timelineChildDuration. The functions
 * keep no state between calls.
 */
#include "app/sheets/composed/ComposedChildWrites_p.h"

#include "model/files/Log.h"
#include "model/parameters/ParameterFormat.h"
#include "model/tree/SimpleTreeNode.h"

namespace tp::composedwrites {

namespace {

const QString keyDuration = QStringLiteral("Duration");
const QString keyOnset = QStringLiteral("Onset");
const QString keySOAEvent = QStringLiteral("SOAEvent");
const QString keyOnsetMode = QStringLiteral("OnsetMode");

bool isOneNumber(const Value& value)
{
    return value.isNumber() || (value.isString() && whatIsParameter(value.toString()) == SingleNumber);
}

}  // namespace

// For example "[size]" becomes "[$size]"; marking that again gives "[$$size]", which the second
// replacement brings back to "[$size]".
QString addAlreadyInitializedMarker(const QString& text)
{
    QString marked = text;
    marked.replace(QLatin1String("["), QLatin1String("[$"));
    marked.replace(QLatin1String("$$"), QLatin1String("$"));
    return marked;
}

bool childrenFollowDuration(const TreeNode::List& children, const QString& markedDuration)
{
    for (const TreeNode::Ptr& child : children) {
        const SimpleNodeData* data = simpleNodeData(child);
        // The comparison is of text, so "0.5" and "0.500000" count as different. A child without
        // node data also makes the answer false.
        if (!data || data->properties().stringValue(keyDuration) != markedDuration)
            return false;
    }
    return true;
}

TreeNode::List writeStaticRows(const QStringList& operations, const std::vector<double>& strengths,
                               const TreeNode::List& children)
{
    TreeNode::List written;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The two lists may differ in length. With three operations and two strengths, the third
        // child gets its operation and keeps the strength it had.
        const bool hasOperation = qsizetype(i) < operations.size();
        const bool hasStrength = i < strengths.size();
        SimpleNodeData* data = simpleNodeData(children[i]);
        if (!data || (!hasOperation && !hasStrength))
            continue;
        Dictionary properties = data->properties();
        // A strength of 50 percent is stored as "0.500000".
        if (hasStrength)
            properties.setValue(QStringLiteral("OpStrength"), QString::asprintf("%f", strengths[i] / 100.0));
        if (hasOperation)
            properties.setValue(QStringLiteral("Operation"), operations.at(qsizetype(i)));
        written.push_back(children[i]);
    }
    return written;
}

TreeNode::List writeDynamicRows(const std::vector<double>& durations, const TreeNode::List& children,
                                const std::optional<QString>& markedDuration)
{
    TreeNode::List written;
    for (std::size_t i = 0; i < children.size() && i < durations.size(); ++i) {
        SimpleNodeData* data = simpleNodeData(children[i]);
        if (!data)
            continue;
        Dictionary properties = data->properties();
        if (durations[i] >= 0.0)
            properties.setValue(QStringLiteral("DynDuration"), QString::asprintf("%f", durations[i]));
        else
            appLog(QStringLiteral("Error: FrameDuration is -1!!!"));
        // Written even when the row's own duration was negative and only logged, so such a child
        // still follows the composition and is still answered as written.
        if (markedDuration)
            properties.setValue(keyDuration, *markedDuration);
        written.push_back(children[i]);
    }
    return written;
}

Value timelineChildDuration(const Value& rowDuration, const Dictionary& child, const QString& childName)
{
    if (!child.boolValue(QStringLiteral("RSVPMode")))
        return rowDuration;
    const Value images = child.value(QStringLiteral("NbRSVPImages"));
    // A count that is not one number is treated as 0, so a single test covers absent, unreadable
    // and non-positive counts and keeps the division below from dividing by zero.
    const double count = isOneNumber(images) ? images.toDouble() : 0.0;
    if (count <= 0.0) {
        appLog(QStringLiteral("Warning in setComplexStimuliProperties: '%1' shows its RSVP images with no image "
                              "count above 0; its duration stays '%2'")
                   .arg(childName, rowDuration.toString()));
        return rowDuration;
    }
    if (!isOneNumber(rowDuration)) {
        appLog(QStringLiteral("Warning in setComplexStimuliProperties: the duration '%1' of '%2' is not one number; "
                              "it is not divided between its %3 RSVP images")
                   .arg(rowDuration.toString(), childName)
                   .arg(count));
        return rowDuration;
    }
    // A row of 2 seconds with 4 images gives each image 0.5.
    return rowDuration.toDouble() / count;
}

TreeNode::List writeTimelineRows(const Array& rows, const TreeNode::List& children)
{
    TreeNode::List written;
    for (std::size_t i = 0; i < children.size() && qsizetype(i) < rows.count(); ++i) {
        SimpleNodeData* data = simpleNodeData(children[i]);
        if (!data)
            continue;
        const Dictionary row = rows.at(qsizetype(i)).toDictionary();
        Dictionary properties = data->properties();
        // The RSVP settings come from the child but the duration from the row, never from the
        // child's earlier value, so writing the same rows twice does not divide twice.
        properties.setValue(keyDuration, timelineChildDuration(row.value(keyDuration), properties, data->name()));
        properties.setValue(keyOnset, row.value(keyOnset));
        // A row without a reference event leaves the child none.
        if (row.contains(keySOAEvent))
            properties.setValue(keySOAEvent, row.value(keySOAEvent));
        else
            properties.remove(keySOAEvent);
        properties.setValue(keyOnsetMode, row.value(keyOnsetMode));
        written.push_back(children[i]);
    }
    return written;
}

}  // namespace tp::composedwrites
