/*
 * Compares EnvelopeElement, OldEnvelopeElement and MaskElement with closed forms computed in
 * double precision. envelopeOf is the common way in: it makes the radius plane, supplies a zeroed
 * destination and returns the values with their size. expectedEnvelope is the independent
 * reference for hard edges and Gaussians. Comparisons with formulas allow a small tolerance, while
 * plateaus, limits and calls that should give identical results are compared exactly. The radius
 * plane must be made for the same width and height as the call that uses it.
 */
#include "stimuli/generators/CoordinatePlanes.h"
#include "stimuli/generators/EnvelopeElement.h"

#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace tp;

namespace {

// Values lie row by row, so in a width of 16 the pixel (3, 2) is at 2 * 16 + 3 = 35.
struct Envelope {
    std::vector<float> values;
    int w;
    int h;
    float at(int i, int j) const { return values[std::size_t(j * w + i)]; }
};

// The current form is called inside the assertion, which evaluates it once, so removing the
// EXPECT_EQ would also remove the drawing. It checks that the function returns the destination it
// was given.
Envelope envelopeOf(int w, int h, const EnvelopeSpec& e, bool old = false)
{
    const std::unique_ptr<float[]> radius = makeRadiusPlane(w, h);
    Envelope out{std::vector<float>(std::size_t(w * h), 0.0f), w, h};
    if (old)
        OldEnvelopeElement(out.values.data(), radius.get(), w, h, e.radius, e.sigma, e.orientation, e.aspectRatio,
                           e.type, e.shape);
    else
        EXPECT_EQ(EnvelopeElement(out.values.data(), radius.get(), w, h, e.radius, e.sigma, e.orientation,
                                  e.aspectRatio, e.type, e.shape),
                  out.values.data());
    return out;
}

// The envelope's closed forms in double precision, at the centred coordinates (x, y); nan for a
// pixel on a hard edge, where rounding may fall either way.
double expectedEnvelope(double x, double y, const EnvelopeSpec& e)
{
    const double t = double(e.orientation) * std::numbers::pi / 180.0;
    // u and v are the coordinates along the envelope's own axes. The sign of v is the reverse of a
    // plain rotation, which makes no difference because v is used squared or as an absolute value.
    const double u = x * std::cos(t) + y * std::sin(t);
    const double v = x * std::sin(t) - y * std::cos(t);
    const double R = e.radius;
    const double a = e.aspectRatio;
    const double S = 2.0 * double(e.sigma) * double(e.sigma);
    // The squared distance relative to an ellipse with half axes R along u and a * R along v:
    // below 1 inside, 1 on the edge. It has no usable value for R = 0, so the Gaussian branch
    // leaves before reading it.
    const double q = (u / R) * (u / R) + (v / (a * R)) * (v / (a * R));
    const bool circular = e.shape == CircularShape;
    if (e.type == HardEdgeEnvelope) {
        // How far the pixel is from the edge, measured in q for the ellipse and in pixels for the
        // rectangle, where the nearer side decides.
        const double margin = circular ? std::fabs(q - 1.0)
                                       : std::min(std::fabs(std::fabs(u) - R), std::fabs(std::fabs(v) - a * R));
        if (margin < 1e-3)
            return std::nan("");
        if (!circular)
            return std::fabs(u) < R && std::fabs(v) < a * R;
        return q <= 1.0;
    }
    // The square Gaussian has no flat top: R plays no part in it, and the aspect ratio widens
    // sigma along v.
    if (!circular || R == 0.0)
        return std::exp(-u * u / S - v * v / (a * a * S));
    if (q < 1.0)
        return 1.0;
    const double d = std::hypot(u, v);
    // d / sqrt(q) is the distance from the centre to the ellipse along the pixel's own ray, so
    // this is how far the pixel lies past the edge. For R = 3, a = 1 and a pixel at (5, 0), q is
    // 25/9, the edge is at 3 and beyond is 2; with sigma 1.5 the value is exp(-4 / 4.5), about
    // 0.41.
    const double beyond = d - d / std::sqrt(q);
    return std::exp(-beyond * beyond / S);
}

}  // namespace

