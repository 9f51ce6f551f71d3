/*
 * Checks linear, radial and angular gratings against cosine formulas in double precision. Each
 * element has two planes: plane 0 is the carrier already multiplied by the envelope, and plane 1
 * is the envelope itself. Full-field helpers set the envelope to 1, which leaves the bare carrier
 * in plane 0 for comparison. Later tests follow the per-thread caches of coordinate planes through
 * their counters, always as differences, because earlier calls on the same thread may already have
 * filled them.
 */
#include "stimuli/generators/CoordinatePlanes.h"
#include "stimuli/generators/EnvelopeElement.h"
#include "stimuli/generators/GratingElement.h"

#include "model/files/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

using namespace tp;

namespace {

constexpr double kPi = std::numbers::pi;

// Copies one plane into a vector, so that whole planes can be compared with == and outlive their
// element.
std::vector<float> planeOf(const ElementBuffer& element, int index)
{
    return std::vector<float>(element.plane(index), element.plane(index) + element.planeSize());
}

ElementBuffer fullFieldGrating(int w, int h, float frequency, float orientation, float phase, int wave = SinusoidalWave)
{
    return GratingElement(w, h, frequency, orientation, phase, 0, 0, 0, 1, wave, FullFieldEnvelope, CircularShape);
}

// The last argument picks the carrier: 1 gives rings that follow the distance from the centre, 0
// gives spokes that follow the angle.
ElementBuffer fullFieldRadial(int w, int h, float frequency, float phase, int radial)
{
    return RadialAngularElement(w, h, frequency, phase, 0, 0, 0, 1, SinusoidalWave, FullFieldEnvelope,
                                CircularShape, radial);
}

}  // namespace

TEST(GratingElementTest, LinearGratingFollowsItsClosedForm)
{
    struct Case {
        int w, h;
        float frequency, orientation, phase;
    };
    // The cases mix odd and even sizes, a non-square element, a negative orientation and a phase
    // beyond 180 degrees.
    const Case cases[] = {{9, 9, 0.1f, 0.0f, 0.0f}, {10, 7, 0.23f, 30.0f, 45.0f}, {16, 16, 0.05f, -120.0f, 200.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " orientation " << c.orientation);
        const ElementBuffer g = fullFieldGrating(c.w, c.h, c.frequency, c.orientation, c.phase);
        ASSERT_TRUE(g);
        // The carrier varies at right angles to the orientation: for orientation 0 the direction
        // is 90 degrees, so the cosine term drops out and the phase advances with y.
        const double direction = (c.orientation + 90.0) * kPi / 180.0;
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i) {
                // Integer division sets the centre: a width of 10 has x = 0 at column 5 and runs
                // from -5 to 4.
                const double x = i - c.w / 2, y = j - c.h / 2;
                const double a = (x * std::cos(direction) + y * std::sin(direction)) * 2.0 * kPi * c.frequency
                                 + c.phase * kPi / 180.0;
                ASSERT_NEAR(g.at(0, i, j), std::cos(a), 1e-5) << i << "," << j;
                ASSERT_EQ(g.at(1, i, j), 1.0f) << "a full field's envelope is 1";
            }
    }
    // Orientation 0 varies along y only (up to the rounding of cos 90 degrees in single precision).
    const ElementBuffer vertical = fullFieldGrating(12, 5, 0.2f, 0.0f, 10.0f);
    for (int j = 0; j < 5; ++j)
        for (int i = 1; i < 12; ++i)
            ASSERT_NEAR(vertical.at(0, i, j), vertical.at(0, 0, j), 1e-6);
}

