// Element lists typed in their panes, stored in the designer's save order and run whole under Xvfb
// with the fake refresh: a random-dot kinematogram edited as a disk of 5 deg with a hole of 1 deg
// and 200 dots shows every lit dot within the annulus; a field edited as a 5 x 5 Cartesian grid
// at 100 % without position jitter draws 25 elements, one at each place of the grid; a disk grid of
// 11 samples places all 81 elements the pane counted.

#include "editors/elements/MEFListDataSource.h"
#include "editors/elements/RDKListDataSource.h"
#include "model/numerics/PsychDisplay.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/runs/StandInShape.h"
#include "support/runs/WholeRunFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace tp {
namespace {

using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

constexpr int kSide = 320;          // the preview, pixels square, at the display's pixel size
constexpr int kFixationReach = 6;   // pixels from the centre

// The centres of the 4-connected spots of pixels.
std::vector<QPointF> spotCentres(const std::vector<QPoint>& pixels)
{
    std::set<std::pair<int, int>> left;
    for (const QPoint& p : pixels)
        left.emplace(p.x(), p.y());
    std::vector<QPointF> centres;
    while (!left.empty()) {
        std::vector<std::pair<int, int>> stack{*left.begin()};
        left.erase(left.begin());
        double sx = 0.0, sy = 0.0;
        int n = 0;
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            sx += x;
            sy += y;
            ++n;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                if (const auto next = left.find({x + dx, y + dy}); next != left.end()) {
                    stack.push_back(*next);
                    left.erase(next);
                }
        }
        centres.emplace_back(sx / n, sy / n);
    }
    return centres;
}

class ElementPanesRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        if (IsSkipped())
            return;
        app.propertiesSheet = QRect(0, 0, kSide, kSide);
        eventCreators().add("Visual Stimulus", "StandInShape",
                            [](EventCreation& c) { return std::make_unique<test::StandInShape>(c.name); });
        // Degrees in pixels on the run's display, read while the run shows its frames.
        clock.setSwapObserver([this](int) { pixelsPerDegree = DegToPix(1.0f, thePsychDisplay); });
    }
    int runTree(const Node& event)
    {
        Node experiment = test::experimentNode(settings);
        experiment->insertChild(event, 0);
        return run.processExperiment(experiment, false, &document,
                                     Dictionary{{"Size", kSide}, {"ScalingFactor", 1.0}}, 0);
    }
    // The pixels of the frames that pick chooses, relative to the centre, y up, per frame shown.
    template <class Pick>
    std::vector<std::vector<QPoint>> framesOf(Pick pick)
    {
        std::vector<std::vector<QPoint>> frames;
        for (const QImage& frame : *run.openglImages())
            if (std::vector<QPoint> lit = test::pickedPixels(frame, pick); !lit.empty())
                frames.push_back(std::move(lit));
        return frames;
    }

    // A field of copies of a small red square typed in its pane: grid type, samples and size
    // (degrees), every type at 100 % of the grid without position jitter, 0.1 s; stored as the
    // designer stores it. The pane's count of grid places.
    int typedField(const Node& field, const char* type, const char* samples, const char* size)
    {
        const TreeNode::List children = field->children();
        MEFListDataSource pane(designer);
        pane.setDefaultStimuliGUI(60.0f);
        pane.FillTableWithElementsEvents(children, simpleNodeData(field)->properties(), 60.0f, 0.0f);
        pane.gridType = type;
        pane.updateGridParameters();
        pane.gridNbSamples.text = samples;
        pane.updateGridParameters();
        pane.gridSize.text = size;
        pane.updateGridParameters();
        pane.percentElements.text = "100";
        pane.updateKey("PercentElements");
        pane.keyField("SpatialJitter").text = "0";
        pane.updateKey("SpatialJitter");
        pane.duration.secsText = "0.1";
        pane.updateDuration(TimeSender::SecsField);
        Dictionary grid;
        pane.getGridGUI(grid);
        storeElementRows(ElementListKind::Field, simpleNodeData(field)->properties(), grid, pane.getElementsList(),
                         children);
        return pane.nbGridElements();
    }
    Node squareField()
    {
        QImage square(4, 4, QImage::Format_RGB888);
        square.fill(QColor(255, 0, 0));
        const QString path = folder.filePath("square.png");
        EXPECT_TRUE(square.save(path));
        const Dictionary picture{{"ImageName", "square.png"}, {"ImagePath", path}, {"PositionXR", "0"},
                                 {"PositionYTheta", "0"}};
        return treeNode("Multi-Elements", "Field", {{"MEName", "MEF"}},
                        {treeNode("Multimedia", "Square",
                                  {{"MultimediaName", "Image"}, {"Duration", "0.1"}, {"ImageList", Array{picture}}})});
    }
    static bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

    test::RecordingDesignerServices designer;
    float pixelsPerDegree = 0.0f;
};

