#pragma once
// Float and byte images of a Gaussian blob and of a Gabor patch, from the centred coordinates of
// the pixel grid (CoordinatePlanes.h). No stimulus kind uses them. Each answers w x h values row
// by row, or null (logged) for an invalid size or when memory cannot be had.

#include <QtGlobal>

#include <memory>

namespace tp {

// 1 where exp(-r^2 / (2 sigma^2)) > 0.5, else 0: a disc at half height.
std::unique_ptr<float[]> GaussianElementf(int w, int h, float sigma);
// floor(exp(-r^2 / (2 sigma^2)) x 255).
std::unique_ptr<quint8[]> GaussianElement(int w, int h, float sigma);
// (exp(-r^2 / (2 sigma^2)) cos(2 pi i / wavelength) + 1) / 2, i the column counted from 0 (not the
// centred x); wavelength in pixels per cycle.
std::unique_ptr<float[]> GaborElementf(int w, int h, float wavelength, float sigma);
// floor((exp(-r^2 / (2 sigma^2)) x 0.25 cos(2 pi i / wavelength) + 1) x 0.5 x 255).
std::unique_ptr<quint8[]> GaborElement(int w, int h, float wavelength, float sigma);

}  // namespace tp
