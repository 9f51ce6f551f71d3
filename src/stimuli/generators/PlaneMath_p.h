#pragma once
// Single-precision cosine, sine, exponential and two-argument arc tangent written as straight-line
// arithmetic, so that a loop calling them over a plane is vectorised by the compiler (the
// generators' sources are built at -O3 without errno and trap semantics for it). They agree with
// the C library to a few units in the last place over the arguments an element meets.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tp::planemath {

namespace detail {

// x = q pi/2 + r with |r| <= pi/4 (q modulo 4, all that a quadrant needs), pi/2 split in three so
// that q times its first two parts is exact up to |x| of several thousand radians (a fine grating
// across a large element); the error stays below 1e-7 there and below 1e-6 up to 1e5 radians, where
// the float argument itself is already rounded by 0.008.
struct Quadrant {
    float r;
    int q;
};

inline Quadrant reduce(float x)
{
    constexpr float roundingShift = 12582912.0f;  // 1.5 x 2^23: adding it rounds to an integer
    const float shifted = x * 0.636619772f + roundingShift;
    const float j = shifted - roundingShift;
    const float r = ((x - j * 1.5703125f) - j * 4.837512969970703125e-4f) - j * 7.549790126404332e-8f;
    // q is read from the last bits of the shifted value, which are j's: converting j would be
    // undefined for an infinite or NaN x, which gives NaN here as in the C library.
    return {r, int(std::bit_cast<std::uint32_t>(shifted) & 3u)};
}

// Minimax polynomials of sin and cos on [-pi/4, pi/4]; z = r^2.
inline float sinPolynomial(float r, float z)
{
    return ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
}

inline float cosPolynomial(float z)
{
    return ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z
           + 1.0f;
}

}  // namespace detail

inline float vcos(float x)
{
    const auto [r, q] = detail::reduce(x);
    const float z = r * r;
    // cos(q pi/2 + r) is cos r, -sin r, -cos r, sin r for q = 0 .. 3.
    const float v = (q & 1) ? detail::sinPolynomial(r, z) : detail::cosPolynomial(z);
    return ((q + 1) & 2) ? -v : v;
}

inline float vsin(float x)
{
    const auto [r, q] = detail::reduce(x);
    const float z = r * r;
    // sin(q pi/2 + r) is sin r, cos r, -sin r, -cos r for q = 0 .. 3.
    const float v = (q & 1) ? detail::cosPolynomial(z) : detail::sinPolynomial(r, z);
    return (q & 2) ? -v : v;
}

// e^x for x <= 0, the only exponentials an element takes (its Gaussians); a positive x reads as 0,
// and the result is 0 where e^x would be subnormal (x below -87.33654, e^x below the smallest
// normal float).
inline float vexpNegative(float x)
{
    constexpr float roundingShift = 12582912.0f;  // 1.5 x 2^23
    // NaN goes to the lower bound here (no NaN reaches the conversion to an integer) and comes back
    // at the end.
    const float c = std::min(0.0f, std::max(-87.5f, x));
    const float n = (c * 1.44269504088896341f + roundingShift) - roundingShift;
    // r = c - n ln 2, with ln 2 split so that n times its first part is exact.
    const float r = c - n * 0.693359375f + n * 2.12194440e-4f;
    const float z = r * r;
    const float p =
        (((((1.9875691500e-4f * r + 1.3981999507e-3f) * r + 8.3334519073e-3f) * r + 4.1665795894e-2f) * r
          + 1.6666665459e-1f) * r + 5.0000001201e-1f) * z + r + 1.0f;
    // p 2^n by adding n to p's exponent: wherever e^x is a normal float, so is the sum.
    const float y = std::bit_cast<float>(std::bit_cast<std::int32_t>(p) + (int(n) << 23));
    return x < -87.33654f ? 0.0f : (x == x ? y : x);
}

// atan2(y, x) in (-pi, pi]; atan2(0, 0) is 0.
inline float vatan2(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float hi = std::max(ax, ay);
    const float lo = std::min(ax, ay);
    const float a = lo / (hi > 0.0f ? hi : 1.0f);  // in [0, 1]
    // atan a = pi/4 + atan((a - 1) / (a + 1)) brings a above tan(pi/8) back into the polynomial's range.
    const bool folded = a > 0.41421356f;
    const float t = folded ? (a - 1.0f) / (a + 1.0f) : a;
    const float z = t * t;
    float v = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t
              + t;
    v = folded ? v + 0.785398163397448f : v;
    v = ay > ax ? 1.57079632679490f - v : v;
    v = x < 0.0f ? 3.14159265358979f - v : v;
    return std::copysign(v, y);
}

// v rounded to the nearest integer, halves away from zero, like std::round (for |v| < 2^51).
inline double roundHalfAway(double v)
{
    constexpr double roundingShift = 4503599627370496.0;  // 2^52: adding it rounds to an integer
    const double b = std::fabs(v) + 0.5;
    const double nearest = (b + roundingShift) - roundingShift;
    return std::copysign(nearest > b ? nearest - 1.0 : nearest, v);
}

// t/S for a squared distance t >= 0, given inverse = 1/S; 0 at t = 0 even when S = 0 (sigma 0), so
// that a Gaussian of sigma 0 is its hard-edge limit: 1 at zero distance, 0 elsewhere.
inline float scaledSquare(float t, float inverse) { return t == 0.0f ? 0.0f : t * inverse; }

// e^(-t/S), the Gaussian of a squared distance t, given inverse = 1/S = 1/(2 sigma^2).
inline float gaussianOfSquare(float t, float inverse) { return vexpNegative(-scaledSquare(t, inverse)); }

// The square-wave form of a carrier: 1 where it is positive, -1 elsewhere (an exact 0 gives -1).
inline void squareWave(float* plane, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        plane[i] = plane[i] > 0.0f ? 1.0f : -1.0f;
}

// plane[i] *= factor[i]
inline void multiply(float* __restrict plane, const float* __restrict factor, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        plane[i] *= factor[i];
}

}  // namespace tp::planemath