TEST_F(ElementPanesRun, AKinematogramTypedInItsPaneKeepsItsDotsInTheAnnulus)
{
    const Node dots = treeNode("Multi-Elements", "Dots", {{"MEName", "RDK"}},
                               {treeNode("Visual Stimulus", "Dot", {{"VisualName", "StandInShape"}})});
    const TreeNode::List children = dots->children();
    RDKListDataSource pane(designer);
    pane.setDefaultRDKStimuliGUI(60.0f);
    pane.FillTableWithElementsEvents(children, 60.0f, 0.0f);
    pane.keyField("ZoneShape").text = "Disk";
    pane.updateKey("ZoneShape");
    pane.zoneSize.text = "5";
    pane.updateKey("ZoneSize");
    pane.zoneHoleSize.text = "1";
    pane.updateKey("ZoneHoleSize");
    pane.keyField("DotsNumber").text = "200";
    pane.updateKey("DotsNumber");
    pane.duration.secsText = "0.2";
    pane.updateDuration(TimeSender::SecsField);
    Dictionary paneValues;
    pane.getRDKStimuliGUI(paneValues);
    storeElementRows(ElementListKind::RandomDots, simpleNodeData(dots)->properties(), paneValues,
                     pane.getElementsList(), children);
    const Dictionary stored = simpleNodeData(children[0])->properties().dictionaryValue("RDK");
    EXPECT_EQ(stored.stringValue("ZoneSize"), "5");
    EXPECT_EQ(stored.stringValue("ZoneHoleSize"), "1");
    EXPECT_EQ(stored.stringValue("DotsNumber"), "200");

    ASSERT_EQ(runTree(dots), 0) << document.toPlainText().toStdString();
    ASSERT_GT(pixelsPerDegree, 10.0f) << log.lines().join(QLatin1Char('\n')).toStdString();
    const float outer = 2.5f * pixelsPerDegree;
    const float inner = 0.5f * pixelsPerDegree;
    ASSERT_LT(outer, kSide / 2 - 4) << "the zone fits the preview";
    ASSERT_GT(inner, kFixationReach + 3.0f) << "the fixation cross lies in the hole";

    const auto frames = framesOf([](const QColor& c, QPoint at) {
        const bool fixation = std::abs(at.x()) <= kFixationReach && std::abs(at.y()) <= kFixationReach;
        return !fixation && test::isWhite(c);
    });
    ASSERT_GE(frames.size(), 10u) << "0.2 s at 60 Hz";
    for (const std::vector<QPoint>& lit : frames) {
        // About 200 x (1 - 1/25) of the dots lie in the annulus; overlapping dots merge.
        const int spots = test::connectedSpots(lit);
        EXPECT_GE(spots, 60);
        EXPECT_LE(spots, 200);
        for (const QPoint& p : lit) {
            const float r = std::hypot(float(p.x()), float(p.y()));
            ASSERT_LE(r, outer + 3.0f) << p.x() << "," << p.y();
            ASSERT_GE(r, inner - 3.0f) << p.x() << "," << p.y();
        }
    }
}

