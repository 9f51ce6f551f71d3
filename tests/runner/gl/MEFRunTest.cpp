// A multi-element field in a whole run on Xvfb, built by the event factory from an experiment tree
// and presented by the trial loop through the real frame loop at a fixed 60 Hz: a 5 x 5 Cartesian
// grid of copies of a real image child (a small red square). Every captured frame is read back:
// 25 red copies, one centred on each place of the payload's grid.

#include "presentation/payloads/EventPayloads.h"
#include "runner/elements/MEFInterval.h"
#include "support/WholeRunFixture.h"

#include <QImage>

#include <cmath>
#include <vector>

namespace tp {
namespace {

using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

constexpr int kPreviewSize = 128;

// The field of the run, which keeps the grid of its last presentation in view.
class WatchedMEF final : public MEFInterval {
public:
    using MEFInterval::MEFInterval;
    GenericEvent ComputeStimulus(stimulusTrial* trial) override
    {
        GenericEvent record = MEFInterval::ComputeStimulus(trial);
        if (const MEFDotSetInfo* p = payloadOf<MEFDotSetInfo>(record)) {
            places.clear();
            for (const DOTElement& e : p->sets[0].dotsList)
                places.push_back(QPointF(p->sets[0].x + e.x, p->sets[0].y + e.y));
        }
        return record;
    }
    static inline std::vector<QPointF> places;  // pixels from the display's centre, y up
};

std::unique_ptr<RunEvent> watchedMEF(EventCreation& c)
{
    return createInterval<WatchedMEF>(c.properties, c.kind, c.name, std::move(*c.children), c.experiment, c.node);
}

bool isRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// The 4-connected red spots of a frame.
int redSpots(const QImage& frame)
{
    const int n = frame.width();
    std::vector<char> seen(std::size_t(n * n), 0);
    int spots = 0;
    for (int start = 0; start < n * n; ++start) {
        if (seen[std::size_t(start)] || !isRed(frame.pixelColor(start % n, start / n)))
            continue;
        ++spots;
        std::vector<int> stack{start};
        seen[std::size_t(start)] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % n, y = p / n;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int qx = x + dx, qy = y + dy;
                if (qx < 0 || qy < 0 || qx >= n || qy >= n || seen[std::size_t(qy * n + qx)]
                    || !isRed(frame.pixelColor(qx, qy)))
                    continue;
                seen[std::size_t(qy * n + qx)] = 1;
                stack.push_back(qy * n + qx);
            }
        }
    }
    return spots;
}

class MEFRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        if (IsSkipped())
            return;
        app.propertiesSheet = QRect(0, 0, kPreviewSize, kPreviewSize);
        eventCreators().add("Multi-Elements", "MEF", &watchedMEF);
    }
    void TearDown() override
    {
        WatchedMEF::places.clear();
        WholeRunFixture::TearDown();
    }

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
    const std::vector<QPointF>& places = WatchedMEF::places;
    ASSERT_EQ(places.size(), 25u) << log.lines().join(QLatin1Char('\n')).toStdString();
    // The grid is 5 x 5, its side well inside the preview and its places well apart.
    float reach = 0.0f;
    for (const QPointF& p : places)
        reach = std::max(reach, float(std::max(std::fabs(p.x()), std::fabs(p.y()))));
    ASSERT_GT(reach, 20.0f);
    ASSERT_LT(reach, kPreviewSize / 2 - 6);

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
