#pragma once
// Drawing of whole element sets (random dots, multi-element and sampled-shape fields) in one call
// per set and frame: as regular polygons, image items, 2-D textures or signed textures drawn as a
// positive and a negative pass. Coordinates are those of the drawing primitives (pixels, origin at
// the centre, y up, degrees counter-clockwise). A set is drawn about its centre (cx, cy), turned by
// the group rotation and scaled; the multi-element drawers also take a size factor that spreads the
// element positions without growing the elements.
//
// Skips: random-dot drawers skip hidden dots; multi-element drawers skip invisible elements and,
// unless the lifetime limit is -1, elements whose lifetime has reached the limit.
// A non-zero blend equation switches blending on with (src, dst); a zero one leaves it alone.
// Results: 0, or 1 when a needed payload or texture array is missing. Nothing allocates.

#include "model/parameters/PresentationRecords.h"
#include "presentation/payloads/ElementSets.h"

namespace tp {

// Lifetime limit that never skips an element.
constexpr int kNoLifetimeLimit = -1;

// Whether an element of a multi-element set is drawn this frame.
constexpr bool isElementShown(const DOTElement& element, int lifetimeLimit)
{
    return element.visible != 0
        && (lifetimeLimit == kNoLifetimeLimit || element.lifetime < static_cast<std::uint32_t>(lifetimeLimit));
}

// Each element as the template shape (fixed or time-varying), turned by its own orientation.
int DrawMultiElementsFieldShape(const DOTElement* elements, unsigned int count, float sizeFactor,
                                const GenericEvent& shape, const float* background, float contrast,
                                unsigned long eq, unsigned long src, unsigned long dst, float alpha, float cx,
                                float cy, float rotation, float scaling, int lifetimeLimit);

// Each dot as the template's fixed shape.
int DrawMultiElementsRDK_Shape(const DOTElement* dots, unsigned int count, const GenericEvent& shape,
                               const float* background, float contrast, unsigned long eq, unsigned long src,
                               unsigned long dst, float alpha, float cx, float cy, float rotation, float scaling);

// Element j as image item j modulo the number of items of the template image event.
int DrawMultiImageElements(const DOTElement* elements, unsigned int count, float sizeFactor,
                           const GenericEvent& images, const float* background, float contrast, unsigned long eq,
                           unsigned long src, unsigned long dst, float alpha, long environmentMode, float cx,
                           float cy, float rotation, float scaling, int lifetimeLimit);

// Each element as a width x height 2-D texture quad, turned about its own centre by its
// orientation. With a texture count of 1 every element shares textures[0]; otherwise it takes
// textures[frame index], and an element whose frame index is not below the count is not drawn. The
// size factor spreads the positions, not the quads.
int DrawMultiElementsField(const DOTElement* elements, unsigned int count, float sizeFactor, unsigned int width,
                           unsigned int height, const unsigned int* textures, unsigned long eq, unsigned long src,
                           unsigned long dst, float alpha, long environmentMode, float cx, float cy, float rotation,
                           float scaling, int lifetimeLimit, unsigned int textureCount);

// Each dot's positive texture added, then (when given) its negative texture subtracted, so that
// overlapping dots sum as signed contrast about the background with factors (GL_ONE, GL_ONE). With
// a texture count other than 1 each dot takes its own texture and size by its frame index.
int DrawMultiElements_ClampedPosNeg(const DOTElement* dots, unsigned int count, unsigned int width, unsigned int height,
                                    const unsigned int* widths, const unsigned int* heights,
                                    const unsigned int* positive, const unsigned int* upperClamp,
                                    const unsigned int* negative, const unsigned int* lowerClamp, unsigned long eq,
                                    unsigned long src, unsigned long dst, float alpha, long environmentMode, float cx,
                                    float cy, float rotation, float scaling, unsigned int textureCount);

}  // namespace tp
