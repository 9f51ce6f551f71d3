#include "data/reports/ShownTimes_p.h"

#include "data/reports/ReportDerivedValues_p.h"
#include "model/parameters/ParameterFormat.h"
#include "model/tree/SimpleTreeNode.h"

#include <algorithm>
#include <vector>

namespace tp {

namespace {

// The node's properties (shared, not copied); none for a node without data.
std::optional<Dictionary> propertiesOfNode(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = node ? simpleNodeData(node) : nullptr;
    return data ? std::optional<Dictionary>(data->properties()) : std::nullopt;
}

QString kindOf(const TreeNode::Ptr& node)
{
    const SimpleNodeData* data = node ? simpleNodeData(node) : nullptr;
    return data ? data->kind() : QString();
}

bool isComposition(const TreeNode::Ptr& node, const char* composeName)
{
    const std::optional<Dictionary> properties = propertiesOfNode(node);
    return properties && kindOf(node) == QLatin1String("Composed Stimuli")
           && properties->stringValue(reportKey("ComposeName")) == QLatin1String(composeName);
}

bool isTimeline(const TreeNode::Ptr& node) { return isComposition(node, "Timeline"); }

bool isElementInterval(const TreeNode::Ptr& node) { return kindOf(node) == QLatin1String("Multi-Elements"); }

// A duration the run reads as its own: present and not "undefined".
bool hasOwnDuration(const Dictionary& properties)
{
    return properties.contains(reportKey("Duration"))
           && properties.stringValue(reportKey("Duration")).trimmed() != QLatin1String("undefined");
}

std::optional<double> plainSeconds(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (whatIsParameter(trimmed) != SingleNumber)
        return std::nullopt;
    return doubleValueOf(trimmed);
}

QString secondsText(double seconds)
{
    return QString::number(seconds, 'g', 6);
}

// The longest of durations, none when one of them is unknown or there are none.
template <typename Durations>
std::optional<double> longestDuration(const Durations& durations)
{
    std::optional<double> result;
    for (const std::optional<double>& duration : durations) {
        if (!duration)
            return std::nullopt;
        result = std::max(result.value_or(0.0), *duration);
    }
    return result;
}

std::optional<double> longestChild(const TreeNode::Ptr& node)
{
    std::vector<std::optional<double>> durations;
    for (const TreeNode::Ptr& child : node->children())
        durations.push_back(shownDuration(child));
    return longestDuration(durations);
}

// The random-dot sets take the longest of their rows' durations when the interval has none of its
// own; a field or a sampled shape has none then.
std::optional<double> elementIntervalDefault(const Dictionary& properties)
{
    if (properties.stringValue(reportKey("MEName")) != QLatin1String("RDK"))
        return 0.0;
    std::vector<std::optional<double>> durations;
    for (const Value& row : properties.arrayValue(reportKey("ElementList")))
        durations.push_back(plainSeconds(row.toDictionary().stringValue(reportKey("Duration"))));
    return longestDuration(durations);
}

// The timeline's stimuli the run places: every child but a nested timeline.
TreeNode::List placedChildren(const TreeNode::Ptr& timeline)
{
    TreeNode::List placed;
    for (const TreeNode::Ptr& child : timeline->children())
        if (!isTimeline(child))
            placed.push_back(child);
    return placed;
}

std::optional<double> onsetFollowingLinks(const TreeNode::List& placed, const TreeNode::Ptr& child, int linksLeft)
{
    const std::optional<Dictionary> properties = propertiesOfNode(child);
    if (!properties)
        return std::nullopt;
    // A stimulus whose onset has no mode begins with the timeline.
    if (!properties->contains(reportKey("Onset")) || !properties->contains(reportKey("OnsetMode")))
        return 0.0;
    const std::optional<double> onset = plainSeconds(properties->stringValue(reportKey("Onset")));
    if (!onset)
        return std::nullopt;
    const QString link = properties->stringValue(reportKey("SOAEvent")).trimmed();
    if (link.isEmpty() || link == QLatin1String("undefined"))
        return onset;
    // A chain that comes back on itself has no onset.
    if (linksLeft == 0)
        return std::nullopt;
    const auto linked = std::find_if(placed.begin(), placed.end(), [&link](const TreeNode::Ptr& each) {
        return simpleNodeData(each) && simpleNodeData(each)->name() == link;
    });
    if (linked == placed.end())
        return std::nullopt;
    const std::optional<double> base = onsetFollowingLinks(placed, *linked, linksLeft - 1);
    if (!base)
        return std::nullopt;
    if (properties->intValue(reportKey("OnsetMode")) != 1)
        return *base + *onset;
    const std::optional<double> linkedDuration = shownDuration(*linked);
    if (!linkedDuration)
        return std::nullopt;
    return *base + *linkedDuration + *onset;
}

std::optional<double> timelineEnd(const TreeNode::Ptr& timeline)
{
    const TreeNode::List placed = placedChildren(timeline);
    std::vector<std::optional<double>> ends;
    for (const TreeNode::Ptr& child : placed) {
        const std::optional<double> onset = onsetFollowingLinks(placed, child, int(placed.size()));
        const std::optional<double> duration = shownDuration(child);
        ends.push_back(onset && duration ? std::optional<double>(*onset + *duration) : std::nullopt);
    }
    return longestDuration(ends);
}

// The stimuli of a field or of a static composition are drawn into it and shown as long as it.
bool isShownAsItsParent(const TreeNode::Ptr& parent)
{
    return isElementInterval(parent) || isComposition(parent, "Static");
}

// A dynamic sequence draws its stimuli in turns, a frame or a share of its cycle at a time, for as
// long as it lasts: the duration a stimulus has of its own is not read inside one, at any depth.
bool isInDynamicSequence(const TreeNode::Ptr& node)
{
    for (TreeNode::Ptr parent = node->nodeParent(); parent; parent = parent->nodeParent())
        if (isComposition(parent, "Dynamic"))
            return true;
    return false;
}

// The row of the multi-element interval that the run reads for its stimulus of that name.
std::optional<Dictionary> elementRow(const Dictionary& interval, const QString& name)
{
    for (const Value& row : interval.arrayValue(reportKey("ElementList")))
        if (row.toDictionary().stringValue(reportKey("StimulusName")) == name)
            return row.toDictionary();
    return std::nullopt;
}

void setDuration(Dictionary& properties, const std::optional<double>& seconds)
{
    if (seconds)
        properties.setValue(reportKey("Duration"), secondsText(*seconds));
    else
        properties.remove(reportKey("Duration"));
}

// The duration and the element row the run reads for the node, as its place among its parents gives them.
void takeRunTimes(Dictionary& properties, const TreeNode::Ptr& node)
{
    if (isTimeline(node)) {
        setDuration(properties, shownDuration(node));
        return;
    }
    const TreeNode::Ptr parent = node->nodeParent();
    if (parent && isShownAsItsParent(parent)) {
        const Dictionary container = propertiesOfNode(parent).value_or(Dictionary());
        if (const std::optional<double> seconds = shownDuration(parent))
            setDuration(properties, seconds);
        else if (hasOwnDuration(container))
            properties.setValue(reportKey("Duration"), container.stringValue(reportKey("Duration")));
        else
            properties.remove(reportKey("Duration"));
        const QString kind = container.stringValue(reportKey("MEName"));
        if (isElementInterval(parent) && !kind.isEmpty()) {
            if (const std::optional<Dictionary> row = elementRow(container, simpleNodeData(node)->name()))
                properties.setValue(kind, row->deepMutableCopy());
        }
        return;
    }
    if (!hasOwnDuration(properties) && kindOf(node) != QLatin1String("Multimedia"))
        if (const std::optional<double> seconds = shownDuration(node))
            setDuration(properties, seconds);
}

}  // namespace

std::optional<double> shownDuration(const TreeNode::Ptr& node)
{
    const std::optional<Dictionary> properties = propertiesOfNode(node);
    if (!properties)
        return std::nullopt;
    if (isTimeline(node))
        return timelineEnd(node);
    if (hasOwnDuration(*properties))
        return plainSeconds(properties->stringValue(reportKey("Duration")));
    if (isElementInterval(node))
        return elementIntervalDefault(*properties);
    // A dynamic sequence's length comes from its frames, a conditional's or an association's from
    // the stimulus the trial chooses.
    if (isComposition(node, "Static"))
        return longestChild(node);
    // A visual stimulus or a plate without a duration is shown for a second.
    const bool stimulus = kindOf(node) == QLatin1String("Visual Stimulus")
                          || (kindOf(node) == QLatin1String("Misc Stimulus")
                              && properties->stringValue(reportKey("MiscName")) == QLatin1String("Ishihara"));
    if (stimulus && !properties->contains(reportKey("Duration")))
        return 1.0;
    return std::nullopt;
}

void addShownTimes(Dictionary& properties, const TreeNode::Ptr& node)
{
    if (!node)
        return;
    takeRunTimes(properties, node);
    if (isInDynamicSequence(node))
        properties.remove(reportKey("Duration"));
}

}  // namespace tp
