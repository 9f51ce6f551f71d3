// Per-pixel programs over every function family of the language, the Gabor patch and seeded noise,
// on a fixed image whose results were recorded before the evaluator was vectorised, tiled and spread
// over threads (tests/fixtures/model/per-pixel-programs.f32, the images one after the other).

#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "model/numerics/ParallelWork.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tp {
namespace {

const char* const kPrograms[] = {
    "sigma = 12; f = 0.1; z = exp(-(r^2)/(2*sigma^2)) * cos(2*pi*f*x)",
    "z = sin(x/3) + cos(y/4) + tan(x/7)",
    "z = asin(x/25) + acos(y/15)",
    "z = atan(x/3) + atan2(y, x)",
    "z = sin(x*1000) + cos(y*3000)",
    "z = sinh(x/4) - cosh(y/5) + tanh(x/6)",
    "z = asinh(x) + acosh(r/3) + atanh(x/30)",
    "z = exp(x/4) + log(r) + log2(r + 1) + log10(abs(y))",
    "z = exp(x*3)",
    "z = log(x) + sqrt(y)",
    "z = floor(x/3) + ceil(y/3)*10 + round(x/2 + 0.25)*100 + round(x/2)*1000",
    "z = abs(x) + sign(y) + rect(x - 3)",
    "z = dist(x, y) + hypot(x, y/2)",
    "z = pow(r/10, y/10)",
    "z = x^3 + r^0.5 + 2^(x/8) + r^2",
    "z = (x/10)^(y/10)",
    "z = step(x, y) + cmin(x, y)*2 + cmax(x, 0)*3 + cmin(1, y) + step(0, x)",
    "z = pnoise(x/7, y/5)",
    "z = hsmoothstep(x, -5, 10) + clip(y, -3, 4) + cminmax(x, -2, 6)",
    "z = bessj0(r/2) + deg(theta) + rad(x)",
    "z = (x + y)*(x - y)/(r + 1) - x % 3 + y % -4",
    "z = (x < y) + (x > 0)*2 + (y ≤ 0)*4 + (x ≥ 3)*8 + (x ≈ y)*16 + (x ≠ 0)*32",
    "z = (x & y) + (x | 0)*2 + !y*4 - -x",
    "z = 1/x + x/y",
    "z = conv(exp(-(r^2)/20), (abs(x) < 3) & (abs(y) < 3))",
    "z = shift(x + 100*y, 2.5, -1.25)",
    "z = dshiftp(x + 100*y, abs(x)/4)",
    "z = mag(sin(x/2) + cos(y/3))",
    "z = phase(x*x + 3*y - x*y/7)",
    "z = ifft(mag(cos(x/3)), phase(cos(x/3)))",
    "z = norm(x*y, -1, 1) + scale(r, 0, 2)",
    "z = x - mean(x*y) + min(r)*max(y) - sum(x)/length(x) + std(y)",
    "z = unoise(x, 11, 1) + unoise(x, 12, 3)",
    "z = gnoise(x, 0, 1, 17, 1) + gnoise(x, 2, 0.5, 18, 5)",
    "a = x*2; b = a + y; z = (c = b/3) + c*a",
    "z = x; z = z + shift(z, 1, 0)",
    "z = pi*x + e",
};
constexpr int kWidth = 64;
constexpr int kHeight = 40;

// The pixel variables of a width x height image as the expression-defined stimulus makes them.
struct PixelPlanes {
    PixelPlanes(int width, int height) : width(width), height(height)
    {
        const std::size_t n = std::size_t(width) * std::size_t(height);
        for (std::vector<float>* plane : {&x, &y, &r, &theta, &z})
            plane->assign(n, 0.0f);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const std::size_t i = std::size_t(row) * std::size_t(width) + std::size_t(column);
                x[i] = float(column - width / 2);
                y[i] = float(row - height / 2);
                r[i] = std::sqrt(x[i] * x[i] + y[i] * y[i]);
                theta[i] = std::atan2(y[i], x[i]);
            }
        vectClearAllVars({});
        vectSetVariablesExpression("x", x.data(), quint32(n));
        vectSetVariablesExpression("y", y.data(), quint32(n));
        vectSetVariablesExpression("r", r.data(), quint32(n));
        vectSetVariablesExpression("theta", theta.data(), quint32(n));
        vectSetVariablesExpression("z", z.data(), quint32(n));
    }
    ~PixelPlanes()
    {
        for (const char* name : {"x", "y", "r", "theta", "z"})
            vectClearVar(name);
        vectClearAllVars({});
    }

    // The image z of a program, which must assign it.
    std::vector<float> evaluate(const char* program)
    {
        std::string text = program;
        std::fill(z.begin(), z.end(), 0.0f);
        EXPECT_EQ(vectEvaluateExpression(text.data(), nullptr, width, height, 1, {}), -1) << program;
        return z;
    }

    int width;
    int height;
    std::vector<float> x, y, r, theta, z;
};

// Distance in units in the last place; NaN matches NaN, and infinities match only themselves.
std::int64_t ulpDistance(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    const auto ordered = [](float v) {
        const std::int32_t bits = std::bit_cast<std::int32_t>(v);
        return bits < 0 ? std::int64_t(std::numeric_limits<std::int32_t>::min()) - bits : std::int64_t(bits);
    };
    return std::llabs(ordered(a) - ordered(b));
}

