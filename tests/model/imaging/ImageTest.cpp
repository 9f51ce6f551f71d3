// The float picture of composed stimuli: its initialisers, and the combination of sources into it
// with each operation, growing to power-of-two squares that keep what it held.

#include "model/files/Log.h"
#include "model/imaging/Image.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace tp {
namespace {

// A source of w x h: plane 1 every value v, plane 2 every value mask.
std::vector<float> source(int w, int h, float v, float mask = 1.0f)
{
    std::vector<float> planes(std::size_t(2 * w * h), v);
    std::fill(planes.begin() + w * h, planes.end(), mask);
    return planes;
}

float valueAt(const Image& image, int column, int row)
{
    return image.getData()[row * image.getWidth() + column];
}

float maskAt(const Image& image, int column, int row)
{
    return image.getData()[image.getWidth() * image.getHeight() + row * image.getWidth() + column];
}

TEST(Image, ANewPictureIsEmptyAndAFloatInitialiserMakesZerosOrACopy)
{
    Image image;
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getHeight(), 0);
    EXPECT_EQ(image.getCoding(), Image::Empty);
    EXPECT_EQ(image.getContrast(), 0.0f);
    EXPECT_EQ(image.getData(), nullptr);

    ASSERT_NE(image.initImage(nullptr, 4, 3), nullptr);
    EXPECT_EQ(image.getCoding(), Image::FloatBuffer);
    EXPECT_EQ(image.getContrast(), 1.0f);
    EXPECT_EQ(image.getPosition(), QPointF(0, 0));
    for (int i = 0; i < 2 * 4 * 3; ++i)
        EXPECT_EQ(image.getData()[i], 0.0f) << i;

    const std::vector<float> given = source(2, 2, 0.25f, 0.75f);
    ASSERT_NE(image.initImage(given.data(), 2, 2, 0.5f, QPointF(3, -1)), nullptr);
    EXPECT_EQ(std::vector<float>(image.getData(), image.getData() + 8), given);
    EXPECT_EQ(image.getContrast(), 0.5f);
    EXPECT_EQ(image.getPosition(), QPointF(3, -1));

    // A second initialiser of the same size starts from zeros again.
    image.initImage(nullptr, 2, 2);
    EXPECT_EQ(valueAt(image, 1, 1), 0.0f);
    EXPECT_EQ(maskAt(image, 1, 1), 0.0f);

    image.resetImage();
    EXPECT_EQ(image.getCoding(), Image::Empty);
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getContrast(), 1.0f) << "a reset keeps the contrast";
}

TEST(Image, PowerOfTwoSidesCoverAnExtent)
{
    const std::pair<int, int> cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {264, 512}, {1025, 2048}};
    for (const auto& [extent, side] : cases)
        EXPECT_EQ(powerOfTwoSide(extent), side) << extent;
}

