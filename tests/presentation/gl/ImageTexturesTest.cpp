// The textures of a composed float picture: the achromatic direction of the display around mid-grey
// with its contrast-reversed form, and the record's size and place.

#include "presentation/textures/ImageTextures.h"

#include "support/presentation/OffscreenGL.h"

#include "model/imaging/Image.h"
#include "model/numerics/PsychDisplay.h"
#include "presentation/payloads/EventPayloads.h"

#include <cmath>

namespace tp {
namespace {

// Lets a test install its own global display record and puts the earlier one back afterwards.
// Textures made by a test are found through the names left in stimulus, so a test that fills the
// record twice must delete the first texture itself.
class ImageTextures : public test::OffscreenGL {
protected:
    void SetUp() override
    {
        OffscreenGL::SetUp();
        previous = thePsychDisplay.load();
    }
    void TearDown() override
    {
        // Deleting needs the GL context, so it comes before the base class's TearDown. A name of 0
        // means that no texture was made.
        for (GLuint name : {stimulus.textureName, stimulus.textureNameNeg})
            if (name != 0)
                glDeleteTextures(1, &name);
        thePsychDisplay = previous;
        OffscreenGL::TearDown();
    }

    // Replaces the global display with one of 1920 x 1080 pixels. lmsToRgb is a 3 x 3 matrix of
    // nine values, or null for a display without a calibration; it has to be installed before the
    // texture is made.
    static void useDisplay(const double* lmsToRgb)
    {
        thePsychDisplay =
            InitPsychDisplay(0, 1920, 1080, 520.0f / 1920.0f, 570.0f, lmsToRgb, nullptr, nullptr, nullptr, nullptr);
    }

    // The red, green and blue bytes of the texture's first row.
    static std::vector<std::array<int, 3>> firstRow(GLuint texture, int width)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        // glGetTexImage writes the whole level, not just one row, so the buffer holds width x
        // width texels of four bytes, 64 bytes for a width of 4. The texture must therefore be no
        // taller than it is wide.
        std::vector<std::uint8_t> texels(std::size_t(width) * 4 * std::size_t(width));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        std::vector<std::array<int, 3>> row;
        for (int i = 0; i < width; ++i)
            row.push_back({texels[std::size_t(4 * i)], texels[std::size_t(4 * i + 1)], texels[std::size_t(4 * i + 2)]});
        return row;
    }

    // A 4 x 4 picture whose first row holds -1, 0, 0.5, 1; its mask is 1.
    static std::vector<float> picture()
    {
        // Two planes of 16 floats, one after the other: the picture first, then its mask. Rows 2
        // to 4 of the picture stay 0, which is mid-grey.
        std::vector<float> planes(32, 0.0f);
        const float row[4] = {-1.0f, 0.0f, 0.5f, 1.0f};
        std::copy(row, row + 4, planes.begin());
        std::fill(planes.begin() + 16, planes.end(), 1.0f);
        return planes;
    }

