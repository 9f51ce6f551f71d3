// The plate editor's preview painted on the processor: disks in the target and ground colours of a
// light/dark luminance plate, the background-modulated colours of a light/dark contrast plate, an
// unseen plate for the other colour types, text figures upright, and the warning flags.

#include "stimuli/plates/PlatePreview.h"

#include "model/parameters/ColourPreview.h"
#include "model/colour/ColourSpaces.h"
#include "model/values/ValueStrings.h"
#include "support/stimuli/PreviewFixture.h"
#include "stimuli/previews/PreviewInputs.h"

#include <cmath>
#include <cstdlib>

namespace tp {
namespace {

constexpr int kSize = 200;

Dictionary rgb(const char* v1, const char* v2, const char* v3)
{
    return Dictionary{{"Name", "RGB"}, {"Val1", v1}, {"Val2", v2}, {"Val3", v3}};
}

// A plate of 6 degrees with a Landolt C of 3 degrees, red target on green ground.
const Dictionary kPlate{{"ContrastLuminanceType", "Light Luminance"},
                        {"LightLuminance", "20"},
                        {"DarkLuminance", "15"},
                        {"LightLuminanceColorSpace", rgb("1", "0", "0")},
                        {"DarkLuminanceColorSpace", rgb("0", "1", "0")},
                        {"LightContrast", "40"},
                        {"DarkContrast", "20"},
                        {"LightContrastColorSpace", rgb("1", "1", "1")},
                        {"DarkContrastColorSpace", rgb("1", "1", "1")},
                        {"GroundSize", "6"},
                        {"TargetSize", "3"},
                        {"GroundVar", "0"},
                        {"TargetVar", "0"},
                        {"Target", "Landolt-C"},
                        {"Background", "Disk"},
                        {"Duration", "1"}};

const RGBAColor kGrey{0.5, 0.5, 0.5, 1.0};

QColor colourOf(const float* c)
{
    return QColor::fromRgbF(std::clamp(c[0], 0.0f, 1.0f), std::clamp(c[1], 0.0f, 1.0f), std::clamp(c[2], 0.0f, 1.0f));
}

class PlatePreviewTest : public test::PreviewTest {
protected:
    QImage draw(const Dictionary& properties, long* flags = nullptr)
    {
        srandom(5);
        return createIshiharaStimulusPreview(kSize, 1.0f, properties, flags, target, ground, &type, kGrey);
    }

    // Pixels of exactly this colour, and their mean distance from the centre and mean height (y up).
    struct Coverage {
        int count = 0;
        double meanDistance = 0.0;
        double meanHeight = 0.0;
    };
    static Coverage coverage(const QImage& picture, const QColor& colour)
    {
        Coverage c;
        for (int row = 0; row < picture.height(); ++row)
            for (int column = 0; column < picture.width(); ++column)
                if (picture.pixelColor(column, row).rgb() == colour.rgb()) {
                    const double x = column + 0.5 - kSize / 2.0, y = kSize / 2.0 - row - 0.5;
                    ++c.count;
                    c.meanDistance += std::hypot(x, y);
                    c.meanHeight += y;
                }
        if (c.count) {
            c.meanDistance /= c.count;
            c.meanHeight /= c.count;
        }
        return c;
    }

    float target[4] = {};
    float ground[4] = {};
    long type = 0;
};

TEST_F(PlatePreviewTest, LuminancePlatesShowTargetAndGroundColours)
{
    long flags = 0;
    const QImage picture = draw(kPlate, &flags);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(type, LightDarkLuminanceType);
    const Coverage ring = coverage(picture, colourOf(target));
    const Coverage field = coverage(picture, colourOf(ground));
    EXPECT_GT(ring.count, 300);
    EXPECT_GT(field.count, 3000);
    // The Landolt C of 100 preview pixels: a ring between 30 and 50 pixels from the centre.
    EXPECT_GT(ring.meanDistance, 30.0);
    EXPECT_LT(ring.meanDistance, 50.0);
    EXPECT_EQ(picture.pixelColor(1, 1).rgb(), kGrey.toQColor().rgb()) << "the corner stays background";
}

TEST_F(PlatePreviewTest, ContrastPlatesModulateTheBackgroundWithoutShades)
{
    Dictionary properties = with(kPlate, {{"ContrastLuminanceType", "Light Contrast"}, {"GroundVar", "30"},
                                          {"TargetVar", "30"}});
    const QImage picture = draw(properties);
    EXPECT_EQ(type, LightDarkContrastType);
    const float modulated[2][3] = {{(target[0] + 1.0f) * 0.5f, (target[1] + 1.0f) * 0.5f, (target[2] + 1.0f) * 0.5f},
                                   {(ground[0] + 1.0f) * 0.5f, (ground[1] + 1.0f) * 0.5f, (ground[2] + 1.0f) * 0.5f}};
    // Whatever the variation, each kind of disk has one colour.
    EXPECT_GT(coverage(picture, colourOf(modulated[0])).count, 300);
    EXPECT_GT(coverage(picture, colourOf(modulated[1])).count, 3000);
}

TEST_F(PlatePreviewTest, OtherColourTypesLeaveThePlateUnseen)
{
    for (const char* kind : {"Luminance", "Contrast"}) {
        const QImage picture = draw(with(kPlate, {{"ContrastLuminanceType", kind}}));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(coverage(picture, kGrey.toQColor()).count, kSize * kSize) << kind;
    }
}

TEST_F(PlatePreviewTest, TextFiguresStandUpright)
{
    const QImage picture = draw(with(kPlate, {{"Target", "Custom"}, {"CustomSymbols", "T"}, {"TargetSize", "5"}}));
    const Coverage figure = coverage(picture, colourOf(target));
    ASSERT_GT(figure.count, 300);
    // The bar of a T lies above its middle.
    EXPECT_GT(figure.meanHeight, 4.0);
}

TEST_F(PlatePreviewTest, FlagsTellOfColoursBeyondTheDisplayAndOfNoPicture)
{
    long flags = 0;
    EXPECT_FALSE(draw(kPlate, &flags).isNull());
    flags = 0;
    srandom(5);
    EXPECT_TRUE(createIshiharaStimulusPreview(0, 1.0f, kPlate, &flags, target, ground, &type, kGrey).isNull());
    EXPECT_EQ(flags & PreviewNotGenerated, PreviewNotGenerated);
    flags = 0;
    draw(with(kPlate, {{"LightLuminance", "90"}}), &flags);
    EXPECT_EQ(flags & ColourPreviewClipped, ColourPreviewClipped);
}

}  // namespace
}  // namespace tp
