#pragma once
// The CIE 1931 xy or CIE 1976 u'v' chromaticity diagram of an RGB system as an image: inside the
// spectrum locus every chromaticity in the colour the system shows for it, at full brightness
// inside the system's gamut and darker outside it, transparent outside the locus; the white point
// marked; optionally axes, the Planckian locus, wavelength ticks and the system's chromaticities.

#include "model/colour/Primaries.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace tp {

// A text of the labelled diagram: its box and baseline in image pixels (y down) and its font size.
struct DiagramLabel {
    QString text;
    QRectF box;
    QPointF baseline;
    int pixelSize = 0;
};

// A new width x height RGBA image (8 bits per sample).
QImage CIEXYZChromaticityDiagram(const colourSystem& system, int width, int height, bool labels,
                                 bool uvprime);

// The texts that the labelled diagram of that size shows, each clear of the others and inside the
// image: a label that would run into one of higher precedence takes another place beside its tick,
// or is left out.
std::vector<DiagramLabel> chromaticityDiagramLabels(const colourSystem& system, int width, int height, bool uvprime);

}  // namespace tp
