// The multi-element field pane's logic: grid places, the repartition of the places between element
// types, the enabling rules and the grid of the layout preview.

#include "editors/elements/MEFListDataSource.h"
#include "editors/elements/PreviewView.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/elements/MEFGrid.h"
#include "support/editors/RecordingDesignerServices.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace tp {
namespace {

TreeNode::Ptr visualChild(const QString& name, const Dictionary& properties = Dictionary())
{
    auto data = SimpleNodeData::leafDataWithName(name, "Visual Stimulus", false, 1);
    data->setProperties(properties);
    return SimpleTreeNode::create(data);
}

// The default number 10 matches none of the shares used with it, so a test can tell a stored
// number from one computed out of the percentage.
Dictionary stored(const char* percent, const char* number = "10")
{
    return Dictionary{{"MEF", Dictionary{{"PercentElements", percent}, {"NbElements", number}}}};
}

struct MEFFixture : ::testing::Test {
    test::RecordingDesignerServices designer;
    MEFListDataSource pane{designer};

    // Resets the controls first, so a second fill in the same test does not inherit the edits of
    // the first. The table is filled afterwards because rows without a stored dictionary copy the
    // controls.
    void fill(const std::vector<Dictionary>& children, Dictionary grid = Dictionary())
    {
        pane.setDefaultStimuliGUI(60.0f);
        TreeNode::List nodes;
        for (const Dictionary& properties : children)
            nodes.push_back(visualChild(QStringLiteral("set %1").arg(nodes.size()), properties));
        pane.FillTableWithElementsEvents(nodes, grid, 60.0f, 0.0f);
    }
    // Gives one key's text for each row in table order, including any " %" suffix.
    QStringList column(const char* key) const
    {
        QStringList values;
        for (qsizetype i = 0; i < pane.rows().count(); ++i)
            values << pane.rows().at(i).toDictionary().stringValue(QString::fromLatin1(key));
        return values;
    }
};

TEST(MEFListDataSource, GridPlacesMatchTheRunsGrid)
{
    struct Case {
        const char* type;
        int samples;
        int rings;
        float size;
        int places;
    };
    // Cartesian is samples squared, 10 x 10, and polar is samples times rings, 10 x 5. The disk
    // keeps the lattice points inside or on the circle: 3 samples lose the four corners of 9 and
    // keep 5, while with 2 samples all four points are corners and none is left. The size does not
    // change the count, as the last rows show for 11 samples.
    const Case cases[] = {
        {"Cartesian", 10, 5, 5.0f, 100},      {"Polar", 10, 5, 5.0f, 50},
        {"Cartesian Disk", 10, 0, 5.0f, 60},  {"Cartesian Disk", 12, 0, 5.0f, 88},
        {"Cartesian Disk", 5, 0, 5.0f, 13},   {"Cartesian Disk", 4, 0, 5.0f, 4},
        {"Cartesian Disk", 3, 0, 5.0f, 5},    {"Cartesian Disk", 2, 0, 5.0f, 0},
        {"Cartesian Disk", 1, 0, 5.0f, 1},    {"Cartesian Disk", 11, 0, 5.0f, 81},
        {"Cartesian Disk", 11, 0, 1.0f, 81},  {"Cartesian Disk", 11, 0, 39.79f, 81},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MEFListDataSource::gridPlaces(c.type, c.samples, c.rings, c.size), c.places)
            << c.type << " " << c.samples << " " << c.size;
        // The run counts its places separately. The two must agree, or the numbers shown in the
        // pane would not match the elements placed.
        EXPECT_EQ(int(gridCapacity(gridTypeNamed(c.type), c.samples, c.rings, c.size)), c.places)
            << "the run: " << c.type << " " << c.samples << " " << c.size;
    }
}

