#pragma once
// The element textures of one dot or element set, made from the set's contrast-stimulus child: per
// frame of the child (one for a static child) the textures its lighting mode asks for, and for the
// contrast modes the two uniform textures at the largest colour excursion and at its opposite.
// The kinds of sets differ only in the rules they pass.

#include "presentation/payloads/ElementSets.h"

#include <cstdint>
#include <vector>

namespace tp {

class ContrastStimulus;
class stimulusTrial;

// What differs between the kinds of sets: random-dot sets make the full-property texture of a
// contrast child only for alpha blending and size their uniform textures by the largest frame;
// multi-element fields and sampled-shape sets always make it and take the last frame's size.
struct ElementTextureRules {
    bool fullProperties = false;         // alpha blending (source factor 0x302): full-property textures too
    std::uint32_t textureMode = 0x1E01;  // texture environment of the full-property textures
    bool contrastFullAlways = false;     // contrast children always get a full-property texture
    bool lastFrameSize = false;          // element size of the last frame, else of the largest
    const char* kind = "RDK";            // names the set-up in the console notes
};

// The rules of a kind of set ("RDK", "MEF" or "SSS") with the interval's blending.
ElementTextureRules elementTextureRules(const char* kind, std::uint32_t srcMode, std::uint32_t textureMode);

struct ElementTextureCount {
    int textures = 0;        // textures made
    int duplicates = 0;      // frames whose image is an earlier frame's
    bool missingImage = false;  // the child has neither a float image nor frames: no textures
};

// Fills element's textures and sizes from the child for the trial (its images recomputed first);
// background is the RGBA the textures blend over. Every texture made is added to made.
ElementTextureCount makeElementTextures(ContrastStimulus& child, stimulusTrial* trial, const float* background,
                                        const ElementTextureRules& rules, ElementDefinition& element,
                                        std::vector<unsigned>& made);

}  // namespace tp
