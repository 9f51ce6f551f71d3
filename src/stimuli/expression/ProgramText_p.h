#pragma once
// The pieces from which the text of an expression stimulus's program is put together: the lines
// the experimenter wrote, without their comments, and assignments of the stimulus's parameters.
// A parameter is an entry {"varName", "unitName", "valueName"} (ShaderParameters_p.h); its value is
// text as written, or a number once converted to preview units.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

namespace tp {

// The keys of a parameter's entry.
inline const QString kParameterNameKey = QStringLiteral("varName");
inline const QString kParameterValueKey = QStringLiteral("valueName");
inline const QString kParameterUnitKey = QStringLiteral("unitName");

// The unit of a parameter whose value is the path of an image file: its pixels become per-pixel
// variables of the program.
inline constexpr const char* kImageFileUnit = "Image File";

bool isImageFileParameter(const Dictionary& parameter);

// The line cut at its first "#" (a comment runs to the end of its line).
QString withoutComment(QString line);
// The lines of a program without their comments, after a first line holding prefix, with the
// empty lines dropped.
QStringList programLines(const QString& text, const QString& prefix);

// The text of a parameter's value inside a program: text as it is, a number in the language's
// fixed notation (the language would read an exponent form such as 1e-05 as 1·e − 5).
QString parameterValueText(const Value& value);
// "name = value;" of the parameter, with its own value.
QString parameterAssignment(const Dictionary& parameter);
// "name = value;" with a random value in [0, 1) drawn from random().
QString randomAssignment(const QString& name);
// A random value in [0, 1) drawn from random(), with six decimals.
QString randomFraction();

}  // namespace tp
