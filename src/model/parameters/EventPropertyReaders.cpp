/*
 * Splits and rewrites property texts without evaluating any expression in them, and searches a
 * node's ancestors. StereoPosition passes one dictionary through addPositionPart for each part,
 * and a single rejected part discards it whole. DotSpecificExpression and checkTimelineParent each
 * stand alone.
 */
#include "model/parameters/EventPropertyReaders.h"

#include "model/tree/SimpleTreeNode.h"
#include "model/values/StringExtensions.h"

#include <QStringList>

#include <array>
#include <utility>

namespace tp {

namespace {

// The key a part of a position text sets: a plain value, or an assignment to D, L or R.
bool addPositionPart(Dictionary& position, const QString& part, bool alone)
{
    const QStringList pieces = part.split(u'=');
    if (pieces.size() == 1) {
        position.setValue(QStringLiteral("PositionXR"), pieces[0]);
        return true;
    }
    if (pieces.size() > 2)
        return alone;  // a lone part with several "=" gives no position at all
    const QString eye = pieces[0].trimmed();
    if (eye == QLatin1String("D")) {
        // A lone "D=2" gives PositionXR "0" and DisparityPositionXR "2"; with a second part, as in
        // "5;D=2", the position has to come from that part.
        if (alone)
            position.setValue(QStringLiteral("PositionXR"), QStringLiteral("0"));
        position.setValue(QStringLiteral("DisparityPositionXR"), pieces[1]);
    } else if (eye == QLatin1String("L")) {
        position.setValue(QStringLiteral("LeftPositionXR"), pieces[1]);
    } else if (eye == QLatin1String("R")) {
        position.setValue(QStringLiteral("RightPositionXR"), pieces[1]);
    } else {
        return false;
    }
    return true;
}

constexpr std::array<std::pair<const char*, const char*>, 6> kPlaceholders = {{
    {"{x}", "X"},
    {"{y}", "Y"},
    {"{r}", "R"},
    {"{theta}", "THETA"},
    {"{i}", "I"},
    {"{k}", "K"},
}};

}  // namespace

std::optional<Dictionary> StereoPosition(const QString& text)
{
    const QStringList parts = text.split(u';');
    if (parts.size() > 2)
        return std::nullopt;
    Dictionary position;
    const bool alone = parts.size() == 1;
    // Parts are applied in order, so in "1;2" the second value replaces the first under
    // PositionXR.
    for (const QString& part : parts)
        if (!addPositionPart(position, part, alone))
            return std::nullopt;
    return position;
}

QString DotSpecificExpression(const QString& text)
{
    QString rewritten = text;
    bool replaced = false;
    // The patterns include their braces, so a name already written, such as X, cannot be matched
    // again by a later row: "{x}+{R}" becomes "X+R".
    for (const auto& [placeholder, name] : kPlaceholders) {
        const QLatin1String pattern(placeholder);
        if (rewritten.contains(pattern, Qt::CaseInsensitive)) {
            rewritten.replace(pattern, QLatin1String(name), Qt::CaseInsensitive);
            replaced = true;
        }
    }
    if (replaced)
        return rewritten;
    if (!text.startsWith(u'{') || !text.endsWith(u'}'))
        return QString();
    return trimmingCharactersInSet(text, u"{}");
}

bool checkTimelineParent(const std::shared_ptr<TreeNode>& node)
{
    for (TreeNode::Ptr current = node; current; current = current->nodeParent()) {
        const SimpleNodeData* data = simpleNodeData(current);
        if (!data || data->name() == QLatin1String("OVRoot"))
            return false;
        // Tested before the kind, so an experiment node that is itself a timeline still answers
        // true; the kind test below then ends the climb at the experiment.
        if (data->properties().stringValue(QStringLiteral("ComposeName")) == QLatin1String("Timeline"))
            return true;
        if (data->kind() == QLatin1String("Experiment") || data->kind() == QLatin1String("Undefined"))
            return false;
    }
    return false;
}

}  // namespace tp
