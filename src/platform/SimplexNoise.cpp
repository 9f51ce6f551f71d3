/*
 * Computes simplex noise by finding the lattice cell that holds a point and summing one
 * contribution from each corner of its simplex. Above one dimension the point is first skewed onto
 * an integer lattice, and the order of its offsets within the cell decides which corners lie
 * between the first and the last. The shared permutation table hashes each corner to a gradient,
 * whose dot product with the offset is weighted by a falloff. A constant then scales the sum. The
 * table is built at compile time and nothing here changes at run time, so calls do not depend on
 * each other.
 */
#include "platform/SimplexNoise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace tp {

namespace {

// A fixed shuffle of 0..255 (xorshift-driven Fisher-Yates), repeated once so that sums of two
// lattice hashes need no wrap.
constexpr std::array<std::uint8_t, 512> makePermutation()
{
    std::array<std::uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = std::uint8_t(i);
    // The state must not start at 0, because xorshift maps 0 to itself and every j would then be
    // 0. Another seed or other shift amounts would give another table and so change the noise as
    // well as what simplexPermutation() hands out.
    std::uint32_t state = 0x9E3779B9u;
    for (int i = 255; i > 0; --i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const int j = int(state % std::uint32_t(i + 1));
        const std::uint8_t t = p[size_t(i)];
        p[size_t(i)] = p[size_t(j)];
        p[size_t(j)] = t;
    }
    std::array<std::uint8_t, 512> doubled{};
    for (int i = 0; i < 512; ++i)
        doubled[size_t(i)] = p[size_t(i & 255)];
    return doubled;
}

constexpr std::array<std::uint8_t, 512> perm = makePermutation();

// The mask also brings negative cells into range: -1 & 255 is 255. The gradients therefore repeat
// every 256 cells.
inline int hash(int i) { return perm[size_t(i & 255)]; }
// A coordinate past +-2^28 (or not a number) has no cell whose index and index sums an int holds;
// it is given cell 0, which lies outside every corner's radius, so it adds nothing to the noise.
inline int fastFloor(float x)
{
    if (!(std::fabs(x) < 0x1p28f))
        return 0;
    const int i = int(x);
    // The cast truncates toward zero, so a negative fraction needs one more step down: -1.5
    // becomes -1 and then -2, while -2.0 stays -2.
    return x < float(i) ? i - 1 : i;
}

// Twelve gradients toward the edge midpoints of a cube; 2-D noise uses their first two components.
constexpr float grad3[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1},
                                {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};

inline float grad1(int h, float x)
{
    // The low three bits give a slope of 1 to 8 and bit 3 its sign: h = 13 has low bits 5, so the
    // result is -6x.
    const float g = float(1 + (h & 7));
    return (h & 8) ? -g * x : g * x;
}

inline float grad2(int h, float x, float y)
{
    const float* g = grad3[h % 12];
    return g[0] * x + g[1] * y;
}

inline float grad3Dot(int h, float x, float y, float z)
{
    const float* g = grad3[h % 12];
    return g[0] * x + g[1] * y + g[2] * z;
}

// 32 gradients: one component zero, the other three +-1.
inline float grad4(int h, float x, float y, float z, float w)
{
    h &= 31;
    // Bits 3 and 4 choose the component left out (x, y, z, w in turn); bits 2, 1 and 0 negate the
    // three that remain. h = 13 leaves out y and gives -x + z - w.
    float a = x, b = y, c = z;
    switch (h >> 3) {
    case 0: a = y; b = z; c = w; break;
    case 1: a = x; b = z; c = w; break;
    case 2: a = x; b = y; c = w; break;
    default: break;
    }
    return ((h & 4) ? -a : a) + ((h & 2) ? -b : b) + ((h & 1) ? -c : c);
}

// Falloff t^4 of one corner's contribution; zero outside the corner's radius.
inline float falloff(float t) { return t > 0.0f ? t * t * t * t : 0.0f; }

}  // namespace

std::span<const std::uint8_t, 256> simplexPermutation()
{
    return std::span<const std::uint8_t, 256>(perm.data(), 256);
}

float simplexNoise(float x)
{
    const int i0 = fastFloor(x);
    const float x0 = x - float(i0);
    const float x1 = x0 - 1.0f;
    // Each falloff reaches 0 exactly at the other corner, so the noise is continuous across cells
    // and 0 at whole numbers. The factor 0.395 fits the steepest case: at x = 0.5 both falloffs
    // are 0.75^4 = 0.316, and slopes of 8 with opposite signs give 0.316 * 8 * 0.395, about 1.
    const float n0 = falloff(1.0f - x0 * x0) * grad1(hash(i0), x0);
    const float n1 = falloff(1.0f - x1 * x1) * grad1(hash(i0 + 1), x1);
    return 0.395f * (n0 + n1);
}

