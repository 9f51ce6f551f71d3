#pragma once
// Spectral data files: text, one line per wavelength with four numbers separated by blanks, the
// wavelength in nm and three values (gun emissions R, G, B of a display, or cone absorptions L, M,
// S of a set of cone fundamentals), the wavelengths rising in even steps.

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tp {

// One row per wavelength: wavelength, then the three values.
using SpectralTable = std::vector<std::array<double, 4>>;

// The rows up to the end of the file or the first line that does not hold four numbers; nothing
// when the file cannot be opened (logged).
std::optional<SpectralTable> readSPD(const QString& path);

// The RGB-to-LMS matrix (LMS = M RGB) from cone fundamentals and a display's emission spectra:
// M[cone][gun] = sum over the common wavelengths of absorption x emission. False, with the matrix
// unchanged, when a file cannot be read, holds fewer than two wavelengths or uneven steps, or when
// the two wavelength grids do not line up (each logged).
bool computeRGBtoLMS(const QString& conesPath, const QString& displayPath, double* RGBtoLMS);

}  // namespace tp
