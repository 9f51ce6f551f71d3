#pragma once
// The plate generator of pseudo-isochromatic plates: a circular or square field packed with random,
// non-overlapping disks of four sizes, each marked as belonging to the hidden figure or to the
// ground by where its centre falls, and each given a random intensity factor (its shade). The run's
// plate event draws a new plate before every presentation; the plate editor's preview paints one.
//
// Random draws come from the process-wide random() in this order: the figure's character, the disk
// positions, the disk shades. A plate made after srandom(seed) is therefore the same every time.
//
// Positions are in pixels relative to the plate centre, x to the right and y upwards.

#include "presentation/payloads/Disk.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <span>
#include <variant>
#include <vector>

namespace tp {

// What a figure is drawn from, beside its kind: the custom symbols' text (PlateTarget::Custom) or
// the loaded image (PlateTarget::Image); other kinds ignore it.
using PlateSymbols = std::variant<std::monostate, QString, QImage>;

// Makes a new plate into disks (replacing what they held): the figure of targetKind (PlateKinds.h)
// chosen and rendered, the field of backgroundKind packed within min(plateSize) x scale pixels, the
// disks marked with the figure at targetSize x scale pixels and shaded by the variations (percent)
// of target and ground disks. Text figures are set in the font of fontText ("name size"; only the
// name counts, the default font stands in for a missing one). Returns the figure's text for the
// digit, number, form, letter and custom kinds, a null string for the others.
QString GenerateDiskSampling(int targetKind, int backgroundKind, QSizeF plateSize, float targetSize, float scale,
                             float targetVar, float groundVar, std::vector<Disk>& disks, const QString& fontText,
                             const PlateSymbols& symbols);

// Packs the field: four size classes, largest first, of diameters D/16, D/32, D/48 and D/64 for a
// plate diameter D = trunc(min(plateSize) x scale); each disk tries up to 101 random places and is
// dropped when none is free (touching disks are allowed). A class whose centres have less than a
// pixel to move in (plates under 3 pixels) places no disk, nor does a plate of 2^30 pixels or more.
// disks gets the placed disks in placement order, marked ground with shade 1.
void CreateDiskSampling(QSizeF plateSize, std::vector<Disk>& disks, float scale, int backgroundKind);

// Marks every disk as target or ground and draws its shade: text figures by the opaque pixels of
// mask (rendered by imageFromText), image figures by the dark pixels of mask (the image scaled to
// the target's height), the optotypes and the annulus by their shapes; targetSize in pixels. A
// text or image figure without a mask leaves every disk ground.
void SetDiskSamplingTarget(QSizeF plateSize, std::span<Disk> disks, int targetKind, const QImage& mask,
                           float targetSize, float targetVar, float groundVar);

// Room a plate's disks need: the sum of the class counts of nbClasses classes below the largest
// diameter, for the field of backgroundKind.
int totalDisks(int nbClasses, float largestDiameter, int backgroundKind);
// Diameter of size class sizeClass (0 the largest): largestDiameter / (sizeClass + 1).
float diameterForDisk(int sizeClass, float largestDiameter);
// Disks of a size class: 40 times the field's reference area (the largest disk's, a circle for the
// circular field and its bounding square for the square one) over the class's disk area,
// truncated; 40, 160, 360, 640 on a circular field and 50, 203, 458, 814 on a square one, whatever
// the plate's size (single-precision rounding may give one fewer). 0 for a plate without size.
int nbDisksForRadius(float radius, float largestDiameter, int backgroundKind);

}  // namespace tp
