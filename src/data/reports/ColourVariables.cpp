/*
 * Finds which colour coordinates in a tree of stimuli are set by a variable, and describes each
 * such variable by its colour, coordinate, colour space and index. The walk visits a node before
 * its children and passes one dictionary down, in which the first use of a variable stands. A
 * second entry point names a set of coordinates. Both rely on the same table of colour spaces, so
 * a space without a row there yields neither variables nor a name.
 */
#include "data/reports/ColourVariables_p.h"

#include "data/reports/ReportDerivedValues_p.h"
#include "model/tree/SimpleTreeNode.h"

#include <QRegularExpression>

namespace tp {

namespace {

// A colour space's coordinates in the order of "Val1" to "Val3", and the names of the groups of
// them a reader knows.
struct SpaceRow {
    const char* space;
    // Null marks a coordinate the space does not have; the walk skips it even if the dictionary
    // holds a variable there.
    const char* coordinates[3];
    struct Group {
        // Zero-based positions in coordinates, compared as a whole list, so their order counts.
        QList<int> indices;
        const char* name;
    };
    QList<Group> groups;
};

const QList<SpaceRow>& spaceRows()
{
    // Built on the first call and not changed afterwards, which keeps the row pointers handed out
    // by spaceRow valid.
    static const QList<SpaceRow> rows = {
        {"xyY", {"CIE x", "CIE y", "luminance Y"}, {{{0, 1}, "CIE xy"}, {{0, 1, 2}, "CIE xyY"}}},
        {"XYZ", {"CIE X", "CIE Y", "CIE Z"}, {{{0, 1, 2}, "CIE XYZ"}}},
        {"Yu'v'", {"luminance Y", "CIE u'", "CIE v'"}, {{{1, 2}, "CIE u'v'"}, {{0, 1, 2}, "CIE Yu'v'"}}},
        {"L*a*b*", {"CIE L*", "CIE a*", "CIE b*"}, {{{0, 1, 2}, "CIE L*a*b*"}}},
        {"L*u*v*", {"CIE L*", "CIE u*", "CIE v*"}, {{{0, 1, 2}, "CIE L*u*v*"}}},
        {"RGB", {"red", "green", "blue"}, {{{0, 1, 2}, "RGB"}}},
        {"LMS", {"L-cone", "M-cone", "S-cone"}, {{{0, 1, 2}, "LMS"}}},
        {"HSB", {"hue", "saturation", "brightness"}, {{{0, 1, 2}, "HSB"}}},
        {"Achromatic", {"grey level", nullptr, nullptr}, {}},
    };
    return rows;
}

const SpaceRow* spaceRow(const QString& space)
{
    for (const SpaceRow& row : spaceRows())
        if (space == QLatin1String(row.space))
            return &row;
    return nullptr;
}

// The colours of a stimulus, by the key of their colour dictionary: the one colour of a contrast or
// luminance, and the light and dark colours of a pair, which a plate draws as its figure and its
// ground.
struct StimulusColourKey {
    const char* key;
    const char* role;  // "light", "dark" or none
};
// The order decides when one node uses the same variable in two colours: the earlier key supplies
// the description.
constexpr StimulusColourKey stimulusColourKeys[] = {
    {"ColorSpace", nullptr},
    {"ContrastColorSpace", nullptr},
    {"LuminanceColorSpace", nullptr},
    {"LightLuminanceColorSpace", "light"},
    {"LightContrastColorSpace", "light"},
    {"DarkLuminanceColorSpace", "dark"},
    {"DarkContrastColorSpace", "dark"},
};

bool isPlate(const Dictionary& properties)
{
    return properties.stringValue(reportKey("VisualName")) == QLatin1String("Ishihara")
           || properties.stringValue(reportKey("MiscName")) == QLatin1String("Ishihara");
}

QString colourWords(const StimulusColourKey& key, const Dictionary& properties, const QString& name)
{
    const QString quoted = QStringLiteral("'%1'").arg(name);
    // A null role has to leave here, before it is compared as a string.
    if (!key.role)
        return QStringLiteral("the colour of %1").arg(quoted);
    const bool light = QLatin1String(key.role) == QLatin1String("light");
    if (isPlate(properties))
        return light ? QStringLiteral("the figure's colour") : QStringLiteral("the ground's colour");
    // Both values go in with a single arg call, so a node name that itself contains "%2" is not
    // substituted into.
    return QStringLiteral("the %1 colour of %2").arg(QLatin1String(key.role), quoted);
}

// The name of the one variable a coordinate is, "[FigureX]" or "[FigureX:0.3]"; empty otherwise.
QString variableOf(const QString& text)
{
    // Anchored at both ends, so "2*[FigureX]" or two variables in a row do not match. The part
    // after the colon is allowed but not captured.
    static const QRegularExpression variable(QStringLiteral("^\\[\\s*([A-Za-z_]\\w*)\\s*(:[^\\]]*)?\\]$"));
    const QRegularExpressionMatch match = variable.match(text.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

void collectColourVariables(const TreeNode::Ptr& node, Dictionary& variables)
{
    const SimpleNodeData* data = node ? simpleNodeData(node) : nullptr;
    // A node without simple data ends its branch: its children are not visited either.
    if (!data)
        return;
    const Dictionary properties = data->properties();
    for (const StimulusColourKey& key : stimulusColourKeys) {
        const Dictionary colour = properties.dictionaryValue(reportKey(key.key));
        const SpaceRow* row = spaceRow(colour.stringValue(reportKey("Name")));
        if (!row)
            continue;
        for (int index = 0; index < 3; ++index) {
            // The keys count from 1, the table and the stored index from 0: with xyY, a variable
            // in "Val2" is recorded as "CIE y" with index 1.
            const QString variable = variableOf(colour.stringValue(QStringLiteral("Val%1").arg(index + 1)));
            if (variable.isEmpty() || !row->coordinates[index] || variables.contains(variable))
                continue;
            variables.setValue(variable, Dictionary{{"Colour", colourWords(key, properties, data->name())},
                                                    {"Coordinate", QString::fromLatin1(row->coordinates[index])},
                                                    {"Space", QString::fromLatin1(row->space)},
                                                    {"Index", index}});
        }
    }
    // Children come after the node's own colours, so a variable used in both keeps the parent's
    // description.
    for (const TreeNode::Ptr& child : node->children())
        collectColourVariables(child, variables);
}

}  // namespace

Dictionary colourVariables(const TreeNode::Ptr& node)
{
    Dictionary variables;
    collectColourVariables(node, variables);
    return variables;
}

QString colourCoordinatesName(const QString& space, const QList<int>& indices)
{
    const SpaceRow* row = spaceRow(space);
    if (!row)
        return {};
    // For xyY, {0, 1} gives "CIE xy", but {1, 0} or {0} alone matches no group and gives an empty
    // string.
    for (const SpaceRow::Group& group : row->groups)
        if (group.indices == indices)
            return QLatin1String(group.name);
    return {};
}

}  // namespace tp