TEST(GratingElementTest, RadialAndAngularGratingsFollowTheirClosedForms)
{
    // The frequency is 0.15 cycles per pixel of distance for the rings, but 4 cycles per full turn
    // for the spokes.
    const ElementBuffer radial = fullFieldRadial(12, 9, 0.15f, 30.0f, 1);
    const ElementBuffer angular = fullFieldRadial(12, 9, 4.0f, 30.0f, 0);
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 12; ++i) {
            const double x = i - 6, y = j - 4;
            ASSERT_NEAR(radial.at(0, i, j), std::cos(std::hypot(x, y) * 2.0 * kPi * 0.15 + kPi / 6.0), 1e-5);
            ASSERT_NEAR(angular.at(0, i, j), std::cos(4.0 * std::atan2(y, x) + kPi / 6.0), 2e-6);
        }
}

TEST(GratingElementTest, CentreOfAnOddElementIsTheCosineOfThePhase)
{
    for (float phase : {0.0f, 37.0f, -90.0f, 180.0f})
        for (int radial : {1, 0}) {
            // Pixel (5, 3) is the centre of an 11 x 7 element. Distance and angle are both 0
            // there, which leaves the phase as the whole argument.
            const ElementBuffer g = fullFieldRadial(11, 7, radial ? 0.3f : 6.0f, phase, radial);
            EXPECT_NEAR(g.at(0, 5, 3), std::cos(phase * kPi / 180.0), 2e-7)
                << "phase " << phase << " radial " << radial;
        }
}

TEST(GratingElementTest, AngularFrequencyIsRoundedToWholeCycles)
{
    // Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3. A fractional number of
    // cycles would leave a jump where the angle wraps round. Equality is exact because both calls
    // must end up with the same frequency.
    const std::pair<float, float> cases[] = {{2.5f, 3.0f}, {-2.5f, -3.0f}, {4.4f, 4.0f}, {4.6f, 5.0f}};
    for (const auto& [given, used] : cases)
        EXPECT_EQ(planeOf(fullFieldRadial(10, 10, given, 20.0f, 0), 0),
                  planeOf(fullFieldRadial(10, 10, used, 20.0f, 0), 0))
            << given;
}

TEST(GratingElementTest, SquareWaveIsTheSignOfTheCarrier)
{
    const ElementBuffer sine = fullFieldGrating(13, 13, 0.11f, 25.0f, 10.0f);
    const ElementBuffer square = fullFieldGrating(13, 13, 0.11f, 25.0f, 10.0f, SquareWave);
    // A carrier of exactly 0 counts as -1, so the wave has just two values.
    for (std::size_t k = 0; k < sine.planeSize(); ++k)
        ASSERT_EQ(square.plane(0)[k], sine.plane(0)[k] > 0.0f ? 1.0f : -1.0f);
}

TEST(GratingElementTest, EnvelopeWindowsTheCarrier)
{
    const EnvelopeSpec e{2.0f, 1.5f, 30.0f, 1.3f, GaussianEnvelope, CircularShape};
    const std::unique_ptr<float[]> radius = makeRadiusPlane(14, 11);
    std::vector<float> envelope(14 * 11);
    // The envelope is also made directly from a radius plane, which gives the gratings an
    // independent plane to match bit for bit.
    EnvelopeElement(envelope.data(), radius.get(), 14, 11, e.radius, e.sigma, e.orientation, e.aspectRatio, e.type,
                    e.shape);

    const ElementBuffer carrier = fullFieldGrating(14, 11, 0.1f, 15.0f, 0.0f);
    const ElementBuffer grating = GratingElement(14, 11, 0.1f, 15.0f, 0.0f, e.radius, e.sigma, e.orientation,
                                                 e.aspectRatio, SinusoidalWave, e.type, e.shape);
    const ElementBuffer radialCarrier = fullFieldRadial(14, 11, 0.1f, 0.0f, 1);
    const ElementBuffer radial = RadialAngularElement(14, 11, 0.1f, 0.0f, e.radius, e.sigma, e.orientation,
                                                      e.aspectRatio, SinusoidalWave, e.type, e.shape, 1);
    EXPECT_EQ(planeOf(grating, 1), envelope);
    EXPECT_EQ(planeOf(radial, 1), envelope);
    for (std::size_t k = 0; k < envelope.size(); ++k) {
        // Exact equality holds because the grating must be one single-precision product of carrier
        // and envelope, with no further rounding.
        ASSERT_EQ(grating.plane(0)[k], carrier.plane(0)[k] * envelope[k]);
        ASSERT_EQ(radial.plane(0)[k], radialCarrier.plane(0)[k] * envelope[k]);
    }
}

