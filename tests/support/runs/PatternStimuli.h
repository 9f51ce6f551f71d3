#pragma once
// Checkerboards, expression stimuli and shapes for tests: the properties of a half-second, centred
// stimulus of 50 % contrast in white RGB, every kind's own keys as its editor writes them; changes
// override or add keys. makeStimulus builds one as the run's factory does, from a leaf node.

#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyList.h"
#include "support/runs/GratingStimuli.h"

#include <memory>

namespace tp::test {

// A Cartesian 4 x 4 board of 1-degree square-wave checks.
inline Dictionary checkerProperties(const PropertyChanges& changes = {})
{
    return visualProperties("Checkerboard",
                            Dictionary{{"NbRowRings", "4"},
                                       {"NbColumnWedges", "4"},
                                       {"RingRowSize", "1"},
                                       {"ColumnWedgeSize", "1"},
                                       {"RXPhase", "0"},
                                       {"ThetaYPhase", "0"},
                                       {"RXShift", "0"},
                                       {"ThetaYShift", "0"},
                                       {"RingRowPos", "0"},
                                       {"ColumnWedgePos", "0"},
                                       {"CheckerType", "Cartesian"},
                                       {"RXAxisModulation", "Square-Wave"},
                                       {"ThetaYAxisModulation", "Square-Wave"},
                                       {"ShiftMode", "C-C"}},
                            changes);
}

// One parameter entry of an expression stimulus.
inline Dictionary expressionParameter(const char* name, const Value& value, const char* unit)
{
    return Dictionary{{"varName", name}, {"valueName", value}, {"unitName", unit}};
}

// The program over the parameters, the first of them the size; the editor's one-degree size alone
// by default.
inline Dictionary customProperties(const QString& program, const Array& parameters = {},
                                   const PropertyChanges& changes = {})
{
    const Array list = parameters.isEmpty() ? Array{expressionParameter("size", "1.", "Spatial (deg)")} : parameters;
    return visualProperties("Custom", Dictionary{{"Expression", program}, {"ParamsList", list}}, changes);
}

// A filled triangle of 1 degree circumradius.
inline Dictionary shapeProperties(const PropertyChanges& changes = {})
{
    return visualProperties("Basic",
                            Dictionary{{"ShapeType", "Regular Polygon"},
                                       {"NbSides", "3"},
                                       {"RadiusSizeMode", "Radius"},
                                       {"Radius", "1"},
                                       {"SideSize", "1"},
                                       {"Orientation", "0"},
                                       {"AspectRatio", "1"},
                                       {"ShapeMode", "Fill"},
                                       {"ShapeModeSize", "1"}},
                            changes);
}

template <typename Event>
std::unique_ptr<Event> makeStimulus(const Dictionary& properties, RunContext* run,
                                    const QString& name = QStringLiteral("Stimulus"))
{
    auto node = SimpleTreeNode::create(SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 4));
    node->simpleData()->setProperties(properties);
    EventCreation creation{properties, QStringLiteral("Visual Stimulus"), name, std::nullopt, run, node, std::nullopt};
    return Event::createEvent(creation);
}

}  // namespace tp::test
