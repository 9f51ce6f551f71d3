#pragma once
// Experiment nodes for tests of a run's set-up: the display, control and device settings an
// experiment carries in its properties, complete enough for a windowed run.

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"

namespace tp::test {

// A 1920 x 1080 display, 520 x 290 mm seen from 570 mm, mid-grey background, no calibration;
// fixation marks "+" in white, marks drawn as characters, the next trial started at once; no devices.
inline Dictionary experimentSettings()
{
    return Dictionary{
        {"SettingsName", "Display"},
        {"DisplayName", "Test Display"},
        {"DisplayIndex", "0"},
        {"ResolutionIndex", "0"},
        {"DisplayWidth", "1920"},
        {"DisplayHeight", "1080"},
        {"DisplayBitsPerPixel", "32"},
        {"DisplayFrameRate", "60"},
        {"DisplayViewingDistance", "570"},
        {"DisplayWidthMM", "520"},
        {"DisplayHeightMM", "290"},
        {"FOVWidthDeg", "49.0"},
        {"FOVHeightDeg", "28.6"},
        {"DisplayBackgroundColor", "0.500000;0.500000;0.500000;1.000000"},
        {"DisplayChromaticMode", "RGB"},
        {"DisplayRendering", "2D"},
        {"DisplayCursor", "NO"},
        {"FixationColor", "1.000000;1.000000;1.000000;1.000000"},
        {"PreFixationColor", "1.000000;1.000000;1.000000;1.000000"},
        {"PostFixationColor", "1.000000;1.000000;1.000000;1.000000"},
        {"FixationMark", "+"},
        {"PreFixationMark", "+"},
        {"PostFixationMark", "+"},
        {"FixationFont", "Default Font & Size"},
        {"FixationXPos", "0"},
        {"FixationYPos", "0"},
        {"NextTrialTrigger", "Automatic"},
        {"Devices", Array()},
    };
}

inline std::shared_ptr<SimpleTreeNode> experimentNode(const Dictionary& properties)
{
    auto node = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Experiment", "Experiment", false, 4));
    node->simpleData()->setProperties(properties);
    return node;
}

// A "Devices" entry: the type, and the name after a label as the designer writes it.
inline Dictionary deviceEntry(const QString& type, const QString& name, bool isDefault = false)
{
    return Dictionary{{"Type", type}, {"Name", type + QStringLiteral(": ") + name}, {"IsDefault", isDefault}};
}

}  // namespace tp::test
