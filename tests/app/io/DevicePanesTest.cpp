// The three device panes of the preferences' device sheet, offscreen, over their tables and fake
// peers: the serial pane on pseudo-terminals (a plain line and a response pad), the USB pane with a
// fake button box and scripted boards, the network pane against a loopback station. What the user
// sees (marks, disabled rows, titles, lit cells) and what a click or a typed value does; a pane that
// goes during a test ends it.
#include "app/preferences/devices/DeviceImages_p.h"
#include "app/preferences/devices/DeviceTableView_p.h"
#include "app/preferences/devices/IOLabBoxPage_p.h"
#include "app/preferences/devices/NetworkDevicesPane_p.h"
#include "app/preferences/devices/SerialDevicesPane_p.h"
#include "app/preferences/devices/USBDevicesPane_p.h"
#include "devices/core/DeviceViewMakers.h"
#include "devices/network/NetStationController.h"
#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialPorts.h"
#include "devices/tables/NetworkDevicesDataSource.h"
#include "devices/tables/SerialDevicesDataSource.h"
#include "devices/tables/USBDevicesDataSource.h"
#include "editors/devices/DevicePropertiesBox.h"
#include "editors/devices/NetStationView.h"
#include "editors/devices/SerialView.h"
#include "editors/startup/EditorsStartUp.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"

#include "fakes/FakeIOLabBox.h"
#include "fakes/FakeResponsePad.h"
#include "fakes/FakeSerialLine.h"
#include "fakes/ManualDeviceTestTimers.h"
#include "fakes/PseudoTerminalPeer.h"
#include "fakes/ScriptedIOBoards.h"
#include "fakes/network/LoopbackNetStation.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <filesystem>
#include <iostream>

