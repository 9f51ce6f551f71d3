/*
 * Builds one uniform's entry; convertedParams in ScaledParameters.cpp looks up the same three
 * keys, so their spelling must agree.
 */
#include "stimuli/previews/ShaderParameters_p.h"

namespace tp {

void appendShaderParameter(Array& params, const char* varName, const char* unitName, const Value& value)
{
    params.append(Dictionary{{QStringLiteral("varName"), QString::fromLatin1(varName)},
                             {QStringLiteral("unitName"), QString::fromLatin1(unitName)},
                             {QStringLiteral("valueName"), value}});
}

}  // namespace tp
