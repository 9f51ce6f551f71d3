// The random-dot kinematogram pane's logic: the direction that follows the motion type, the zone
// and its hole, the number fields, the rows and the zones of the layout preview.

#include "editors/elements/PreviewView.h"
#include "editors/elements/RDKListDataSource.h"
#include "model/tree/SimpleTreeNode.h"
#include "support/ProgramFaults.h"
#include "support/editors/RecordingDesignerServices.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace tp {
namespace {

// The tests drive the pane's logic without widgets, taking the steps a user would: set the
// defaults, fill the rows from tree children, select rows, put a value in a control, then call the
// update for its key. Results are read back from the rows, the controls and the preview items.
// Dictionaries behave as shared handles here, so a test that needs the state before an edit must
// take a deep copy first. The services object stands for the designer, and its lock is read again
// on later updates.
TreeNode::Ptr visualChild(const QString& name, const Dictionary& properties = Dictionary())
{
    auto data = SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 1);
    data->setProperties(properties);
    return SimpleTreeNode::create(data);
}

// The services are declared before the pane because members are built in declaration order and the
// pane is constructed with a reference to them.
struct RDKFixture : ::testing::Test {
    test::RecordingDesignerServices designer;
    RDKListDataSource pane{designer};

    // Makes rows from children that have no "RDK" dictionary, so their values come from the
    // controls. The defaults must therefore be set before the table is filled.
    void fill(int rows)
    {
        pane.setDefaultRDKStimuliGUI(60.0f);
        TreeNode::List children;
        for (int i = 0; i < rows; ++i)
            children.push_back(visualChild(QStringLiteral("dots %1").arg(i)));
        pane.FillTableWithElementsEvents(children, 60.0f, 0.0f);
    }
    QString rowValue(int row, const char* key) const
    {
        return pane.rows().at(row).toDictionary().stringValue(QString::fromLatin1(key));
    }
};