namespace tp {
namespace {

using test::PseudoTerminalPeer;

// The editors' makers while the object lives.
class RegisteredEditors {
public:
    RegisteredEditors() { startUpEditors(); }
    // Registering an empty set takes the makers away again, so they do not outlast the test that
    // needed them.
    ~RegisteredEditors() { registerDeviceViewMakers({}); }
};

// The pane at its default size and at a small one, drawn for a look by eye.
void renderPane(QWidget& pane, const QString& name)
{
    // The minimum size comes last, so the pane is left small after the call; a caller that needs
    // the larger size must resize it again.
    for (const QSize size : {pane.sizeHint(), pane.minimumSizeHint()}) {
        pane.resize(size);
        test::keepPicture(pane, test::sizedName(name, size));
    }
}

// How many descriptors of this process are open on the path.
int descriptorsOpenOn(const QString& path)
{
    // Linux shows each open descriptor as a link in /proc/self/fd. The link's text is compared as
    // it stands, so the path must be spelled the way the kernel names the device, without a detour
    // through another link.
    const std::filesystem::path target = path.toStdString();
    int open = 0;
    // With an error code the listing does not throw when the directory cannot be opened; the loop
    // then runs over nothing and the count is 0.
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        // A descriptor may be closed between the listing and this read. The failed read yields an
        // empty path, which does not match the target, so it is simply not counted.
        std::error_code linkError;
        if (std::filesystem::read_symlink(fd.path(), linkError) == target)
            ++open;
    }
    return open;
}

bool sameImage(const QVariant& shown, const char* name)
{
    // QImage compares by content, so the cell may hold its own copy of the named picture.
    return shown.value<QImage>() == deviceImage(QLatin1String(name));
}

// ---- serial

class SerialPane : public testing::Test {
protected:
    // The fake ports and line control are installed before the table is made, so the table meets
    // no real serial port from its first call on.
    SerialPane()
    {
        ports.add(line.path());
        setSerialPortProvider(&ports);
        setSerialLineControl(&lines);
        auto owned = std::make_unique<test::ManualDeviceTestTimers>();
        // The table takes ownership of the timers; this plain pointer is kept to drive them by
        // hand and is valid only while the table lives.
        timers = owned.get();
        table = std::make_unique<SerialDevicesDataSource>(std::move(owned));
    }
    ~SerialPane() override
    {
        // The pane refers to the table and goes first. The ports are closed while the recording
        // line control is still installed, and the two fakes are uninstalled last, because they
        // are members that die right after this body.
        pane.reset();
        table.reset();
        // Port numbers start at 1 and include kSerialPortCount. Closing the whole range means a
        // test that stopped halfway leaves no port open for the next one.
        for (int port = 1; port <= kSerialPortCount; ++port)
            serialComm("close", port, nullptr, nullptr, nullptr);
        setSerialPortProvider(nullptr);
        setSerialLineControl(nullptr);
    }
    void SetUp() override
    {
        // Checked here and not in the constructor, because a fatal assertion needs a function
        // returning void; when it fails, the test body is skipped.
        ASSERT_TRUE(line.isValid());
        testing::internal::CaptureStdout();
        table->awakeFromNib();
    }
    void TearDown() override
    {
        const std::string printed = testing::internal::GetCapturedStdout();
        // What the devices print is held back and shown for a failed test only.
        if (HasFailure())
            std::cout << printed;
    }
    // The stored port of the line as the given type and use, and a stored port that is gone.
    void storeLine(const char* type, const char* use)
    {
        // The order matters to the tests: row 0 is the line that is present, row 1 the port that
        // is gone. The second entry carries no line settings.
        table->setDevicesList(
            Array{Dictionary{{"DevicePort", line.path()}, {"DeviceProduct", "line (Vendor)"}, {"Speed", "115200"},
                             {"DataBits", "8"},           {"StopBits", "1"},                  {"Parity", "None"},
                             {"Handshaking", "None"},     {"LocalEcho", false},               {"DeviceType", type},
                             {"DeviceUse", use},          {"DeviceDefault", true}},
                  Dictionary{{"DevicePort", "/dev/ttyGONE"}, {"DeviceProduct", "gone (Vendor)"},
                             {"DeviceType", "Remote PC"}}});
    }
    SerialDevicesPane& showPane()
    {
        // The reference returned is good until the pane is reset or this is called again.
        pane = std::make_unique<SerialDevicesPane>(*table);
        pane->show();
        return *pane;
    }
    // The click merely queues the opening of the device; runPerforms carries out that one waiting
    // step, so the test is running on return. A failed assertion leaves this helper, not the
    // calling test.
    void startTest()
    {
        pane->devicesTableView()->selectRow(0);
        QTest::mouseClick(pane->testDeviceButton(), Qt::LeftButton);
        ASSERT_EQ(timers->runPerforms(), 1);
    }

