/*
 * A shape drawn over a plain background is checked by sampling single pixels at places worked out
 * from its geometry. The tests start from one grey square and change its sides, orientation,
 * drawing mode or colour. Sample positions are offsets from the centre in units of the shape's
 * radius, with y pointing up, and the helpers of the fixture turn them into image pixels. Most
 * checks ask only whether a pixel differs from the black background; the colour test reads the
 * channels themselves.
 */
#include "stimuli/previews/ShapePreview.h"

#include "model/colour/ColourSpaces.h"
#include "model/values/ValueStrings.h"
#include "stimuli/previews/PreviewInputs.h"
#include "support/stimuli/PreviewFixture.h"

#include <cmath>

using namespace tp;

namespace {

// A grey square of radius 1.2 degrees (about 20 pixels at scale 0.5) drawn over black.
const Dictionary kSquare = tp::test::greyLuminance(
    "50", {{QStringLiteral("ShapeType"), QStringLiteral("Regular Polygon")},
           {QStringLiteral("NbSides"), QStringLiteral("4")},
           {QStringLiteral("RadiusSizeMode"), QStringLiteral("Radius")},
           {QStringLiteral("Radius"), QStringLiteral("[DURATION]*0.6")},
           {QStringLiteral("SideSize"), QStringLiteral("5")},
           {QStringLiteral("Orientation"), QStringLiteral("45")},
           {QStringLiteral("AspectRatio"), QStringLiteral("1")},
           {QStringLiteral("ShapeMode"), QStringLiteral("Fill")},
           {QStringLiteral("ShapeModeSize"), QStringLiteral("6")},
           {QStringLiteral("StippledPattern"), QStringLiteral("1111111111111111")},
           {QStringLiteral("StippledScale"), QStringLiteral("1")},
           {QStringLiteral("Duration"), QStringLiteral("2")}});

// Large enough for the widest case: the radius is about 20 pixels, and a sample at 2.2 radii lies
// about 44 from the centre, still within the 48 available. A larger shape or scale would make the
// samples fall outside the picture.
constexpr int kSize = 96;
constexpr float kScale = 0.5f;
const RGBAColor kBlack{0, 0, 0, 1};

class ShapePreviewTest : public tp::test::PreviewTest {
protected:
    // Drops the colours and kind that the call reports. A test that needs them has to call
    // createShapeStimulusPreview itself.
    static QImage draw(const Dictionary& properties, long* flags = nullptr, const RGBAColor& background = kBlack)
    {
        float light[4] = {};
        float dark[4] = {};
        long kind = 0;
        return createShapeStimulusPreview(kSize, kScale, properties, flags, light, dark, &kind, background);
    }

    // The radius in preview pixels.
    static double R() { return pixels(1.2f, kScale); }

    // The colour at (dx, dy) pixels from the centre, y up.
    static QColor at(const QImage& picture, double dx, double dy)
    {
        // Image rows run downwards, so dy is subtracted. Offset (0, 0) gives pixel (48, 48), and
        // floor keeps negative offsets from being rounded towards the centre.
        return picture.pixelColor(int(std::floor(kSize / 2 + dx)), int(std::floor(kSize / 2 - dy)));
    }
    // Works only over the black default background and for shapes that are not black themselves.
    static bool drawn(const QImage& picture, double dx, double dy) { return at(picture, dx, dy) != Qt::black; }
};

}  // namespace

