/*
 * Makes previews of an 8 x 8 image and checks whether the picture goes to the label, to the caller
 * or to both.
 */
#include "widgets/views/PreviewImageView.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <vector>

using namespace tp;

TEST(PreviewImageView, TheLabelShowsThePictureWhichIsReturnedOnlyWhenAsked)
{
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float white[3] = {1.0f, 1.0f, 1.0f};
    // Two values for each of the 64 pixels.
    const std::vector<float> image(2 * 8 * 8, 0.5f);
    QLabel view;
    const QImage shown =
        createChromaticPreviewWithOverlay(image.data(), 1, white, nullptr, grey, 8, 8, &view, {}, 0, true);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(view.pixmap().size(), QSize(8, 8));

    QLabel second;
    // With the last argument false the result is null, though the label still gets its picture. A
    // null label is accepted as well.
    EXPECT_TRUE(createChromaticPreview(image.data(), 1, white, nullptr, grey, 8, 8, &second, {}, false).isNull());
    EXPECT_FALSE(second.pixmap().isNull());
    EXPECT_TRUE(createChromaticPreview(image.data(), 1, white, nullptr, grey, 8, 8, nullptr, {}, false).isNull());
}
