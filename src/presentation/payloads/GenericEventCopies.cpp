#include <epoxy/gl.h>

#include "presentation/payloads/GenericEventCopies.h"

#include "model/files/Log.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/TimeVaryingTexture.h"

#include <map>
#include <vector>

namespace tp {
namespace {

// Holders of shared things beyond the first: a thing absent from the map has one holder.
template <typename Key>
class HolderCount {
public:
    void retain(Key key) { ++extra[key]; }
    // True when the caller was the last holder.
    bool release(Key key)
    {
        auto it = extra.find(key);
        if (it == extra.end())
            return true;
        if (--it->second == 0)
            extra.erase(it);
        return false;
    }

private:
    std::map<Key, int> extra;
};

HolderCount<const void*>& sharedPayloads()
{
    static HolderCount<const void*> counts;
    return counts;
}

HolderCount<GLuint>& ownedTextures()
{
    static HolderCount<GLuint> counts;
    return counts;
}

using TextList = EventItemList<TextItemInfo>;
using ImageList = EventItemList<TextureStimulus>;
using MediaList = EventItemList<MediaItemInfo>;

enum class PayloadKind { Texture, VaryingTexture, Shape, TextItems, ImageItems, MediaItems, Sequence, Shared };

PayloadKind kindOf(const GenericEvent& record)
{
    const bool fixed = record.timing == PayloadTiming::Fixed;
    const bool varying = record.timing == PayloadTiming::TimeVarying;
    switch (record.eventype) {
    case EventType::ContrastStimulus:
        return fixed ? PayloadKind::Texture : varying ? PayloadKind::VaryingTexture : PayloadKind::Shared;
    case EventType::Shape:
        return fixed ? PayloadKind::Shape : varying ? PayloadKind::VaryingTexture : PayloadKind::Shared;
    case EventType::Text:
        return fixed ? PayloadKind::TextItems : PayloadKind::Shared;
    case EventType::Image:
        return fixed || varying ? PayloadKind::ImageItems : PayloadKind::Shared;
    case EventType::Movie:
    case EventType::Sound:
        return varying ? PayloadKind::MediaItems : PayloadKind::Shared;
    case EventType::DynamicComposition:
        return PayloadKind::Sequence;
    default:
        return PayloadKind::Shared;
    }
}

// The textures a record with status 1 owns: those of its contrast or time-varying payload.
std::vector<GLuint> ownedTextureNames(const GenericEvent& record)
{
    std::vector<GLuint> names;
    if (record.status != 1)
        return names;
    const PayloadKind kind = kindOf(record);
    if (kind == PayloadKind::Texture) {
        const auto* stimulus = static_cast<const TextureStimulus*>(record.descriptor);
        names = {stimulus->textureName, stimulus->textureNameNeg};
    } else if (kind == PayloadKind::VaryingTexture) {
        const auto* varying = static_cast<const TimeVaryingTexture*>(record.descriptor);
        names.assign(varying->textures.begin(), varying->textures.end());
        names.insert(names.end(), varying->negtextures.begin(), varying->negtextures.end());
        names.push_back(varying->TEXTURE);
        names.push_back(varying->NEGTEXTURE);
    }
    std::erase(names, 0u);
    return names;
}

void retainTextures(const GenericEvent& record)
{
    for (GLuint name : ownedTextureNames(record))
        ownedTextures().retain(name);
}

void releaseTextures(const GenericEvent& record)
{
    for (GLuint name : ownedTextureNames(record))
        if (ownedTextures().release(name))
            glDeleteTextures(1, &name);
}

template <typename Payload>
void* copyOf(const void* descriptor)
{
    return new Payload(*static_cast<const Payload*>(descriptor));
}

void* duplicateSequence(const DynamicSequenceInfo& given)
{
    auto* copy = new DynamicSequenceInfo(given);
    for (std::size_t i = 0; i < copy->events.size(); ++i)
        copy->events[i] = duplicateGenEvent(given.events[i]);
    return copy;
}

}  // namespace

GenericEvent duplicateGenEvent(const GenericEvent& record)
{
    GenericEvent copy = record;
    if (record.triggerinfo)
        copy.triggerinfo = record.triggerinfo->deepMutableCopy();
    if (!record.descriptor)
        return copy;
    switch (kindOf(record)) {
    case PayloadKind::Texture:
        copy.descriptor = copyOf<TextureStimulus>(record.descriptor);
        retainTextures(record);
        break;
    case PayloadKind::VaryingTexture:
        // The shader stays the stimulus's own.
        copy.descriptor =
            new TimeVaryingTexture(duplicateRecord(*static_cast<const TimeVaryingTexture*>(record.descriptor)));
        retainTextures(record);
        break;
    case PayloadKind::Shape:
        copy.descriptor = copyOf<ShapeStimulusInfo>(record.descriptor);
        break;
    case PayloadKind::TextItems:
        copy.descriptor = copyOf<TextList>(record.descriptor);
        break;
    case PayloadKind::ImageItems:
        copy.descriptor = copyOf<ImageList>(record.descriptor);
        break;
    case PayloadKind::MediaItems:
        copy.descriptor = copyOf<MediaList>(record.descriptor);
        break;
    case PayloadKind::Sequence:
        copy.descriptor = duplicateSequence(*static_cast<const DynamicSequenceInfo*>(record.descriptor));
        break;
    case PayloadKind::Shared:
        if (record.timing == PayloadTiming::TimeVarying)
            appLog("Undefined eventype duplicateGenEvent");
        sharedPayloads().retain(record.descriptor);
        break;
    }
    return copy;
}

void freeGenEvent(GenericEvent& record)
{
    if (!record.descriptor)
        return;
    record.triggerinfo.reset();
    releaseTextures(record);
    void* payload = record.descriptor;
    record.descriptor = nullptr;
    switch (kindOf(record)) {
    case PayloadKind::Texture:
        delete static_cast<TextureStimulus*>(payload);
        break;
    case PayloadKind::VaryingTexture:
        delete static_cast<TimeVaryingTexture*>(payload);
        break;
    case PayloadKind::Shape:
        delete static_cast<ShapeStimulusInfo*>(payload);
        break;
    case PayloadKind::TextItems:
        delete static_cast<TextList*>(payload);
        break;
    case PayloadKind::ImageItems:
        delete static_cast<ImageList*>(payload);
        break;
    case PayloadKind::MediaItems:
        delete static_cast<MediaList*>(payload);
        break;
    case PayloadKind::Sequence: {
        auto* sequence = static_cast<DynamicSequenceInfo*>(payload);
        for (GenericEvent& event : sequence->events)
            freeGenEvent(event);
        delete sequence;
        break;
    }
    case PayloadKind::Shared:
        if (!sharedPayloads().release(payload))
            break;
        // A random-dot payload releases the sets it owns with it; the element sets named by
        // element fields belong to their interval.
        if (record.eventype == EventType::RandomDotSet && record.timing == PayloadTiming::Fixed) {
            appLog("freeGenEvent called for eventRDKINTERVAL");
            delete static_cast<RDKDotSetInfo*>(payload);
            appLog("freeGenEvent called for eventRDKINTERVAL");
        } else if ((record.eventype == EventType::MultiElementField
                    || record.eventype == EventType::SampledShapeField)
                   && record.timing == PayloadTiming::Fixed) {
            delete static_cast<MEFDotSetInfo*>(payload);
        } else if (record.eventype == EventType::Plate && record.timing == PayloadTiming::Fixed) {
            delete static_cast<IshiharaPlateInfo*>(payload);
        } else {
            // A payload of a kind this module does not know stays with the event that made it.
            record.descriptor = nullptr;
        }
        break;
    }
}

}  // namespace tp
