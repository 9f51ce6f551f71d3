/*
 * Exercises the preview of a stimulus defined by a user's expression. Properties and a list of
 * named parameters go in, and an image, its size, flags and an error text come out. The tests
 * cover the conversion of parameters to preview units, the size of spectrum previews and the
 * message given for each kind of failure. The last one carries an image on to a bitmap to check
 * its orientation.
 */
#include "stimuli/previews/CustomPreview.h"

#include "model/colour/ColourSpaces.h"
#include "model/colour/PreviewImages.h"
#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "stimuli/expression/CustomElement.h"
#include "stimuli/previews/PreviewInputs.h"
#include "support/stimuli/PreviewFixture.h"

using namespace tp;

namespace {

// A plain ramp along x, so a sample reveals directly which coordinate and which converted sf
// produced it.
const Dictionary kRamp = tp::test::greyLuminance("50", {{QStringLiteral("Expression"), QStringLiteral("z = x * sf")},
                                                        {QStringLiteral("Duration"), QStringLiteral("2")}});

Dictionary parameter(const char* name, const char* unit, const char* value)
{
    return tp::test::parameterEntry(name, unit, QString::fromLatin1(value));
}

class CustomPreviewTest : public tp::test::PreviewTest {
protected:
    // The size of -1 and the text "untouched" are markers: a test that finds something else knows
    // the preview wrote to them. A success has to replace the text with a null string.
    struct Preview {
        ElementBuffer image;
        long flags = 0;
        long kind = 0;
        float size = -1.0f;
        QString error = QStringLiteral("untouched");
    };

    static Preview preview(const Dictionary& properties, const Array& params, long mode = PreviewImage)
    {
        Preview p;
        float light[4] = {};
        float dark[4] = {};
        p.image = createCustomStimulusPreview(16, 0.5f, properties, &p.flags, light, dark, &p.kind, &p.size, params,
                                              mode, &p.error);
        return p;
    }

    // Does its own step first and the base class's last, the reverse of the usual order for
    // setting up.
    void TearDown() override
    {
        (void)CustomElementVect();
        PreviewTest::TearDown();
    }
};

// A "size" that is not a plain value stays text; the programs below do not use it.
const Array kParams{parameter("size", "Spatial (deg)", "[DURATION]/4"), parameter("sf", "1/Spatial (cpd)", "2")};

}  // namespace

TEST_F(CustomPreviewTest, ImageInPreviewUnits)
{
    const Array params{parameter("size", "Spatial (deg)", "1"), parameter("sf", "1/Spatial (cpd)", "2")};
    const Preview p = preview(kRamp, params);
    ASSERT_TRUE(p.image);
    EXPECT_TRUE(p.error.isNull());
    EXPECT_EQ(p.kind, LuminanceType);
    EXPECT_EQ(p.flags & PreviewNotGenerated, 0);
    EXPECT_NEAR(p.size, pixels(1.0f, 0.5f), 1e-4);
    // Two cycles per degree is one cycle per half degree, so in pixels sf becomes 1 / pixels(0.5).
    const float perPixel = 1.0f / pixels(0.5f, 0.5f);
    // On 16 pixels x runs from -8 to 7, not symmetrically about zero, so the first and last
    // samples are -8 and 7 times the converted sf.
    EXPECT_NEAR(p.image.at(0, 0, 3), -8 * perPixel, 1e-5);
    EXPECT_NEAR(p.image.at(0, 15, 3), 7 * perPixel, 1e-5);
}

TEST_F(CustomPreviewTest, SpectrumPreviewsFillThePreview)
{
    const Array params{parameter("size", "Spatial (deg)", "0.5"), parameter("sf", "Unitless", "1")};
    const Preview p = preview(kRamp, params, PreviewMagnitudeSpectrum);
    ASSERT_TRUE(p.image);
    // A spectrum takes the full 16 pixels of the preview, whatever the "size" parameter of 0.5
    // degrees says.
    EXPECT_NEAR(p.size, 16.0f, 1e-3);
}

TEST_F(CustomPreviewTest, FailuresGiveTheFieldItsMessage)
{
    struct Case {
        const char* expression;
        Array params;
        const char* message;
    };
    // One case each for a program that cannot be evaluated, one that never assigns z, and a
    // parameter whose image file cannot be read.
    const Case cases[] = {
        {"z = x * nosuch", kParams, "Unknown variable: nosuch"},
        {"zr = x", kParams, "No valid output variable: z"},
        {"z = pic", Array{parameter("pic", "Image File", "/no/such/picture.png")}, "Failed to load image file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        setEvaluationError(3);  // an error left by an earlier program is not this preview's
        const Preview p = preview(with(kRamp, {{QStringLiteral("Expression"), c.expression}}), c.params);
        EXPECT_FALSE(p.image);
        EXPECT_EQ(p.error, QString::fromLatin1(c.message));
        EXPECT_NE(p.flags & PreviewNotGenerated, 0);
    }
}

TEST_F(CustomPreviewTest, EditorPictureShowsTheImageUpright)
{
    // z runs from 0 on the bottom row (y = -8) to 1 on the top row (y = 7) of a 50 % grey.
    const Array params{parameter("size", "Spatial (deg)", "1")};
    const Dictionary properties = with(kRamp, {{QStringLiteral("Expression"), QStringLiteral("z = (y + 8) / 15")}});
    float light[4] = {};
    float dark[4] = {};
    long kind = 0;
    const ElementBuffer image = createCustomStimulusPreview(16, 0.5f, properties, nullptr, light, dark, &kind,
                                                            nullptr, params, PreviewImage, nullptr);
    ASSERT_TRUE(image);
    // The background is 0.2, about 51 of 255, so neither of the levels expected below can be
    // mistaken for it.
    const float background[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const QImage picture = chromaticPreviewBitmap(image.data(), int(kind), light, dark, background, 16, 16);
    // Row 0 of a QImage is the top one, where z is 1: half of 255 is 127.5, which becomes 128. An
    // image drawn upside down would have 0 here and 128 in row 15.
    EXPECT_EQ(picture.pixelColor(5, 0).red(), 128);
    EXPECT_EQ(picture.pixelColor(5, 15).red(), 0);
}