TEST_F(MEFFixture, PercentagesAboveAHundredAreNormalisedAndGiveTheNumbers)
{
    // The shares add up to 150, so each becomes 50 / 150, written "33 %". The suffix marks a
    // normalised share.
    fill({stored("50"), stored("50"), stored("50")});
    EXPECT_EQ(column("PercentElements"), QStringList({"33 %", "33 %", "33 %"})) << "normalised at the fill";
    EXPECT_EQ(column("NbElements"), QStringList({"10", "10", "10"})) << "stored numbers are shown as they are";
    pane.tableViewAction({0}, 0);
    pane.percentElements.text = "50";
    pane.updateKey("PercentElements");
    // The sum is now 50 + 33 + 33 = 116: 50 / 116 gives 43 and 33 / 116 gives 28. With the default
    // grid's 100 places the numbers are the same figures.
    EXPECT_EQ(column("PercentElements"), QStringList({"43 %", "28 %", "28 %"}));
    EXPECT_EQ(column("NbElements"), QStringList({"43", "28", "28"}));
    EXPECT_EQ(pane.percentCell(0), "43");

    // A sum of 60 is allowed, so the texts stay as typed, without a suffix. The edit still
    // recomputes the numbers of both rows, taking them from the stored 10 to 30.
    fill({stored("30"), stored("30")});
    pane.tableViewAction({1}, 1);
    pane.percentElements.text = "30";
    pane.updateKey("PercentElements");
    EXPECT_EQ(column("PercentElements"), QStringList({"30", "30"}));
    EXPECT_EQ(column("NbElements"), QStringList({"30", "30"}));
}

TEST_F(MEFFixture, ThreeRowsAtHalfBecomeAThirdEach)
{
    // These add up to exactly 100, so the fill has nothing to normalise.
    fill({stored("33 %"), stored("33 %"), stored("34")});
    // All three rows are selected, so each takes the 50 and the sum of 150 is scaled back.
    // Rounding leaves 33 elements each, 99 of the 100 places.
    pane.tableViewAction({0, 1, 2}, 0);
    pane.percentElements.text = "50";
    pane.updateKey("PercentElements");
    EXPECT_EQ(column("PercentElements"), QStringList({"33 %", "33 %", "33 %"}));
    EXPECT_EQ(column("NbElements"), QStringList({"33", "33", "33"}));
}

TEST_F(MEFFixture, AVariablePercentageShowsAQuestionMarkAndBlocksNormalising)
{
    fill({stored("[P]", "12"), stored("80")});
    EXPECT_EQ(pane.percentCell(0), "?");
    EXPECT_EQ(pane.percentCell(1), "80");
    // The first row is shown after the fill. Its share is a variable, so no number can be derived:
    // the field shows "0" and is disabled, while the row keeps its stored 12.
    EXPECT_EQ(pane.nbElements.text, "0");
    EXPECT_FALSE(pane.nbElements.enabled);
    EXPECT_FALSE(pane.percentStepperEnabled);
    pane.tableViewAction({1}, 1);
    pane.percentElements.text = "90";
    pane.updateKey("PercentElements");
    // With an unknown share there is no sum to check against 100, so the typed 90 stays. Its own
    // number still follows, 90 of 100 places, and the variable row is left alone.
    EXPECT_EQ(column("PercentElements"), QStringList({"[P]", "90"}));
    EXPECT_EQ(column("NbElements"), QStringList({"12", "90"}));
}

TEST_F(MEFFixture, LifetimeRingsAndCoherentRotationFollowTheirRules)
{
    // The child has no stored dictionary, so its row takes the default controls, including the
    // endless lifetime.
    fill({Dictionary()});
    pane.tableViewAction({0}, 0);
    EXPECT_FALSE(pane.lifetimeModeEnabled) << "infinity";
    pane.lifetime.secsText = "INF";
    pane.updateLifetime(TimeSender::SecsField);
    EXPECT_FALSE(pane.lifetimeModeEnabled);
    EXPECT_FALSE(pane.lifetime.framesEnabled);
    pane.lifetime.secsText = "2";
    pane.updateLifetime(TimeSender::SecsField);
    EXPECT_TRUE(pane.lifetimeModeEnabled);
    EXPECT_EQ(pane.lifetime.framesText, "120");
    // A variable may turn out finite, so the lifetime mode stays available.
    pane.lifetime.secsText = "[L]";
    pane.updateLifetime(TimeSender::SecsField);
    EXPECT_TRUE(pane.lifetimeModeEnabled);

    EXPECT_FALSE(pane.gridNbRings.enabled);
    // Assigning the type alone changes nothing; updateGridParameters applies the rule. Rings
    // matter only to the polar grid, whose places become 10 samples x 5 rings = 50.
    pane.gridType = "Polar";
    pane.updateGridParameters();
    EXPECT_TRUE(pane.gridNbRings.enabled);
    EXPECT_EQ(pane.nbGridElements(), 50);

    // This mode disables the coherent rotation, but a Glass pattern distribution enables it again,
    // so the rule depends on both controls.
    pane.lifetimeModeTitle = "Shuffle Sync";
    pane.updateKey("LifetimeMode");
    EXPECT_FALSE(pane.coherentRotation.enabled);
    pane.distribution = "Glass Patterns";
    pane.updateKey("Distribution");
    EXPECT_TRUE(pane.coherentRotation.enabled);
    // The distribution is changed without updateKey, so only the sync call could react to it.
    // "Random" with this mode would disable the rotation, and the lock keeps that from happening.
    pane.distribution = "Random";
    pane.syncLockedProperties(true);
    EXPECT_TRUE(pane.coherentRotation.enabled) << "nothing changes while locked";
    EXPECT_EQ(column("LifetimeMode"), QStringList({"Shuffle Sync"}));
}

