/*
 * Duplicates and releases event records, leaving the choice between sharing and copying to each
 * payload's duplicate(). For a composition that call returns through duplicateRecord to
 * duplicateGenEvent, so nested compositions are duplicated too. ownTextures puts a payload's
 * texture names under one handle, which later copies share.
 */
#include "presentation/payloads/GenericEventCopies.h"

#include "model/files/Log.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/OwnedTextures_p.h"
#include "presentation/payloads/TimeVaryingTexture.h"

namespace tp {

GenericEvent duplicateGenEvent(const GenericEvent& record)
{
    GenericEvent copy = record;
    if (record.triggerinfo)
        copy.triggerinfo = record.triggerinfo->deepMutableCopy();
    // Made from the original's commands: the copy's pulse ends are made from its own.
    copy.pulseEndTrigger.reset();
    if (record.descriptor)
        copy.descriptor = record.descriptor->duplicate();
    return copy;
}

void freeGenEvent(GenericEvent& record)
{
    if (!record.descriptor)
        return;
    record.triggerinfo.reset();
    record.pulseEndTrigger.reset();
    // The release of a random-dot payload is logged when this record was its last holder.
    const bool lastDotSets = payloadOf<RDKDotSetInfo>(record) && record.descriptor.use_count() == 1;
    if (lastDotSets)
        appLog(QStringLiteral("freeGenEvent called for eventRDKINTERVAL"));
    // payloadOf and the holder count both need the descriptor, so lastDotSets is settled before
    // this reset.
    record.descriptor.reset();
    if (lastDotSets)
        appLog(QStringLiteral("freeGenEvent called for eventRDKINTERVAL"));
}

DynamicSequenceInfo duplicateRecord(const DynamicSequenceInfo& composition)
{
    DynamicSequenceInfo copy = composition;
    // The plain copy leaves every sub-event on the original's payload until it is replaced here.
    for (GenericEvent& event : copy.events)
        event = duplicateGenEvent(event);
    return copy;
}

void ownTextures(TextureStimulus& stimulus)
{
    stimulus.ownedTextures = OwnedTextures::adopt({stimulus.textureName, stimulus.textureNameNeg});
}

void ownTextures(TimeVaryingTexture& stimulus)
{
    std::vector<std::uint32_t> names(stimulus.textures.begin(), stimulus.textures.end());
    names.insert(names.end(), stimulus.negtextures.begin(), stimulus.negtextures.end());
    // A fixed name left at 0 does no harm, since adopt drops it.
    names.push_back(stimulus.TEXTURE);
    names.push_back(stimulus.NEGTEXTURE);
    stimulus.ownedTextures = OwnedTextures::adopt(std::move(names));
}

}  // namespace tp
