// The random-dot kinematogram pane offscreen: the motion type shows its own direction control, a
// hole typed past the zone comes back clamped, a step reaches its field and the rows, an endless
// lifetime disables its mode, and the preview shows the selected zone filled where its position
// puts it.

#include "editors/elements/PreviewView.h"
#include "editors/elements/RDKListPane.h"
#include "editors/visual/CoordinateView_p.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/editors/RecordingDesignerServices.h"
#include "support/Pictures.h"
#include "support/UserEdits.h"
#include "widgets/controls/ValueStepper.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDial>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

namespace tp {
namespace {

TreeNode::Ptr visualChild(const QString& name)
{
    return SimpleTreeNode::create(SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 1));
}

class RDKListPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.dataSource().setDefaultRDKStimuliGUI(60.0f);
        pane.dataSource().FillTableWithElementsEvents({visualChild("dots"), visualChild("more dots")}, 60.0f, 0.0f);
        pane.showLogic();
        pane.resize(pane.sizeHint());
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        test::keepPicture(pane, QStringLiteral("rdk-list-pane"));
    }
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    test::RecordingDesignerServices designer;
    RDKListPane pane{designer};
};

TEST_F(RDKListPaneTest, RadialShowsOnlyTheRadialMenuHoldingTheConvertedDirection)
{
    EXPECT_TRUE(pane.coherentDirectionField()->isVisible());
    EXPECT_FALSE(pane.radialDirectionPopUp()->isVisible());
    ASSERT_TRUE(test::chooseItem(pane.motionTypePopUp(), "Radial"));
    EXPECT_TRUE(pane.radialDirectionPopUp()->isVisible());
    EXPECT_EQ(pane.radialDirectionPopUp()->currentText(), "Outward");
    EXPECT_FALSE(pane.coherentDirectionField()->isVisible());
    EXPECT_FALSE(pane.angularDirectionPopUp()->isVisible());
    EXPECT_EQ(pane.dataSource().rows().at(1).toDictionary().stringValue("CoherentDirection"), "Outward");
    EXPECT_EQ(pane.stimulusTableView()->horizontalHeaderItem(0)->text(), "Elements Type (2)");
    EXPECT_EQ(pane.contextMenu()->title(), "My Context Menu");
}

// With rows of two motion types selected, choosing again the type shown leaves every row as it was.
TEST_F(RDKListPaneTest, ChoosingTheMotionTypeShownChangesNoRow)
{
    ASSERT_TRUE(test::chooseItem(pane.motionTypePopUp(), "Radial"));
    pane.stimulusTableView()->selectAll();
    const auto rowValue = [this](int row, const char* key) {
        return pane.dataSource().rows().at(row).toDictionary().stringValue(key);
    };
    const QStringList types{rowValue(0, "MotionType"), rowValue(1, "MotionType")};
    ASSERT_EQ(types, (QStringList{"Uniform", "Radial"}));
    const QStringList directions{rowValue(0, "CoherentDirection"), rowValue(1, "CoherentDirection")};
    ASSERT_TRUE(test::chooseItem(pane.motionTypePopUp(), pane.motionTypePopUp()->currentText()));
    EXPECT_EQ((QStringList{rowValue(0, "MotionType"), rowValue(1, "MotionType")}), types);
    EXPECT_EQ((QStringList{rowValue(0, "CoherentDirection"), rowValue(1, "CoherentDirection")}), directions);
}

// The direction's field and dial follow each other, and the rows take the direction the field then
// shows: a typed angle is read within one turn, the dial's value is its bearing, and a variable
// disables the dial.
TEST_F(RDKListPaneTest, TheDirectionFieldAndDialFollowEachOtherIntoTheRows)
{
    auto* dial = pane.findChild<QDial*>(QStringLiteral("CoherentDirectionDial"));
    ASSERT_NE(dial, nullptr);
    const auto shownInRows = [this] {
        return pane.dataSource().rows().at(1).toDictionary().stringValue("CoherentDirection");
    };
    const struct {
        const char* typed;
        const char* shown;
        int bearing;  // of an enabled dial
    } cases[] = {{"45", "45", 45}, {"370", "10", 80}, {"-90", "-90", 180}, {"[dir]", "[dir]", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(pane.coherentDirectionField(), c.typed);
        EXPECT_EQ(pane.coherentDirectionField()->text(), c.shown);
        EXPECT_EQ(shownInRows(), c.shown);
        EXPECT_EQ(dial->isEnabled(), c.bearing >= 0);
        if (c.bearing >= 0) {
            EXPECT_EQ(dial->value(), c.bearing);
        }
    }

    // A step of the dial reaches the field and the rows at once.
    type(pane.coherentDirectionField(), "30");
    dial->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dial->value(), 61);
    EXPECT_EQ(pane.coherentDirectionField()->text(), "29");
    EXPECT_EQ(shownInRows(), "29");
}