TEST_F(MEFFixture, OlderLifetimeModesShowAsTheirAsyncTitles)
{
    fill({Dictionary{{"MEF", Dictionary{{"LifetimeMode", "On-Off"}}}}});
    EXPECT_EQ(pane.lifetimeModeTitle, "On-Off Async");
    Dictionary saved;
    // The row is read from the controls, so saving replaces the stored "On-Off" with the title
    // shown.
    pane.getStimuliGUI(saved);
    EXPECT_EQ(saved.stringValue("LifetimeMode"), "On-Off Async");
}

TEST_F(MEFFixture, ThePreviewShowsTheGridAtItsCentre)
{
    fill({Dictionary()}, Dictionary{{"GridType", "Cartesian"}, {"GridSize", "1"}, {"GridNbSamples", "3"}});
    // Set before updatePreview, which builds the items with this scale. A grid of size 1 becomes
    // 10 points wide.
    pane.scalingFactor = 10.0f;
    pane.updatePreview();
    ASSERT_EQ(pane.previewItems().count(), 1);
    // The image is not filled beforehand, because paintItems lays down the black background
    // itself.
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    preview::paintItems(painter, QSizeF(100, 100), pane.previewItems());
    painter.end();
    // In a view of 100 points the grid is centred on 50, so its three vertical lines lie at 45, 50
    // and 55. The pixel at (47, 47) falls between lines and stays black.
    for (int at : {45, 50, 55})
        EXPECT_EQ(qGray(image.pixel(at, 50)), 255) << at;
    EXPECT_EQ(qGray(image.pixel(47, 47)), 0);
}

TEST_F(MEFFixture, ThePositionGoesIntoTheSelectedRowsAndMovesTheGrid)
{
    fill({stored("50"), stored("50")});
    pane.tableViewAction({1}, 1);
    // Field 0 holds the x or radius. Changing its text writes PositionXR into the selected row by
    // itself, with no updateKey call.
    pane.coordinates.setFieldText(0, "3");
    EXPECT_EQ(pane.rows().at(1).toDictionary().stringValue("PositionXR"), "3");
    // The other row does not even gain the key, so a position stays absent until it is edited.
    EXPECT_FALSE(pane.rows().at(0).toDictionary().contains("PositionXR"));
    // The preview works in scaled points, so the position 3 is multiplied by the scaling factor.
    EXPECT_FLOAT_EQ(pane.previewItems().at(0).toDictionary().floatValue("XPos"), 3.0f * pane.scalingFactor);

    // Showing the defaults or a stored grid moves no row.
    pane.setDefaultStimuliGUI(60.0f);
    Dictionary grid{{"PositionXR", "7"}};
    // Loading a grid moves the preview to 7 but is not an edit: row 1 is still selected and must
    // keep its "3".
    pane.setGridGUI(grid, 60.0f);
    EXPECT_EQ(pane.rows().at(1).toDictionary().stringValue("PositionXR"), "3");
    EXPECT_FLOAT_EQ(pane.previewItems().at(0).toDictionary().floatValue("XPos"), 7.0f * pane.scalingFactor);
}

}  // namespace
}  // namespace tp
