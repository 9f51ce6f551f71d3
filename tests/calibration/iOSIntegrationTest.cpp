/*
 * Drives the remote-control panel and its button layout view by direct calls, with a recording
 * publisher in place of a real one. The panel holds a list of configuration dictionaries, and the
 * view edits the button dictionaries it is given in place, so a test sees a change through the
 * handle it already holds. Device information and the chosen diagram are checked both through the
 * panel's getters and through its form. In the layout tests order matters: a mouse press fixes the
 * point or the button, and the next call acts on it.
 */
#include "calibration/remote/iOSIntegrationController.h"
#include "calibration/remote/iOSRemoteControl_p.h"

#include "fakes/network/RecordingBonjourPublisher.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// Reduces a list to its names, so that one comparison checks membership and order together.
QStringList namesOf(const Array& configurations)
{
    QStringList names;
    for (const Value& configuration : configurations)
        names << configuration.toDictionary().stringValue("Name");
    return names;
}

class iOSPanel : public ::testing::Test {
protected:
    // Configurations named A, B, C, ... in order.
    void name(const QStringList& names)
    {
        // Emptying the list first lets one test call this repeatedly, as the drop cases do,
        // without rows carrying over.
        panel.resetConfigurationList();
        for (const QString& n : names) {
            panel.addConfiguration();
            // A new configuration goes to the end, so its row is the count less one: the third
            // name is written to row 2, over the generated name.
            panel.setObjectValue(n, "Name", int(panel.numberOfRowsInTableView()) - 1);
        }
    }

    LogCapture log;
    // Declared before the panel because members are initialised in declaration order and the
    // panel's initialiser calls factory() on this one.
    test::BonjourPublications publications;
    iOSIntegrationController panel{publications.factory()};
};

TEST_F(iOSPanel, ConfigurationsAreNumberedByCountAndRemovedHighestFirst)
{
    panel.addConfiguration();
    panel.addConfiguration();
    panel.setObjectValue("Mine", "Name", 0);
    panel.setObjectValue("Theirs", "Name", 1);
    // The generated number is the count after adding, not one read from existing names: with two
    // renamed rows present the third still becomes "iOS RC #3".
    panel.addConfiguration();
    const Dictionary third = panel.getConfigurationList().at(2).toDictionary();
    EXPECT_EQ(third, (Dictionary{{"Name", "iOS RC #3"}, {"Device", "iPhone"}, {"Buttons", Array()}}));
    // Adding also selects the new row, here the last of three.
    EXPECT_EQ(panel.selectedRow(), 2);

    EXPECT_EQ(panel.objectValueForTableColumn("Name", 0), Value("Mine"));
    // Only the name is offered to the table; the configuration does have a "Device" value, yet
    // that column gives null.
    EXPECT_TRUE(panel.objectValueForTableColumn("Device", 0).isNull());
    // Rows on either side of the valid range 0 to 2 give null instead of failing.
    EXPECT_TRUE(panel.objectValueForTableColumn("Name", -1).isNull());
    EXPECT_TRUE(panel.objectValueForTableColumn("Name", 3).isNull());

    // The list handed out is a new array of the same configurations.
    const Array list = panel.getConfigurationList();
    // toDictionary() yields a handle and not a copy, so a write through this temporary reaches the
    // panel's own configuration.
    list.at(0).toDictionary().setValue("Device", "iPad");
    EXPECT_EQ(panel.getConfigurationList().at(0).toDictionary().stringValue("Device"), "iPad");

    // Taking row 0 out first would shift the others down and leave no row 2, so the removal has to
    // work from the highest row to the lowest.
    panel.removeConfiguration({0, 2});
    EXPECT_EQ(namesOf(panel.getConfigurationList()), QStringList{"Theirs"});
    // Removal clears the selection, and the controls are hidden with it.
    EXPECT_EQ(panel.selectedRow(), iOSIntegrationController::kNoRow);
    EXPECT_FALSE(panel.controlsVisible());

    // The array fetched earlier still holds all three configurations, since the removal changed
    // only the panel's own array. Setting a list selects its last row.
    panel.setConfigurationList(list);
    EXPECT_EQ(namesOf(panel.getConfigurationList()), (QStringList{"Mine", "Theirs", "iOS RC #3"}));
    EXPECT_EQ(panel.selectedRow(), 2);
    panel.resetConfigurationList();
    EXPECT_EQ(panel.numberOfRowsInTableView(), 0);
}

