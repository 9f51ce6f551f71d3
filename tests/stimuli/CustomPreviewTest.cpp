/*
 * Runs createCustomStimulusPreview on small expression stimuli and checks what it hands back. Each
 * test pairs the shared kRamp properties, or a copy with another expression, with an array of
 * named parameters, and the fixture's preview() gathers the image and the output arguments into
 * one struct. Two tests read the size of a finished preview, one of them the ramp's values too;
 * the last expects no image, a message and the not-generated flag.
 */
#include "stimuli/previews/CustomPreview.h"

#include "model/colour/ColourSpaces.h"
#include "model/expression/ExpressionEval.h"
#include "model/expression/VectorExpression.h"
#include "stimuli/expression/CustomElement.h"
#include "stimuli/previews/PreviewInputs.h"
#include "stimuli/PreviewFixture.h"

using namespace tp;

namespace {

// The expression needs sf, which is not a property here: a test that keeps this expression must
// supply it among the parameters.
const Dictionary kRamp{
    {QStringLiteral("Expression"), QStringLiteral("z = x * sf")},
    {QStringLiteral("Duration"), QStringLiteral("2")},
    {QStringLiteral("ContrastLuminanceType"), QStringLiteral("Luminance")},
    {QStringLiteral("Luminance"), QStringLiteral("50")},
    {QStringLiteral("LuminanceColorSpace"), Dictionary{{QStringLiteral("Name"), QStringLiteral("RGB")},
                                                       {QStringLiteral("Val1"), QStringLiteral("1")},
                                                       {QStringLiteral("Val2"), QStringLiteral("1")},
                                                       {QStringLiteral("Val3"), QStringLiteral("1")}}},
};

// The value is passed as text, so it can hold an expression such as [DURATION]/4 as well as a
// number.
Dictionary parameter(const char* name, const char* unit, const char* value)
{
    return Dictionary{{QStringLiteral("varName"), QString::fromLatin1(name)},
                      {QStringLiteral("unitName"), QString::fromLatin1(unit)},
                      {QStringLiteral("valueName"), QString::fromLatin1(value)}};
}

class CustomPreviewTest : public tp::test::PreviewTest {
protected:
    // The starting values differ from what a successful call must leave, so an output that was
    // never written fails the checks: the error, for one, has to go from "untouched" to null.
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
    // At 2 cycles per degree one cycle spans half a degree, so z grows by 1 / pixels(0.5 degrees)
    // per pixel. The 16 columns run from x = -8 to x = 7, which gives the two end values below.
    const float perPixel = 1.0f / pixels(0.5f, 0.5f);
    EXPECT_NEAR(p.image.at(0, 0, 3), -8 * perPixel, 1e-5);
    EXPECT_NEAR(p.image.at(0, 15, 3), 7 * perPixel, 1e-5);
}

TEST_F(CustomPreviewTest, SpectrumPreviewsFillThePreview)
{
    const Array params{parameter("size", "Spatial (deg)", "0.5"), parameter("sf", "Unitless", "1")};
    const Preview p = preview(kRamp, params, PreviewMagnitudeSpectrum);
    ASSERT_TRUE(p.image);
    // The size parameter asks for 0.5 degrees, yet a spectrum reports the full 16-pixel side.
    EXPECT_NEAR(p.size, 16.0f, 1e-3);
}

TEST_F(CustomPreviewTest, FailuresGiveTheFieldItsMessage)
{
    struct Case {
        const char* expression;
        Array params;
        const char* message;
    };
    // In order: a name nobody defines, a result assigned to zr instead of z, and an image
    // parameter whose file cannot be loaded.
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