TEST(PerPixelPrograms, EveryFamilyGivesTheRecordedImage)
{
    const QByteArray recorded = test::testData(QStringLiteral("model/per-pixel-programs.f32"));
    const std::size_t n = std::size_t(kWidth) * kHeight;
    ASSERT_EQ(std::size_t(recorded.size()), std::size(kPrograms) * n * sizeof(float));
    PixelPlanes planes(kWidth, kHeight);
    for (std::size_t p = 0; p < std::size(kPrograms); ++p) {
        const std::vector<float> image = planes.evaluate(kPrograms[p]);
        std::vector<float> expected(n);
        std::memcpy(expected.data(), recorded.constData() + p * n * sizeof(float), n * sizeof(float));
        // Single-precision rounding of the vector functions: a few units in the last place, or a
        // difference far below the image's own scale where terms cancel.
        float scale = 0.0f;
        for (float v : expected)
            if (std::isfinite(v))
                scale = std::max(scale, std::fabs(v));
        int mismatches = 0;
        for (std::size_t i = 0; i < n && mismatches < 5; ++i) {
            const bool close = ulpDistance(image[i], expected[i]) <= 8 ||
                               std::fabs(image[i] - expected[i]) <= 1e-6f * scale;
            if (!close) {
                ++mismatches;
                ADD_FAILURE() << kPrograms[p] << " at " << i << ": " << image[i] << " instead of " << expected[i];
            }
        }
    }
}

// Tiles run on whichever thread is free; the image must not depend on how many there are.
TEST(PerPixelPrograms, OneThreadAndEveryThreadGiveTheSameImage)
{
    PixelPlanes planes(300, 170);
    for (const char* program : kPrograms) {
        setParallelThreadLimit(1);
        const std::vector<float> single = planes.evaluate(program);
        setParallelThreadLimit(8);
        const std::vector<float> parallel = planes.evaluate(program);
        setParallelThreadLimit(0);
        ASSERT_EQ(single.size(), parallel.size());
        EXPECT_EQ(std::memcmp(single.data(), parallel.data(), single.size() * sizeof(float)), 0) << program;
    }
}

// Each thread evaluates its own program over its own variables, while both spread their tiles over
// the same cores: neither sees the other's images or variables.
TEST(PerPixelPrograms, ThreadsKeepTheirOwnStores)
{
    const auto work = [](float scale, int& failures) {
        PixelPlanes planes(200, 120);
        for (int i = 0; i < 40; ++i) {
            const std::string program = "k = " + std::to_string(int(scale)) + "; a = x*k; z = a + y*k + mean(a)";
            const std::vector<float> image = planes.evaluate(program.c_str());
            for (std::size_t p = 0; p < image.size(); p += 97)
                if (image[p] != (planes.x[p] + planes.y[p]) * scale - 0.5f * scale)  // mean(x) is -0.5
                    ++failures;
        }
    };
    int first = 0, second = 0;
    std::thread other(work, 3.0f, std::ref(second));
    work(5.0f, first);
    other.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

// Programs in the part of the language both evaluators read alike, per pixel against the scalar
// evaluator given that pixel's coordinates, on an image of several tiles.
TEST(PerPixelPrograms, ElementWiseProgramsMatchTheScalarEvaluator)
{
    const char* const programs[] = {
        "sigma = 12; f = 0.1; z = exp(-(r^2)/(2*sigma^2)) * cos(2*pi*f*x)",
        "z = sin(x/3) + cos(y/4) + tan(x/7)",
        "z = asinh(x) + acosh(r/3 + 1) + atanh(x/60) + tanh(y/9)",
        "z = exp(x/4) + log(r + 1) + log2(r + 1) + log10(abs(y) + 1) + sqrt(r)",
        "z = pow(r/10 + 1, y/10) + atan2(y, x) + hypot(x, y) + dist(x, y)",
        "z = (x + y)*(x - y)/(r + 1) - x % 3 + y % -4 + x^3",
        "z = step(x, y) + cmin(x, y)*2 + cmax(x, 0)*3 + clip(y, -3, 4) + bessj0(r/2) + pnoise(x/7, y/5)",
        "a = x*2; b = a + y; z = (c = b/3) + c*a",
    };
    PixelPlanes planes(96, 64);
    for (const char* program : programs) {
        const std::vector<float> image = planes.evaluate(program);
        const std::string body = std::string(program).substr(std::string(program).rfind("z =") + 3);
        const std::string prefix = std::string(program).substr(0, std::string(program).rfind("z ="));
        int mismatches = 0;
        for (std::size_t i = 0; i < image.size() && mismatches < 5; ++i) {
            char coordinates[96];
            std::snprintf(coordinates, sizeof coordinates, "x=%.9g; y=%.9g; r=%.9g; ", double(planes.x[i]),
                          double(planes.y[i]), double(planes.r[i]));
            std::string text = coordinates + prefix + body;
            float expected = NAN;
            ASSERT_EQ(EvaluateExpression(text.data(), &expected, 1), 0) << text;
            const bool close = ulpDistance(image[i], expected) <= 8 ||
                               std::fabs(image[i] - expected) <= 2e-6f * std::max(1.0f, std::fabs(expected));
            if (!close) {
                ++mismatches;
                ADD_FAILURE() << program << " at " << i << ": " << image[i] << " instead of " << expected;
            }
        }
    }
}

}  // namespace
}  // namespace tp