TEST_F(RDKListPaneTest, AHoleTypedPastTheZoneComesBackClampedAndTheSelectedZoneIsFilled)
{
    type(pane.zoneHoleSizeField(), "9");
    EXPECT_EQ(pane.zoneHoleSizeField()->text(), "5.");
    type(pane.zoneHoleSizeField(), "2");
    test::keepPicture(pane, QStringLiteral("rdk-pane-default"));

    // The last row is selected: its zone (5 deg at 10 points per degree) is a white ring around a
    // black hole of 2 deg; the preview is drawn about its centre.
    const QImage image = pane.preView()->grab().toImage();
    const QPoint centre(image.width() / 2, image.height() / 2);
    EXPECT_EQ(qGray(image.pixel(centre)), 0) << "the hole";
    EXPECT_EQ(qGray(image.pixel(centre + QPoint(16, 0))), 255) << "the filled ring";
    EXPECT_EQ(qGray(image.pixel(centre + QPoint(30, 0))), 0) << "outside the zone";

    pane.resize(420, 360);
    test::keepPicture(pane, QStringLiteral("rdk-pane-small"));
}

TEST_F(RDKListPaneTest, TheLifetimeInFramesFollowsTheSeconds)
{
    EXPECT_FALSE(pane.lifetimeFramesField()->isEnabled()) << "infinity";
    type(pane.lifetimeSecsField(), "0.11");
    EXPECT_EQ(pane.lifetimeSecsField()->text(), "0.117");
    EXPECT_EQ(pane.lifetimeFramesField()->text(), "7");
    EXPECT_TRUE(pane.lifetimeFramesField()->isEnabled());
    EXPECT_EQ(pane.dataSource().rows().at(1).toDictionary().stringValue("Lifetime"), "0.117");
}

TEST_F(RDKListPaneTest, AStepShowsInItsFieldAndReachesTheRows)
{
    const auto stepperBeside = [](QLineEdit* field) {
        return field ? field->parentWidget()->findChild<ValueStepper*>() : nullptr;
    };
    ValueStepper* dots = stepperBeside(pane.nbDotsField());
    ASSERT_NE(dots, nullptr);
    dots->stepBy(1);
    EXPECT_EQ(pane.nbDotsField()->text(), "51");
    EXPECT_EQ(pane.dataSource().rows().at(1).toDictionary().stringValue("DotsNumber"), "51");

    // A frame more of the duration: the seconds follow, in every row and in the event.
    ValueStepper* frames = stepperBeside(pane.findChild<QLineEdit*>(QStringLiteral("DurationFrames")));
    ASSERT_NE(frames, nullptr);
    frames->stepBy(1);
    EXPECT_EQ(pane.durationSecsField()->text(), "1.017");
    EXPECT_EQ(pane.dataSource().rows().at(0).toDictionary().stringValue("Duration"), "1.017");
    EXPECT_EQ(designer.eventDuration, "1.017");
}

TEST_F(RDKListPaneTest, APositionTypedMovesTheZoneInThePreview)
{
    // The selected zone, 5 deg wide at 10 points per degree, moves 2 deg to the right.
    auto* position = pane.findChild<CoordinateView*>();
    ASSERT_NE(position, nullptr);
    const auto grey = [this](int dx) {
        const QImage image = pane.preView()->grab().toImage();
        return qGray(image.pixel(QPoint(image.width() / 2 + dx, image.height() / 2)));
    };
    EXPECT_EQ(grey(-22), 255);
    type(position->positionField(0), "2");
    EXPECT_EQ(pane.dataSource().rows().at(1).toDictionary().stringValue("PositionXR"), "2");
    EXPECT_EQ(grey(-22), 0) << "left behind";
    EXPECT_EQ(grey(40), 255) << "the moved zone";
}

TEST_F(RDKListPaneTest, AnEndlessLifetimeDisablesItsMode)
{
    EXPECT_FALSE(pane.lifetimeModePopUp()->isEnabled()) << "infinity";
    type(pane.lifetimeSecsField(), "0.5");
    EXPECT_TRUE(pane.lifetimeModePopUp()->isEnabled());
}

}  // namespace
}  // namespace tp