TEST(EnvelopeElementTest, EveryFormFollowsItsClosedForm)
{
    const EnvelopeSpec cases[] = {
        {4.5f, 0.0f, 0.0f, 1.0f, HardEdgeEnvelope, CircularShape},
        {4.5f, 0.0f, 30.0f, 0.6f, HardEdgeEnvelope, CircularShape},
        {4.5f, 0.0f, 25.0f, 1.5f, HardEdgeEnvelope, SquareShape},
        {0.0f, 2.5f, 0.0f, 1.0f, GaussianEnvelope, CircularShape},
        {0.0f, 2.5f, 40.0f, 0.5f, GaussianEnvelope, CircularShape},
        {3.0f, 1.5f, 0.0f, 1.0f, GaussianEnvelope, CircularShape},
        {3.0f, 1.5f, 60.0f, 1.7f, GaussianEnvelope, CircularShape},
        {3.0f, 2.0f, 15.0f, 0.8f, GaussianEnvelope, SquareShape},
    };
    // An odd and an even width are both needed for the centring: 15 puts the origin on column 7
    // with 7 columns either side, 16 on column 8 with 8 before and 7 after.
    for (const auto& [w, h] : {std::pair{15, 15}, std::pair{16, 11}})
        for (const EnvelopeSpec& e : cases) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " type " << e.type << " shape " << e.shape << " R "
                                            << e.radius << " aspect " << e.aspectRatio);
            const Envelope got = envelopeOf(w, h, e);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const double expected = expectedEnvelope(i - w / 2, j - h / 2, e);
                    if (!std::isnan(expected)) {
                        ASSERT_NEAR(got.at(i, j), expected, 2e-6) << "pixel " << i << "," << j;
                    }
                }
        }
}

TEST(EnvelopeElementTest, GaussianWithRadiusIsExactlyOneInside)
{
    for (float aspect : {1.0f, 1.4f}) {
        const EnvelopeSpec e{4.0f, 1.0f, 20.0f, aspect, GaussianEnvelope, CircularShape};
        const Envelope got = envelopeOf(13, 13, e);
        int inside = 0;
        for (int j = 0; j < 13; ++j)
            for (int i = 0; i < 13; ++i) {
                const double x = i - 6, y = j - 6;
                const double t = 20.0 * std::numbers::pi / 180.0;
                const double u = x * std::cos(t) + y * std::sin(t), v = x * std::sin(t) - y * std::cos(t);
                // The limit is a little under 1 so that rounding on the ellipse cannot matter;
                // inside it the value must be exactly 1, without a tolerance.
                if ((u / 4.0) * (u / 4.0) + (v / (4.0 * aspect)) * (v / (4.0 * aspect)) < 0.999) {
                    EXPECT_EQ(got.at(i, j), 1.0f) << i << "," << j;
                    ++inside;
                }
            }
        // Guards against a loop that tests nothing. For aspect 1 there are 45 pixels closer than 4
        // to the centre, and the longer ellipse holds more.
        EXPECT_GT(inside, 40);
    }
}

TEST(EnvelopeElementTest, UnitAspectAndNearlyUnitAspectAgree)
{
    // 1.0 takes the radius plane, 1.0001 the rotated ellipse formulas.
    const EnvelopeSpec forms[] = {
        {4.5f, 0.0f, 35.0f, 1.0f, HardEdgeEnvelope, CircularShape},
        {0.0f, 2.0f, 35.0f, 1.0f, GaussianEnvelope, CircularShape},
        {3.0f, 2.0f, 35.0f, 1.0f, GaussianEnvelope, CircularShape},
    };
    for (const EnvelopeSpec& unit : forms) {
        EnvelopeSpec near = unit;
        // The hard edge can stand this change because no pixel is near it: squared radii are whole
        // numbers, and 4.5 squared is 20.25, so the closest pixels have 20 and fall on the same
        // side in both forms.
        near.aspectRatio = 1.0001f;
        const Envelope a = envelopeOf(17, 14, unit);
        const Envelope b = envelopeOf(17, 14, near);
        for (std::size_t k = 0; k < a.values.size(); ++k)
            ASSERT_NEAR(a.values[k], b.values[k], 2e-4) << "type " << unit.type << " R " << unit.radius << " at " << k;
    }
}

TEST(EnvelopeElementTest, DegenerateSizesGiveLimitsNotNaN)
{
    // A hard edge of radius 0 holds nothing.
    for (float aspect : {1.0f, 2.0f})
        for (int shape : {CircularShape, SquareShape}) {
            // Even the centre pixel is 0 here, unlike in the Gaussian cases below.
            const Envelope e = envelopeOf(9, 9, {0.0f, 0.0f, 0.0f, aspect, HardEdgeEnvelope, shape});
            for (float v : e.values)
                ASSERT_EQ(v, 0.0f);
        }
    // A Gaussian of sigma 0 is its hard-edge limit: 1 at zero distance, 0 elsewhere.
    struct Case {
        EnvelopeSpec spec;
        int onesExpected;  // pixels at zero distance
    };
    // Put straight into the exponent, sigma 0 gives 0 / 0 at the centre, hence the search for NaN.
    // With radius 2, distance zero means the whole disc: 9 pixels closer than 2 and the 4 at
    // exactly 2.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f, GaussianEnvelope, CircularShape}, 1},
        {{0.0f, 0.0f, 0.0f, 2.0f, GaussianEnvelope, CircularShape}, 1},
        {{0.0f, 0.0f, 0.0f, 1.0f, GaussianEnvelope, SquareShape}, 1},
        {{2.0f, 0.0f, 0.0f, 1.0f, GaussianEnvelope, CircularShape}, 9 + 4},  // r < 2, and the four at r = 2
    };
    for (const Case& c : cases) {
        const Envelope e = envelopeOf(9, 9, c.spec);
        int ones = 0;
        for (float v : e.values) {
            ASSERT_FALSE(std::isnan(v));
            ASSERT_TRUE(v == 0.0f || v == 1.0f) << v;
            ones += v == 1.0f;
        }
        EXPECT_EQ(ones, c.onesExpected) << "R " << c.spec.radius << " aspect " << c.spec.aspectRatio;
        // Together with a count of one, this fixes the single 1 to the centre of the 9 by 9 field.
        EXPECT_EQ(e.at(4, 4), 1.0f);
    }
}

