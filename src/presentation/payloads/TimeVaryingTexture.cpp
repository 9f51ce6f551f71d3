/*
 * Makes a trial's copy of a time-varying record by copying it whole, then rebuilding its
 * generation values from a chosen few fields.
 */
#include "presentation/payloads/TimeVaryingTexture.h"

namespace tp {

TimeVaryingTexture duplicateRecord(const TimeVaryingTexture& record)
{
    // Everything but the generation record is what the drawing reads.
    TimeVaryingTexture copy = record;
    if (!record.tvs)
        return copy;
    const TimeVaryingStimulus& given = *record.tvs;
    // emplace discards the copied values for defaults; given still refers to the original's.
    TimeVaryingStimulus& own = copy.tvs.emplace();
    own.envorientation = given.envorientation;
    own.envratio = given.envratio;
    own.envradius = given.envradius;
    own.ENVORIENTATION = given.ENVORIENTATION;
    own.ASPRATIO = given.ASPRATIO;
    own.RADIUS = given.RADIUS;
    own.timevaryingparams = given.timevaryingparams;
    own.timevaryingparamuniforms = given.timevaryingparamuniforms;
    return copy;
}

}  // namespace tp
