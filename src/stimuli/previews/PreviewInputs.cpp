/*
 * Resolves a stimulus's colours once, on construction, and evaluates its numeric properties on
 * demand at the same time and with the same DURATION.
 */
#include "stimuli/previews/PreviewInputs.h"

#include "model/parameters/ColourPreview.h"
#include "model/parameters/ParameterEvaluation.h"

namespace tp {

PreviewInputs::PreviewInputs(const Dictionary& properties, long* flags, float* lightColour, float* darkColour,
                             long* colourKind, float time)
    : properties(properties),
      variables{{QStringLiteral("DURATION"), properties.value(QStringLiteral("Duration"))}},
      time(time),
      flags(flags ? flags : &ignoredFlags)
{
    // Collected in colourBits first, so that colourFlags() shows what these properties raised,
    // whatever bits the caller's flags already held.
    kind = createColorPreview(properties, &colourBits, lightColour, darkColour, &variables, time, &space);
    *this->flags |= colourBits;
    if (colourKind)
        *colourKind = kind;
}

float PreviewInputs::value(const char* key) const
{
    return defaultFloatValue(properties.stringValue(QString::fromLatin1(key)), time, &variables);
}

}  // namespace tp