    LogCapture log;
    RegisteredEditors editors;
    // Nothing drains the line in the background, so a test can read exactly what the application
    // wrote with readAvailable.
    PseudoTerminalPeer line{PseudoTerminalPeer::Reading::Never};
    test::FixedSerialPorts ports;
    test::RecordingLineControl lines;
    test::ManualDeviceTestTimers* timers = nullptr;
    // Declared ahead of the pane, so that the pane would be destroyed first even without the
    // explicit resets.
    std::unique_ptr<SerialDevicesDataSource> table;
    std::unique_ptr<SerialDevicesPane> pane;
};

TEST_F(SerialPane, PresentPortsShowTheirMarkAndMissingOnesCannotBeChosen)
{
    storeLine("Remote PC", "Trigger Out");
    SerialDevicesPane& shown = showPane();
    QAbstractItemModel* rows = shown.devicesTableView()->model();
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_TRUE(sameImage(rows->index(0, 0).data(Qt::DecorationRole), "CheckMark"));
    EXPECT_TRUE(sameImage(rows->headerData(0, Qt::Horizontal, Qt::DecorationRole), "HeaderMark"));
    EXPECT_EQ(rows->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The name is rebuilt from the port found and not taken from the stored "line (Vendor)": a
    // path /dev/pts/5 is shown as "5 (Unknown Vendor)".
    EXPECT_EQ(rows->index(0, 2).data().toString(), line.path().section(u'/', -1) + " (Unknown Vendor)");
    EXPECT_TRUE(sameImage(rows->index(1, 0).data(Qt::DecorationRole), "UndefinedMark"));
    EXPECT_FALSE(rows->flags(rows->index(1, 2)) & Qt::ItemIsEnabled);

    // Selecting the missing port must not reach the table: its selection stays at -1, and the
    // controls that act on a selected device stay disabled.
    shown.devicesTableView()->selectRow(1);
    EXPECT_EQ(table->selectedRow(), -1);
    EXPECT_FALSE(shown.testDeviceButton()->isEnabled());
    EXPECT_FALSE(shown.settingsPopUp(SerialSettingControl::Speed)->isEnabled());

    shown.devicesTableView()->selectRow(0);
    EXPECT_EQ(table->selectedRow(), 0);
    EXPECT_TRUE(shown.testDeviceButton()->isEnabled());
    QComboBox* speed = shown.settingsPopUp(SerialSettingControl::Speed);
    EXPECT_EQ(speed->currentText(), "115200");
    const int index = speed->findText("9600");
    // Setting the index from code does not emit activated, which QComboBox keeps for a user's
    // choice, so the signal is emitted by hand to make the pane store the value.
    speed->setCurrentIndex(index);
    Q_EMIT speed->activated(index);
    EXPECT_EQ(table->rows()[0].entry.value("Speed"), Value("9600"));
    QComboBox* type = shown.settingsPopUp(SerialSettingControl::DeviceType);
    type->setCurrentIndex(type->findText("Cedrus"));
    Q_EMIT type->activated(type->currentIndex());
    // The type chosen also picks the page: the tab view goes to the one whose object name is the
    // type.
    EXPECT_EQ(shown.devicesTabView()->currentWidget()->objectName(), "Cedrus");
    renderPane(shown, "SerialDevicesPane");
}

TEST_F(SerialPane, AResponsePadTestLightsTheKeysPressed)
{
    test::FakeResponsePad pad(line);
    pad.model = '1';  // RB-530
    storeLine("Cedrus", "Button Box");
    SerialDevicesPane& shown = showPane();
    startTest();
    EXPECT_EQ(shown.testDeviceButton()->text(), "Stop Test");
    EXPECT_FALSE(shown.closePanelButton()->isEnabled());
    EXPECT_EQ(shown.devicesTabView()->currentWidget()->objectName(), "Cedrus");
    EXPECT_EQ(shown.cedrusDeviceLabel()->text(), "RB-530 Response Pad");
    QStringList titles;
    // There are eight cells whatever the pad. This model names five, so cells 5 to 7 read "na" and
    // cannot be pressed.
    for (int cell = 0; cell < 8; ++cell)
        titles << shown.cedrusDeviceButton(cell)->text();
    EXPECT_EQ(titles, QStringList({"Top", "Bottom", "Left", "Right", "Middle", "na", "na", "na"}));
    EXPECT_FALSE(shown.cedrusDeviceButton(5)->isEnabled());

    // The pad's seventh key is "Bottom".
    pad.send(test::FakeResponsePad::keyPacket(7, true, 40));
    // The packet waits on the line until the polling timer fires. Cells count from 0, so "Bottom",
    // the second title, is cell 1.
    timers->fireTimers();
    EXPECT_TRUE(shown.cedrusDeviceButton(1)->isChecked());
    renderPane(shown, "SerialDevicesPane-RB-530");
    pad.sendAfterWaits(test::FakeResponsePad::keyPacket(7, false, 90), 2);
    timers->fireTimers();
    EXPECT_FALSE(shown.cedrusDeviceButton(1)->isChecked());

    // The same button stops the test, again through one queued step that has to be run by hand.
    QTest::mouseClick(shown.testDeviceButton(), Qt::LeftButton);
    ASSERT_EQ(timers->runPerforms(), 1);
    EXPECT_EQ(shown.testDeviceButton()->text(), "Start Test");
    // A finished test changes the row's mark from the "CheckMark" of a port that is merely present
    // to "TmpCheckMark".
    EXPECT_TRUE(sameImage(shown.devicesTableView()->model()->index(0, 0).data(Qt::DecorationRole), "TmpCheckMark"));
    EXPECT_TRUE(shown.closePanelButton()->isEnabled());
}

TEST_F(SerialPane, ALineTestWritesItsTextAndShowsTheCommandEditor)
{
    storeLine("Remote PC", "Trigger Out");
    SerialDevicesPane& shown = showPane();
    startTest();
    // Starting the test writes this text. Reading it here also empties the line, so the same bytes
    // expected after the send button can only come from that click.
    EXPECT_EQ(line.readAvailable(), "AT\r");
    EXPECT_TRUE(shown.sendDeviceButton()->isEnabled());
    QWidget* editor = shown.remotePCProperties()->contentView();
    // The pane gets its editor from the registered makers; this check of its type is what the
    // static_cast further down relies on.
    ASSERT_NE(qobject_cast<SerialView*>(editor), nullptr);
    EXPECT_EQ(editor->pos(), QPoint(13, 6));

    // The send button sends the editor's commands as they stand.
    static_cast<SerialView*>(editor)->addData();
    QTest::mouseClick(shown.sendDeviceButton(), Qt::LeftButton);
    EXPECT_EQ(line.readAvailable(), "AT\r");
    renderPane(shown, "SerialDevicesPane-RemotePC");
}

TEST_F(SerialPane, ClosingTheSheetDuringATestClosesThePort)
{
    test::FakeResponsePad pad(line);
    storeLine("Cedrus", "Button Box");
    SerialDevicesPane& shown = showPane();
    // The peer holds the line's terminal side itself.
    const int peerOnly = descriptorsOpenOn(line.path());
    // Opening the port adds one descriptor to those the peer holds, which is why the counts are
    // compared with peerOnly and not with 0.
    startTest();
    ASSERT_EQ(timers->running.size(), 1u);
    ASSERT_EQ(descriptorsOpenOn(line.path()), peerOnly + 1);

    // Hiding is enough to end the test. No queued step is run before the checks, so the timer and
    // the port must be gone when hide returns.
    shown.hide();
    EXPECT_TRUE(timers->running.empty());
    EXPECT_EQ(descriptorsOpenOn(line.path()), peerOnly);
    EXPECT_FALSE(table->sharedController().isOpen());
    EXPECT_EQ(shown.testDeviceButton()->text(), "Start Test");
    EXPECT_FALSE(shown.testDeviceButton()->isChecked());
    EXPECT_TRUE(sameImage(shown.devicesTableView()->model()->index(0, 0).data(Qt::DecorationRole), "TmpCheckMark"));
    // Nothing waits to run after it.
    EXPECT_EQ(timers->runPerforms(), 0);
}

TEST_F(SerialPane, ClosingTheSheetBeforeTheOpenRanLeavesNothingOpen)
{
    storeLine("Remote PC", "Trigger Out");
    showPane();
    const int peerOnly = descriptorsOpenOn(line.path());
    // The same steps as startTest without runPerforms, so the opening is still waiting when the
    // pane is destroyed.
    pane->devicesTableView()->selectRow(0);
    QTest::mouseClick(pane->testDeviceButton(), Qt::LeftButton);
    pane.reset();
    // The waiting open has run and been closed at once; the delayed step does nothing more.
    EXPECT_EQ(line.readAvailable(), "AT\r");
    // The count returned is left unchecked: whether a step was still queued does not matter, only
    // that the port stays closed after it.
    timers->runPerforms();
    EXPECT_EQ(descriptorsOpenOn(line.path()), peerOnly);
    EXPECT_FALSE(table->sharedController().isOpen());
}

// ---- USB

class USBFeatures : public AppServices {
public:
    // Installs itself as the application's services while it lives. The fixture declares it before
    // the table, so the answers below are in place when the table is made and until it is gone.
    USBFeatures() { setAppServices(this); }
    ~USBFeatures() override { setAppServices(nullptr); }
    bool isActiveWireEnabled() const override { return true; }
    bool isLabJackEnabled() const override { return true; }
    bool isBitsSharpEnabled() const override { return false; }
};

class USBPane : public testing::Test {
protected:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        auto owned = std::make_unique<test::ManualDeviceTestTimers>();
        // A plain pointer to timers the table owns; it must not be used after the table is reset.
        timers = owned.get();
        table = std::make_unique<USBDevicesDataSource>(std::move(owned));
        table->awakeFromNib();
        pane = std::make_unique<USBDevicesPane>(*table);
        pane->show();
    }
    void TearDown() override
    {
        // The pane goes before the table it shows, and both before the fake boards, which are
        // members. Doing it ahead of GetCapturedStdout keeps what the closing prints in the text
        // shown on failure.
        pane.reset();
        table.reset();
        const std::string printed = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << printed;
    }
    int rowOf(const QString& name) const
    {
        // The first row with that product name, or -1 when there is none. Looking the row up by
        // name keeps the tests free of the table's order.
        for (int row = 0; row < table->numberOfRows(); ++row)
            if (table->objectValue("DeviceProduct", row) == Value(name))
                return row;
        return -1;
    }
    // Starts a test or ends the one running, as the button does both. The click queues one step,
    // which is run here; a failed assertion leaves this helper only.
    void toggleTest(const QString& name)
    {
        pane->devicesTableView()->selectRow(rowOf(name));
        QTest::mouseClick(pane->testDeviceButton(), Qt::LeftButton);
        ASSERT_EQ(timers->runPerforms(), 1);
    }

    LogCapture log;
    USBFeatures features;
    RegisteredEditors editors;
    test::FakeIOLabBox box;
    test::ScriptedActiveWire activeWire;
    test::ScriptedLabJack labJack;
    test::ShortReplyTimeout shortReplies;
    test::ManualDeviceTestTimers* timers = nullptr;
    std::unique_ptr<USBDevicesDataSource> table;
    std::unique_ptr<USBDevicesPane> pane;
};

TEST_F(USBPane, TheButtonBoxLightsOnlyTheKeysItsMaskReports)
{
    EXPECT_NE(pane->page("ActiveWire")->findChild<QWidget*>("ActivewireView"), nullptr);
    EXPECT_NE(pane->page("U3-LabJack")->findChild<QWidget*>("ActivewireView"), nullptr);
    toggleTest("ioLab Button Box");
    EXPECT_EQ(pane->devicesTabView()->currentWidget(), pane->buttonBoxPage());
    IOLabBoxPage& page = *pane->buttonBoxPage();
    // Keys count from 1 and mask bits from 0, so key 5 is bit 4. Unchecking keys 5 to 8 clears
    // bits 4 to 7 and turns 0xFF into 0x0F; higher bits of the stored mask are not compared.
    for (int key = 5; key <= 8; ++key) {
        ASSERT_TRUE(page.maskCell(key)->isChecked()) << key;
        QTest::mouseClick(page.maskCell(key), Qt::LeftButton);
    }
    EXPECT_EQ(table->getPropertiesForDevice("ioLab Button Box")->dictionaryValue("DeviceSettings").intValue("mask")
                  & 0xFF,
              0x0F);

    box.pressKey(5, 100);  // key 6
    // Without this wait the check that no cell lights could pass merely because the report had not
    // arrived yet.
    box.waitUntilDelivered();
    timers->fireTimers();
    for (int key = 1; key <= 8; ++key)
        EXPECT_FALSE(page.statusCell(key)->isChecked()) << key;
    // The fake counts keys from 0 and the cells from 1: the masked key 6 is let go, then key 2,
    // which the mask lets through, is pressed and must be the one that lights.
    box.releaseKey(5, 150);
    box.pressKey(1, 200);  // key 2
    box.waitUntilDelivered();
    timers->fireTimers();
    EXPECT_TRUE(page.statusCell(2)->isChecked());
    EXPECT_FALSE(page.statusCell(6)->isChecked());
    // The drift has exactly three decimals and the time is in whole seconds, as in "-0.125 ms/s (3
    // s)".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d{3} ms/s \\(\\d+ s\\)$"))
                    .match(page.driftingClock()->text())
                    .hasMatch())
        << page.driftingClock()->text().toStdString();
    renderPane(*pane, "USBDevicesPane-ButtonBox");

