// An image list edited in the image-list pane (a picture added, grey conversion, Michelson contrast
// at 50 %), stored into its event as the designer stores it, and run through the run call with the
// real frame loop under Xvfb and the fake refresh: the grey levels where the picture is drawn equal
// the pane's preview levels within 1/255.

#include "editors/media/ImageListDataSource.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/runs/WholeRunFixture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace tp {
namespace {

class ImageListPaneRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        if (IsSkipped())
            return;
        previewAtDisplayScale();
    }

    test::RecordingDesignerServices designer;
};

// The captured frame whose centre lies farthest from the frame's corner: one that shows the picture.
const QImage* frameShowingThePicture(const QList<QImage>& frames)
{
    const QImage* best = nullptr;
    int bestDeviation = -1;
    for (const QImage& frame : frames) {
        const int deviation = std::abs(qGray(frame.pixel(frame.width() / 2 - 8, frame.height() / 2)) -
                                       qGray(frame.pixel(0, 0)));
        if (deviation > bestDeviation) {
            bestDeviation = deviation;
            best = &frame;
        }
    }
    return best;
}

TEST_F(ImageListPaneRun, TheRunDrawsThePanesPreviewLevels)
{
    QImage photo(64, 32, QImage::Format_RGB888);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            photo.setPixel(x, y, x < 32 ? qRgb(100, 50, 100) : qRgb(150, 75, 150));
    const QString path = folder.filePath("photo.png");
    ASSERT_TRUE(photo.save(path));

    ImageListDataSource pane(designer);
    Dictionary properties{{"MultimediaName", "Image"}, {"Duration", "0.1"}};
    pane.resetImagesList();
    pane.setDefaultDict(properties);
    pane.setGUI(properties, false);
    pane.setImagesList(properties.arrayValue("ImageList"));
    pane.openPanelDidEnd(1, {path}, "Files");
    pane.conversionTitle = "Grey";
    pane.updateConversion(ImageListDataSource::ConversionSender::ConversionPopUp);
    pane.contrastTitle = "Michelson";
    pane.updateConversion(ImageListDataSource::ConversionSender::ContrastPopUp);
    pane.contrastText = "50";
    pane.updateConversion(ImageListDataSource::ConversionSender::ContrastField);
    pane.showDuration("0.1");
    properties.setValue("ImageList", pane.getImagesList());
    pane.getGUI(properties);
    ASSERT_EQ(pane.previewPicture().size(), QSize(64, 32));
    const int dark = qRed(pane.previewPicture().pixel(8, 16));
    const int light = qRed(pane.previewPicture().pixel(56, 16));
    ASSERT_LT(dark, light);

    auto experiment = test::experimentNode(settings);
    experiment->insertChild(test::treeNode("Multimedia", "Pictures", properties), 0);
    ASSERT_EQ(preview(experiment), 0) << document.toPlainText().toStdString();
    const QImage* frame = frameShowingThePicture(*run.openglImages());
    ASSERT_TRUE(frame);
    const int cx = frame->width() / 2;
    const int cy = frame->height() / 2;
    for (int dy : {-8, 0, 8}) {
        const QColor left = frame->pixelColor(cx - 16, cy + dy);
        const QColor right = frame->pixelColor(cx + 15, cy + dy);
        EXPECT_NEAR(left.red(), dark, 1) << dy;
        EXPECT_NEAR(right.red(), light, 1) << dy;
        EXPECT_EQ(left.red(), left.green());
        EXPECT_EQ(right.red(), right.blue());
    }
}

}  // namespace
}  // namespace tp
