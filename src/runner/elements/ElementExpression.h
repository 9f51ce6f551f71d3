#pragma once
// A per-element text of a multi-element set (its rotation, a sampled coordinate) read once for a
// presentation and then evaluated for each element with that element's values. Writing the values
// into the text and reading it again for every element is where a field of a thousand elements
// would spend its set-up; the program reads it once, with the run variables at their values for
// the trial, and takes the element's values directly.

#include "model/expression/ScalarProgram.h"
#include "model/values/PropertyList.h"

#include <QString>

#include <optional>

namespace tp {

class MEInterval;
class stimulusTrial;
struct TaggedValue;

// The values an element lends its per-element text: its place in degrees about the set centre,
// the distance and polar angle (degrees) of that place, the direction of the sampled shape at it
// (degrees) and its number in the set.
struct ElementVariables {
    float x = 0.0f;
    float y = 0.0f;
    float r = 0.0f;
    float theta = 0.0f;
    float k = 0.0f;
    int i = 0;
};

// x, y, r and theta of a place given in degrees.
ElementVariables elementAt(float xDeg, float yDeg);

class ElementExpression {
public:
    // The per-element text of the tagged value, when it is one of the interval's texts and its
    // format was kept; none otherwise (exists() false).
    ElementExpression(MEInterval& interval, const TaggedValue& value, const stimulusTrial* trial);

    // A per-element text read outside a run, for a layout preview: text is already rewritten by
    // DotSpecificExpression. An element for which the program fails takes the value that
    // defaultFloatValue gives for the text with the element's values assigned ahead of it.
    explicit ElementExpression(const QString& rewrittenText);

    bool exists() const { return format.has_value(); }

    // The text's value for one element. A text that fails for an element is evaluated as text for
    // that element, so its error is reported as every other parameter error is, with its value;
    // when the filled text is not a format at all the element takes whenRefused (a rotation keeps
    // the set's rotation, a coordinate is 0).
    float value(const ElementVariables& element, float whenRefused = 0.0f);

private:
    float valueAsText(const ElementVariables& element, float whenRefused);

    MEInterval* interval = nullptr;
    const stimulusTrial* trial = nullptr;
    QString levelName;
    QString text;  // the text with the element variables as placeholders rewrote them
    std::optional<Dictionary> format;
    std::optional<ScalarProgram> program;
};

}  // namespace tp
