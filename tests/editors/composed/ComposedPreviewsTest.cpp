// The pictures of the composed-stimuli editor: grey levels of float values, the grey picture of an
// Image, the operation codes and the previews of kinds that make no float picture.

#include "editors/composed/ComposedPreviews_p.h"
#include "model/imaging/Image.h"
#include "support/editors/FixtureCalibration.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QTemporaryDir>

#include <vector>

namespace tp {
namespace {

// The expected levels fit 127 * (value + 1), rounded and then clamped to 0..255. For 0.5 that is
// 190.5, so 191.
TEST(ComposedPreviews, GreyLevelsMapMinusOneZeroOneAndClampBeyond)
{
    struct Case {
        float value;
        int level;
    };
    // Full positive contrast ends at 254, so that zero sits at 127 with as many levels below it as
    // above. Level 255 appears just for values beyond the range: 1.2 would give 279.4 and is cut
    // to 255, while -3 is cut to 0.
    const Case cases[] = {{-1.0f, 0}, {0.0f, 127}, {1.0f, 254}, {0.5f, 191}, {-3.0f, 0}, {1.2f, 255}, {40.0f, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(int(composed::greyLevel(c.value)), c.level) << c.value;
}

TEST(ComposedPreviews, TheGreyPictureAppliesSignAndContrastWithTheTopRowFirst)
{
    // Two rows: the bottom one (first in the planes) at +1, the top one at -1; contrast 0.5.
    const std::vector<float> planes{1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // The eight floats are two planes of 2 x 2; the first holds the values, and the second is all
    // ones here.
    Image image;
    image.initImage(planes.data(), 2, 2, 0.5f);
    const QImage normal = composed::NSImageFromImage(image, 1);
    ASSERT_EQ(normal.format(), QImage::Format_Grayscale8);
    // Row 1 of a QImage is the lower one, while the planes start with the bottom row, so the
    // conversion has to flip the rows. The value 1 times contrast 0.5 gives 190.5, rounded to 191.
    EXPECT_EQ(qGray(normal.pixel(0, 1)), 191) << "bottom row, +0.5";
    EXPECT_EQ(qGray(normal.pixel(0, 0)), 64) << "top row, -0.5";
    // The sign multiplies the value before the grey level is taken, so the bottom row turns from
    // +0.5 to -0.5, which is 63.5 and rounds to 64.
    const QImage inverse = composed::NSImageFromImage(image, -1);
    EXPECT_EQ(qGray(inverse.pixel(1, 1)), 64);
    EXPECT_TRUE(composed::NSImageFromImage(Image()).isNull());

    // An Image that wraps a bitmap has no float planes to convert; its bitmap must come back
    // unchanged, colours included.
    QImage bitmap(3, 3, QImage::Format_RGBA8888);
    bitmap.fill(Qt::red);
    Image wrapped;
    wrapped.initImageWithImageRep(bitmap);
    EXPECT_EQ(composed::NSImageFromImage(wrapped), bitmap);
}

TEST(ComposedPreviews, OperationTitlesHaveTheirCodesAndIndexes)
{
    // Codes count from one in list order, which leaves 0 for a title the list lacks. The match is
    // case-sensitive, so "add" is unknown.
    const std::pair<const char*, long> codes[] = {
        {"Add", 1}, {"Multiply", 2}, {"Multiply-Blend", 3}, {"Multiply-Add", 4}, {"add", 0}, {"", 0}};
    for (const auto& [title, code] : codes) {
        EXPECT_EQ(composed::operationCode(QString::fromLatin1(title)), code) << title;
        // The index is the code less one, but an unknown title also gives 0. An index of 0
        // therefore cannot tell "Add" from an unknown title; the code can.
        EXPECT_EQ(composed::operationIndex(QString::fromLatin1(title)), code ? code - 1 : 0) << title;
    }
}

TEST(ComposedPreviews, KindsWithoutAFloatPictureGiveBitmapsOrNothing)
{
    test::FixtureCalibration calibration;
    // The background is passed as text with four components; the first, 0.5, comes back below as a
    // red level of 128.
    const QString grey = QStringLiteral("0.500000;0.500000;0.500000;1.000000");
    EXPECT_FALSE(composed::previewImageWithProperties(Dictionary{{"ComposeName", "Dynamic"}}, 0.0f, 128, grey));
    EXPECT_FALSE(composed::previewImageWithProperties(Dictionary{{"VisualName", "Plate"}}, 0.0f, 128, grey));
    EXPECT_FALSE(composed::previewImageWithProperties(Dictionary{{"MultimediaName", "Movie"}}, 0.0f, 128, grey));
    EXPECT_FALSE(composed::previewImageWithProperties(Dictionary{}, 0.0f, 128, grey));

    // A text list: the first complete entry is drawn in its colour on the background.
    const Dictionary incomplete{{"textName", "skipped"}, {"TextFont", "Helvetica 20"}};
    // This entry has the colour and position that the one before it lacks, so the text drawn must
    // be "XX" and not "skipped".
    const Dictionary entry{{"textName", "XX"},
                           {"TextFont", "Helvetica 40"},
                           {"TextColor", "1.000000;0.000000;0.000000;1.000000"},
                           {"PositionXR", "0"},
                           {"PositionYTheta", "20"}};
    const auto text = composed::previewImageWithProperties(
        Dictionary{{"MultimediaName", "Text"}, {"TextList", Array{incomplete, entry}}}, 0.0f, 128, grey);
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->getImageRep());
    const QImage& bitmap = *text->getImageRep();
    EXPECT_EQ(bitmap.size(), QSize(128, 128));
    // Pixel rows count downwards, so a height of 84 above the bottom is row 128 - 84 = 44, and a
    // red pixel in rows 0 to 43 would lie above the text's top edge. The figure 84 equals the
    // middle, 64, plus the entry's PositionYTheta of 20. The colour limits leave out edge pixels
    // that are blended with the grey.
    int red = 0, redAbove = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (const QColor c = bitmap.pixelColor(x, y); c.red() > 200 && c.green() < 80) {
                ++red;
                redAbove += y < 128 - 84 ? 1 : 0;
            }
    EXPECT_GT(red, 20);
    EXPECT_EQ(redAbove, 0) << "the text's top edge lies 84 pixels above the bottom";
    EXPECT_EQ(bitmap.pixelColor(2, 2).red(), 128) << "background";

    // An image list: the first file that loads.
    QTemporaryDir folder;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(folder.filePath("b.png")));
    const auto image = composed::previewImageWithProperties(
        Dictionary{{"MultimediaName", "Image"},
                   {"ImageList", Array{Dictionary{{"ImagePath", folder.filePath("missing.png")}},
                                       Dictionary{{"ImagePath", folder.filePath("b.png")}}}}},
        0.0f, 128, grey);
    ASSERT_TRUE(image);
    // The picture keeps its own 20 x 10 pixels; it is not scaled to the 128 asked for.
    EXPECT_EQ(image->getWidth(), 20);
    EXPECT_EQ(image->getHeight(), 10);
}

TEST(ComposedPreviews, BitmapPartsWidenTheBoxButAddNothing)
{
    // A width of 300 needs the next power of two, 512. The 4 x 4 float image alone would need far
    // less, so the result's width shows that the bitmap counted for the box.
    QImage bitmap(300, 10, QImage::Format_RGBA8888);
    bitmap.fill(Qt::white);
    Image wide;
    wide.initImageWithImageRep(bitmap);
    const std::vector<float> planes(2 * 4 * 4, 1.0f);
    Image small;
    small.initImage(planes.data(), 4, 4, 1.0f);
    // The parts hold plain pointers, so both images must outlive the call. The null part is passed
    // over.
    const auto composed = composed::CreateComposedImage({{&wide, 1, 1.0f}, {&small, 1, 0.5f}, {nullptr, 1, 1.0f}});
    EXPECT_EQ(composed->getWidth(), 512);
    // This is row 256, column 256, near the middle, where both parts lie. The white bitmap leaves
    // no trace: the value is the small image's 1 times its strength 0.5. The corner, outside the
    // small image, stays 0.
    EXPECT_FLOAT_EQ(composed->getData()[256 * 512 + 256], 0.5f);
    EXPECT_FLOAT_EQ(composed->getData()[0], 0.0f);
}

}  // namespace
}  // namespace tp