TEST_F(ShapePreviewTest, PolygonsStandAsOrientedAndStretched)
{
    const double r = R();
    // Half the side of the square whose corners lie at distance r, about 14 pixels for a radius of
    // 20.
    const double half = r / std::sqrt(2.0);
    struct Case {
        const char* sides;
        const char* orientation;
        const char* aspect;
        // Points that must be drawn and points that must stay background, as offsets from the
        // centre.
        std::vector<std::pair<double, double>> inside;
        std::vector<std::pair<double, double>> outside;
    };
    // The points tell similar shapes apart. (0.6 r, 0.6 r) is inside the square's circle but
    // outside the diamond, where |x| + |y| must not exceed r. With aspect 2 the point at 1.7 r on
    // the x axis is reached only if the stretch follows the rotation by 90; the other order would
    // lengthen the y axis. Two sides enclose nothing, so even the centre stays background.
    const Case cases[] = {
        // A diamond: its corners on the axes.
        {"4", "0", "1", {{0.85 * r, 0}, {0, -0.85 * r}}, {{0.6 * r, 0.6 * r}, {1.1 * r, 0}}},
        // A square with its sides on the axes.
        {"4", "45", "1", {{0.9 * half, 0.9 * half}, {-0.9 * half, 0.5 * half}}, {{0.85 * r, 0}, {1.1 * half, 0}}},
        // Stretched along the picture's x axis, after the rotation.
        {"4", "90", "2", {{1.7 * r, 0}, {0, 0.85 * r}}, {{0, 1.15 * r}, {2.2 * r, 0}}},
        // Rotation runs counterclockwise, as on the display: a triangle turned by 90 points up.
        {"3", "90", "1", {{0, 0.9 * r}}, {{0, -0.9 * r}}},
        {"2", "0", "1", {}, {{0, 0}, {0.5 * r, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sides) + " sides at " + c.orientation + ", aspect " + c.aspect);
        const QImage picture = draw(with(kSquare, {{QStringLiteral("NbSides"), c.sides},
                                                   {QStringLiteral("Orientation"), c.orientation},
                                                   {QStringLiteral("AspectRatio"), c.aspect}}));
        ASSERT_EQ(picture.size(), QSize(kSize, kSize));
        EXPECT_EQ(picture.format(), QImage::Format_RGBA8888);
        for (const auto& [dx, dy] : c.inside)
            EXPECT_TRUE(drawn(picture, dx, dy)) << dx << ", " << dy;
        for (const auto& [dx, dy] : c.outside)
            EXPECT_FALSE(drawn(picture, dx, dy)) << dx << ", " << dy;
    }
    // The side length of a hexagon is its radius.
    EXPECT_EQ(draw(with(kSquare, {{QStringLiteral("NbSides"), "6"}, {QStringLiteral("Radius"), "1"}})),
              draw(with(kSquare, {{QStringLiteral("NbSides"), "6"}, {QStringLiteral("RadiusSizeMode"), "Side Size"},
                                  {QStringLiteral("SideSize"), "1"}})));
}

// Three samples separate the modes: the centre is drawn only when filled, the side's middle only
// by a fill or a line, and the corner also by points.
TEST_F(ShapePreviewTest, DrawingModesMarkTheirPlaces)
{
    const double half = R() / std::sqrt(2.0);
    struct Case {
        const char* mode;
        const char* pattern;
        bool centre;
        bool corner;
        bool sideMiddle;
    };
    // The pattern "0" would blank a stippled line, yet Fill, Lines and Points still draw, so they
    // do not use it. A stippled line with no bits set draws nothing, and neither does an unknown
    // mode.
    const Case cases[] = {
        {"Fill", "0", true, true, true},
        {"Lines", "0", false, true, true},
        {"Points", "0", false, true, false},
        {"Stippled Lines", "1111111111111111", false, true, true},
        {"Stippled Lines", "0000000000000000", false, false, false},
        {"Sparkles", "0", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.pattern);
        const QImage picture = draw(with(kSquare, {{QStringLiteral("ShapeMode"), c.mode},
                                                   {QStringLiteral("StippledPattern"), c.pattern}}));
        EXPECT_EQ(drawn(picture, 0.5, 0.5), c.centre);
        // Just inside the corner and the middle of the right side: within half the 3-pixel line.
        EXPECT_EQ(drawn(picture, half - 0.5, half - 0.5), c.corner);
        EXPECT_EQ(drawn(picture, half - 0.5, 0.5), c.sideMiddle);
    }
    // Uses the size and format of the preview, since QImage treats pictures of different formats
    // as unequal. Comparing whole images shows that an unknown shape leaves every pixel untouched.
    QImage background(kSize, kSize, QImage::Format_RGBA8888);
    background.fill(Qt::black);
    EXPECT_EQ(draw(with(kSquare, {{QStringLiteral("ShapeType"), "Star"}})), background);
}

TEST_F(ShapePreviewTest, ColourFollowsTheColourKind)
{
    // Three different channels, so that a mixed-up channel or a replaced background would show.
    const RGBAColor background{0.4, 0.2, 0.1, 1.0};
    QImage picture = draw(kSquare, nullptr, background);
    // One step of an 8-bit channel is the closest match to expect after rounding.
    EXPECT_NEAR(at(picture, 0, 0).redF(), 0.5, 1.0 / 255);
    EXPECT_NEAR(at(picture, 0, 0).blueF(), 0.5, 1.0 / 255);
    // The square reaches only about 0.71 radii along each axis, so this point shows the
    // background.
    EXPECT_NEAR(at(picture, 0.95 * R(), 0.95 * R()).redF(), 0.4, 1.0 / 255);

    // A contrast modulates the background: RGB contrasts of 50 %, 0 and -50 %.
    const Dictionary contrast = with(
        kSquare, {{QStringLiteral("ContrastLuminanceType"), "Contrast"},
                  {QStringLiteral("Contrast"), "50"},
                  {QStringLiteral("ContrastColorSpace"), Dictionary{{QStringLiteral("Name"), QStringLiteral("RGB")},
                                                                    {QStringLiteral("Val1"), QStringLiteral("1")},
                                                                    {QStringLiteral("Val2"), QStringLiteral("1")},
                                                                    {QStringLiteral("Val3"), QStringLiteral("1")}}}});
    float light[4] = {};
    float dark[4] = {};
    long kind = 0;
    long flags = 0;
    // Called directly because the expected colour is computed from the light contrast that the
    // call reports.
    picture = createShapeStimulusPreview(kSize, kScale, contrast, &flags, light, dark, &kind, background);
    // The pixel formula below holds only for a contrast, so another kind stops the test here.
    ASSERT_EQ(kind, ContrastType);
    ASSERT_EQ(flags & 8, 0);
    const QColor centre = at(picture, 0, 0);
    // Each channel is the background times one plus its contrast: a contrast of 0.5 would raise
    // red from 0.4 to 0.6, and 0 would leave it alone.
    EXPECT_NEAR(centre.redF(), 0.4 * (1 + light[0]), 1.0 / 255);
    EXPECT_NEAR(centre.greenF(), 0.2 * (1 + light[1]), 1.0 / 255);
    EXPECT_NEAR(centre.blueF(), 0.1 * (1 + light[2]), 1.0 / 255);

    // Light and dark contrasts, custom colours and colours that cannot be converted draw white.
    for (const char* type : {"Light Contrast", "Dark Contrast", "Custom"}) {
        picture = draw(with(kSquare, {{QStringLiteral("ContrastLuminanceType"), type}}), nullptr, background);
        EXPECT_EQ(at(picture, 0, 0), QColor(Qt::white)) << type;
    }
}
