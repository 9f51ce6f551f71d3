/*
 * Checks the rounding of sizes up to a power of two and the loading of images with or without
 * their rows reversed.
 */
#include "stimuli/shader/ShaderTextures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tp {
namespace {

TEST(ShaderTextures, NextHighestPowerOf2)
{
    // A power of two maps to itself, 0 stays 0, and 2^31 must not overflow.
    const std::pair<unsigned int, unsigned int> cases[] = {
        {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128}, {1000, 1024}, {0x80000000u, 0x80000000u}, {0, 0},
    };
    for (const auto& [n, power] : cases)
        EXPECT_EQ(NextHighestPowerOf2(n), power) << n;
}

TEST(ShaderTextures, LoadImageFlipsRowsWhenAsked)
{
    QTemporaryDir folder;
    QImage image(2, 3, QImage::Format_RGB32);
    image.fill(Qt::black);
    // One red pixel in the top row marks the orientation: reversing three rows moves it from row 0
    // to row 2.
    image.setPixel(0, 0, qRgb(255, 0, 0));
    const QString path = folder.filePath(QStringLiteral("rows.png"));
    ASSERT_TRUE(image.save(path));

    EXPECT_EQ(LoadImage(path, false).pixel(0, 0), qRgb(255, 0, 0));
    const QImage flipped = LoadImage(path, true);
    EXPECT_EQ(flipped.size(), QSize(2, 3));
    EXPECT_EQ(flipped.pixel(0, 2), qRgb(255, 0, 0));
    EXPECT_EQ(flipped.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(LoadImage(folder.filePath(QStringLiteral("missing.png")), true).isNull());
}

}  // namespace
}  // namespace tp