    toggleTest("ioLab Button Box");
    EXPECT_TRUE(sameImage(pane->devicesTableView()->model()->index(rowOf("ioLab Button Box"), 0)
                              .data(Qt::DecorationRole),
                          "TmpCheckMark"));
}

TEST_F(USBPane, TheActiveWireTestEndsWithAnError)
{
    // The one step run in here both starts the test and ends it with the error, so the button
    // already reads "Start Test" again on return.
    toggleTest("ActiveWire");
    EXPECT_EQ(pane->testDeviceButton()->text(), "Start Test");
    EXPECT_TRUE(pane->closePanelButton()->isEnabled());
    EXPECT_TRUE(sameImage(pane->devicesTableView()->model()->index(rowOf("ActiveWire"), 0).data(Qt::DecorationRole),
                          "ErrorMark"));
    // Selected for the picture alone, which then shows another device's page beside the error
    // mark.
    pane->devicesTableView()->selectRow(rowOf("U3-LabJack"));
    renderPane(*pane, "USBDevicesPane");
}

TEST_F(USBPane, AButtonBoxThatIsNotAttachedIsShownAbsent)
{
    // Finds the row anew at each call, so it still points at the button box after the list has
    // been scanned again.
    const auto mark = [this] {
        return pane->devicesTableView()->model()->index(rowOf("ioLab Button Box"), 0).data(Qt::DecorationRole);
    };
    EXPECT_TRUE(sameImage(mark(), "CheckMark"));
    box.setAttached(false);
    table->scanDevicesList();
    // The device keeps its row when it is unplugged; only the mark changes.
    EXPECT_TRUE(sameImage(mark(), "UndefinedMark"));
    renderPane(*pane, "USBDevicesPane-NoButtonBox");
}