TEST(RDKListDataSource, DirectionsConvertWithTheMotionType)
{
    struct Case {
        const char* direction;
        const char* type;
        const char* expected;
    };
    // A number converts by its sign and a name by its sense: Outward, Clockwise and 90 go
    // together, as do Inward, Anticlockwise and -90. So "-30" under Radial is Inward, while a
    // variable such as "[D]", which has no sign to read, becomes Outward. A direction that already
    // suits the type is kept, and an unknown type leaves the text alone.
    const Case cases[] = {
        {"45", "Radial", "Outward"},         {"-30", "Radial", "Inward"},
        {"Outward", "Angular", "Clockwise"}, {"Inward", "Angular", "Anticlockwise"},
        {"Clockwise", "Uniform", "90"},      {"Anticlockwise", "Uniform", "-90"},
        {"Inward", "Uniform", "-90"},        {"-30", "Uniform", "-30"},
        {"[D]", "Radial", "Outward"},        {"Clockwise", "Radial", "Outward"},
        {"Anticlockwise", "Angular", "Anticlockwise"}, {"Outward", "Radial", "Outward"},
        {"45", "Spiral", "45"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RDKListDataSource::convertDirection(c.direction, c.type), c.expected)
            << c.direction << " under " << c.type;
}

TEST_F(RDKFixture, TheMotionTypeShowsItsDirectionControlsAndTheLockDisablesThem)
{
    fill(1);
    // The field alone is set; the one call below converts it, since 45 is positive, and writes
    // both the type and the new direction into the row.
    pane.coherentDirection = "45";
    pane.updateMotionType("Radial");
    EXPECT_EQ(pane.coherentDirection, "Outward");
    EXPECT_EQ(rowValue(0, "MotionType"), "Radial");
    EXPECT_EQ(rowValue(0, "CoherentDirection"), "Outward");
    EXPECT_TRUE(pane.directionControls.radialShown && pane.directionControls.radialEnabled);
    EXPECT_FALSE(pane.directionControls.angleShown || pane.directionControls.angularShown);

    // The lock is set after the controls were enabled, so the next update has to read it again.
    // Outward becomes 90, and the angle control is still shown, only disabled.
    designer.locked = true;
    pane.updateMotionType("Uniform");
    EXPECT_EQ(pane.coherentDirection, "90");
    EXPECT_TRUE(pane.directionControls.angleShown);
    EXPECT_FALSE(pane.directionControls.angleEnabled);
    pane.duration.secsText = "2";
    pane.updateDuration(TimeSender::SecsField);
    EXPECT_FALSE(pane.duration.framesEnabled);
    EXPECT_FALSE(pane.duration.secsStepperEnabled);
}

TEST_F(RDKFixture, TheHoleNeverExceedsTheZone)
{
    fill(1);
    // The field being edited is the one that gives way: a hole of 8 is cut to 5, in the text, the
    // stepper and the row together.
    pane.zoneHoleSize.text = "8";
    pane.updateKey("ZoneHoleSize");
    EXPECT_EQ(pane.zoneHoleSize.text, "5.");
    EXPECT_DOUBLE_EQ(pane.zoneHoleSize.stepper, 5.0);
    EXPECT_EQ(rowValue(0, "ZoneHoleSize"), "5.");

    pane.zoneHoleSize.text = "2";
    pane.updateKey("ZoneHoleSize");
    // The second argument makes the update read the stepper instead of the text. With the hole at
    // 2, a zone of 1.5 is raised to 2 and the hole stays as it was.
    pane.zoneSize.stepper = 1.5;
    pane.updateKey("ZoneSize", true);
    EXPECT_EQ(pane.zoneSize.text, "2") << "a zone smaller than the hole is raised to it";
    EXPECT_EQ(rowValue(0, "ZoneSize"), "2");

    // A variable has no number to compare, so its stepper reads 0 and the zone may then drop to 1,
    // below the earlier hole of 2.
    pane.zoneHoleSize.text = "[H]";
    pane.updateKey("ZoneHoleSize");
    pane.zoneSize.text = "1";
    pane.updateKey("ZoneSize");
    EXPECT_EQ(pane.zoneSize.text, "1") << "no check against a variable";
    EXPECT_DOUBLE_EQ(pane.zoneHoleSize.stepper, 0.0);
}

TEST_F(RDKFixture, EditsGoToTheSelectedRowsOnly)
{
    fill(3);
    // Leaving out the row in the middle shows that the edit follows the selected set and not a
    // range.
    pane.tableViewAction({0, 2}, 2);
    // Without the deep copy, setting the expected value would change the row itself, and the final
    // comparison would prove nothing.
    Dictionary expected = pane.rows().at(0).toDictionary().deepMutableCopy();
    expected.setValue("DotsNumber", "120");
    pane.keyField("DotsNumber").stepper = 120;
    pane.updateKey("DotsNumber", true);
    EXPECT_EQ(pane.keyField("DotsNumber").text, "120");
    EXPECT_EQ(rowValue(1, "DotsNumber"), "50");
    EXPECT_EQ(rowValue(2, "DotsNumber"), "120");
    EXPECT_EQ(pane.rows().at(0).toDictionary(), expected) << "nothing else changes";
}

// A field is one row of the key table: a control no rule reads is kept by the list, starting at
// its default (its stepper read as the table says); an edit names the key, and a key no control
// holds is refused: reported with the list and the key, the rows unchanged, nothing thrown.
TEST_F(RDKFixture, KeyControlsComeFromTheKeyTableAndNoOtherNameIsOne)
{
    EXPECT_EQ(pane.keyField("DotSpeed").text, "1.0");
    EXPECT_DOUBLE_EQ(pane.keyField("DotSpeed").stepper, 1.0);
    EXPECT_DOUBLE_EQ(pane.keyField("CoherenceLevel").stepper, 50.0);
    EXPECT_EQ(pane.keyField("ZoneShape").text, "Disk");

    fill(1);
    const Dictionary before = pane.rows().at(0).toDictionary().deepMutableCopy();
    // The collector has to exist before the first refused access, as the lines compared below
    // start with that one.
    test::CollectedProgramFaults faults;
    pane.keyField("DotSpeeed").text = "9";
    pane.keyField("ZoneSize").text = "9";  // a field with rules of its own
    EXPECT_EQ(pane.keyField("DotSpeeed").text, "") << "a stand-in, kept by nothing";
    pane.updateKey("DotSpeeed");
    pane.updateKey("Lifetime");  // shown by the lifetime's own controls
    // Five calls give five lines in call order: two writes and one read through keyField, then two
    // updates. Reading an unknown key is reported just like writing one.
    EXPECT_EQ(faults.lines(),
              QStringList({"Error in the RDK element list: the key \"DotSpeeed\" is refused: the list keeps no "
                           "control of it",
                           "Error in the RDK element list: the key \"ZoneSize\" is refused: the list keeps no "
                           "control of it",
                           "Error in the RDK element list: the key \"DotSpeeed\" is refused: the list keeps no "
                           "control of it",
                           "Error in the RDK element list: the key \"DotSpeeed\" is refused: its table holds no "
                           "such key",
                           "Error in the RDK element list: the key \"Lifetime\" is refused: no control holds it"}));
    EXPECT_EQ(pane.rows().at(0).toDictionary(), before);
    pane.keyField("ZoneShape").text = "Square";
    pane.updateKey("ZoneShape");
    EXPECT_EQ(rowValue(0, "ZoneShape"), "Square");
    EXPECT_EQ(pane.previewItems().at(0).toDictionary().stringValue("Type"), "Square") << "the preview follows";
}

TEST_F(RDKFixture, ThePreviewDrawsEachZoneAtItsPlaceAndFillsTheSelected)
{
    fill(2);
    pane.tableViewAction({1}, 1);
    pane.zoneCoordinates.selectCoordinates("Polar");
    // Field 0 is the radius and field 1 the angle in degrees: x = 2 cos 90 = 0 and y = 2 sin 90 =
    // 2. The item holds 20, so one unit is ten points. The x check needs a tolerance because the
    // cosine is not exactly zero in floating point.
    pane.zoneCoordinates.setFieldText(0, "2");
    pane.zoneCoordinates.setFieldText(1, "90");
    pane.updateCoordinateSpace();
    pane.zoneSize.text = "1";
    pane.updateKey("ZoneSize");
    ASSERT_EQ(pane.previewItems().count(), 2);
    const Dictionary second = pane.previewItems().at(1).toDictionary();
    EXPECT_NEAR(second.doubleValue("XPos"), 0.0, 1e-5);
    EXPECT_FLOAT_EQ(second.floatValue("YPos"), 20.0f);
    EXPECT_EQ(second.stringValue("DrawMode"), "Fill");
    EXPECT_EQ(pane.previewItems().at(0).toDictionary().stringValue("DrawMode"), "Stroke");

    // QImage leaves its pixels uninitialised here, so the black read below has to come from
    // paintItems itself.
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    preview::paintItems(painter, QSizeF(100, 100), pane.previewItems());
    painter.end();
    // Items measure y upwards from the centre but image rows count downwards: 20 points above the
    // middle is 50 + 20 = 70 from the bottom, which is row 30.
    EXPECT_EQ(qGray(image.pixel(50, 100 - 70)), 255) << "the selected zone, filled, 20 points above";
    EXPECT_EQ(qGray(image.pixel(50, 49)), 0) << "the unselected disk of 50 is an outline";
}

TEST_F(RDKFixture, RowsComeFromTheChildrenOrTheControls)
{
    pane.setDefaultRDKStimuliGUI(60.0f);
    // The test keeps its own handle to this dictionary, so keys that the fill adds to the child's
    // stored data show up here.
    Dictionary stored{{"DotsNumber", "200"}};
    pane.FillTableWithElementsEvents({visualChild("a", Dictionary{{"RDK", stored}}), visualChild("b")}, 60.0f, 0.0f);
    const auto keys = qsizetype(RDKListDataSource::keyTable().size());
    EXPECT_EQ(stored.count(), keys) << "the stored dictionary gains the missing keys";
    EXPECT_EQ(rowValue(0, "DotsNumber"), "200");
    EXPECT_EQ(rowValue(1, "DotsNumber"), "50");
    EXPECT_EQ(pane.rows().at(1).toDictionary().count(), keys + 1) << "a row also names its stimulus";
    EXPECT_EQ(pane.shownRow(), 1);
    EXPECT_EQ(pane.lifetime.secsText, "infinity");
    EXPECT_FALSE(pane.lifetime.framesEnabled);
}

}  // namespace
}  // namespace tp
