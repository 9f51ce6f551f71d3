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

struct ElementTextureRules {
    bool fullProperties = false;        // also the textures made with the full blending properties
    std::uint32_t textureMode = 0x1E01;  // texture environment of those
};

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
