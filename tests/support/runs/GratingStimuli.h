#pragma once
// Gratings for tests: the properties of a half-second sinusoidal grating of 50 % contrast in white
// RGB, centred, 1 cycle per degree, under a hard-edged circular envelope of 1 degree, every other
// key as the grating editor writes it; changes override or add keys. makeGrating builds one as the
// run's factory does, from a leaf node (placed under parent when one is given).

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"
#include "stimuli/contrast/gratingStimulus.h"

#include <memory>
#include <utility>
#include <vector>

namespace tp::test {

// Changes to the properties: key and value.
using PropertyChanges = std::vector<std::pair<const char*, Value>>;

// The keys every visual stimulus of these tests shares (a half-second, centred stimulus of 50 %
// contrast in white RGB), over the kind's own properties; changes override or add keys.
inline Dictionary visualProperties(const char* visualName, Dictionary properties, const PropertyChanges& changes)
{
    const Dictionary common{
        {"VisualName", visualName},
        {"Duration", "0.5"},
        {"PositionXR", "0"},
        {"PositionYTheta", "0"},
        {"PositionCoordinates", "Cartesian"},
        {"ContrastLuminanceType", "Contrast"},
        {"Contrast", "50"},
        {"ContrastColorSpace", Dictionary{{"Name", "RGB"}, {"Val1", "1"}, {"Val2", "1"}, {"Val3", "1"}}},
        {"TextureMode", "GL_REPLACE"},
    };
    for (const QString& key : common.keys())
        properties.setValue(key, common.value(key));
    for (const auto& [key, value] : changes)
        properties.setValue(QString::fromLatin1(key), value);
    return properties;
}

inline Dictionary gratingProperties(const PropertyChanges& changes = {})
{
    return visualProperties("Advanced",
                            Dictionary{
                                {"CarrierShape", "Grating"},
                                {"CarrierType", "Sinusoidal"},
                                {"CarrierSF", "1"},
                                {"CarrierOrientation", "0"},
                                {"CarrierPhase", "0"},
                                {"MaskFunction", "Selection"},
                                {"NoiseDim", "1D"},
                                {"NoiseType", "Binary"},
                                {"NoiseColor", "White"},
                                {"EnvelopType", "Hard Edge"},
                                {"EnvelopShape", "Circular"},
                                {"EnvelopRadius", "1"},
                                {"EnvelopSigma", "0"},
                                {"EnvelopOrientation", "0"},
                                {"EnvelopAspectRatio", "1"},
                            },
                            changes);
}

inline std::unique_ptr<gratingStimulus> makeGrating(const Dictionary& properties, RunContext* run,
                                                   const std::shared_ptr<TreeNode>& parent = nullptr,
                                                   const QString& name = QStringLiteral("Grating"))
{
    auto node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 4));
    node->simpleData()->setProperties(properties);
    if (parent)
        parent->insertChild(node, 0);
    EventCreation creation{properties, QStringLiteral("Visual Stimulus"), name, std::nullopt, run, node, std::nullopt};
    return gratingStimulus::createEvent(creation);
}

}  // namespace tp::test
