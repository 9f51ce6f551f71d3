#pragma once
// Elementwise maths over float arrays at the speed of the machine: every loop is compiled for each
// instruction set (SSE4, AVX2, AVX-512, or plain scalar code) and the best one the processor offers
// is chosen at run time, so one build runs everywhere.
//
// Each operation follows its scalar form (scalar() below, the C library's float functions and the
// IEEE operators). Arithmetic, comparisons, rounding, roots, clamps and the remainder are exact:
// the same bits as the scalar form. The transcendental functions are polynomial approximations
// within a few units in the last place (VectorMathsTest lists each bound); wherever an input lies
// outside the range an approximation covers (infinities, NaN, zeros and negative numbers of a
// logarithm, overflow, huge angles) that element is computed by the scalar form itself, so special
// values come out exactly as the C library gives them. An element's result never depends on its
// position in the array. Input and output may be the same array.

#include <cstddef>

namespace tp::vmath {

enum class Unary : unsigned char {
    Negate,     // -x
    Not,        // 1 where x is 0, else 0
    Abs,
    Sign,       // -1 below 0, else 1 (NaN too)
    Rect,       // x above 0, else 0
    Floor,
    Ceil,
    RoundEven,  // halves to even
    Sqrt,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Sinh,
    Cosh,
    Tanh,
    Asinh,
    Acosh,
    Atanh,
    Exp,
    Log,
    Log2,
    Log10,
    Degrees,    // x * 57.29578
    Radians,    // x * 0.017453292
};

enum class Binary : unsigned char {
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,     // fmod: truncated toward zero, the sign of a
    Power,         // powf
    Less,          // comparisons and logic give 1 or 0
    Greater,
    LessEqual,
    GreaterEqual,
    Equal,
    NotEqual,
    And,           // both non-zero
    Or,            // either non-zero
    Distance,      // sqrt(a*a + b*b) in single precision
    Hypot,         // hypotf
    Atan2,         // atan2f(a, b)
    Step,          // 1 where a <= b
    Larger,        // std::max(a, b)
    Smaller,       // std::min(a, b)
};

float scalar(Unary op, float x);
float scalar(Binary op, float a, float b);

void apply(Unary op, const float* in, float* out, std::size_t n);
void apply(Binary op, const float* a, const float* b, float* out, std::size_t n);
void apply(Binary op, const float* a, float b, float* out, std::size_t n);
void apply(Binary op, float a, const float* b, float* out, std::size_t n);

// x >= hi ? hi : max(x, lo), element by element (NaN stays NaN).
void clip(const float* in, float lo, float hi, float* out, std::size_t n);
// clamp((x - a) / w, 0, 1), element by element.
void ramp(const float* in, float a, float w, float* out, std::size_t n);

}  // namespace tp::vmath
