// The iOS panel offscreen, as the user handles it: the configurations through the list and its
// buttons, the layout over the device's picture, and the button-properties sheet.
#include "calibration/remote/iOSButtonPropertiesSheet_p.h"
#include "calibration/remote/iOSIntegrationController.h"
#include "calibration/remote/iOSIntegrationPanel.h"
#include "calibration/remote/iOSRemoteControlView_p.h"

#include "fakes/network/RecordingBonjourPublisher.h"
#include "model/files/Log.h"
#include "support/Pictures.h"
#include "support/ScriptedDialogs.h"
#include "support/UserEdits.h"
#include "widgets/controls/ColourWell.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>

namespace tp {
namespace {

// Holds a panel whose controller publishes through a recording fake, and drives it with real mouse
// and key events. Rows are read back through the table's model and selection model, so the tests
// see what the user would see.
class iOSPanelView : public ::testing::Test {
protected:
    QAbstractItemModel* model() const { return panel.configurationsTableView()->model(); }
    QItemSelectionModel* selection() const { return panel.configurationsTableView()->selectionModel(); }

    QStringList shownNames() const
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << model()->index(row, 0).data().toString();
        return names;
    }
    // The selection model gives the rows in no promised order, so they are sorted before being
    // compared.
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : selection()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView* table = panel.configurationsTableView();
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // table. The row must be laid out and in view, which is why the tests size and show the
        // panel first.
        const QRect cell = table->visualRect(model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // A press of the layout view at one of its widget points.
    void press(const QPoint& point, Qt::MouseButton button)
    {
        iOSRemoteControlView* view = panel.controlsView();
        // The event is sent directly to the view and handled before sendEvent returns, so a test
        // can trigger an action or read the layout on its next line.
        QMouseEvent event(QEvent::MouseButtonPress, point, view->mapToGlobal(point), button, button, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    // Members are destroyed in reverse order. The log, the dialogs and the publications stand
    // before the panel because it must be gone before the fakes it works with, among them the one
    // whose factory its controller was given.
    LogCapture log;
    test::ScriptedDialogs dialogs;
    test::BonjourPublications publications;
    iOSIntegrationPanel panel{std::make_unique<iOSIntegrationController>(publications.factory())};
};

TEST_F(iOSPanelView, ConfigurationsAreAddedRemovedRenamedAndDraggedThroughTheList)
{
    panel.resize(900, 600);
    panel.show();
    EXPECT_EQ(panel.windowTitle(), "iOS Integration");
    for (int i = 0; i < 3; ++i)
        click(panel.addConfigurationButton());
    EXPECT_EQ(shownNames(), (QStringList{"iOS RC #1", "iOS RC #2", "iOS RC #3"}));
    // A new configuration becomes the selection, and the controller's row follows the table's.
    EXPECT_EQ(selectedRows(), QList<int>{2});
    EXPECT_EQ(panel.controller().selectedRow(), 2);

    // Renamed in place.
    QTableView* table = panel.configurationsTableView();
    clickRow(1);
    QTest::keyClick(table, Qt::Key_F2);
    // The in-place editor is a child of the table's viewport and exists only while the cell is
    // being edited, so it is looked up after F2.
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Bench");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt commits an item editor on Return through the event loop, so the new name is waited for
    // rather than read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.controller().objectValueForTableColumn("Name", 1).toString() == "Bench"; }, 2000));

    // Two rows selected and removed leave the other.
    clickRow(0);
    // Control adds row 2 to the selection and leaves row 1 out. The gap matters: once row 0 is
    // removed, the old row 2 is at row 1, so a removal that ignored the shift would miss it.
    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    click(panel.removeConfigurationButton());
    EXPECT_EQ(shownNames(), QStringList{"Bench"});
    EXPECT_TRUE(selectedRows().isEmpty());

    // Row 0 dragged below the last.
    click(panel.addConfigurationButton());
    click(panel.addConfigurationButton());
    // The number in a new name goes by how many rows there are, not by which names are free: after
    // "Bench" alone comes #2, although no row is called #1.
    ASSERT_EQ(shownNames(), (QStringList{"Bench", "iOS RC #2", "iOS RC #3"}));
    // mimeData hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<QMimeData> dragged(model()->mimeData({model()->index(0, 0)}));
    ASSERT_TRUE(dragged->hasFormat(iOSIntegrationController::kConfigurationDragType));
    // Row and column -1 with an invalid parent is how Qt reports a drop on the empty area below
    // the rows. The model takes it as a move to the end.
    EXPECT_TRUE(model()->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(shownNames(), (QStringList{"iOS RC #2", "iOS RC #3", "Bench"}));
    // Dropped between the first two rows.
    std::unique_ptr<QMimeData> last(model()->mimeData({model()->index(2, 0)}));
    // Row 1 means in front of the row now at 1: taking "Bench" from row 2 of #2, #3, Bench gives
    // #2, Bench, #3.
    EXPECT_TRUE(model()->dropMimeData(last.get(), Qt::MoveAction, 1, 0, QModelIndex()));
    EXPECT_EQ(shownNames(), (QStringList{"iOS RC #2", "Bench", "iOS RC #3"}));
    QMimeData foreign;
    // The text could pass for a row number, but the data lacks the configuration drag type and
    // must be refused.
    foreign.setText("0");
    EXPECT_FALSE(model()->dropMimeData(&foreign, Qt::MoveAction, 0, 0, QModelIndex()));
}

TEST_F(iOSPanelView, TheSelectedLayoutIsShownOverThePicturesScreen)
{
    panel.resize(900, 600);
    panel.show();
    // With no configuration selected there is no layout to edit, so the view is hidden and no
    // device picture is named.
    EXPECT_FALSE(panel.controlsView()->isVisible());
    EXPECT_TRUE(panel.devicePicture().isEmpty());
    click(panel.addConfigurationButton());
    click(panel.addConfigurationButton());
    clickRow(0);
    EXPECT_EQ(panel.controller().selectedRow(), 0);
    EXPECT_TRUE(panel.controlsView()->isVisible());
    EXPECT_EQ(panel.devicePicture(), "iPhone.png");
    EXPECT_EQ(panel.devicePictureImage().size(), QSize(iOSIntegrationPanel::kPictureWidth, iOSIntegrationPanel::kPictureHeight));
    // The frame places the view over the screen area of the picture. Its size of 254 by 159 is
    // what turns the widget points below into fractions.
    EXPECT_EQ(panel.controlsFrame(), QRect(203, 48, 254, 159));

    // The view edits the selected configuration's own buttons.
    press(QPoint(127, 40), Qt::RightButton);
    panel.controlsView()->addButtonAction()->trigger();
    const Array buttons = panel.controller().getConfigurationList().at(0).toDictionary().arrayValue("Buttons");
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_DOUBLE_EQ(buttons.at(0).toDictionary().doubleValue("x"), 0.5);
    EXPECT_DOUBLE_EQ(buttons.at(0).toDictionary().doubleValue("y"), (159.0 - 40.0) / 159.0);

    // Clearing the table's selection must reach the controller as "no row" and hide the view
    // again.
    selection()->clear();
    EXPECT_EQ(panel.controller().selectedRow(), iOSIntegrationController::kNoRow);
    EXPECT_FALSE(panel.controlsView()->isVisible());
}

TEST_F(iOSPanelView, ThePropertiesSheetStoresOnOKAndBeepsOnCancel)
{
    panel.resize(900, 600);
    panel.show();
    click(panel.addConfigurationButton());
    // The same point serves for adding and for the later presses. The button is centred on it, so
    // each of those presses hits the button.
    const QPoint onButton(127, 80);
    press(onButton, Qt::RightButton);
    panel.controlsView()->addButtonAction()->trigger();
    // This Dictionary shares its contents with the record in the configuration list, so what the
    // sheet stores can be read through it later. The deep copy on the next line is independent and
    // keeps the values from before the edit.
    const Dictionary button = panel.controller().getConfigurationList().at(0).toDictionary().arrayValue("Buttons").at(0).toDictionary();
    const Dictionary before = button.deepMutableCopy();

    press(onButton, Qt::RightButton);
    panel.controlsView()->propertiesAction()->trigger();
    // The sheet opens without blocking: trigger() returns while it is still showing, and the test
    // goes on to work its controls.
    iOSButtonPropertiesSheet* sheet = panel.controlsView()->propertiesSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // While the sheet is open the panel's window carries the sheet's title, and it gets its own
    // back when the sheet closes.
    EXPECT_EQ(panel.windowTitle(), "iOS Button Properties");
    // The slider counts in hundredths of the stored size, so a new button's 25 stands for 0.25 and
    // the 40 set below is stored as 0.4.
    EXPECT_EQ(sheet->sizeSlider()->value(), 25);
    EXPECT_EQ(sheet->shapePopup()->currentText(), "Default");
    EXPECT_EQ(sheet->symbolPopup()->currentText(), "Empty");
    EXPECT_EQ(sheet->codeField()->text(), "button_#1");

    sheet->sizeSlider()->setValue(40);
    ASSERT_TRUE(test::chooseItem(sheet->shapePopup(), "Square"));
    ASSERT_TRUE(test::chooseItem(sheet->symbolPopup(), "B"));
    sheet->shapeColourWell()->setColour(RGBAColor{0.0, 0.5, 1.0, 1.0});
    click(sheet->okButton());
    // The view drops its sheet on closing. The old pointer must not be used after this, so the
    // second half of the test fetches it again.
    EXPECT_EQ(panel.controlsView()->propertiesSheet(), nullptr);
    EXPECT_EQ(panel.windowTitle(), "iOS Integration");
    EXPECT_DOUBLE_EQ(button.doubleValue("size"), 0.4);
    EXPECT_EQ(button.stringValue("type"), "Square");
    EXPECT_EQ(button.stringValue("symbol"), "B");
    // Colours are stored as text: four components with six decimals, joined by semicolons.
    EXPECT_EQ(button.stringValue("shapecolor"), "0.000000;0.500000;1.000000;1.000000");
    EXPECT_EQ(button.stringValue("code"), "button_#1");
    EXPECT_EQ(dialogs.beeps, 0);

    // A second snapshot, taken after the OK, is what the cancelled edit has to leave untouched.
    const Dictionary edited = button.deepMutableCopy();
    press(onButton, Qt::RightButton);
    panel.controlsView()->propertiesAction()->trigger();
    sheet = panel.controlsView()->propertiesSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sizeSlider()->value(), 40);
    sheet->sizeSlider()->setValue(90);
    // The 90 on the slider is discarded. Cancelling beeps once, whereas the OK before it left the
    // count at zero.
    click(sheet->cancelButton());
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(button, edited);
    // Shows that the earlier OK really changed the record, so the equality above is not met by a
    // sheet that stores nothing.
    EXPECT_NE(button, before);
    EXPECT_EQ(panel.windowTitle(), "iOS Integration");
}

// Untouched, the sheet gives back what it was given: a size between the slider's steps exactly, one
// beyond its largest as the slider shows it, a shape or symbol it does not offer as an item of its own.
TEST(iOSButtonPropertiesSheetTest, UntouchedItGivesBackItsValues)
{
    // Sizes here are in the sheet's own unit, the slider's hundredths, not the fraction kept in
    // the record. "slider" is the step shown and "given" is what values() returns.
    struct Case {
        double size;
        int slider;
        double given;
        const char* shape;
        const char* symbol;
    };
    // 37.4 shows as 37 but comes back as 37.4, and 0.4 shows as the lowest step, 1, but comes back
    // as 0.4. 150 is beyond the slider's end, so it is both shown and returned as 100.
    const Case cases[] = {{37.4, 37, 37.4, "Disk", "B"}, {0.4, 1, 0.4, "Square", "Empty"},
                          {150.0, 100, 100.0, "Hexagon", "Star"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        iOSButtonPropertiesSheet sheet;
        // The first component has more decimals than the stored text keeps. Comparing the colours
        // through that text checks them to the six decimals a record can hold.
        const RGBAColor shape{0.1234567, 0.5, 1.0, 0.25};
        sheet.setValues({c.size, c.shape, c.symbol, QStringLiteral("button_#2"), shape, RGBAColor{0.0, 0.0, 1.0, 1.0}});
        EXPECT_EQ(sheet.sizeSlider()->value(), c.slider);
        EXPECT_EQ(sheet.shapePopup()->currentText(), c.shape);
        EXPECT_EQ(sheet.symbolPopup()->currentText(), c.symbol);
        EXPECT_EQ(sheet.codeField()->text(), "button_#2");
        EXPECT_EQ(setStringfromColor(sheet.shapeColourWell()->colour()), setStringfromColor(shape));
        const iOSButtonSheetValues values = sheet.values();
        EXPECT_DOUBLE_EQ(values.size, c.given);
        EXPECT_EQ(values.type, c.shape);
        EXPECT_EQ(values.symbol, c.symbol);
        EXPECT_EQ(values.code, "button_#2");
        EXPECT_EQ(setStringfromColor(values.shapeColor), setStringfromColor(shape));
        EXPECT_EQ(setStringfromColor(values.symbolColor), "0.000000;0.000000;1.000000;1.000000");
    }
}

TEST_F(iOSPanelView, TheDiagramPopupChoosesTheDiagram)
{
    EXPECT_EQ(panel.cieDiagramPopup()->currentText(), "CIE 1931 (2 deg)");
    ASSERT_TRUE(test::chooseItem(panel.cieDiagramPopup(), "CIE 1976 (2 deg)"));
    // The picture is copied out before the popup changes again, so that the two diagrams can be
    // compared at the end.
    const QImage uv = panel.ciediagramImageView()->pixmap().toImage();
    EXPECT_EQ(uv.size(), QSize(218, 218));
    ASSERT_TRUE(test::chooseItem(panel.cieDiagramPopup(), "CIE 1931 (2 deg)"));
    const QImage xy = panel.ciediagramImageView()->pixmap().toImage();
    EXPECT_EQ(xy.size(), QSize(218, 218));
    // Both diagrams have the same size, so only their pixels can show that the choice redrew the
    // picture.
    EXPECT_NE(xy, uv);
}

// The panel with a device described and a configuration selected, at its own size and a small one
// (where it scrolls), and the button-properties sheet filled for a button.
TEST_F(iOSPanelView, ThePanelAndThePropertiesSheetAreDrawn)
{
    panel.controller().updateDeviceInfoGUI(
        Dictionary{{"Model", "iPad4,1"}, {"Name", "Bench"}, {"Resolution", "2048 x 1536"}, {"Brightness", 0.75}});
    panel.show();
    click(panel.addConfigurationButton());
    // The list is built once, before the first resize, so sizeHint() is taken with the panel still
    // at its initial size.
    for (const QSize size : {panel.sizeHint(), QSize(520, 360)}) {
        panel.resize(size);
        test::keepSizedPicture(panel, QStringLiteral("iOSIntegrationPanel"));
    }

    iOSButtonPropertiesSheet sheet;
    // The size is in hundredths, as the sheet takes it, and falls between two slider steps.
    sheet.setValues({37.4, QStringLiteral("Disk"), QStringLiteral("B"), QStringLiteral("button_#2"),
                     RGBAColor{1.0, 0.5, 0.0, 1.0}, RGBAColor{0.0, 0.0, 1.0, 1.0}});
    sheet.show();
    test::keepSizedPicture(sheet, QStringLiteral("iOSButtonPropertiesSheet"));
}

}  // namespace
}  // namespace tp