    CurrentPsychDisplay::Record previous;
    TextureStimulus stimulus;
};

TEST_F(ImageTextures, ValuesShowAlongTheAchromaticDirectionAroundMidGreyAndReversed)
{
    useDisplay(nullptr);
    Image image;
    const std::vector<float> planes = picture();
    image.initImage(planes.data(), 4, 4);
    // The last argument asks for the contrast-reversed texture as well.
    MakeTextureStimulus(image, &stimulus, QPointF(), true);
    ASSERT_NE(stimulus.textureName, 0u);
    ASSERT_NE(stimulus.textureNameNeg, 0u);
    EXPECT_NE(stimulus.textureName, stimulus.textureNameNeg);
    EXPECT_EQ(image.getCCSlms(), (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(image.getCCSrgb(), (std::array<float, 3>{1, 1, 1})) << "equal guns without a calibration";

    // 0.5 (1 + v) of each gun, and 0.5 (1 - v) reversed.
    const int levels[4] = {0, 128, 191, 255};
    // For v = 0.5 the gun is 0.5 x 1.5 = 0.75, or 191 of 255, and its reverse is 0.5 x 0.5 = 0.25,
    // or 64.
    const int reversed[4] = {255, 128, 64, 0};
    const auto positive = firstRow(stimulus.textureName, 4);
    const auto negative = firstRow(stimulus.textureNameNeg, 4);
    for (int i = 0; i < 4; ++i)
        for (int gun = 0; gun < 3; ++gun) {
            // Mid-grey is 127.5 and may be stored as 127 or 128, so a difference of one level is
            // allowed.
            EXPECT_NEAR(positive[std::size_t(i)][std::size_t(gun)], levels[i], 1) << i;
            EXPECT_NEAR(negative[std::size_t(i)][std::size_t(gun)], reversed[i], 1) << i;
        }
}

TEST_F(ImageTextures, TheCalibrationsMatrixGivesTheDirection)
{
    // Guns scaled differently: LMS (1, 1, 1) becomes (1, 0.5, 0.25).
    const double matrix[9] = {1.0, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.25};
    useDisplay(matrix);
    Image image;
    const std::vector<float> planes = picture();
    image.initImage(planes.data(), 4, 4);
    MakeTextureStimulus(image, &stimulus, QPointF(), false);
    EXPECT_EQ(image.getCCSrgb(), (std::array<float, 3>{1.0f, 0.5f, 0.25f}));
    const auto row = firstRow(stimulus.textureName, 4);
    // The last pixel has v = 1, so each gun is 0.5 (1 + c) with c its part of the direction: c = 1
    // gives 255, 0.5 gives 0.75 or 191, and 0.25 gives 0.625 or 159.
    EXPECT_NEAR(row[3][0], 255, 1);
    EXPECT_NEAR(row[3][1], 191, 1);
    EXPECT_NEAR(row[3][2], 159, 1);
}

TEST_F(ImageTextures, TheRecordTakesThePicturesSizeAndPlaceRoundedAndTheFixedValues)
{
    useDisplay(nullptr);
    Image image;
    // No pixel data is passed, yet the picture still has a size and a place, which is all this
    // test reads.
    image.initImage(nullptr, 8, 8, 1.0f, QPointF(10.4, -3.5));
    // Set before the call, to show that the call does not touch it.
    stimulus.orient = 30.0f;
    MakeTextureStimulus(image, &stimulus, QPointF(), false);
    EXPECT_EQ(stimulus.width, 8u);
    EXPECT_EQ(stimulus.height, 8u);
    EXPECT_EQ(stimulus.xpos, 10.0f);
    EXPECT_EQ(stimulus.ypos, -4.0f) << "halves away from zero";
    EXPECT_EQ(stimulus.textureNameNeg, 0u) << "none asked for";
    EXPECT_EQ(stimulus.cnt, 1.0f);
    EXPECT_EQ(stimulus.duration, 1.0f);
    EXPECT_EQ(stimulus.cntTF, 0.0f);
    EXPECT_EQ(stimulus.orient, 30.0f) << "other fields are left";

    // The point is in degrees.
    glDeleteTextures(1, &stimulus.textureName);
    // The same record is filled again. The first texture was deleted just above because TearDown
    // sees only the names the record holds at the end.
    MakeTextureStimulus(image, &stimulus, QPointF(2.0, -1.0), false);
    // The picture's own offset and the point's offset in pixels are added first and rounded once;
    // rounding each of them before the sum could land a pixel away.
    EXPECT_EQ(stimulus.xpos, std::round(10.4f + DegToPix(2.0f, thePsychDisplay)));
    EXPECT_EQ(stimulus.ypos, std::round(-3.5f + DegToPix(-1.0f, thePsychDisplay)));
}

TEST_F(ImageTextures, APictureWithoutPixelsHasNoTexture)
{
    useDisplay(nullptr);
    Image image;
    // The image was never initialised, so it has no size either, and asking for the reversed form
    // still makes no texture.
    MakeTextureStimulus(image, &stimulus, QPointF(), true);
    EXPECT_EQ(stimulus.textureName, 0u);
    EXPECT_EQ(stimulus.textureNameNeg, 0u);
    EXPECT_EQ(stimulus.width, 0u);
}

}  // namespace
}  // namespace tp
