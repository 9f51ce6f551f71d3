#pragma once
// Small numeric routines shared by the colour conversions, the calibration, the methods and the
// element generators: random deviates, random permutations, 3x3 matrices and regular polygons.
//
// Every random draw comes from the C library's process-wide random() generator and nothing here
// seeds it. A seed set elsewhere reproduces a whole run of draws, so the number of random() calls
// each routine makes is part of its contract and is stated beside it.

#include "model/values/PropertyList.h"

#include <array>

namespace tp {

// 3x3 matrices are nine numbers in row-major order; vectors are three numbers.
using Matrix3 = std::array<double, 9>;
using Vector3 = std::array<double, 3>;

// Standard normal deviate (polar method). A call that generates a pair returns one deviate and keeps
// the other for the next call, which then draws nothing; a generated pair costs two draws per try.
float normaldist();
// A normal deviate times s, its sign chosen by one more draw.
float gaussiandist(float s);
float ngaussiandist();
// Uniform on [-a, a) and on [-1, 1), one draw each.
float uniformdist(float a);
float nuniformdist();

// Shuffles the n entries in place (n - 1 draws); with fill set, first fills them with 0 .. n-1.
void randomIndexList(int* list, int n, bool fill);
// A new array of the integers 0 .. n-1, shuffled (n - 1 draws) when shuffle is set.
Array makeRandomNSArrayList(int n, bool shuffle);

// Inverse of a float 3x3 matrix by Gauss-Jordan elimination; the matrix ends as the identity.
// False for a zero pivot, with both arrays then left unchanged.
bool Inverse(float* matrix, float* result);
// Inverse of a double 3x3 matrix by the adjugate; the input is unchanged. False when the matrix is
// singular, with the result then left unchanged.
bool Inverse2(const double* matrix, double* result);
// result = matrix x vector; result must not alias vector.
void MulMat3toVect3(const double* matrix, const double* vector, double* result);
// Prints the matrix to standard output, for diagnosis.
void displayMatrix(const double* matrix, const char* name);

// Side of a regular polygon from its circumradius, and back; fewer than three sides give a radius
// of 0.
float convertRadiusToSide(float radius, int sides);
float convertSideToRadius(float side, int sides);

namespace detail {
// The mappings of one random() draw to a deviate, exposed so tests can check the extreme draws.
float uniformFromDraw(long draw, float a);
float nuniformFromDraw(long draw);
}

}  // namespace tp