float simplexNoise(float x, float y)
{
    const float F2 = 0.36602540378f;  // (sqrt(3) - 1) / 2
    const float G2 = 0.21132486540f;  // (3 - sqrt(3)) / 6
    const float s = (x + y) * F2;
    const int i = fastFloor(x + s);
    const int j = fastFloor(y + s);
    const float t = float(i + j) * G2;
    const float x0 = x - (float(i) - t);
    const float y0 = y - (float(j) - t);
    // The larger offset picks the triangle: offsets (0.3, 0.1) step along x first, to corner (1,
    // 0). Equal offsets step along y.
    const int i1 = x0 > y0 ? 1 : 0;
    const int j1 = 1 - i1;
    // Unskewing shifts both coordinates by G2 for each lattice step, hence one G2 here and two for
    // the far corner.
    const float x1 = x0 - float(i1) + G2, y1 = y0 - float(j1) + G2;
    const float x2 = x0 - 1.0f + 2.0f * G2, y2 = y0 - 1.0f + 2.0f * G2;
    // With both indices masked, the largest lookup is 255 + 1 + 255 = 511, the last entry of the
    // doubled table.
    const int ii = i & 255, jj = j & 255;
    const float n0 = falloff(0.5f - x0 * x0 - y0 * y0) * grad2(perm[size_t(ii + perm[size_t(jj)])], x0, y0);
    const float n1 = falloff(0.5f - x1 * x1 - y1 * y1) *
                     grad2(perm[size_t(ii + i1 + perm[size_t(jj + j1)])], x1, y1);
    const float n2 = falloff(0.5f - x2 * x2 - y2 * y2) *
                     grad2(perm[size_t(ii + 1 + perm[size_t(jj + 1)])], x2, y2);
    return 70.0f * (n0 + n1 + n2);
}

float simplexNoise(float x, float y, float z)
{
    const float F3 = 1.0f / 3.0f;
    const float G3 = 1.0f / 6.0f;
    const float s = (x + y + z) * F3;
    const int i = fastFloor(x + s), j = fastFloor(y + s), k = fastFloor(z + s);
    const float t = float(i + j + k) * G3;
    const float d0[3] = {x - (float(i) - t), y - (float(j) - t), z - (float(k) - t)};
    // The simplex corners are reached by stepping along the axes in decreasing order of offset.
    int rank[3] = {0, 0, 0};
    // Each pair gives a point to its larger offset, a tie to the earlier axis, so the ranks are 0,
    // 1 and 2 without repeats. Offsets (0.2, 0.5, 0.1) get ranks 1, 2, 0, and the corners visited
    // are 000, 010, 110 and 111.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            ++rank[d0[a] >= d0[b] ? a : b];
    const int ii = i & 255, jj = j & 255, kk = k & 255;
    float total = 0.0f;
    for (int corner = 0; corner < 4; ++corner) {
        int o[3];
        float d[3];
        for (int a = 0; a < 3; ++a) {
            o[a] = rank[a] >= 3 - corner ? 1 : 0;
            d[a] = d0[a] - float(o[a]) + float(corner) * G3;
        }
        const int h = perm[size_t(ii + o[0] + perm[size_t(jj + o[1] + perm[size_t(kk + o[2])])])];
        total += falloff(0.6f - d[0] * d[0] - d[1] * d[1] - d[2] * d[2]) * grad3Dot(h, d[0], d[1], d[2]);
    }
    return 32.0f * total;
}

float simplexNoise(float x, float y, float z, float w)
{
    const float F4 = 0.30901699437f;  // (sqrt(5) - 1) / 4
    const float G4 = 0.13819660113f;  // (5 - sqrt(5)) / 20
    const float s = (x + y + z + w) * F4;
    const int cell[4] = {fastFloor(x + s), fastFloor(y + s), fastFloor(z + s), fastFloor(w + s)};
    const float t = float(cell[0] + cell[1] + cell[2] + cell[3]) * G4;
    const float point[4] = {x, y, z, w};
    float d0[4];
    for (int a = 0; a < 4; ++a)
        d0[a] = point[a] - (float(cell[a]) - t);
    int rank[4] = {0, 0, 0, 0};
    // Same ranking with four axes: ranks run from 0 to 3, and corner n has stepped along the n
    // axes of highest rank.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            ++rank[d0[a] >= d0[b] ? a : b];
    float total = 0.0f;
    for (int corner = 0; corner < 5; ++corner) {
        int o[4];
        float d[4];
        for (int a = 0; a < 4; ++a) {
            o[a] = rank[a] >= 4 - corner ? 1 : 0;
            d[a] = d0[a] - float(o[a]) + float(corner) * G4;
        }
        const int h = perm[size_t((cell[0] & 255) + o[0] +
                                  perm[size_t((cell[1] & 255) + o[1] +
                                              perm[size_t((cell[2] & 255) + o[2] +
                                                          perm[size_t((cell[3] & 255) + o[3])])])])];
        total += falloff(0.6f - d[0] * d[0] - d[1] * d[1] - d[2] * d[2] - d[3] * d[3]) *
                 grad4(h, d[0], d[1], d[2], d[3]);
    }
    return 27.0f * total;
}

}  // namespace tp
