// The sampled-shape pane's logic: its rows and their shared shape dictionaries, the overlap
// columns, and the layout preview of the sampled points and their orientations, evaluated as the
// run evaluates them.

#include "editors/elements/SSSListDataSource.h"
#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/elements/SSSPlacement.h"
#include "support/editors/RecordingDesignerServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tp {
namespace {

// The tests build tree children, fill the pane from them, edit its controls or table cells, and
// read back the rows and the preview items. A preview item holds arrays of positions and
// orientations worked out from the row's formulas, with orientations in radians although the
// formulas give degrees. The shape dictionary is shared between a row and its child, so a shape
// edit shows in the child at once, while the overlap reaches the child when the rows are stored.
// Only some edits evaluate the preview again, and a build counter lets the tests tell which.
TreeNode::Ptr child(const QString& name, const char* kind, const Dictionary& properties = Dictionary())
{
    auto data = SimpleNodeData::leafDataWithName(name, kind, false, 1);
    data->setProperties(properties);
    return SimpleTreeNode::create(data);
}

// The dictionary goes under "SSS" as a handle and not as a deep copy, so a test that keeps a
// nested dictionary can watch the pane's edits through it.
TreeNode::Ptr shapeChild(const QString& name, const Dictionary& stored)
{
    return child(name, "Visual Stimulus", Dictionary{{"SSS", stored}});
}

// The services must stay declared before the pane, which takes a reference to them when it is
// built.
struct SSSFixture : ::testing::Test {
    test::RecordingDesignerServices designer;
    SSSListDataSource pane{designer};

    // The defaults come first because a child without stored shape data, or with only part of it,
    // gets the remaining values from them.
    void fill(const TreeNode::List& children)
    {
        pane.setDefaultStimuliGUI(60.0f);
        pane.FillTableWithElementsEvents(children, 60.0f, 0.0f);
    }
    // The index counts preview items, not rows. Rows whose distribution is not previewed have no
    // item, so the two numbers can differ. Call it again after an edit to get the current item.
    Dictionary item(qsizetype k = 0) const { return pane.previewItems().at(k).toDictionary(); }
    static std::vector<float> floats(const Array& values)
    {
        std::vector<float> out;
        for (const Value& v : values.values())
            out.push_back(v.toFloat());
        return out;
    }
};

TEST_F(SSSFixture, ANewShapeHasTheDefaultsAndItsPointsAtTheCentre)
{
    // An image is a multimedia child that does get a row, and having no "SSS" dictionary it shows
    // the plain defaults.
    const TreeNode::Ptr image = child("picture", "Multimedia", Dictionary{{"MultimediaName", "Image"}});
    fill({image});
    ASSERT_EQ(pane.rows().count(), 1);
    EXPECT_EQ(pane.itemsNumberTitle(), "Elements Type (1)");
    const Dictionary row = pane.rows().at(0).toDictionary();
    EXPECT_EQ(row.stringValue("Distribution"), "Analytical");
    EXPECT_EQ(row.stringValue("NbElements"), "50");
    EXPECT_TRUE(row.value("Overlap").isNumber()) << "a number, not text";
    EXPECT_EQ(row.dictionaryValue("DistributionCoordinates").stringValue("PositionCoordinates"), "Cartesian");
    EXPECT_FALSE(pane.lifetimeModeEnabled) << "infinity";

    const Dictionary shown = item();
    EXPECT_EQ(shown.intValue("PreviewType"), 3);
    EXPECT_EQ(shown.stringValue("DrawMode"), "Fill") << "row 0 is selected";
    const std::vector<float> xs = floats(shown.arrayValue("XArray"));
    // This stops the test on a wrong size, before the loop indexes the arrays.
    ASSERT_EQ(xs.size(), 50u);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        EXPECT_EQ(xs[i], 0.0f);
        EXPECT_EQ(floats(shown.arrayValue("OArray"))[i], 0.0f);
    }
}

