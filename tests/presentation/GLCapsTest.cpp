/*
 * Checks how a renderer's version and extension strings become a table of numbered features, and
 * how that table is turned into a report. The version is parsed first and stored in the
 * capabilities, then setGLFeatures combines it with the extension list, so a feature can come from
 * either source. The report tests fill the capabilities by hand, which needs no graphics context.
 * The last test covers the readers for display mode dictionaries.
 */
#include "presentation/display/GLCaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace tp;

namespace {

std::set<int> featuresOf(const char* version, const char* extensions)
{
    GLCaps caps{};
    // The version has to be in place before setGLFeatures, which gets it through caps and not as
    // an argument. The result is a set of indices, so a test can demand that nothing else is
    // present.
    caps.glVersion = glVersionFromString(version);
    setGLFeatures(caps, extensions);
    std::set<int> present;
    for (int i = 0; i < kGLCapsFeatureCount; ++i)
        if (caps.features[i])
            present.insert(i);
    return present;
}

}  // namespace

TEST(GLCaps, VersionTakesAtMostThreeDigitsFromTheStart)
{
    struct Case {
        const char* text;
        unsigned version;
    };
    const Case cases[] = {
        {"2.1 NVIDIA-1.6.18", 0x210},
        {"1.4.2", 0x142},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 0x450},
        {"1.2.3.4", 0x123},
        {"3.3.0 NVIDIA 535.54", 0x330},
        {"OpenGL ES 3.2", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glVersionFromString(c.text), c.version) << (c.text ? c.text : "null");
}

TEST(GLCaps, ExtensionsMatchOnlyWholeTokens)
{
    const char* list = "GL_ARB_imaging_subset GL_EXT_abgr GL_EXT_bgra";
    EXPECT_TRUE(hasExtension(list, "GL_EXT_abgr"));
    EXPECT_TRUE(hasExtension(list, "GL_EXT_bgra"));
    // This name is the beginning of GL_ARB_imaging_subset, so a plain substring search would
    // wrongly find it. The next two are a beginning and an ending of GL_EXT_abgr.
    EXPECT_FALSE(hasExtension(list, "GL_ARB_imaging"));
    EXPECT_FALSE(hasExtension(list, "GL_EXT_ab"));
    EXPECT_FALSE(hasExtension(list, "EXT_abgr"));
    EXPECT_FALSE(hasExtension(list, ""));
    EXPECT_FALSE(hasExtension(nullptr, "GL_EXT_abgr"));
}

TEST(GLCaps, VersionOneThreeWithoutExtensionsGivesExactlyTheCoreFeatures)
{
    EXPECT_EQ(featuresOf("1.3 Renderer", ""),
              (std::set<int>{2, 15, 16, 17, 18, 19, 21, 22, 23, 24, 34, 36, 43, 62, 64}));
    EXPECT_EQ(featuresOf("1.1", ""), std::set<int>{});
    EXPECT_EQ(featuresOf("1.4", "").count(56), 1u);  // 2-sided stencil counts from 1.4
}

TEST(GLCaps, ImagingSubsetBringsItsNineFeatures)
{
    // Version 1.1 brings no features of its own, so these ten indices come from the one extension.
    // In the same way feature 2, part of the 1.3 core set above, is reached below through an
    // extension alone.
    EXPECT_EQ(featuresOf("1.1", "GL_ARB_imaging"),
              (std::set<int>{14, 37, 38, 39, 57, 58, 59, 60, 61, 87}));
    EXPECT_EQ(featuresOf("1.1", "GL_APPLE_packed_pixel GL_SGIS_generate_mipmap"),
              (std::set<int>{2, 63}));
    EXPECT_EQ(featuresOf("1.1", "GL_APPLE_float_pixels"), std::set<int>{11});
}

TEST(GLCaps, ReportListsPresentFeaturesOnceAndNeverTheMipmapHint)
{
    // Display 0 stays zeroed, and the end of the test uses it for a report without features.
    GLCaps caps[2] = {};
    GLCaps& c = caps[1];
    std::strcpy(c.rendererName, "Test Renderer");
    std::strcpy(c.vendorName, "Test Vendor");
    std::strcpy(c.versionString, "1.4 Test");
    // Set by hand because setGLFeatures works from this number; versionString is just printed.
    c.glVersion = 0x140;
    c.videoMemory = std::int64_t(256) << 20;
    c.textureMemory = std::int64_t(200) << 20;
    c.maxTextureSize = 2048;
    c.max3DTextureSize = 128;
    c.maxCubeMapTextureSize = 1024;
    c.maxTextureUnits = 4;
    // Point parameters are present twice over, by extension and by version 1.4, yet must be listed
    // once. The mipmap extension is included to show that the report leaves it out.
    setGLFeatures(c, "GL_APPLE_specular_vector GL_ARB_point_parameters GL_SGIS_generate_mipmap");

    const StyledText report = initCapsStringforDisplayAtIndex(caps, 1);
    const QString& text = report.text;
    EXPECT_TRUE(text.startsWith("RENDERER INFO FOR DISPLAY #1\n\n Renderer: Test Renderer\n Vendor: "
                                "Test Vendor\n Version: 1.4 Test\n\nOpenGL Capabilities:"));
    EXPECT_TRUE(text.contains("\n\n  Max VRAM- 256 MB (200 MB free)"));
    EXPECT_TRUE(text.contains(
        "\n  Max Texture Size- 1D/2D: 2048, 3D: 128, Cube: 1024, Rect: 0 (4 texture units)"));
    EXPECT_TRUE(text.contains("\n\n Features:\n\n  Specular Vector (GL_APPLE_specular_vector)\n  "));
    EXPECT_EQ(text.count("Point Parameters (GL_ARB_point_parameters or OpenGL 1.4+)"), 1);
    EXPECT_FALSE(text.contains("mipmap", Qt::CaseInsensitive));
    EXPECT_EQ(report.font.pointSize(), 10);
    EXPECT_TRUE(text.endsWith("\n  Blend Square (GL_NV_blend_square or OpenGL 1.4+)"));

    const QList<StyledText> all = initCapsStringArray(caps, 2);
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all[0].text.endsWith("Rect: 0 (0 texture units)\n\n Features:"));
}

TEST(GLCaps, ModeDictionaryReadersAnswerMinusOneWhenAbsent)
{
    const Dictionary mode{{"Width", 1024}, {"RefreshRate", 59.94}, {"Name", "panel"}};
    EXPECT_EQ(_getDictLong(mode, "Width"), 1024);
    EXPECT_EQ(_getDictLong(mode, "Height"), -1);
    // A value of the wrong type, here text, is answered like a missing one.
    EXPECT_EQ(_getDictLong(mode, "Name"), -1);
    EXPECT_DOUBLE_EQ(_getDictDouble(mode, "RefreshRate"), 59.94);
    EXPECT_EQ(_getDictDouble(mode, "Depth"), -1.0);
}