TEST(GratingElementTest, CoordinatePlanesAreReusedWhileTheSizeStays)
{
    const CoordinatePlaneCache& linear = detail::gratingElementPlanes();
    GratingElement(20, 20, 0.1f, 0, 0, 5, 2, 0, 1, 0, GaussianEnvelope, 1);
    const int afterFirst = linear.planesMade();
    // Frequency, orientation and envelope type all change here, but the size does not, so the
    // coordinate plane is kept. Widening to 21 in the next call costs exactly one new plane.
    GratingElement(20, 20, 0.2f, 10, 0, 4, 1, 0, 1, 0, HardEdgeEnvelope, 1);
    EXPECT_EQ(linear.planesMade(), afterFirst);
    GratingElement(21, 20, 0.2f, 10, 0, 4, 1, 0, 1, 0, HardEdgeEnvelope, 1);
    EXPECT_EQ(linear.planesMade(), afterFirst + 1);

    // A radial grating drops the angle plane, so the next angular one makes it again.
    const CoordinatePlaneCache& planes = detail::radialAngularElementPlanes();
    const ElementBuffer first = fullFieldRadial(24, 24, 3.0f, 0.0f, 0);
    // Read after the first call, which may or may not have had to make planes.
    const int made = planes.planesMade();
    fullFieldRadial(24, 24, 3.0f, 0.0f, 0);
    EXPECT_EQ(planes.planesMade(), made);
    RadialAngularElement(24, 24, 0.1f, 0.0f, 5, 2, 0, 1, 0, GaussianEnvelope, 1, 1);
    const int afterRadial = planes.planesMade();
    const ElementBuffer again = fullFieldRadial(24, 24, 3.0f, 0.0f, 0);
    EXPECT_EQ(planes.planesMade(), afterRadial + 1);
    EXPECT_EQ(planeOf(again, 0), planeOf(first, 0));
}

TEST(GratingElementTest, EachThreadKeepsItsOwnPlanes)
{
    const auto windowed = [](int side) {
        return GratingElement(side, side, 0.1f, 0, 0, 5, 2, 0, 1, 0, GaussianEnvelope, CircularShape);
    };
    const CoordinatePlaneCache& mine = detail::gratingElementPlanes();
    const ElementBuffer before = windowed(30);
    const int made = mine.planesMade();
    // Joining at once keeps the captured references valid and makes sure the other thread's
    // 31-pixel call is over before this thread asks for 30 again. With a shared cache that last
    // call would have to make its plane anew.
    std::thread([&] {
        windowed(31);
        EXPECT_NE(&detail::gratingElementPlanes(), &mine);
    }).join();
    const ElementBuffer after = windowed(30);
    EXPECT_EQ(mine.planesMade(), made) << "another thread's size did not replace this thread's plane";
    EXPECT_EQ(planeOf(after, 1), planeOf(before, 1));
}

TEST(GratingElementTest, InvalidSizesGiveNullAndALogLine)
{
    LogCapture log;
    EXPECT_FALSE(GratingElement(0, 10, 0.1f, 0, 0, 1, 1, 0, 1, 0, GaussianEnvelope, 1));
    EXPECT_FALSE(RadialAngularElement(10, -1, 0.1f, 0, 1, 1, 0, 1, 0, GaussianEnvelope, 1, 1));
    // The message gives the width first and then the height, as they were passed.
    EXPECT_TRUE(log.contains(QStringLiteral("Error in GratingElement: invalid element size 0 x 10")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error in RadialAngularElement: invalid element size 10 x -1")));
}