TEST_F(ElementPanesRun, AFieldTypedInItsPaneDrawsAnElementAtEachGridPlace)
{
    const Node field = squareField();
    EXPECT_EQ(typedField(field, "Cartesian", "5", "2"), 25);
    const TreeNode::List children = field->children();
    EXPECT_EQ(simpleNodeData(children[0])->properties().dictionaryValue("MEF").stringValue("NbElements"), "25");
    EXPECT_EQ(simpleNodeData(field)->properties().stringValue("GridNbSamples"), "5");

    ASSERT_EQ(runTree(field), 0) << document.toPlainText().toStdString();
    const float side = std::trunc(2.0f * pixelsPerDegree);
    ASSERT_GT(side, 40.0f) << log.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_LT(side, kSide - 12);
    int framesRead = 0;
    for (const QImage& frame : *run.openglImages()) {
        const std::vector<QPointF> spots =
            spotCentres(test::pickedPixels(frame, [](const QColor& c, QPoint) { return isRed(c); }));
        if (spots.empty())
            continue;
        ++framesRead;
        ASSERT_EQ(spots.size(), 25u);
        // One element at each place of the grid, a square of 4 pixels about it.
        std::vector<bool> taken(25, false);
        for (const QPointF& spot : spots) {
            const int column = int(std::lround((spot.x() + side / 2.0) * 4.0 / side));
            const int row = int(std::lround((spot.y() + side / 2.0) * 4.0 / side));
            ASSERT_TRUE(column >= 0 && column < 5 && row >= 0 && row < 5) << spot.x() << "," << spot.y();
            const QPointF place(column * side / 4.0 - side / 2.0, row * side / 4.0 - side / 2.0);
            // The fixation cross covers the axes of the centre element: what shows of it is a corner.
            const double reach = row == 2 && column == 2 ? 2.5 : 1.5;
            EXPECT_LE(std::hypot(spot.x() - place.x(), spot.y() - place.y()), reach) << spot.x() << "," << spot.y();
            EXPECT_FALSE(taken[std::size_t(5 * row + column)]) << "two elements on one place";
            taken[std::size_t(5 * row + column)] = true;
        }
    }
    EXPECT_GE(framesRead, 5) << "0.1 s at 60 Hz";
}

// The editor's count of a disk grid is the run's: 11 samples hold 81 places, those on the circle
// too, and the 81 elements the pane derives from 100 % are all placed.
TEST_F(ElementPanesRun, ADiskFieldPlacesTheElementsThePaneCounted)
{
    const Node field = squareField();
    EXPECT_EQ(typedField(field, "Cartesian Disk", "11", "3"), 81);
    EXPECT_EQ(simpleNodeData(field->children()[0])->properties().dictionaryValue("MEF").stringValue("NbElements"),
              "81");
    ASSERT_EQ(runTree(field), 0) << document.toPlainText().toStdString();
    ASSERT_GT(3.0f * pixelsPerDegree / 10.0f, 6.0f) << "places at least 6 pixels apart";
    EXPECT_FALSE(log.contains("invalid position"));
    EXPECT_FALSE(log.contains("overflow"));
    int framesRead = 0;
    for (const QImage& frame : *run.openglImages()) {
        const std::vector<QPoint> lit =
            test::pickedPixels(frame, [](const QColor& c, QPoint at) {
                // The fixation cross covers the centre element.
                return isRed(c) && (std::abs(at.x()) > kFixationReach || std::abs(at.y()) > kFixationReach);
            });
        if (lit.empty())
            continue;
        ++framesRead;
        EXPECT_EQ(spotCentres(lit).size(), 80u) << "81 elements, the centre one under the fixation cross";
    }
    EXPECT_GE(framesRead, 5) << "0.1 s at 60 Hz";
}

}  // namespace
}  // namespace tp