TEST_F(USBPane, ClosingTheSheetDuringATestClosesTheBox)
{
    toggleTest("ioLab Button Box");
    // Makes sure the box really was open, since the count of 0 after hiding would otherwise prove
    // nothing.
    ASSERT_EQ(box.openDevices(), 1);
    pane->hide();
    EXPECT_EQ(box.openDevices(), 0);
    EXPECT_TRUE(timers->running.empty());
    EXPECT_EQ(pane->testDeviceButton()->text(), "Start Test");
}

// ---- network

class NetworkPane : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(station.isValid());
        // Waits asked for by the device code go to the recorder from here on; it is taken out in
        // TearDown after the pane, whose closing may still ask for one.
        setDeviceWait(&waits);
        table.awakeFromNib();
        table.setDevicesList(Array{Dictionary{{"DeviceProduct", "NetStation"},
                                              {"DeviceIP", "127.0.0.1"},
                                              {"DevicePort", "55513"},
                                              {"DeviceDefault", true}}});
        pane = std::make_unique<NetworkDevicesPane>(table);
        pane->show();
    }
    void TearDown() override
    {
        pane.reset();
        setDeviceWait(nullptr);
    }
    // Types into the station's cell of a column and commits.
    void type(int column, const QString& text)
    {
        QTableView* view = pane->devicesTableView();
        const QModelIndex cell = view->model()->index(0, column);
        view->setCurrentIndex(cell);
        // Opens the cell's editor, which the view then gives as the widget of that index; a cell
        // that cannot be edited gives none and fails the assertion below.
        view->edit(cell);
        auto* field = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        // Qt's item delegate commits on Return through a queued call, so the events must be
        // processed before the new text is in the table.
        QCoreApplication::processEvents();
    }

    LogCapture log;
    RegisteredEditors editors;
    test::LoopbackNetStation station;
    test::RecordingWait waits;
    NetworkDevicesDataSource table{std::make_unique<test::ManualDeviceTestTimers>()};
    std::unique_ptr<NetworkDevicesPane> pane;
};

