// A static composed stimulus edited in the composed-stimuli pane and run: two gratings are combined
// in the pane (Add at 50 % and 100 %), written back into the children as the designer writes them,
// and previewed through the runner and the real frame loop under Xvfb with the fake refresh. The
// captured frame follows the pane's composed float picture: at sampled pixels the level has the
// picture's sign and lies within 2/255 of the texel rule (mid-grey background, equal guns).

#include "editors/composed/EventsDataSource.h"
#include "model/imaging/Image.h"
#include "stimuli/startup/StimuliStartUp.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/runs/GratingStimuli.h"
#include "support/runs/WholeRunFixture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>

namespace tp {
namespace {

using Node = std::shared_ptr<SimpleTreeNode>;

class ComposedPaneRun : public test::WholeRunFixture {
protected:
    void SetUp() override
    {
        WholeRunFixture::SetUp();
        if (IsSkipped())
            return;
        startUpStimuli();
        previewAtDisplayScale();
    }

    // The designer's write of the static table into the children.
    void writeBack(EventsDataSource& pane, const TreeNode::List& children)
    {
        const QStringList operations = pane.UpdateEventsWithOperationTable();
        const std::vector<double> strengths = pane.UpdateEventsWithStrengthTable();
        for (std::size_t k = 0; k < children.size(); ++k) {
            Dictionary properties = simpleNodeData(children[k])->properties();
            properties.setValue("Operation", operations.value(qsizetype(k)));
            properties.setValue("OpStrength", QString::asprintf("%f", strengths[k] / 100.0));
        }
    }

    test::RecordingDesignerServices designer;
};

// The frame whose pixels lie farthest from the background: one that shows the stimulus.
const QImage* frameShowingTheStimulus(const QList<QImage>& frames)
{
    const QImage* best = nullptr;
    long bestDeviation = 0;
    for (const QImage& frame : frames) {
        long deviation = 0;
        for (int y = 0; y < frame.height(); y += 2)
            for (int x = 0; x < frame.width(); x += 2)
                deviation += std::abs(qGray(frame.pixel(x, y)) - 128);
        if (deviation > bestDeviation) {
            bestDeviation = deviation;
            best = &frame;
        }
    }
    return best;
}

TEST_F(ComposedPaneRun, TheRunShowsThePanesComposition)
{
    const Node plaid = test::treeNode("Composed Stimuli", "Plaid", {{"ComposeName", "Static"}, {"Duration", "0.1"}},
                                      {test::treeNode("Visual Stimulus", "Vertical", test::gratingProperties({{"Duration", "0.1"}})),
                                       test::treeNode("Visual Stimulus", "Horizontal",
                                                      test::gratingProperties({{"Duration", "0.1"},
                                                                               {"CarrierOrientation", "90"},
                                                                               {"CarrierSF", "0.5"}}))});
    const TreeNode::List children = plaid->children();
    EventsDataSource pane(designer);
    pane.FillTableWithStaticEvents(children);
    for (int row = 0; row < 2; ++row)
        pane.setObjectValue(ComposedTable::Static, 0, "OperationName", row);
    pane.setObjectValue(ComposedTable::Static, "50", "StrengthName", 0);
    pane.setObjectValue(ComposedTable::Static, "100", "StrengthName", 1);
    writeBack(pane, children);
    EXPECT_EQ(simpleNodeData(children[0])->properties().stringValue("OpStrength"), "0.500000");
    EXPECT_EQ(simpleNodeData(children[1])->properties().stringValue("Operation"), "Add");

    Node experiment = test::experimentNode(settings);
    experiment->insertChild(plaid, 0);
    ASSERT_EQ(preview(experiment), 0) << document.toPlainText().toStdString();
    const QImage* frame = frameShowingTheStimulus(*run.openglImages());
    ASSERT_TRUE(frame);

    // The pane's picture on the display the run used, at scale 0.
    pane.scaleUpdateStaticComposing(0.0f);
    const auto composed = EventsDataSource::CreateComposedImage(pane.staticRows());
    const int side = composed->getWidth();
    ASSERT_GE(side, kPreviewSize);
    int compared = 0;
    int signed_ = 0;
    for (int y = 8; y < kPreviewSize - 8; y += 5)
        for (int x = 8; x < kPreviewSize - 8; x += 5) {
            const int column = side / 2 + (x - kPreviewSize / 2);
            const int row = side / 2 + (kPreviewSize / 2 - 1 - y);
            const float v = composed->getData()[std::size_t(row) * std::size_t(side) + std::size_t(column)];
            const double expected = 255.0 * 0.5 * (1.0 + double(v));
            const QColor shown = frame->pixelColor(x, y);
            ASSERT_NEAR(shown.red(), expected, 2.0) << x << ", " << y << " value " << v;
            EXPECT_EQ(shown.red(), shown.green());
            if (std::abs(v) > 0.05f) {
                EXPECT_EQ(shown.red() > 128, v > 0.0f) << x << ", " << y;
                ++signed_;
            }
            ++compared;
        }
    EXPECT_GT(compared, 400);
    EXPECT_GT(signed_, 100);
}

}  // namespace
}  // namespace tp