TEST(EnvelopeElementTest, UnknownTypeWritesNothing)
{
    const std::unique_ptr<float[]> radius = makeRadiusPlane(5, 5);
    // No envelope reaches 7, so a single written pixel would show. The type 5 passed below matches
    // no known form.
    std::vector<float> destination(25, 7.0f);
    EnvelopeElement(destination.data(), radius.get(), 5, 5, 2.0f, 1.0f, 0.0f, 1.0f, 5, CircularShape);
    EXPECT_EQ(destination, std::vector<float>(25, 7.0f));
}

TEST(EnvelopeElementTest, OldFormAveragesTheSquareGaussian)
{
    const EnvelopeSpec square{0.0f, 2.0f, 30.0f, 1.5f, GaussianEnvelope, SquareShape};
    const Envelope got = envelopeOf(11, 12, square, true);
    // S is 2 * sigma * sigma = 8, and the 2.25 used below is the aspect ratio 1.5 squared.
    const double t = 30.0 * std::numbers::pi / 180.0, S = 8.0;
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 11; ++i) {
            const double x = i - 5, y = j - 6;
            const double u = x * std::cos(t) + y * std::sin(t), v = x * std::sin(t) - y * std::cos(t);
            // The old form takes the mean of the two one-dimensional Gaussians where the current
            // one multiplies them. Far out along u with v = 0 it therefore stays near 0.5 instead
            // of falling to 0.
            ASSERT_NEAR(got.at(i, j), (std::exp(-u * u / S) + std::exp(-v * v / (2.25 * S))) / 2.0, 2e-6);
        }
    // Every other form is the current one.
    const EnvelopeSpec circle{2.0f, 1.5f, 0.0f, 1.3f, GaussianEnvelope, CircularShape};
    EXPECT_EQ(envelopeOf(11, 12, circle, true).values, envelopeOf(11, 12, circle).values);
}

TEST(EnvelopeElementTest, MaskHoldsTheEnvelopeInPlaneZero)
{
    const ElementBuffer full = MaskElement(8, 7, 3.0f, 1.0f, 0.0f, 1.0f, 0, FullFieldEnvelope, CircularShape);
    ASSERT_TRUE(full);
    // A full field leaves plane 0 at 0 and sets plane 1 to 1 throughout, whatever radius and sigma
    // are passed.
    for (std::size_t k = 0; k < full.planeSize(); ++k) {
        ASSERT_EQ(full.plane(0)[k], 0.0f);
        ASSERT_EQ(full.plane(1)[k], 1.0f);
    }
    const EnvelopeSpec spec{3.0f, 1.0f, 10.0f, 1.2f, GaussianEnvelope, CircularShape};
    const ElementBuffer mask = MaskElement(8, 7, spec.radius, spec.sigma, spec.orientation, spec.aspectRatio, 1,
                                           spec.type, spec.shape);
    const Envelope expected = envelopeOf(8, 7, spec);
    // Exact equality holds the mask to the same arithmetic as a direct call with a radius plane of
    // the same 8 by 7 size.
    EXPECT_EQ(std::vector<float>(mask.plane(0), mask.plane(0) + mask.planeSize()), expected.values);
}

TEST(EnvelopeElementTest, BadArgumentsAreRefusedAndLogged)
{
    // One capture collects the lines of the refused calls, so the log can be searched after them.
    // The message names the function that was called, EnvelopeElement or MaskElement.
    LogCapture log;
    std::vector<float> destination(4);
    const std::unique_ptr<float[]> radius = makeRadiusPlane(2, 2);
    EXPECT_EQ(EnvelopeElement(destination.data(), radius.get(), 0, 2, 1, 1, 0, 1, GaussianEnvelope, 1), nullptr);
    EXPECT_EQ(EnvelopeElement(nullptr, radius.get(), 2, 2, 1, 1, 0, 1, GaussianEnvelope, 1), nullptr);
    EXPECT_FALSE(MaskElement(-3, 4, 1, 1, 0, 1, 0, GaussianEnvelope, 1));
    EXPECT_TRUE(log.contains(QStringLiteral("Error in EnvelopeElement: invalid element size 0 x 2")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error in MaskElement: invalid element size -3 x 4")));
}