TEST_F(NetworkPane, TheUserConnectsSendsTheEditorsEventAndClosingDisconnects)
{
    EXPECT_FALSE(pane->startDeviceButton()->isEnabled());
    EXPECT_EQ(pane->propertiesBox()->contentView(), nullptr);
    pane->devicesTableView()->selectRow(0);
    // Column 4 holds the port. The stored 55513 is replaced by the port the loopback station
    // really listens on, so this must come before connecting.
    type(4, station.portText());
    EXPECT_EQ(table.rows()[0].entry.value("DevicePort"), Value(station.portText()));
    auto* editor = qobject_cast<NetStationView*>(pane->propertiesBox()->contentView());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(pane->sendDeviceButton()->isEnabled());

    QTest::mouseClick(pane->startDeviceButton(), Qt::LeftButton);
    EXPECT_EQ(pane->startDeviceButton()->text(), "Stop Connection");
    EXPECT_TRUE(pane->startDeviceButton()->isChecked());
    EXPECT_TRUE(pane->sendDeviceButton()->isEnabled());
    // Connecting sends 12 bytes. Waiting for them here lets the later clear drop them, so that the
    // event is received alone.
    ASSERT_TRUE(station.waitForReceived(12));

    editor->codeField()->clear();
    QTest::keyClicks(editor->codeField(), "test");
    // The label emptied as a user does, by deleting its text.
    editor->labelField()->selectAll();
    QTest::keyClick(editor->labelField(), Qt::Key_Backspace);
    editor->descriptionField()->clear();
    editor->durationField()->clear();
    QTest::keyClicks(editor->durationField(), "5");
    station.clear();
    QTest::mouseClick(pane->sendDeviceButton(), Qt::LeftButton);
    ASSERT_TRUE(station.waitForReceived(18));
    const QByteArray event = station.received();
    EXPECT_EQ(event.size(), 18);
    // The length follows the first byte, low byte first: 0f00 is 15, the bytes after these three,
    // and 3 + 15 gives the 18 received. Bytes 3 to 6 are not compared.
    EXPECT_EQ(event.left(3), QByteArray::fromHex("440f00"));
    // The 5 typed as duration, in four bytes with the lowest first.
    EXPECT_EQ(event.mid(7, 4), QByteArray::fromHex("05000000"));
    // The explicit size of 7 is needed because the text contains zero bytes, at the first of which
    // a plain conversion would stop. The four letters are the code typed, and the zeros are what
    // the emptied label and description leave.
    EXPECT_EQ(event.mid(11), QByteArray("test\x00\x00\x00", 7));
    renderPane(*pane, "NetworkDevicesPane");

    station.clear();
    // Hiding the pane ends the connection as well: a single "E" is sent before the station sees
    // the close.
    pane->hide();
    ASSERT_TRUE(station.waitForClosed(1));
    EXPECT_EQ(station.received(), "E");
    EXPECT_EQ(pane->startDeviceButton()->text(), "Start Connection");
    EXPECT_FALSE(pane->sendDeviceButton()->isEnabled());
}

}  // namespace
}  // namespace tp
