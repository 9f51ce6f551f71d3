/*
 * Fills both whole-degree tables during static initialisation, computing each angle in double
 * precision and rounding the sine and cosine to float once.
 */
#include "model/numerics/SinCosTables.h"

#include <cmath>
#include <numbers>

namespace tp {

float cosLUT[360];
float sinLUT[360];

void initSinCos()
{
    for (int i = 0; i < 360; ++i) {
        const double radians = i * std::numbers::pi / 180.0;
        cosLUT[i] = static_cast<float>(std::cos(radians));
        sinLUT[i] = static_cast<float>(std::sin(radians));
    }
}

namespace {
const bool tablesFilled = (initSinCos(), true);
}

}  // namespace tp