TEST_F(SSSFixture, ShapeDirectionsAndRotationsAreTheRunsOnes)
{
    // The index starts at 0, so the angles are 0, 90, 180 and 270 degrees on a circle of radius 1.
    // The rotation "{k}" gives each element the direction of the shape at its place.
    const Dictionary circle{{"PositionCoordinates", "Polar"}, {"PositionXR", "1"}, {"PositionYTheta", "90*{i}"}};
    fill({shapeChild("arc", Dictionary{{"DistributionCoordinates", circle}, {"NbElements", "4"},
                                        {"CoherentRotation", "{k}"}})});
    const Dictionary shown = item();
    const std::vector<float> xs = floats(shown.arrayValue("XArray"));
    const std::vector<float> ys = floats(shown.arrayValue("YArray"));
    const std::vector<float> os = floats(shown.arrayValue("OArray"));
    ASSERT_EQ(os.size(), 4u);
    const float expectedX[] = {1, 0, -1, 0};
    const float expectedY[] = {0, 1, 0, -1};
    // The previewed positions are handed to the run's own direction function, so preview and run
    // are compared on the same input.
    std::vector<DOTElement> points(4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(xs[std::size_t(i)], expectedX[i], 1e-6f) << i;
        EXPECT_NEAR(ys[std::size_t(i)], expectedY[i], 1e-6f) << i;
        points[std::size_t(i)].x = xs[std::size_t(i)];
        points[std::size_t(i)].y = ys[std::size_t(i)];
    }
    // This needs a second loop because a direction depends on other points, so all four must be
    // filled in first. The function answers in degrees, and the conversion to radians is done in
    // double before narrowing to float.
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(os[i], float(double(sssShapeDirection(points.data(), 4, i)) * std::numbers::pi / 180.0)) << i;
    // The segments between successive points run at 135, -135 and -45 degrees, and the closing one
    // at 45. Point 2 lies between -135 and -45, giving -90. Point 1 lies between 135 and -135,
    // giving 180 and not 0; its absolute value is compared since pi and -pi are the same
    // direction.
    EXPECT_NEAR(os[0], std::numbers::pi / 4, 1e-5) << "both ends share the closing segments' direction";
    EXPECT_NEAR(os[3], std::numbers::pi / 4, 1e-5);
    EXPECT_NEAR(os[2], -std::numbers::pi / 2, 1e-5);
    EXPECT_NEAR(std::abs(os[1]), std::numbers::pi, 1e-5) << "the short way round between 135 and -135 degrees";

    // A constant rotation turns every element; "{theta}" turns each to its polar angle.
    pane.tableViewAction({0}, 0);
    // 30 degrees is 30 * pi / 180 = 0.5235988 radians, the same for all elements whatever the
    // shape's direction.
    pane.keyField("CoherentRotation").text = "30";
    pane.updateKey("CoherentRotation");
    for (float o : floats(item().arrayValue("OArray")))
        EXPECT_FLOAT_EQ(o, 0.5235988f);
    pane.keyField("CoherentRotation").text = "{theta}";
    pane.updateKey("CoherentRotation");
    // Element 1 sits at polar angle 90 degrees, hence pi / 2.
    EXPECT_NEAR(floats(item().arrayValue("OArray"))[1], std::numbers::pi / 2, 1e-5);

    // A single element has no direction.
    pane.keyField("CoherentRotation").text = "{k}";
    pane.updateKey("CoherentRotation");
    pane.nbElements.text = "1";
    pane.updateKey("NbElements");
    EXPECT_EQ(floats(item().arrayValue("OArray")), std::vector<float>{0.0f});
}

TEST_F(SSSFixture, AHugeCountDrawsTheCappedPreviewAndLogsOnce)
{
    // With x = {i}/1000 the last position tells which element was evaluated last: 9.999 is index
    // 9999, so the preview stops after 10000 elements.
    fill({shapeChild("line", Dictionary{{"DistributionCoordinates",
                                         Dictionary{{"PositionCoordinates", "Cartesian"}, {"PositionXR", "{i}/1000"},
                                                    {"PositionYTheta", "0"}}}})});
    // The capture starts after the fill, so only messages from the edits are counted.
    LogCapture log;
    pane.tableViewAction({0}, 0);
    pane.nbElements.text = "50000";
    pane.updateKey("NbElements");
    EXPECT_EQ(item().arrayValue("XArray").count(), SSSListDataSource::kPreviewElementLimit);
    EXPECT_FLOAT_EQ(floats(item().arrayValue("XArray")).back(), 9.999f);
    EXPECT_EQ(log.lines().filter("layout preview").size(), 1);
    EXPECT_EQ(pane.rows().at(0).toDictionary().stringValue("NbElements"), "50000") << "the row keeps the text";

    pane.nbElements.text = "0";
    pane.updateKey("NbElements");
    EXPECT_EQ(item().arrayValue("XArray").count(), 0) << "no element: the item with empty arrays";
}

TEST_F(SSSFixture, OnlyTheCountAndTheRotationRebuildThePreview)
{
    // The empty dictionary of the first child is completed with the defaults, which makes it
    // Analytical. The Random row has no preview item, so item 1 below belongs to row 2.
    fill({shapeChild("a", Dictionary{}), shapeChild("b", Dictionary{{"Distribution", "Random"}}),
          shapeChild("c", Dictionary{{"Distribution", "Analytical with mixing"}})});
    ASSERT_EQ(pane.previewItems().count(), 2) << "a row not Analytical... is left out";
    EXPECT_EQ(item(0).stringValue("DrawMode"), "Fill");
    EXPECT_EQ(item(1).stringValue("DrawMode"), "Stroke");

    pane.tableViewAction({0, 2}, 2);
    // The count is taken after the first selection, and the second selection further down falls
    // inside the measured stretch.
    const int before = pane.previewBuilds();
    pane.keyField("SpatialJitter").text = "0.3";
    pane.updateKey("SpatialJitter");
    pane.keyField("SpatialJitterType").text = "Gaussian";
    pane.updateKey("SpatialJitterType");
    // Both selected rows stay among the previewed distributions, so the set of items does not
    // change.
    pane.keyField("Distribution").text = "Analytical with mixing";
    pane.updateKey("Distribution");
    pane.lifetimeModeTitle = "On-Off Sync";
    pane.updateKey("LifetimeMode");
    pane.tableViewAction({1}, 1);
    EXPECT_EQ(pane.previewBuilds(), before) << "jitter, distribution, modes and the selection";
    EXPECT_EQ(pane.rows().at(0).toDictionary().stringValue("SpatialJitter"), "0.3");
    EXPECT_EQ(pane.rows().at(2).toDictionary().stringValue("SpatialJitterType"), "Gaussian");
    // Row 1 was not selected during the jitter edits and keeps its default.
    EXPECT_EQ(pane.rows().at(1).toDictionary().stringValue("SpatialJitter"), "0.1");
    // The selected row is now the Random one, which has no preview item, yet each of the two edits
    // still counts as one build.
    pane.nbElements.text = "20";
    pane.updateKey("NbElements");
    pane.keyField("CoherentRotation").text = "5";
    pane.updateKey("CoherentRotation");
    EXPECT_EQ(pane.previewBuilds(), before + 2);
}

