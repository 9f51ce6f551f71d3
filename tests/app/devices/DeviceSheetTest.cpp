// The device sheet over the preferences: which button opens which pane, what closing it turns off,
// and the network station's test connection stopped when its pane closes.
#include "app/devices/DeviceSheet_p.h"
#include "app/devices/IODevicesPage_p.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace tp;
using Pane = DeviceSheet::Pane;

namespace {

// The page is a child of the window, which deletes it. The sheet refers to both and is declared
// after them, so it is destroyed first.
class DeviceSheetTest : public ::testing::Test {
protected:
    // The pane's enum value doubles as the id of its button on the page.
    QPushButton* button(Pane which) { return page->button(int(which)); }
    // The size is set before the pane is handed over, because the panel is later expected to be at
    // least that large. The returned pointer lets a test compare it with shownPane().
    QWidget* givePane(Pane which, QSize size)
    {
        auto* pane = new QLabel(QStringLiteral("pane %1").arg(int(which)));
        pane->resize(size);
        sheet.setPane(which, pane);
        return pane;
    }

    QWidget window;
    IODevicesPage* page = new IODevicesPage(&window);
    DeviceSheet sheet{window, *page};
    int networkClosings = 0;
};

}  // namespace

// Only the serial pane is given. A click would not reach a disabled button, so the network button
// is checked by code and the sheet called directly; the selected input row likewise asks for
// response pads that are not there.
TEST_F(DeviceSheetTest, AButtonWithoutItsPaneStaysDisabledAndOpensNothing)
{
    QTableWidget inputs(2, 1);
    inputs.setCurrentCell(0, 0);
    givePane(Pane::Serial, {200, 100});
    for (Pane which : {Pane::ResponsePads, Pane::USB, Pane::Network})
        EXPECT_FALSE(button(which)->isEnabled()) << int(which);
    EXPECT_TRUE(button(Pane::Serial)->isEnabled());
    button(Pane::Network)->setChecked(true);
    sheet.openDevicesPanel(button(Pane::Network));
    sheet.tableViewAction(&inputs);
    EXPECT_FALSE(sheet.miscPanel()->isVisible());
}

// The button's checked state decides: a click that turns it on opens the pane, and closing the
// panel turns it off again so that the next click can open it. The network callback must stay
// silent when a serial pane closes.
TEST_F(DeviceSheetTest, ATableButtonOpensItsPaneOnlyWhenTurnedOnAndClosingTurnsItOff)
{
    window.show();
    QWidget* serial = givePane(Pane::Serial, {420, 260});
    sheet.setNetworkSheetClosed([this] { ++networkClosings; });

    QTest::mouseClick(button(Pane::Serial), Qt::LeftButton);
    ASSERT_TRUE(sheet.miscPanel()->isVisible());
    EXPECT_EQ(sheet.shownPane(), serial);
    EXPECT_TRUE(button(Pane::Serial)->isChecked());
    EXPECT_GE(sheet.miscPanel()->width(), 420);
    EXPECT_GE(sheet.miscPanel()->height(), 260);

    sheet.miscSheetOk();
    EXPECT_FALSE(sheet.miscPanel()->isVisible());
    EXPECT_FALSE(button(Pane::Serial)->isChecked());
    EXPECT_EQ(sheet.shownPane(), nullptr);
    EXPECT_EQ(networkClosings, 0);

    // A click that turns the button off opens nothing.
    button(Pane::Serial)->setChecked(true);
    QTest::mouseClick(button(Pane::Serial), Qt::LeftButton);
    EXPECT_FALSE(sheet.miscPanel()->isVisible());
}

// The second click also proves that cancelling turned the button off. Had it stayed checked, that
// click would have switched it off, opened nothing and left the count at 1.
TEST_F(DeviceSheetTest, ClosingTheNetworkPaneEitherWayStopsTheStationsTestConnection)
{
    window.show();
    givePane(Pane::Network, {300, 200});
    sheet.setNetworkSheetClosed([this] { ++networkClosings; });
    QTest::mouseClick(button(Pane::Network), Qt::LeftButton);
    ASSERT_TRUE(sheet.miscPanel()->isVisible());
    sheet.miscSheetCancel();
    EXPECT_EQ(networkClosings, 1);
    QTest::mouseClick(button(Pane::Network), Qt::LeftButton);
    sheet.miscSheetOk();
    EXPECT_EQ(networkClosings, 2);
    EXPECT_FALSE(button(Pane::Network)->isChecked());
}

TEST_F(DeviceSheetTest, TheInputTableShowsTheResponsePadsWhenARowIsSelected)
{
    window.show();
    QWidget* pads = givePane(Pane::ResponsePads, {250, 150});
    givePane(Pane::Network, {300, 200});
    sheet.setNetworkSheetClosed([this] { ++networkClosings; });
    // A new table widget has no current cell, so the first action finds no row and opens nothing.
    QTableWidget inputs(2, 1);
    sheet.tableViewAction(&inputs);
    EXPECT_FALSE(sheet.miscPanel()->isVisible());

    inputs.setCurrentCell(1, 0);
    sheet.tableViewAction(&inputs);
    ASSERT_TRUE(sheet.miscPanel()->isVisible());
    EXPECT_EQ(sheet.shownPane(), pads);
    sheet.miscSheetCancel();
    EXPECT_EQ(networkClosings, 0);

    // The response-pad button is a plain opener: each click shows the pane.
    QTest::mouseClick(button(Pane::ResponsePads), Qt::LeftButton);
    EXPECT_EQ(sheet.shownPane(), pads);
    sheet.miscSheetOk();
    QTest::mouseClick(button(Pane::ResponsePads), Qt::LeftButton);
    EXPECT_EQ(sheet.shownPane(), pads);
    sheet.miscSheetOk();
}

// The argument is the wanted state, not a flip, so a second true leaves the drawer open. The same
// text widget is returned either way. The panel itself is not shown here, which is why visibility
// is asked relative to it.
TEST_F(DeviceSheetTest, TheLogDrawerOpensAndClosesOnlyWhenAsked)
{
    QPlainTextEdit* log = sheet.toggleDevicesLogInfo(false);
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(log->isVisibleTo(sheet.miscPanel()));
    EXPECT_EQ(sheet.toggleDevicesLogInfo(true), log);
    EXPECT_TRUE(log->isVisibleTo(sheet.miscPanel()));
    sheet.toggleDevicesLogInfo(true);
    EXPECT_TRUE(log->isVisibleTo(sheet.miscPanel()));
    sheet.toggleDevicesLogInfo(false);
    EXPECT_FALSE(log->isVisibleTo(sheet.miscPanel()));
}