TEST(Image, ASourceInsideThePictureIsLaidAtItsPlaceWithoutGrowth)
{
    Image image;
    image.initImage(nullptr, 128, 128);
    const std::vector<float> patch = source(64, 64, 1.0f);
    ASSERT_NE(image.CombineWith(patch.data(), 64, 64, 0, 0, CombineOperation::Add, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(image.getWidth(), 128);
    EXPECT_EQ(image.getHeight(), 128);
    EXPECT_EQ(valueAt(image, 31, 31), 0.0f);
    EXPECT_EQ(valueAt(image, 32, 32), 1.0f);
    EXPECT_EQ(valueAt(image, 95, 95), 1.0f);
    EXPECT_EQ(valueAt(image, 96, 95), 0.0f);
    EXPECT_EQ(valueAt(image, 95, 96), 0.0f);

    // Off-centre, still inside: rows follow y upwards.
    image.initImage(nullptr, 128, 128);
    image.CombineWith(patch.data(), 64, 64, 10, -20, CombineOperation::Add, 1.0f, 1.0f);
    EXPECT_EQ(image.getWidth(), 128);
    EXPECT_EQ(valueAt(image, 42, 12), 1.0f);
    EXPECT_EQ(valueAt(image, 41, 12), 0.0f);
    EXPECT_EQ(valueAt(image, 42, 11), 0.0f);
}

TEST(Image, AnEmptyPictureTakesTheSourcesPlaceOnAPowerOfTwoSquare)
{
    struct Case {
        int w, h, x, y;
        int side;
    };
    const Case cases[] = {{64, 64, 0, 0, 64}, {100, 30, 7, -3, 128}, {20, 300, -50, 40, 512}};
    for (const Case& c : cases) {
        Image image;
        const std::vector<float> patch = source(c.w, c.h, 0.5f);
        ASSERT_NE(image.CombineWith(patch.data(), c.w, c.h, c.x, c.y, CombineOperation::Add, 1.0f, 1.0f), nullptr);
        EXPECT_EQ(image.getWidth(), c.side) << c.w;
        EXPECT_EQ(image.getHeight(), c.side) << c.w;
        EXPECT_EQ(image.getCoding(), Image::FloatBuffer);
        EXPECT_EQ(image.getPosition(), QPointF(c.x, c.y));
        // The source sits in the middle.
        EXPECT_EQ(valueAt(image, c.side / 2, c.side / 2), 0.5f) << c.w;
        EXPECT_EQ(valueAt(image, c.side / 2 - c.w / 2, c.side / 2 - c.h / 2), 0.5f) << c.w;
    }
}

TEST(Image, GrowingKeepsTheContentAndLaysTheSourceAtItsPlace)
{
    Image image;
    const std::vector<float> old = source(100, 100, 1.0f, 0.5f);
    image.initImage(old.data(), 100, 100);
    const std::vector<float> patch = source(20, 20, 2.0f);
    ASSERT_NE(image.CombineWith(patch.data(), 20, 20, 100, 0, CombineOperation::Add, 1.0f, 1.0f), nullptr);
    ASSERT_EQ(image.getWidth(), 256);
    ASSERT_EQ(image.getHeight(), 256);
    // The box of both spans -50 .. 110 by -50 .. 50, centred in the square: the old content starts
    // at column 48, row 78.
    EXPECT_EQ(valueAt(image, 47, 100), 0.0f);
    EXPECT_EQ(valueAt(image, 48, 78), 1.0f);
    EXPECT_EQ(maskAt(image, 48, 78), 0.5f);
    EXPECT_EQ(valueAt(image, 147, 177), 1.0f);
    EXPECT_EQ(valueAt(image, 148, 100), 0.0f);
    EXPECT_EQ(valueAt(image, 48, 77), 0.0f);
    // The square's centre lies at (30, 0) of the combining plane, so the source (90 .. 110) covers
    // columns 188 .. 207, rows 118 .. 137.
    EXPECT_EQ(image.getPosition(), QPointF(30, 0));
    EXPECT_EQ(valueAt(image, 188, 118), 2.0f);
    EXPECT_EQ(valueAt(image, 207, 137), 2.0f);
    EXPECT_EQ(valueAt(image, 187, 118), 0.0f);
    EXPECT_EQ(valueAt(image, 208, 137), 0.0f);
    EXPECT_EQ(maskAt(image, 188, 118), 1.0f);

    // Laid again at the same place, the source no longer grows the picture.
    image.CombineWith(patch.data(), 20, 20, 100, 0, CombineOperation::Add, 1.0f, 1.0f);
    EXPECT_EQ(image.getWidth(), 256);
    EXPECT_EQ(valueAt(image, 200, 130), 4.0f);
}

TEST(Image, EachOperationCombinesWithStrengthTimesContrastAndKeepsTheLargerMask)
{
    struct Case {
        const char* name;
        long operation;
        float source;  // the source's value; the picture holds 2 with mask 0.25
        float value;   // k = 0.5 x 0.5
        float mask;
    };
    const Case cases[] = {
        {"add", CombineOperation::Add, 4.0f, 2.0f + 1.0f, 0.75f},
        {"multiply", CombineOperation::Multiply, 4.0f, 2.0f * 1.0f, 0.75f},
        {"multiply by 0", CombineOperation::Multiply, 0.0f, 0.0f, 0.75f},
        {"multiply-blend", CombineOperation::MultiplyBlend, 4.0f, 2.0f, 0.75f},
        {"multiply-blend where the source is 0", CombineOperation::MultiplyBlend, 0.0f, 2.0f, 0.75f},
        {"multiply-add", CombineOperation::MultiplyAdd, 4.0f, 2.0f + 1.0f * 2.0f, 0.75f},
        {"operation 0", 0, 4.0f, 2.0f, 0.25f},
        {"operation 5", 5, 4.0f, 2.0f, 0.25f},
    };
    for (const Case& c : cases) {
        Image image;
        const std::vector<float> held = source(4, 4, 2.0f, 0.25f);
        image.initImage(held.data(), 4, 4);
        const std::vector<float> laid = source(4, 4, c.source, 0.75f);
        ASSERT_NE(image.CombineWith(laid.data(), 4, 4, 0, 0, c.operation, 0.5f, 0.5f), nullptr) << c.name;
        EXPECT_FLOAT_EQ(valueAt(image, 2, 2), c.value) << c.name;
        EXPECT_FLOAT_EQ(maskAt(image, 2, 2), c.mask) << c.name;
    }
    // The larger mask stays when the source's is the smaller.
    Image image;
    const std::vector<float> held = source(4, 4, 1.0f, 0.9f);
    image.initImage(held.data(), 4, 4);
    const std::vector<float> laid = source(4, 4, 1.0f, 0.1f);
    image.CombineWith(laid.data(), 4, 4, 0, 0, CombineOperation::Add, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(maskAt(image, 0, 0), 0.9f);
}

TEST(Image, IntoAnEmptyPictureOnlyAddPutsValues)
{
    const std::vector<float> patch = source(8, 8, 1.0f);
    for (long operation :
         {CombineOperation::Multiply, CombineOperation::MultiplyBlend, CombineOperation::MultiplyAdd}) {
        Image image;
        image.initImage(nullptr, 16, 16);
        image.CombineWith(patch.data(), 8, 8, 0, 0, operation, 1.0f, 1.0f);
        EXPECT_EQ(valueAt(image, 8, 8), 0.0f) << operation;
    }
}

TEST(Image, PixelsOfAnOddSourcePastTheEdgeAreNotLaid)
{
    // A 3 x 3 source's box is 2 x 2 (half-widths on both sides): its last column and row fall
    // outside the picture made for it.
    std::vector<float> patch(18);
    for (int i = 0; i < 9; ++i) {
        patch[std::size_t(i)] = float(i + 1);
        patch[std::size_t(9 + i)] = 1.0f;
    }
    Image image;
    ASSERT_NE(image.CombineWith(patch.data(), 3, 3, 0, 0, CombineOperation::Add, 1.0f, 1.0f), nullptr);
    ASSERT_EQ(image.getWidth(), 2);
    EXPECT_EQ(std::vector<float>(image.getData(), image.getData() + 4), (std::vector<float>{1, 2, 4, 5}));
}

TEST(Image, NoSourceLaysNothing)
{
    Image image;
    image.initImage(nullptr, 4, 4);
    EXPECT_EQ(image.CombineWith(nullptr, 4, 4, 0, 0, CombineOperation::Add, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(image.getWidth(), 4);
}

TEST(Image, ABitmapPictureHoldsTheBitmapWithoutFloatPlanes)
{
    QImage bitmap(16, 16, QImage::Format_RGBA8888);
    bitmap.fill(Qt::red);
    Image image;
    image.initImage(nullptr, 8, 8, 1.0f, QPointF(5, 5));
    image.initImageWithImageRep(bitmap);
    EXPECT_EQ(image.getCoding(), Image::Bitmap);
    EXPECT_EQ(image.getWidth(), 16);
    EXPECT_EQ(image.getHeight(), 16);
    EXPECT_EQ(image.getPosition(), QPointF(0, 0));
    EXPECT_EQ(image.getData(), nullptr);
    ASSERT_NE(image.getImageRep(), nullptr);
    EXPECT_EQ(*image.getImageRep(), bitmap);

    // No combination reads or replaces the bitmap, whatever the operation.
    const std::vector<float> given = source(4, 4, 1.0f);
    for (long operation : {0L, 5L, CombineOperation::Add, CombineOperation::Multiply}) {
        EXPECT_EQ(image.CombineWith(given.data(), 4, 4, 0, 0, operation, 1.0f, 1.0f), nullptr) << operation;
        EXPECT_EQ(image.getCoding(), Image::Bitmap);
        EXPECT_EQ(image.getWidth(), 16);
        EXPECT_EQ(image.getData(), nullptr);
    }

    image.resetImage();
    EXPECT_EQ(image.getCoding(), Image::Empty);
    EXPECT_EQ(image.getImageRep(), nullptr);
    EXPECT_EQ(image.getWidth(), 0);

    // A null bitmap leaves the picture empty; a float initialiser lets the bitmap go.
    image.initImageWithImageRep(QImage());
    EXPECT_EQ(image.getCoding(), Image::Empty);
    image.initImageWithImageRep(bitmap);
    image.initImage(nullptr, 2, 2);
    EXPECT_EQ(image.getImageRep(), nullptr);
    EXPECT_EQ(image.getCoding(), Image::FloatBuffer);
}

// A size past what an array can address is refused like memory that cannot be had, never with an
// exception.
TEST(Image, ASizeBeyondAnyMemoryIsRefusedWithoutAnException)
{
    LogCapture log;
    Image image;
    constexpr int kHuge = 1 << 30;
    EXPECT_EQ(image.initImage(nullptr, kHuge, kHuge), nullptr);
    EXPECT_TRUE(log.contains("cannot allocate image memory"));
    EXPECT_EQ(image.getData(), nullptr);
}

// A picture whose memory could not be had keeps the asked size but has no pixels: a later
// combination starts from an empty picture instead of growing to cover the size it never held.
TEST(Image, APictureWithoutMemoryIsEmptyForLaterCombinations)
{
    LogCapture log;
    Image image;
    // 2^50 floats: an address space of 47 bits cannot hold them.
    constexpr int kWide = 1 << 25;
    constexpr int kHigh = 1 << 24;
    EXPECT_EQ(image.initImage(nullptr, kWide, kHigh, 0.5f, QPointF(7, 7)), nullptr);
    EXPECT_TRUE(log.contains("cannot allocate image memory"));
    EXPECT_EQ(image.getWidth(), kWide);
    EXPECT_EQ(image.getCoding(), Image::FloatBuffer);
    EXPECT_EQ(image.getData(), nullptr);

    log.clear();
    const std::vector<float> given = source(8, 8, 0.25f);
    ASSERT_NE(image.CombineWith(given.data(), 8, 8, 3, -2, CombineOperation::Add, 1.0f, 1.0f), nullptr);
    EXPECT_FALSE(log.contains("cannot allocate"));
    EXPECT_EQ(image.getWidth(), 8);
    EXPECT_EQ(image.getHeight(), 8);
    EXPECT_EQ(image.getPosition(), QPointF(3, -2));
    EXPECT_EQ(valueAt(image, 0, 0), 0.25f);
    EXPECT_EQ(valueAt(image, 7, 7), 0.25f);
}

}  // namespace
}  // namespace tp