TEST_F(iOSPanel, SelectingAConfigurationShowsItsDeviceAndEditsItsOwnButtons)
{
    panel.addConfiguration();
    // This handle is taken before the row is selected and stays valid: the device set through it
    // decides the picture, and the button added later shows up in it.
    Dictionary configuration = panel.getConfigurationList().at(0).toDictionary();
    configuration.setValue("Device", "iPad");
    panel.selectRow(0);
    EXPECT_TRUE(panel.controlsVisible());
    EXPECT_EQ(panel.devicePicture(), "iPad.png");
    EXPECT_TRUE(log.contains("selected item: "));
    // The press records where the menu was opened, and addButton() then works at that point;
    // without it the new button would have no position from this test.
    panel.controlsView().rightMouseDown(QPointF(10, 10));
    panel.controlsView().addButton();
    EXPECT_EQ(configuration.arrayValue("Buttons").count(), 1);

    // Deselecting must empty the view as well as hide it, so that it no longer works on the
    // configuration just left.
    panel.selectRow(iOSIntegrationController::kNoRow);
    EXPECT_FALSE(panel.controlsVisible());
    EXPECT_TRUE(panel.controlsView().buttons().isEmpty());
}

TEST_F(iOSPanel, DraggedRowsMoveToTheDropRowInTheirOrder)
{
    // The drop row is counted in the list as it stands before the dragged rows are taken out.
    struct Case {
        QList<int> dragged;
        int dropRow;
        QStringList result;
    };
    // Each dragged row above the drop row lowers the insertion index by one. For {0, 3} dropped at
    // 2, B and C remain, the index becomes 2 - 1 = 1, and the result is B, A, D, C. A drop row
    // past the end, such as 9, means the end. The last case shows that a repeated row counts once
    // and that the dragged rows keep list order, not the order they were given in.
    const Case cases[] = {
        {{2}, 0, {"C", "A", "B", "D"}},
        {{0}, 4, {"B", "C", "D", "A"}},
        {{0}, 9, {"B", "C", "D", "A"}},
        {{0}, 2, {"B", "A", "C", "D"}},
        {{0}, 1, {"A", "B", "C", "D"}},  // dropped onto where it was
        {{1, 3}, 0, {"B", "D", "A", "C"}},
        {{0, 1}, 3, {"C", "A", "B", "D"}},
        {{0, 3}, 2, {"B", "A", "D", "C"}},
        {{0, 1, 2, 3}, 0, {"A", "B", "C", "D"}},
        {{3, 0, 3}, 4, {"B", "C", "A", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 to %2").arg(QString::number(c.dragged.first())).arg(c.dropRow).toStdString());
        name({"A", "B", "C", "D"});
        EXPECT_TRUE(panel.acceptDrop(c.dragged, c.dropRow));
        EXPECT_EQ(namesOf(panel.getConfigurationList()), c.result);
    }
    name({"A", "B"});
    // A negative row is refused before anything moves, so the list must come out unchanged.
    EXPECT_FALSE(panel.acceptDrop({0}, -1));
    EXPECT_EQ(namesOf(panel.getConfigurationList()), (QStringList{"A", "B"}));
}

TEST_F(iOSPanel, DeviceInformationAndItsPicture)
{
    struct Case {
        const char* model;
        double brightness;
        int percent;
        const char* picture;
        QRect frame;
    };
    // The picture follows the device family found in the model text, so "iPad3,4" gives the iPad
    // picture. Brightness is cut to a whole percent, not rounded: 0.999 gives 99. All cases run on
    // one panel, and the last depends on the one before it.
    const Case cases[] = {
        {"iPad3,4", 0.75, 75, "iPad.png", QRect(187, 24, 285, 210)},
        {"iPod touch", 0.999, 99, "iPodtouch.png", QRect(195, 43, 268, 169)},
        {"iPhone10,3", 1.0, 100, "iPhone.png", QRect(203, 48, 254, 159)},
        // Another model leaves the picture of the one before.
        {"Watch", 0.0, 0, "iPhone.png", QRect(203, 48, 254, 159)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        panel.updateDeviceInfoGUI(Dictionary{{"Model", c.model}, {"Name", "Bench"}, {"Resolution", "640 x 960"}, {"Brightness", c.brightness}});
        const iOSDeviceInformation& shown = panel.deviceInformation();
        EXPECT_TRUE(shown.enabled);
        EXPECT_EQ(shown.model, c.model);
        EXPECT_EQ(shown.resolution, "640 x 960");
        EXPECT_EQ(shown.brightness, c.percent);
        EXPECT_EQ(panel.devicePicture(), c.picture);
        EXPECT_EQ(panel.controlsFrame(), c.frame);
    }
    // The layout view takes the size of the last frame set, here 254 by 159.
    EXPECT_EQ(panel.controlsView().size(), QSizeF(254, 159));
}

// The panel's fields as its form holds them: empty and off before any device, the companion's texts
// while it is linked.
TEST_F(iOSPanel, TheFormHoldsTheDeviceFields)
{
    // The order of these names must match the order of the expected texts below, because the
    // second loop pairs them by index.
    const char* fields[] = {"deviceModel", "deviceName", "deviceResolution", "deviceBrightness"};
    SheetForm& form = panel.form();
    for (const char* field : fields) {
        EXPECT_EQ(form.text(field), "") << field;
        EXPECT_FALSE(form.isEnabled(field)) << field;
    }
    panel.updateDeviceInfoGUI(Dictionary{
        {"Model", "iPad3,4"}, {"Name", "<i>Bench</i>"}, {"Resolution", "640 x 960"}, {"Brightness", 0.999}});
    // Markup in a device name has to appear as plain characters, and the brightness as a bare
    // number without a percent sign.
    const QStringList shown{"iPad3,4", "<i>Bench</i>", "640 x 960", "99"};
    for (int field = 0; field < 4; ++field) {
        EXPECT_EQ(form.text(fields[field]), shown[field]) << fields[field];
        EXPECT_TRUE(form.isEnabled(fields[field])) << fields[field];
    }
}

// The diagram chosen in the form is drawn in its space.
TEST_F(iOSPanel, TheDiagramChosenInTheFormIsDrawn)
{
    // The accessor returns a reference, so the table is assigned straight into the panel; the
    // diagram is drawn from it and it must be filled first.
    panel.LXYforRGBW() = chromaticityTable(sRGBsystem);
    panel.setDiagramViewSize(QSize(150, 121));
    SheetForm& form = panel.form();
    EXPECT_EQ(form.items("cieDiagram"), (QStringList{"CIE 1931 (2 deg)", "CIE 1976 (2 deg)"}));
    EXPECT_EQ(form.titleOfSelectedItem("cieDiagram"), "CIE 1931 (2 deg)");
    panel.updateCIEChromaticityDiagram();
    const QImage cie1931 = panel.diagramImage();
    form.selectItemWithTitle("cieDiagram", iOSIntegrationController::kCIE1976Title);
    // Choosing reads the form's selection and redraws by itself; no separate update call follows
    // here.
    panel.chooseDiagram();
    EXPECT_EQ(panel.diagramImage().size(), cie1931.size());
    EXPECT_NE(panel.diagramImage(), cie1931);
    form.selectItemAtIndex("cieDiagram", 0);
    panel.chooseDiagram();
    // Going back to the first entry must reproduce the first image exactly, so nothing of the
    // other diagram may remain.
    EXPECT_EQ(panel.diagramImage(), cie1931);
}

TEST_F(iOSPanel, TheDiagramIsDrawnLargerThanItsViewInTheChosenSpace)
{
    panel.LXYforRGBW() = chromaticityTable(sRGBsystem);
    panel.setDiagramViewSize(QSize(150, 121));
    panel.updateCIEChromaticityDiagram();
    const QImage cie1931 = panel.diagramImage();
    // The image is 13 pixels wider and 10 higher than the view of 150 by 121.
    EXPECT_EQ(cie1931.size(), QSize(163, 131));
    panel.setDiagramTitle(iOSIntegrationController::kCIE1976Title);
    panel.updateCIEChromaticityDiagram();
    EXPECT_EQ(panel.diagramImage().size(), QSize(163, 131));
    EXPECT_NE(panel.diagramImage(), cie1931);
}

// A layout in a view 100 wide and 200 high: button A centred at (50, 100), B at (60, 100), both 40
// across; C small at (20, 20).
class ButtonLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setViewSize(QSizeF(100, 200));
        // The view works on this same array, which is why the tests can read its edits back
        // through the fixture's member.
        view.setButtons(buttons);
    }

    // Positions are fractions of the view's width and height, while the size is a fraction of the
    // height: 0.2 of 200 gives 40 across, and C's 0.02 gives only 4.
    static Dictionary button(double x, double y, double size, const char* code)
    {
        return Dictionary{{"x", x}, {"y", y}, {"size", size}, {"type", "Disk"}, {"code", code},
                          {"shapecolor", "1.000000;0.000000;0.000000;1.000000"},
                          {"symbolcolor", "0.000000;0.000000;0.000000;1.000000"}, {"symbol", "Up"}};
    }

    Array buttons{button(0.5, 0.5, 0.2, "A"), button(0.6, 0.5, 0.2, "B"), button(0.2, 0.1, 0.02, "C")};
    iOSRemoteControl view;
};

TEST_F(ButtonLayout, TheNearestCentreWinsWhenThePointIsInsideIt)
{
    struct Case {
        QPointF point;
        int hit;
    };
    // The nearest centre is found first and only that button is tested, with a strict comparison
    // against half its size. (56, 100) is 6 from A and 4 from B, so B is hit. (22.5, 20) is 2.5
    // from C, whose radius is 2, so nothing is hit.
    const Case cases[] = {
        {{50, 100}, 0},
        {{56, 100}, 1},
        {{55, 100}, 0},       // as near to both: the earlier
        {{50, 120}, -1},      // exactly half the diameter from A
        {{50, 119.9}, 0},
        {{22.5, 20}, -1},     // nearest is C, which it misses
        {{20, 21}, 2},
        {{95, 190}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << ", " << c.point.y());
        EXPECT_EQ(view.indexOfSelectedButton(c.point), c.hit);
    }
    view.setButtons(Array());
    EXPECT_EQ(view.indexOfSelectedButton(QPointF(50, 100)), iOSRemoteControl::kNoButton);
}

TEST_F(ButtonLayout, AButtonIsDraggedAndStaysWhereItIsDropped)
{
    view.mouseDown(QPointF(61, 101));
    EXPECT_EQ(view.selectedButton(), 1);
    // The centre jumps to the pointer with no grab offset kept: the press was one unit off centre,
    // yet the result is exactly 80 / 100 and 40 / 200.
    view.mouseDragged(QPointF(80, 40));
    EXPECT_DOUBLE_EQ(buttons.at(1).toDictionary().doubleValue("x"), 0.8);
    EXPECT_DOUBLE_EQ(buttons.at(1).toDictionary().doubleValue("y"), 0.2);
    // Releasing moves the button once more and then clears the selection. Positions are not
    // clamped to the view: 150 / 100 gives 1.5 and -10 / 200 gives -0.05.
    view.mouseUp(QPointF(150, -10));
    EXPECT_DOUBLE_EQ(buttons.at(1).toDictionary().doubleValue("x"), 1.5);
    EXPECT_DOUBLE_EQ(buttons.at(1).toDictionary().doubleValue("y"), -0.05);
    EXPECT_EQ(view.selectedButton(), iOSRemoteControl::kNoButton);

    // A press beside every button drags nothing.
    view.mouseDown(QPointF(5, 190));
    view.mouseDragged(QPointF(50, 50));
    EXPECT_DOUBLE_EQ(buttons.at(0).toDictionary().doubleValue("x"), 0.5);
}

TEST_F(ButtonLayout, TheContextMenuAddsDuplicatesAndRemoves)
{
    view.rightMouseDown(QPointF(30, 150));
    view.addButton();
    ASSERT_EQ(buttons.count(), 4);
    // The menu point (30, 150) becomes 0.3 and 0.75, and the code takes its number from the count
    // after adding.
    EXPECT_EQ(buttons.at(3).toDictionary(),
              (Dictionary{{"x", 0.3}, {"y", 0.75}, {"size", 0.25}, {"type", "Default"}, {"code", "button_#4"},
                          {"shapecolor", "1.000000;1.000000;1.000000;1.000000"},
                          {"symbolcolor", "0.000000;0.000000;0.000000;1.000000"}, {"symbol", "Empty"}}));

    view.rightMouseDown(QPointF(51, 100));
    view.duplicateButton();
    ASSERT_EQ(buttons.count(), 5);
    Dictionary copy = buttons.at(4).toDictionary();
    EXPECT_EQ(copy.stringValue("code"), "button_#5");
    // With the generated code put back to "A" the contents must match the original, while the
    // identity must differ; a shared dictionary would let an edit of one button change both.
    copy.setValue("code", "A");
    EXPECT_EQ(copy, buttons.at(0).toDictionary());
    EXPECT_FALSE(copy.isIdenticalTo(buttons.at(0).toDictionary()));

    view.rightMouseDown(QPointF(20, 20));
    view.removeButton();
    EXPECT_EQ(buttons.count(), 4);
    // No button lies under this point, so neither command has anything to act on.
    view.rightMouseDown(QPointF(5, 190));
    view.duplicateButton();
    view.removeButton();
    EXPECT_EQ(buttons.count(), 4);
}

TEST_F(ButtonLayout, ThePropertiesSheetEditsTheButtonUnderTheMenuPoint)
{
    view.rightMouseDown(QPointF(5, 190));
    EXPECT_FALSE(view.openButtonPropertiesSheet());

    // The point is 8 from A and 2 from B, so the sheet opens on B.
    view.rightMouseDown(QPointF(58, 100));
    const std::optional<iOSButtonSheetValues> shown = view.openButtonPropertiesSheet();
    ASSERT_TRUE(shown);
    // The sheet shows the size in percent, 0.2 as 20, and converts it back on OK, 35 to 0.35.
    EXPECT_DOUBLE_EQ(shown->size, 20.0);
    EXPECT_EQ(shown->type, "Disk");
    EXPECT_EQ(shown->symbol, "Up");
    EXPECT_EQ(shown->code, "B");
    EXPECT_EQ(shown->shapeColor, (RGBAColor{1, 0, 0, 1}));
    EXPECT_EQ(shown->symbolColor, (RGBAColor{0, 0, 0, 1}));

    // A deep copy is needed because a plain handle would change along with the button and the
    // comparison would prove nothing.
    const Dictionary before = buttons.at(1).toDictionary().deepMutableCopy();
    iOSButtonSheetValues edited = *shown;
    edited.size = 35;
    edited.type = "Square";
    edited.code = "fire";
    edited.symbol = "Empty";
    edited.symbolColor = RGBAColor{0, 0, 1, 1};
    EXPECT_FALSE(view.buttonPropertiesSheetDidEnd(iOSRemoteControl::kPropertiesSheetCancel, edited));
    EXPECT_EQ(buttons.at(1).toDictionary(), before);

    // The sheet's target survives the cancel, so OK applies to the same button without another
    // press. Position is not among the sheet's values and stays as it was.
    EXPECT_TRUE(view.buttonPropertiesSheetDidEnd(iOSRemoteControl::kPropertiesSheetOK, edited));
    EXPECT_EQ(buttons.at(1).toDictionary(),
              (Dictionary{{"x", 0.6}, {"y", 0.5}, {"size", 0.35}, {"type", "Square"}, {"code", "fire"},
                          {"shapecolor", "1.000000;0.000000;0.000000;1.000000"},
                          {"symbolcolor", "0.000000;0.000000;1.000000;1.000000"}, {"symbol", "Empty"}}));
}

}  // namespace
}  // namespace tp
