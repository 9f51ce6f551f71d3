#pragma once
// The Bits# lookup table of a calibration: a text file of 8192 lines "%8.6f\t%8.6f\t%8.6f\n" (red,
// green, blue) in the application-support folder's "Bits#/", which the Bits# video processor loads
// to linearise the display in hardware. Line i holds m * (i / 8191)^e per gun, in single precision,
// from the gamma fits of the calibration: the "RGB" set's for "Mono Bits#", the "R", "G" and "B"
// sets' for "Color Bits#". Nothing in the program reads the file back.

#include "model/values/PropertyList.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace tp {

inline constexpr int kBitsSharpTableLines = 8192;

// The folder of the tables: <application support>/Bits#/.
QString bitsSharpFolder();

// A table's file name without " ", "_", "#", "x", "bits" and "Bits" (removed in that order,
// case-sensitively), then reduced to a safe file name, so it stays inside the folder.
QString reducedBitsSharpName(const QString& fileName);
// The reduced name of "%@_%@_%@.lut" filled with chromatic mode, calibration name and resolution.
QString bitsSharpFileName(const QString& chromaticMode, const QString& name, const QString& resolution);

// The 8192 lines of the table for these per-gun exponents and maxima.
QByteArray bitsSharpTable(const std::array<float, 3>& exponent, const std::array<float, 3>& maximum);

// Writes the table of a calibration's gamma part into bitsSharpFolder()/fileName (fileName already
// reduced). True when written or when the chromatic mode needs no table; false, logged, when a
// needed fit is missing or the file cannot be written.
bool writeBitsSharpTable(const Dictionary& gammaCalibration, const QString& fileName);

}  // namespace tp
