#pragma once
// A pseudo-isochromatic plate painted on the processor, for the plate editor's preview.

#include "model/values/PropertyList.h"
#include "presentation/payloads/Disk.h"

#include <QImage>
#include <QSizeF>

#include <span>

class QPainter;

namespace tp {

struct RGBAColor;

// Paints the disks of a plate centred in plateSize, in the painter's coordinates (the caller flips
// them when y is to run upwards), each filled with antialiasing: for a light/dark luminance plate
// (colourType 3) in its target or ground colour times its shade; for a light/dark contrast plate
// (4) in the background modulated by the colour, (colour + 1) x background, without shade; for any
// other type in the background, which leaves the plate unseen. Colours are RGBA floats.
void DrawDiskSampling(QPainter& painter, QSizeF plateSize, std::span<const Disk> disks, const float* background,
                      const float* targetColour, const float* groundColour, long colourType);

// A new size x size picture of a new plate described by properties (values at time 0, the
// duration as DURATION) over the background colour: the plate fills the picture at scale 1 and the
// target keeps its ratio to the plate; y runs up. The light colour is the target's and the dark
// one the ground's (four floats each, into targetColour and groundColour); colourType receives the
// contrast/luminance type. flags receives the colour bits of createColorPreview and, with a null
// picture, PreviewNotGenerated.
QImage createIshiharaStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                     float* targetColour, float* groundColour, long* colourType,
                                     const RGBAColor& background);

}  // namespace tp
