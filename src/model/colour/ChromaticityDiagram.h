#pragma once
// The CIE 1931 xy or CIE 1976 u'v' chromaticity diagram of an RGB system as an image: inside the
// spectrum locus every chromaticity in the colour the system shows for it, at full brightness
// inside the system's gamut and darker outside it, transparent outside the locus; the white point
// marked; optionally axes, the Planckian locus, wavelength ticks and the system's chromaticities.

#include "model/colour/Primaries.h"

#include <QImage>

namespace tp {

// A new width x height RGBA image (8 bits per sample).
QImage CIEXYZChromaticityDiagram(const colourSystem& system, int width, int height, bool labels,
                                 bool uvprime);

}  // namespace tp
