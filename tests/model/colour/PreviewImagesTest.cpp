#include "model/colour/PreviewImages.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <cmath>
#include <vector>

using namespace tp;
using namespace tp::test;

namespace {

// Planes of w x h values, each plane filled with its own value.
std::vector<float> planes(std::initializer_list<float> values, int w = 2, int h = 2)
{
    std::vector<float> image;
    for (float v : values)
        image.insert(image.end(), static_cast<std::size_t>(w * h), v);
    return image;
}

QRgb firstPixel(const QImage& image)
{
    return image.pixel(0, 0);
}

}  // namespace

TEST(PreviewImagesTest, ChannelValuesOfEveryMode)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float white[3] = {1.0f, 1.0f, 1.0f};
    const float red[3] = {1.0f, 0.0f, 0.0f};
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        int mode;
        std::vector<float> image;
        const float* rgb1;
        const float* rgb2;
        QRgb expected;
    };
    const Case cases[] = {
        {"contrast +1", 1, planes({1.0f, 1.0f}), white, nullptr, qRgba(255, 255, 255, 255)},
        {"contrast 0", 1, planes({0.0f, 1.0f}), white, nullptr, qRgba(128, 128, 128, 255)},
        {"light/dark contrast, dark side", 4, planes({-1.0f, 0.5f}), white, red, qRgba(191, 128, 128, 255)},
        {"light/dark contrast, not a number", 4, planes({nan, 1.0f}), white, red, qRgba(128, 128, 128, 255)},
        {"luminance", 2, planes({0.5f, 1.0f}), red, nullptr, qRgba(128, 0, 0, 255)},
        {"light/dark luminance at zero", 3, planes({0.0f, 1.0f}), white, red, qRgba(128, 128, 128, 255)},
        {"light/dark luminance, dark", 3, planes({-1.0f, 0.5f}), white, red, qRgba(128, 0, 0, 255)},
        {"custom, opaque", 5, planes({1.0f, 0.0f, 0.5f, 1.0f}), nullptr, nullptr, qRgba(255, 0, 128, 255)},
        {"custom, transparent", 5, planes({1.0f, 0.0f, 0.5f, 0.0f}), nullptr, nullptr, qRgba(128, 128, 128, 255)},
        {"contrast beyond the headroom is limited", 1, planes({3.0f, 1.0f}), white, nullptr, qRgba(255, 255, 255, 255)},
        {"negative values are limited", 1, planes({-3.0f, 1.0f}), white, nullptr, qRgba(0, 0, 0, 255)},
        {"unknown mode leaves the bitmap empty", 9, planes({1.0f, 1.0f}), white, nullptr, qRgba(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = chromaticPreviewBitmap(c.image.data(), c.mode, c.rgb1, c.rgb2, grey, 2, 2);
        EXPECT_EQ(picture.format(), QImage::Format_RGBA8888);
        EXPECT_EQ(firstPixel(picture), c.expected);
    }
}

TEST(PreviewImagesTest, BottomRowOfThePlaneIsWrittenLast)
{
    const float grey[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // 1 x 2 image, custom mode: the first stored row (bottom) is red, the second (top) blue.
    const std::vector<float> image = {1, 0, 0, 0, 0, 1, 1, 1};
    const QImage picture = chromaticPreviewBitmap(image.data(), 5, nullptr, nullptr, grey, 1, 2);
    EXPECT_EQ(picture.pixel(0, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(picture.pixel(0, 1), qRgba(255, 0, 0, 255));
}

TEST(PreviewImagesTest, TiffKeepsThePictureWithoutTheOverlaySquare)
{
    TemporaryHome home;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float white[3] = {1.0f, 1.0f, 1.0f};
    const std::vector<float> image = planes({0.0f, 1.0f}, 32, 32);
    const QImage shown = createChromaticPreviewWithOverlay(image.data(), 1, white, nullptr, grey, 32, 32,
                                                           QStringLiteral("~/preview.tiff"), 10);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(qGray(shown.pixel(11, 16)), 0) << "the square's left side";
    EXPECT_EQ(qGray(shown.pixel(16, 16)), 128) << "inside the square";

    QImageReader reader(home.file(QStringLiteral("preview.tiff")));
    EXPECT_EQ(reader.format(), "tiff");
    const QImage written = reader.read();
    ASSERT_FALSE(written.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(written.size(), QSize(32, 32));
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(written.pixel(x, 16), qRgba(128, 128, 128, 255)) << x;
}

TEST(PreviewImagesTest, AchromaticPreviewIsHalfGreyAtZero)
{
    TemporaryHome home;
    const std::vector<float> image = {0.0f, 1.0f, -1.0f, 0.5f};
    createAchromaticContrastPreview(image.data(), 1.0f, 2, 2, QStringLiteral("~/grey.tiff"));
    const QImage written(home.file(QStringLiteral("grey.tiff")));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(qGray(written.pixel(0, 0)), 127);
    EXPECT_EQ(qGray(written.pixel(1, 0)), 254);
    EXPECT_EQ(qGray(written.pixel(0, 1)), 0);
    EXPECT_EQ(qGray(written.pixel(1, 1)), 191);
}
