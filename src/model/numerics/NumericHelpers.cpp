/*
 * Random draws, small 3 x 3 matrix routines and regular-polygon conversions. Every random value
 * comes from the C library's random(), so the number and order of the calls decide the sequence a
 * given seed produces. The normal draws also share a spare value held between calls, which
 * reseeding random() does not clear. The matrices are nine numbers in row-major order.
 */
#include "model/numerics/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <numeric>
#include <utility>
#include <vector>

namespace tp {

namespace {

constexpr float imax = 2147483648.0f;           // 2^31: random() is below it
constexpr double drawToUnit = 1.0 / 2147483648.0;  // 2^-31
constexpr double drawToTwo = 1.0 / 1073741824.0;   // 2^-30

// The pair member kept for the next normaldist() call.
int iset = 0;
float gset = 0.0f;

float signedUnitDraw()
{
    // The largest draws round up to 2^31 as floats, so 1 itself can come out; the r >= 1 test in
    // normaldist() rejects it.
    return 2.0f * float(random()) / imax - 1.0f;
}

}  // namespace

// Marsaglia's polar method: a point drawn uniformly inside the unit circle gives two independent
// normal values, q's returned now and p's on the next call, which then draws nothing.
float normaldist()
{
    if (iset) {
        iset = 0;
        return gset;
    }
    float p, q, r;
    do {
        p = signedUnitDraw();
        q = signedUnitDraw();
        r = p * p + q * q;
    } while (r >= 1.0f || r == 0.0f);  // the origin has no direction: log(0)/0 is not a number
    const float fac = std::sqrt(-2.0f * std::log(r) / r);
    gset = p * fac;
    iset = 1;
    return q * fac;
}

float gaussiandist(float s)
{
    const float g = normaldist();
    const long k = random();
    // k % 2 is 0 or 1, so the first two factors make a sign of -1 or 1; this costs one draw beyond
    // those of normaldist().
    return float((k % 2) - 0.5) * 2.0f * g * s;
}

float ngaussiandist()
{
    return gaussiandist(1.0f);
}

namespace detail {

float uniformFromDraw(long draw, float a)
{
    // Draw 0 gives -a and draw 2^30 gives 0; the largest draw falls just short of a in double but
    // can round to a as a float.
    return float(2.0 * a * (double(draw) * drawToUnit - 0.5));
}

float nuniformFromDraw(long draw)
{
    return float(double(draw) * drawToTwo - 1.0);
}

}  // namespace detail

float uniformdist(float a)
{
    return detail::uniformFromDraw(random(), a);
}

float nuniformdist()
{
    return detail::nuniformFromDraw(random());
}

void randomIndexList(int* list, int n, bool fill)
{
    if (fill)
        std::iota(list, list + std::max(n, 0), 0);
    // Fisher-Yates from the end.
    for (int k = n; k >= 2; --k) {
        // j may equal k - 1, leaving that element in place; without this choice some orders could
        // never occur.
        const int j = int(random() % k);
        std::swap(list[k - 1], list[j]);
    }
}

Array makeRandomNSArrayList(int n, bool shuffle)
{
    std::vector<int> indices(size_t(std::max(n, 0)));
    std::iota(indices.begin(), indices.end(), 0);
    if (shuffle)
        randomIndexList(indices.data(), n, false);
    Array list;
    list.reserve(qsizetype(indices.size()));
    for (int index : indices)
        list.append(index);
    return list;
}

// Gauss-Jordan elimination without row exchanges, so a zero pivot ends it even where swapping rows
// would help. On failure both arrays are untouched; on success matrix is overwritten by its
// reduced form, the identity up to rounding.
bool Inverse(float* matrix, float* result)
{
    float a[9];
    float b[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(matrix, matrix + 9, a);
    auto subtractRow = [&](int j, int i) {
        // Read before the loop, which changes this very element when c reaches i.
        const float factor = a[j * 3 + i];
        for (int c = 0; c < 3; ++c) {
            a[j * 3 + c] -= factor * a[i * 3 + c];
            b[j * 3 + c] -= factor * b[i * 3 + c];
        }
    };
    for (int i = 0; i < 3; ++i) {
        const float pivot = a[i * 3 + i];
        if (pivot == 0.0f)
            return false;
        for (int c = 0; c < 3; ++c) {
            a[i * 3 + c] /= pivot;
            b[i * 3 + c] /= pivot;
        }
        for (int j = i + 1; j < 3; ++j)
            subtractRow(j, i);
    }
    // The pivots are 1 by now; clearing the entries above them, last column first, leaves the
    // inverse in b.
    for (int i = 2; i >= 1; --i)
        for (int j = 0; j < i; ++j)
            subtractRow(j, i);
    std::copy(a, a + 9, matrix);
    std::copy(b, b + 9, result);
    return true;
}

bool Inverse2(const double* m, double* result)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (det == 0.0 || !std::isfinite(det))
        return false;
    // Completed before result is written, so result may be the same array as m.
    const double adjugate[9] = {
        (m[4] * m[8] - m[5] * m[7]), -(m[1] * m[8] - m[2] * m[7]), (m[1] * m[5] - m[2] * m[4]),
        -(m[3] * m[8] - m[5] * m[6]), (m[0] * m[8] - m[2] * m[6]), -(m[0] * m[5] - m[2] * m[3]),
        (m[3] * m[7] - m[4] * m[6]), -(m[0] * m[7] - m[1] * m[6]), (m[0] * m[4] - m[1] * m[3])};
    for (int i = 0; i < 9; ++i)
        result[i] = adjugate[i] / det;
    return true;
}

void MulMat3toVect3(const double* matrix, const double* vector, double* result)
{
    // The vector is still read after result[0] is written, so the two must not overlap.
    for (int row = 0; row < 3; ++row)
        result[row] = matrix[row * 3] * vector[0] + matrix[row * 3 + 1] * vector[1] +
                      matrix[row * 3 + 2] * vector[2];
}

void displayMatrix(const double* matrix, const char* name)
{
    if (!matrix) {
        if (name)
            std::printf("Undefined matrix: %s \n", name);
        else
            std::printf("Undefined matrix: \n");
    } else {
        if (name)
            std::printf("%s = [\n", name);
        else
            std::printf("[\n");
        for (int row = 0; row < 3; ++row)
            std::printf("\t%f\t%f\t%f\n", matrix[row * 3], matrix[row * 3 + 1], matrix[row * 3 + 2]);
        std::printf("]\n");
    }
    std::fflush(stdout);
}

float convertRadiusToSide(float radius, int sides)
{
    // The chord of one side's angle: radius 10 with 6 sides gives 2 x 10 x sin(30 degrees) = 10.
    return float(2.0 * double(radius) * std::sin(std::numbers::pi / sides));
}

float convertSideToRadius(float side, int sides)
{
    // Fewer than three sides make no polygon, and no radius (the sine would be 0 or undefined).
    if (sides < 3)
        return 0.0f;
    return float(double(side) / (2.0 * std::sin(std::numbers::pi / sides)));
}

}  // namespace tp
