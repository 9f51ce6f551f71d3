/*
 * Draws uniform and Gaussian numbers from one seeded generator, so the order of calls decides
 * every value.
 */
#include "methods/fitting/FitRandom.h"

#include <cmath>

namespace tp {

FitRandom::FitRandom(unsigned int seed) : generator(seed) {}

long FitRandom::random()
{
    return generator.next();
}

float FitRandom::randg(float mean, float sd)
{
    if (hasSpare) {
        hasSpare = false;
        return mean + spare * sd;
    }
    constexpr float scale = 4.656612873077393e-10f;  // 2^-31
    float u = 0.0f, v = 0.0f, s = 0.0f;
    // Rejecting s of 1 or more also drops a u of exactly 1, which 2^31 - 1 rounded to float gives;
    // s of 0 would divide by zero.
    do {
        u = 2.0f * (float(random()) * scale) - 1.0f;
        v = 2.0f * (float(random()) * scale) - 1.0f;
        s = u * u + v * v;
    } while (s >= 1.0f || s == 0.0f);
    const float f = std::sqrt(-2.0f * std::log(s) / s);
    spare = v * f;
    hasSpare = true;
    return mean + u * f * sd;
}

}  // namespace tp
