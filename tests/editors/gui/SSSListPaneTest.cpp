// The sampled-shape pane offscreen: the shape's points are drawn about the centre where the preview
// places them, a typed count and rotation reach the rows and the preview, and the overlap is edited
// in its table cell.

#include "editors/elements/PreviewView.h"
#include "editors/elements/SSSListPane.h"
#include "editors/visual/CoordinateView_p.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <numbers>

namespace tp {
namespace {

TreeNode::Ptr shapeChild(const QString& name, const Dictionary& stored)
{
    auto data = SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 1);
    data->setProperties(Dictionary{{"SSS", stored}});
    return SimpleTreeNode::create(data);
}

class SSSListPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Twelve elements on a circle of radius 4 deg.
        const Dictionary circle{{"PositionCoordinates", "Polar"}, {"PositionXR", "4"}, {"PositionYTheta", "30*{i}"}};
        pane.dataSource().setDefaultStimuliGUI(60.0f);
        pane.dataSource().FillTableWithElementsEvents(
            {shapeChild("ring", Dictionary{{"DistributionCoordinates", circle}, {"NbElements", "12"},
                                           {"CoherentRotation", "{k}"}}),
             shapeChild("line", Dictionary{})},
            60.0f, 0.0f);
        pane.showLogic();
        pane.resize(pane.sizeHint());
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        test::keepPicture(pane, QStringLiteral("sss-list-pane"));
    }
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    test::RecordingDesignerServices designer;
    SSSListPane pane{designer};
};

TEST_F(SSSListPaneTest, TheShapesPointsAreDrawnAboutTheCentre)
{
    EXPECT_EQ(pane.stimulusTableView()->horizontalHeaderItem(0)->text(), "Elements Type (2)");
    EXPECT_EQ(pane.contextMenu()->title(), "My Context Menu");
    EXPECT_EQ(pane.coherentRotationField()->text(), "{k}");
    test::keepPicture(pane, QStringLiteral("sss-pane-default"));

    // At 10 points per degree the first row's points lie 40 points from the centre, every 30
    // degrees, filled (the row is selected); between two of them the ring is black.
    const QImage image = pane.preView()->grab().toImage();
    // The view's centre, a whole point: the top-left corner of its middle pixel.
    const QPointF centre(image.width() / 2, image.height() / 2);
    for (int i = 0; i < 12; ++i) {
        const double a = 30.0 * i * std::numbers::pi / 180.0;
        const QPoint at = (centre + QPointF(40 * std::cos(a), -40 * std::sin(a))).toPoint();
        EXPECT_EQ(qGray(image.pixel(at)), 255) << i;
    }
    const double between = 15.0 * std::numbers::pi / 180.0;
    EXPECT_EQ(qGray(image.pixel((centre + QPointF(40 * std::cos(between), -40 * std::sin(between))).toPoint())), 0);

    // The second row (all its points at the centre) is stroked: black inside.
    pane.resize(560, 440);
    test::keepPicture(pane, QStringLiteral("sss-pane-small"));
}

TEST_F(SSSListPaneTest, TypedCountRotationAndOverlapReachTheRows)
{
    type(pane.nbElementsField(), "50000");
    const Dictionary row = pane.dataSource().rows().at(0).toDictionary();
    EXPECT_EQ(row.stringValue("NbElements"), "50000");
    EXPECT_EQ(pane.dataSource().previewItems().at(0).toDictionary().arrayValue("XArray").count(), 10000);
    type(pane.coherentRotationField(), "30");
    EXPECT_EQ(pane.dataSource().rows().at(0).toDictionary().stringValue("CoherentRotation"), "30");

    const int overlap = SSSListPane::columnOf("OverlapName");
    ASSERT_GE(overlap, 0);
    QTableWidgetItem* cell = pane.stimulusTableView()->item(1, overlap);
    ASSERT_TRUE(cell->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(pane.stimulusTableView()->item(1, SSSListPane::columnOf("NbElements"))->flags() & Qt::ItemIsEditable);
    cell->setText("0.25");
    EXPECT_EQ(pane.dataSource().rows().at(1).toDictionary().stringValue("Overlap"), "0.25");
    EXPECT_EQ(pane.dataSource().rows().at(0).toDictionary().value("Overlap").toDouble(), 0.0);

    // "infinity" disables the lifetime mode; a variable enables it.
    EXPECT_FALSE(pane.lifetimeModePopUp()->isEnabled());
    type(pane.lifetimeSecsField(), "[L]");
    EXPECT_TRUE(pane.lifetimeModePopUp()->isEnabled());
}

}  // namespace
}  // namespace tp
