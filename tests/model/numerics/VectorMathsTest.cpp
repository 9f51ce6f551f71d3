// The vector forms against their scalar forms over the whole float range: exact operations give the
// same bits, approximations stay within their bound in units in the last place, and special values
// (infinities, NaN, signed zeros, out-of-domain inputs) come out as the C library gives them.

#include "model/numerics/VectorMaths_p.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <vector>

namespace tp::vmath {
namespace {

// Units in the last place between two floats; NaN matches NaN only.
std::int64_t ulpDistance(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<std::int64_t>::max();
    const auto ordered = [](float v) {
        const std::int32_t bits = std::bit_cast<std::int32_t>(v);
        return bits < 0 ? std::int64_t(std::numeric_limits<std::int32_t>::min()) - bits : std::int64_t(bits);
    };
    return std::llabs(ordered(a) - ordered(b));
}

// Floats spread over every binade of both signs (every stride-th bit pattern) and the special
// values; with dense, also runs over the arguments that stimuli use most.
std::vector<float> sampleFloats(std::uint32_t stride, bool dense)
{
    std::vector<float> values;
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFull; bits += stride)
        values.push_back(std::bit_cast<float>(std::uint32_t(bits)));
    for (float v : {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 2.0f, std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                    std::numeric_limits<float>::max(), 88.0f, 88.72f, -87.0f, -103.0f, 89.4f, 32768.0f,
                    40000.0f, 3.1415927f, 1.5707964f})
        values.push_back(v);
    if (!dense)
        return values;
    for (int i = -100000; i <= 100000; ++i)
        values.push_back(float(i) * 0.0007f);
    // Near the zeros and poles of the trigonometric functions, where argument reduction is hardest.
    for (int k = -20000; k <= 20000; ++k) {
        const float nearest = float(double(k) * 1.5707963267948966);
        values.push_back(nearest);
        values.push_back(std::nextafter(nearest, 0.0f));
    }
    return values;
}

// Runs check once for every instruction set compiled in that this processor has, as if it were the
// best one, so the scalar build and each vector width are all held to the bounds.
template <typename Check> void onEveryInstructionSet(Check&& check)
{
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(hwy::TargetName(target));
        check(hwy::TargetName(target));
    }
    hwy::SetSupportedTargetsForTest(0);
}

struct UnaryBound {
    Unary op;
    const char* name;
    std::int64_t ulps;
};

TEST(VectorMaths, UnaryFormsStayWithinTheirBounds)
{
    const UnaryBound bounds[] = {
        {Unary::Negate, "negate", 0}, {Unary::Not, "not", 0},          {Unary::Abs, "abs", 0},
        {Unary::Sign, "sign", 0},     {Unary::Rect, "rect", 0},        {Unary::Floor, "floor", 0},
        {Unary::Ceil, "ceil", 0},     {Unary::RoundEven, "round", 0},  {Unary::Sqrt, "sqrt", 0},
        {Unary::Degrees, "deg", 0},   {Unary::Radians, "rad", 0},      {Unary::Sin, "sin", 2},
        {Unary::Cos, "cos", 2},       {Unary::Tan, "tan", 1},          {Unary::Asin, "asin", 2},
        {Unary::Acos, "acos", 1},     {Unary::Atan, "atan", 2},        {Unary::Sinh, "sinh", 3},
        {Unary::Cosh, "cosh", 1},     {Unary::Tanh, "tanh", 4},        {Unary::Asinh, "asinh", 2},
        {Unary::Acosh, "acosh", 2},   {Unary::Atanh, "atanh", 3},      {Unary::Exp, "exp", 1},
        {Unary::Log, "log", 1},       {Unary::Log2, "log2", 2},        {Unary::Log10, "log10", 2},
    };
    const std::vector<float> in = sampleFloats(4099, true);
    std::vector<float> out(in.size());
    onEveryInstructionSet([&](const char* target) {
    for (const UnaryBound& bound : bounds) {
        apply(bound.op, in.data(), out.data(), in.size());
        std::int64_t worst = 0;
        float worstAt = 0.0f;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const std::int64_t d = ulpDistance(out[i], scalar(bound.op, in[i]));
            if (d > worst) {
                worst = d;
                worstAt = in[i];
            }
        }
        if (worst > 0)  // the figures the approximations are known by
            std::cout << target << " " << bound.name << ": worst " << worst << " ulp at " << worstAt << "\n";
        EXPECT_LE(worst, bound.ulps) << bound.name << " at " << worstAt;
    }
    });
}

struct BinaryBound {
    Binary op;
    const char* name;
    std::int64_t ulps;
};

// Every pair of a smaller spread of floats, through the three forms (two arrays, array and number,
// number and array), which must agree with each other bit for bit.
TEST(VectorMaths, BinaryFormsStayWithinTheirBounds)
{
    const BinaryBound bounds[] = {
        {Binary::Add, "+", 0},         {Binary::Subtract, "-", 0},     {Binary::Multiply, "*", 0},
        {Binary::Divide, "/", 0},      {Binary::Remainder, "%", 0},    {Binary::Power, "pow", 1},
        {Binary::Less, "<", 0},        {Binary::Greater, ">", 0},      {Binary::LessEqual, "<=", 0},
        {Binary::GreaterEqual, ">=", 0}, {Binary::Equal, "==", 0},     {Binary::NotEqual, "!=", 0},
        {Binary::And, "&", 0},         {Binary::Or, "|", 0},           {Binary::Distance, "dist", 0},
        {Binary::Hypot, "hypot", 1},   {Binary::Atan2, "atan2", 1},    {Binary::Step, "step", 0},
        {Binary::Larger, "cmin", 0},   {Binary::Smaller, "cmax", 0},
    };
    std::vector<float> values = sampleFloats(4000037u, false);
    for (float v : {0.3f, 7.0f, -7.0f, 1e-3f, 123.456f, -0.75f, 3.0f, 2.5f})
        values.push_back(v);
    const std::size_t m = values.size();
    std::vector<float> a(m * m), b(m * m), out(m * m), withNumber(m);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < m; ++j) {
            a[i * m + j] = values[i];
            b[i * m + j] = values[j];
        }
    onEveryInstructionSet([&](const char* target) {
    for (const BinaryBound& bound : bounds) {
        apply(bound.op, a.data(), b.data(), out.data(), out.size());
        std::int64_t worst = 0;
        float worstA = 0.0f, worstB = 0.0f;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::int64_t d = ulpDistance(out[i], scalar(bound.op, a[i], b[i]));
            if (d > worst) {
                worst = d;
                worstA = a[i];
                worstB = b[i];
            }
        }
        if (worst > 0)  // the figures the approximations are known by
            std::cout << target << " " << bound.name << ": worst " << worst << " ulp at " << worstA << ", " << worstB << "\n";
        EXPECT_LE(worst, bound.ulps) << bound.name << " at " << worstA << ", " << worstB;
        for (std::size_t i = 0; i < m; i += 97) {
            apply(bound.op, values[i], values.data(), withNumber.data(), m);
            for (std::size_t j = 0; j < m; ++j)
                ASSERT_EQ(ulpDistance(withNumber[j], out[i * m + j]), 0) << bound.name << " number first";
            apply(bound.op, values.data(), values[i], withNumber.data(), m);
            for (std::size_t j = 0; j < m; ++j)
                ASSERT_EQ(ulpDistance(withNumber[j], out[j * m + i]), 0) << bound.name << " number second";
        }
    }
    });
}

}  // namespace
}  // namespace tp::vmath