TEST_F(SSSFixture, MoviesMakeNoRowAndShapesAreSharedWithTheirChild)
{
    const Dictionary shape{{"PositionCoordinates", "Cartesian"}, {"PositionXR", "{i}"}, {"PositionYTheta", "0"}};
    const TreeNode::Ptr grating = shapeChild("grating", Dictionary{{"DistributionCoordinates", shape}});
    const TreeNode::Ptr movie = child("movie", "Multimedia", Dictionary{{"MultimediaName", "Movie"}});
    const TreeNode::Ptr image = child("image", "Multimedia", Dictionary{{"MultimediaName", "Image"}});
    // The refusal of the movie is logged during the fill, so the capture has to start before it.
    LogCapture log;
    fill({grating, movie, image});
    EXPECT_TRUE(log.contains("'Multimedia' stimulus category not supported inside Sampled-Shape Stimulus (SSS)!"));
    // The movie leaves no gap: the image is the third child but row 1, so row numbers and child
    // numbers must not be mixed.
    ASSERT_EQ(pane.rows().count(), 2);
    EXPECT_EQ(pane.rows().at(1).toDictionary().stringValue("StimulusName"), "image");

    // A shape edit reaches the child's stored dictionary at once.
    pane.tableViewAction({0}, 0);
    // Field 1 is "PositionYTheta". No update call follows, so setting the text must by itself
    // change the shared dictionary and refresh the preview, where y is now 2 for the first
    // element.
    pane.distributionCoordinates.setFieldText(1, "2");
    EXPECT_EQ(shape.stringValue("PositionYTheta"), "2");
    EXPECT_FLOAT_EQ(floats(item().arrayValue("YArray"))[0], 2.0f);

    // The overlap is edited in the table only; the controls write 0.0.
    EXPECT_TRUE(SSSListDataSource::isEditableColumn("OverlapName"));
    EXPECT_FALSE(SSSListDataSource::isEditableColumn("NbElements"));
    // The stepper column writes the same overlap that the name column reads back, as text. The
    // write to "NbElements" in the next line is ignored because that column cannot be edited in
    // the table.
    pane.setObjectValue(QString("0.4"), "StepperName", 1);
    pane.setObjectValue(QString("9"), "NbElements", 0);
    EXPECT_EQ(pane.objectValue("OverlapName", 1).toString(), "0.4");
    EXPECT_EQ(pane.objectValue("OverlapName", 0).toDouble(), 0.0);
    EXPECT_EQ(pane.rows().at(0).toDictionary().stringValue("NbElements"), "50");

    Dictionary properties;
    pane.getStimuliGUI(properties);
    EXPECT_EQ(properties.value("Overlap"), Value(0.0));
    // All three children are passed although there are only two rows. The image must receive its
    // own 0.4 and not the 0.0 from the controls, and the movie must get no "SSS" entry.
    storeElementRows(ElementListKind::SampledShapes, Dictionary(), properties, pane.getElementsList(),
                     {grating, movie, image});
    EXPECT_EQ(simpleNodeData(image)->properties().dictionaryValue("SSS").stringValue("Overlap"), "0.4");
    EXPECT_FALSE(simpleNodeData(movie)->properties().contains("SSS"));
}

TEST_F(SSSFixture, TheLockKeepsTheCountAndLifetimeControlsDisabled)
{
    fill({shapeChild("a", Dictionary{{"Lifetime", "[L]"}})});
    EXPECT_TRUE(pane.lifetimeModeEnabled) << "a variable lifetime";
    // The lock is set after the fill has enabled the controls; selecting the row again makes the
    // pane work out their states anew, and the lock then outweighs the variable lifetime.
    designer.locked = true;
    pane.tableViewAction({0}, 0);
    EXPECT_FALSE(pane.nbElements.enabled);
    EXPECT_FALSE(pane.nbElementsStepperEnabled);
    EXPECT_FALSE(pane.lifetime.secsEnabled);
    EXPECT_FALSE(pane.lifetime.framesEnabled);
    EXPECT_FALSE(pane.lifetimeModeEnabled);
}

}  // namespace
}  // namespace tp
