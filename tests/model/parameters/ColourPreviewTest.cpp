/*
 * Tests createColorPreview, which reads a property dictionary, picks the entries that belong to
 * its ContrastLuminanceType and fills two four-component colours, a flag word and a colour space
 * code. The checks look at the fourth component, where the percentage from the properties arrives
 * as a fraction, and at the returned type code.
 */
#include "model/colour/ColourSpaces.h"
#include "model/parameters/ColourPreview.h"

#include <gtest/gtest.h>

using namespace tp;

namespace {

// Builds a colour space entry with its three components as texts, the form in which the other
// property values are given here too.
Dictionary rgbSpace(const char* r, const char* g, const char* b)
{
    return Dictionary{{QStringLiteral("Name"), QStringLiteral("RGB")},
                      {QStringLiteral("Val1"), QString::fromLatin1(r)},
                      {QStringLiteral("Val2"), QString::fromLatin1(g)},
                      {QStringLiteral("Val3"), QString::fromLatin1(b)}};
}

}  // namespace

TEST(ColourPreviewTest, TypesChooseTheirSpacesAndValues)
{
    struct Case {
        const char* type;
        int code;
        float value1;
        float value2;
    };
    // Percentages are divided by 100, so "50" is expected as 0.5. Custom reads the same Contrast
    // entry as Contrast does, the two light and dark types fill both colours, and an unknown type
    // yields code 0 with the values 1 and 0.
    const Case cases[] = {{"Contrast", ContrastType, 0.5f, 0.0f},
                          {"Custom", CustomType, 0.5f, 0.0f},
                          {"Luminance", LuminanceType, 0.25f, 0.0f},
                          {"Light Contrast", LightDarkContrastType, 0.2f, 0.4f},
                          {"Dark Luminance", LightDarkLuminanceType, 0.6f, 0.8f},
                          {"Something else", 0, 1.0f, 0.0f}};
    // The six percentages all differ, so a value read under the wrong key cannot pass by chance.
    const Dictionary properties{
        {QStringLiteral("Contrast"), QStringLiteral("50")},
        {QStringLiteral("Luminance"), QStringLiteral("25")},
        {QStringLiteral("LightContrast"), QStringLiteral("20")},
        {QStringLiteral("DarkContrast"), QStringLiteral("40")},
        {QStringLiteral("LightLuminance"), QStringLiteral("60")},
        {QStringLiteral("DarkLuminance"), QStringLiteral("80")},
        {QStringLiteral("ContrastColorSpace"), rgbSpace("1", "1", "1")},
        {QStringLiteral("LuminanceColorSpace"), rgbSpace("1", "1", "1")},
        {QStringLiteral("LightContrastColorSpace"), rgbSpace("1", "1", "1")},
        {QStringLiteral("DarkContrastColorSpace"), rgbSpace("1", "1", "1")},
        {QStringLiteral("LightLuminanceColorSpace"), rgbSpace("1", "1", "1")},
        {QStringLiteral("DarkLuminanceColorSpace"), rgbSpace("1", "1", "1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The type is set in a copy made for the case, which leaves the shared properties without
        // one.
        Dictionary p = properties.shallowCopy();
        p.setValue(QStringLiteral("ContrastLuminanceType"), QString::fromLatin1(c.type));
        // The -1 fill lies outside the expected results, so a component or space code that was
        // never written fails the checks.
        float colour1[4] = {-1, -1, -1, -1};
        float colour2[4] = {-1, -1, -1, -1};
        long flags = 0;
        long space = -1;
        EXPECT_EQ(createColorPreview(p, &flags, colour1, colour2, nullptr, 0.0f, &space), c.code);
        EXPECT_FLOAT_EQ(colour1[3], c.value1);
        EXPECT_FLOAT_EQ(colour2[3], c.value2);
        EXPECT_EQ(space, c.code == 0 ? 0 : RGBColorSpace);
    }
}

TEST(ColourPreviewTest, MissingValueIsFullAndFlagsKeepTheirBits)
{
    // There is no Contrast entry and the colour space name is unknown, yet the type code is still
    // returned and the value falls back to 1.0, full contrast.
    const Dictionary properties{{QStringLiteral("ContrastLuminanceType"), QStringLiteral("Contrast")},
                                {QStringLiteral("ContrastColorSpace"),
                                 Dictionary{{QStringLiteral("Name"), QStringLiteral("Nowhere")}}}};
    float colour1[4] = {};
    float colour2[4] = {};
    long flags = 2;
    EXPECT_EQ(createColorPreview(properties, &flags, colour1, colour2, nullptr, 0.0f, nullptr), ContrastType);
    EXPECT_FLOAT_EQ(colour1[3], 1.0f);
    EXPECT_EQ(flags & 2, 2) << "bits are only OR-ed into the flags";
}

TEST(ColourPreviewTest, ValuesAreEvaluatedAtTheGivenTime)
{
    const Dictionary properties{{QStringLiteral("ContrastLuminanceType"), QStringLiteral("Contrast")},
                                {QStringLiteral("Contrast"), QStringLiteral("TIME*10")},
                                {QStringLiteral("ContrastColorSpace"), rgbSpace("1", "0", "0")}};
    float colour1[4] = {};
    float colour2[4] = {};
    long flags = 0;
    // At time 3 the text TIME*10 gives 30 percent, hence 0.3.
    createColorPreview(properties, &flags, colour1, colour2, nullptr, 3.0f, nullptr);
    EXPECT_FLOAT_EQ(colour1[3], 0.3f);
}
