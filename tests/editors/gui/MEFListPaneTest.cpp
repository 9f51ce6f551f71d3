// The multi-element field pane offscreen: typed shares of the grid come back normalised with their
// numbers, the grid's count follows its type and size, the enabling rules show in the controls, and
// the preview's pixels show the grid.

#include "editors/elements/MEFListPane.h"
#include "editors/elements/PreviewView.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

namespace tp {
namespace {

TreeNode::Ptr visualChild(const QString& name, const char* percent)
{
    auto data = SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 1);
    data->setProperties(Dictionary{{"MEF", Dictionary{{"PercentElements", percent}, {"NbElements", "10"}}}});
    return SimpleTreeNode::create(data);
}

class MEFListPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.dataSource().setDefaultStimuliGUI(60.0f);
        pane.dataSource().FillTableWithElementsEvents(
            {visualChild("gabor", "50"), visualChild("noise", "50"), visualChild("disk", "50")}, grid, 60.0f, 0.0f);
        pane.showLogic();
        pane.resize(pane.sizeHint());
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        test::keepPicture(pane, QStringLiteral("mef-list-pane"));
    }
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void choose(QComboBox* popUp, const QString& title)
    {
        popUp->setCurrentIndex(popUp->findText(title));
        Q_EMIT popUp->textActivated(title);
        Q_EMIT popUp->activated(popUp->currentIndex());
    }
    QString cell(int row, int column) const
    {
        return pane.stimulusTableView()->item(row, column)->text();
    }

    test::RecordingDesignerServices designer;
    Dictionary grid;
    MEFListPane pane{designer};
};

TEST_F(MEFListPaneTest, SharesAreNormalisedAndTheirNumbersFollowTheGrid)
{
    EXPECT_EQ(pane.stimulusTableView()->horizontalHeaderItem(0)->text(), "Elements Type (3)");
    EXPECT_EQ(cell(0, 1), "33");
    EXPECT_EQ(cell(2, 2), "10") << "a fill shows the stored numbers";
    EXPECT_EQ(pane.contextMenu()->title(), "My Context Menu");

    // A share typed in the first row: the three are normalised and their numbers taken from the
    // 10 x 10 grid.
    type(pane.percentElementsField(), "50");
    EXPECT_EQ(cell(0, 1), "43");
    EXPECT_EQ(cell(0, 2), "43");
    EXPECT_EQ(cell(1, 2), "28");
    EXPECT_EQ(pane.nbElementsField()->text(), "43");

    // A disk of 11 samples holds 81 places at every size: the numbers follow it.
    choose(pane.gridTypePopUp(), "Cartesian Disk");
    type(pane.gridNbSamplesField(), "11");
    type(pane.gridSizeField(), "1");
    EXPECT_EQ(pane.dataSource().nbGridElements(), 81);
    EXPECT_EQ(cell(0, 2), "35") << "43 % of 81";
    EXPECT_FALSE(pane.gridNbRingsField()->isEnabled());
    choose(pane.gridTypePopUp(), "Polar");
    EXPECT_TRUE(pane.gridNbRingsField()->isEnabled());
    EXPECT_EQ(pane.dataSource().nbGridElements(), 55);

    // A variable share shows "?", and the number field "0", disabled.
    type(pane.percentElementsField(), "[P]");
    EXPECT_EQ(cell(0, 1), "?");
    EXPECT_EQ(pane.nbElementsField()->text(), "0");
    EXPECT_FALSE(pane.nbElementsField()->isEnabled());
}

TEST_F(MEFListPaneTest, LifetimeAndRotationControlsFollowTheirRules)
{
    EXPECT_FALSE(pane.lifetimeModePopUp()->isEnabled()) << "infinity";
    EXPECT_FALSE(pane.lifetimeFramesField()->isEnabled());
    type(pane.lifetimeSecsField(), "2");
    EXPECT_TRUE(pane.lifetimeModePopUp()->isEnabled());
    EXPECT_EQ(pane.lifetimeFramesField()->text(), "120");
    type(pane.lifetimeSecsField(), "INF");
    EXPECT_FALSE(pane.lifetimeModePopUp()->isEnabled());

    EXPECT_TRUE(pane.coherentRotationField()->isEnabled());
    choose(pane.lifetimeModePopUp(), "Shuffle Sync");
    EXPECT_FALSE(pane.coherentRotationField()->isEnabled());
    choose(pane.distributionPopUp(), "Glass Patterns");
    EXPECT_TRUE(pane.coherentRotationField()->isEnabled());
    EXPECT_EQ(pane.dataSource().rows().at(0).toDictionary().stringValue("Distribution"), "Glass Patterns");
}

TEST_F(MEFListPaneTest, ThePreviewDrawsTheGridAboutItsCentre)
{
    // 5 x 5 Cartesian grid of 8 deg at 10 points per degree: lines 20 points apart, 80 long.
    type(pane.gridNbSamplesField(), "5");
    type(pane.gridSizeField(), "8");
    test::keepPicture(pane, QStringLiteral("mef-pane-default"));
    const QImage image = pane.preView()->grab().toImage();
    const int cx = image.width() / 2;
    const int cy = image.height() / 2;
    int lit = 0;
    for (int k = -2; k <= 2; ++k)
        lit += qGray(image.pixel(cx + 20 * k, cy + 7)) > 100 ? 1 : 0;
    EXPECT_EQ(lit, 5) << "the five columns";
    EXPECT_EQ(qGray(image.pixel(cx + 10, cy + 10)), 0) << "between the lines";
    EXPECT_EQ(qGray(image.pixel(cx + 50, cy + 7)), 0) << "outside the grid";

    pane.resize(560, 420);
    test::keepPicture(pane, QStringLiteral("mef-pane-small"));
}

}  // namespace
}  // namespace tp
