// A multi-element field in a whole run on Xvfb, built by the runner's own creators from an experiment
// tree and presented by the trial loop through the real frame loop at a fixed 60 Hz: a 5 x 5
// Cartesian grid 2 degrees wide of copies of a real image child (a small red square). Every captured
// frame is read back: 25 red copies, one at each place of the grid.

#include "model/numerics/PsychDisplay.h"
#include "support/runs/WholeRunFixture.h"

#include <QImage>

#include <cmath>
#include <vector>

namespace tp {
namespace {

using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

bool isRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// The 4-connected red spots of a frame.
int redSpots(const QImage& frame)
{
    return test::connectedSpots(test::pickedPixels(frame, [](const QColor& c, QPoint) { return isRed(c); }));
}

class MEFRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        if (IsSkipped())
            return;
        previewAtDisplayScale();
        // The grid's side in pixels on the run's display, read while the run shows the field.
        clock.setSwapObserver([this](int) { gridSide = DegToPix(2.0f, thePsychDisplay); });
    }

    // The places of the 5 x 5 grid of the side in whole pixels, about the centre, y up.
    std::vector<QPointF> gridPlaces() const
    {
        const float side = std::trunc(gridSide);
        const float step = side / 4.0f;
        std::vector<QPointF> places;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column)
                places.push_back(QPointF(column * step - side / 2.0f, row * step - side / 2.0f));
        return places;
    }

    float gridSide = 0.0f;

    Node fieldTree()
    {
        QImage square(4, 4, QImage::Format_RGB888);
        square.fill(QColor(255, 0, 0));
        const QString path = folder.filePath("square.png");
        EXPECT_TRUE(square.save(path));
        const Dictionary picture{{"ImageName", "square.png"}, {"ImagePath", path}, {"PositionXR", "0"},
                                 {"PositionYTheta", "0"}};
        const Node image = treeNode("Multimedia", "Square",
                                    {{"MultimediaName", "Image"}, {"Duration", "0.1"}, {"ImageList", Array{picture}}});
        const Dictionary row{{"StimulusName", "Square"}, {"NbElements", "25"},        {"Lifetime", "inf"},
                             {"LifetimeMode", "On-Off Async"}, {"DynamicMode", "Async Dyn"}};
        const Node field = treeNode("Multi-Elements", "Field",
                                    {{"MEName", "MEF"},
                                     {"Duration", "0.1"},
                                     {"GridType", "Cartesian"},
                                     {"GridNbSamples", "5"},
                                     {"GridSize", "2"},
                                     {"GridSeed", "3"},
                                     {"PositionXR", "0"},
                                     {"PositionYTheta", "0"},
                                     {"PositionCoordinates", "Cartesian"},
                                     {"ElementList", Array{row}}},
                                    {image});
        Node experiment = test::experimentNode(settings);
        experiment->insertChild(field, 0);
        return experiment;
    }
};

TEST_F(MEFRun, AFieldOfImageElementsDrawsACopyAtEachGridPlace)
{
    ASSERT_EQ(preview(fieldTree()), 0) << document.toPlainText().toStdString();
    // The grid's side is well inside the preview and its places well apart.
    ASSERT_GT(gridSide, 40.0f) << log.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_LT(gridSide, kPreviewSize - 12);
    const std::vector<QPointF> places = gridPlaces();

    int framesRead = 0;
    for (const QImage& frame : *run.openglImages()) {
        if (redSpots(frame) == 0)
            continue;
        ++framesRead;
        EXPECT_EQ(redSpots(frame), 25);
        // A red pixel at each place; the fixation cross covers the axes through the centre one,
        // so its diagonal neighbours are read too.
        for (const QPointF& p : places) {
            const int x = kPreviewSize / 2 + int(std::lround(p.x()));
            const int y = kPreviewSize / 2 - int(std::lround(p.y()));
            bool red = false;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}})
                red = red || isRed(frame.pixelColor(x + dx, y + dy));
            EXPECT_TRUE(red) << "place " << p.x() << "," << p.y();
        }
    }
    EXPECT_GE(framesRead, 5) << "0.1 s at 60 Hz";
}

}  // namespace
}  // namespace tp
