// The button box's controller: the run's response input and the device panel's test, against the
// fake box.
#include "devices/buttonbox/ioLabBoxController.h"

#include "fakes/FakeIOLabBox.h"
#include "fakes/FakeSerialLine.h"
#include "model/files/Log.h"
#include "model/timing/Timing.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tp {
namespace {

using test::boxMessage;
using test::FakeIOLabBox;

// The mask sits one level down, under DeviceSettings, as it does in the entries of the devices
// table.
Dictionary entryWithMask(int mask)
{
    return Dictionary{{"DeviceProduct", "ioLab Button Box"}, {"DeviceSettings", Dictionary{{"mask", mask}}}};
}

// Fixture for tests that work on an open box. Tests call openWith() with the mask they need, and
// TearDown closes the box even when a test stopped early.
class ioLabBoxControllerTest : public testing::Test {
protected:
    // Waits through the injected wait: the controller's polls do not pause.
    void openWith(const Dictionary& entry)
    {
        // The capture ends before the check: a failed open must not leave it running into the
        // close's own capture.
        testing::internal::CaptureStdout();
        // openDevice() answers 2 when the box is open and -2 when it could not be opened.
        const int opened = controller.openDevice(entry);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(opened, 2);
        // The messages sent by the open itself are dropped, so a test can compare the full command
        // list with what its own calls sent.
        box.clearCommands();
    }
    // Some tests call this before TearDown calls it again. That works because closing with nothing
    // open is allowed and answers 2.
    void closeBox()
    {
        testing::internal::CaptureStdout();
        controller.closeDevice(std::nullopt);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override { closeBox(); }

    // The timeout and the fake box are built before the controller and destroyed after it, so both
    // are in place for its whole life.
    test::ShortReplyTimeout timeout;
    FakeIOLabBox box;
    ioLabBoxController controller;
};

TEST_F(ioLabBoxControllerTest, AnEntryWithoutSettingsOpensWithEveryKey)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(controller.openDevice(Dictionary{{"DeviceProduct", "ioLab Button Box"}}), 2);
    testing::internal::GetCapturedStdout();
    const std::optional<Dictionary> info = controller.getDeviceInfo();
    ASSERT_TRUE(info);
    // Without DeviceSettings the mask falls back to 65535, the same value defaultSettings() gives
    // below.
    EXPECT_EQ(info->intValue("Mask"), 65535);
    EXPECT_EQ(info->stringValue("modelID"), "ioLabBox");
    // The mask message is the fourth command of the open, so the order of the opening commands
    // matters here. The bytes sent are 0x0C and 0xFF, although the mask reported above is 0xFFFF.
    EXPECT_EQ(box.commands()[3], (IOLabMessage{'M', 0, 0x0C, 0xFF, 0, 0, 0, 0}));
    const IOLabBoxPanelState& panel = controller.panelState();
    EXPECT_EQ(panel.keys1to4Mask, (IOLabBoxPanelState::Matrix{true, true, true, true}));
    EXPECT_EQ(panel.keys5to8Mask, (IOLabBoxPanelState::Matrix{true, true, true, true}));
    EXPECT_TRUE(log.contains("ioLab Device Info: {"));
    EXPECT_EQ(controller.getDeviceStatus(), 1);
    EXPECT_EQ(controller.defaultSettings(), (Dictionary{{"mask", 65535}}));
}

TEST_F(ioLabBoxControllerTest, OnlyTheMaskedKeysLightInThePanelTest)
{
    // 0x0F covers keys 0 to 3, so the press of key 5 below must show neither in the returned bits
    // nor in the second matrix.
    openWith(entryWithMask(0x0F));
    EXPECT_EQ(controller.panelState().keys5to8Mask, (IOLabBoxPanelState::Matrix{}));
    box.pressKey(0, 100);
    box.pressKey(5, 110);
    box.waitUntilDelivered();
    EXPECT_EQ(controller.testDeviceInput(2), 0x01);
    const IOLabBoxPanelState& panel = controller.panelState();
    EXPECT_EQ(panel.keys1to4Status, (IOLabBoxPanelState::Matrix{true, false, false, false}));
    EXPECT_EQ(panel.keys5to8Status, (IOLabBoxPanelState::Matrix{}));
    // The panel numbers its buttons from 1, so key 0 is button 1; 0 means that none is pressed.
    EXPECT_EQ(controller.guiPressedButton(), 1);
    // The text is a signed number with three decimals, followed by the whole seconds measured. The
    // sign is optional because a box clock may also run slow.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d{3} ms/s \\(\\d+ s\\)$"))
                    .match(panel.driftingClock)
                    .hasMatch())
        << panel.driftingClock.toStdString();
}

TEST_F(ioLabBoxControllerTest, ThePanelShowsTheDriftOfTheBoxClock)
{
    box.setCounterRate(1.25);
    openWith(entryWithMask(0xFF));
    // A second of measuring keeps a reply delayed by a loaded machine to a few ms/s of error.
    WaitSecs(1.0);
    controller.testDeviceInput(2);
    // A box clock a quarter fast gains about 250 ms each second.
    const QString drift = controller.panelState().driftingClock;
    EXPECT_TRUE(QRegularExpression(R"( ms/s \(\d+ s\)$)").match(drift).hasMatch()) << drift.toStdString();
    // The number is the text before the first space. The box counter runs at 1.25, so it gains
    // 0.25 x 1000 = 250 ms each second, and anything from 200 to 300 passes.
    EXPECT_NEAR(drift.section(' ', 0, 0).toDouble(), 250.0, 50.0) << drift.toStdString();
}

TEST_F(ioLabBoxControllerTest, TheTrialAlarmRingsUntilTheNextKeyEvent)
{
    openWith(entryWithMask(0xFFFF));
    controller.initTrialAlarm(1.5);
    controller.initTrialAlarm(0.25);  // once per open
    // One command for two calls shows that the second period was ignored. The period goes out in
    // milliseconds, high byte first: 1.5 s is 1500 = 0x05DC, sent as 0x05 and 0xDC.
    EXPECT_EQ(box.commands(), (std::vector<IOLabMessage>{{'H', 0x05, 0xDC, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(controller.getDeviceInfo()->doubleValue("TrialAlarmPeriod"), 1.5);

    double time = -1.0;
    EXPECT_EQ(controller.getInputValue(0xFFFF, &time), 0);
    // A poll that finds no event leaves the time alone, so the -1.0 set beforehand shows that
    // nothing was written.
    EXPECT_EQ(time, -1.0);
    box.heartbeat(1500);
    box.waitUntilDelivered();
    EXPECT_EQ(controller.getInputValue(0xFFFF, &time), 0x200);
    EXPECT_EQ(time, 1.5);
    // The alarm bit 0x200 belongs to the state and not to a single poll: it is reported again
    // although nothing new has arrived.
    EXPECT_EQ(controller.getInputValue(0xFFFF, &time), 0x200);
    box.pressKey(2, 1700);
    box.waitUntilDelivered();
    // The key event replaces the alarm, so 0x04 for key 2 comes back without 0x200. Box times are
    // milliseconds: 1700 becomes 1.7.
    EXPECT_EQ(controller.getInputValue(0xFFFF, &time), 0x04);
    EXPECT_EQ(time, 1.7);

    // Cleared so that the list holds just what the close sends: the same 'H' message with a period
    // of zero.
    box.clearCommands();
    closeBox();
    // Closing ends the alarm it started.
    EXPECT_EQ(box.commands(), (std::vector<IOLabMessage>{{'H', 0, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(ioLabBoxControllerTest, PollsGiveKeysAsTheCommonMask)
{
    openWith(entryWithMask(0xFFFF));
    box.inject({boxMessage('D', 0, 10), boxMessage('D', 7, 20), boxMessage('D', 0x40, 30), boxMessage('U', 0, 40)});
    box.waitUntilDelivered();
    // Each poll takes one message. Key 0 gives 0x01 and key 7 adds 0x80, making 0x81. The 0x40
    // message changes no key but still moves the time to 0.030. The release of key 0 leaves 0x80,
    // and the fifth poll finds the queue empty and repeats that state.
    const struct {
        int value;
        double time;
    } polls[] = {{0x01, 0.010}, {0x81, 0.020}, {0x81, 0.030}, {0x80, 0.040}, {0x80, 0.040}};
    double time = -1.0;
    for (const auto& poll : polls) {
        // The first argument is 0 here and the key bits still come back, so it does not filter
        // them.
        EXPECT_EQ(controller.getInputValue(0, &time), poll.value);
        EXPECT_DOUBLE_EQ(time, poll.time);
    }
}

TEST_F(ioLabBoxControllerTest, TheTimerResetDropsEverythingQueuedBeforeIt)
{
    openWith(entryWithMask(0xFFFF));
    // More than the five messages the reset itself would drop while it waits for its reply.
    for (int key = 0; key < 4; ++key) {
        box.pressKey(key, 9000 + key);
        box.releaseKey(key, 9100 + key);
    }
    // With this press nine messages are queued. Its release never comes, so the reset must also
    // forget that the key is down, or the poll below would give 0x40.
    box.pressKey(6, 9500);  // still held
    box.waitUntilDelivered();
    const double before = GetSecsSinceStartTime();
    const double origin = controller.initInputTimer();
    // The returned origin is on the program's own clock and is taken during the call, so it cannot
    // be earlier than the time read just before.
    EXPECT_GE(origin, before);
    EXPECT_EQ(controller.getDeviceInfo()->intValue("Status"), 0);
    EXPECT_EQ(box.commands().back()[0], 'R');
    double time = -1.0;
    EXPECT_EQ(controller.getInputValue(0xFFFF, &time), 0);
    EXPECT_EQ(time, -1.0);

    box.heartbeat(10);
    box.waitUntilDelivered();
    // flushInputEvents() drops what arrived after the reset too: the heartbeat reaches neither the
    // status nor the next poll.
    controller.flushInputEvents();
    EXPECT_EQ(controller.getDeviceInfo()->intValue("Status"), 0);
    EXPECT_EQ(controller.getInputValue(0xFFFF, &time), 0);
}

TEST_F(ioLabBoxControllerTest, ThePanelTestModes)
{
    EXPECT_EQ(controller.testDeviceInput(0), 0);  // status 0 from the start, but no box
    openWith(entryWithMask(0xFFFF));
    box.pressKey(4, 5);
    box.waitUntilDelivered();
    // Mode 0 answers with the button number counted from 1, so key 4 gives 5. The press is used up
    // by that call, and the next one gives 0. A mode that is not known, such as 7, also gives 0.
    EXPECT_EQ(controller.testDeviceInput(0), 5);
    EXPECT_EQ(controller.testDeviceInput(0), 0);
    EXPECT_EQ(controller.testDeviceInput(7), 0);

    // Mode 1 empties the queue until no key is held.
    box.releaseKey(4, 50);
    box.pressKey(1, 60);
    box.releaseKey(1, 70);
    box.waitUntilDelivered();
    EXPECT_EQ(controller.testDeviceInput(1), 0);
    // Both the 0 and the untouched time are needed: a leftover release could also give 0, but it
    // would write its time.
    double time = -1.0;
    EXPECT_EQ(controller.getInputValue(0, &time), 0);
    EXPECT_EQ(time, -1.0);
}

TEST_F(ioLabBoxControllerTest, AMaskMatrixSetsTheMaskAtOnce)
{
    openWith(entryWithMask(0x040F));
    Dictionary settings{{"mask", 0x040F}};
    // The cells stand for bits 4 to 7. The first and last are on, giving 0x10 + 0x80 = 0x90, so
    // 0x040F becomes 0x049F. The bits outside this matrix keep their values.
    controller.updateSettings(settings, {ioLabBoxController::keys5to8MaskName, {true, false, false, true}});
    EXPECT_EQ(settings.intValue("mask"), 0x049F);
    EXPECT_EQ(controller.getDeviceInfo()->intValue("Mask"), 0x049F);
    // The new mask goes to the open box at once, with the high byte 0x04 before the low byte 0x9F.
    EXPECT_EQ(box.commands(), (std::vector<IOLabMessage>{{'M', 0, 0x04, 0x9F, 0, 0, 0, 0}}));

    box.clearCommands();
    // A matrix may have fewer than four cells. The first cell clears bit 0 and the second keeps
    // bit 1 on, while bits 2 and 3 have no cell and stay, so 0x9F becomes 0x9E.
    controller.updateSettings(settings, {ioLabBoxController::keys1to4MaskName, {false, true}});
    EXPECT_EQ(settings.intValue("mask"), 0x049E);

    box.clearCommands();
    // A control that is not one of the mask matrices changes nothing and sends nothing.
    controller.updateSettings(settings, {QStringLiteral("driftingClock"), {true}});
    EXPECT_EQ(settings.intValue("mask"), 0x049E);
    EXPECT_TRUE(box.commands().empty());
}

TEST_F(ioLabBoxControllerTest, WithoutABoxTheOpenFailsAndNothingIsLeftOpen)
{
    box.setAttached(false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(controller.openDevice(entryWithMask(0xFF), true), -2);
    testing::internal::GetCapturedStdout();
    // doGUIUpdate() stays true even though the open failed; the close below turns it off.
    EXPECT_TRUE(controller.doGUIUpdate());
    EXPECT_EQ(box.openDevices(), 0);
    closeBox();
    EXPECT_FALSE(controller.doGUIUpdate());
    EXPECT_FALSE(controller.getDeviceInfo());
    double time = 7.0;
    EXPECT_EQ(controller.getInputValue(0xFF, &time), 0);
    EXPECT_EQ(time, 7.0);
    // Without a box there is no origin to give, and -1.0 tells the caller so.
    EXPECT_EQ(controller.initInputTimer(), -1.0);
}

TEST_F(ioLabBoxControllerTest, ReopeningClosesTheBoxFirst)
{
    openWith(entryWithMask(0xFF));
    openWith(entryWithMask(0xFF));
    // Two opens but one open device: the second openDevice() closed the first handle before taking
    // a new one.
    EXPECT_EQ(box.openDevices(), 1);
    EXPECT_EQ(box.opens(), 2);
}

TEST(ioLabBoxControllerState, TheStatusSaysWhetherABoxIsAttached)
{
    struct Case {
        const char* bus;
        bool attached, listFails;
        long deviceStatus, testResult;
    };
    // The two answers differ in detail: the status separates a missing box (-1) from a failed
    // listing (-3), while testDevice() gives -2 for both.
    const Case cases[] = {
        {"box attached", true, false, 1, 2},
        {"no box", false, false, -1, -2},
        {"HID devices cannot be listed", true, true, -3, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        // The bus is set up before the controller is built, because the status is asked for
        // without a reset in between.
        FakeIOLabBox box;
        box.setAttached(c.attached);
        box.setListFails(c.listFails);
        ioLabBoxController controller;
        EXPECT_EQ(controller.getDeviceStatus(), c.deviceStatus);
        EXPECT_EQ(controller.testDevice(), c.testResult);
        // A box plugged in later is found by the next reset.
        box.setAttached(true);
        box.setListFails(false);
        EXPECT_TRUE(controller.resetDevice());
        EXPECT_EQ(controller.getDeviceStatus(), 1);
        // Asking for the status, testing and resetting all work without opening the box.
        EXPECT_EQ(box.opens(), 0);
    }
}

TEST(ioLabBoxControllerState, TheContractAndTheMatrices)
{
    LogCapture log;
    FakeIOLabBox box;
    ioLabBoxController controller;
    EXPECT_EQ(controller.nameDevice(), "ioLabBox");
    EXPECT_TRUE(controller.getEventProperties().isEmpty());
    EXPECT_EQ(controller.getPropertiesView(), nullptr);
    EXPECT_TRUE(controller.resetDevice());
    EXPECT_EQ(controller.testDevice(), 2);
    EXPECT_EQ(controller.closeDevice(std::nullopt), 2);

    // Bit 0 is the first cell of the first matrix. The low half 0101 lights cells one and three of
    // keys 1 to 4, and the high half 1010 lights cells two and four of keys 5 to 8.
    controller.guiSetButtonsStatus(0b1010'0101);
    EXPECT_EQ(controller.panelState().keys1to4Status, (IOLabBoxPanelState::Matrix{true, false, true, false}));
    EXPECT_EQ(controller.panelState().keys5to8Status, (IOLabBoxPanelState::Matrix{false, true, false, true}));
    // The steps below need a panel with no button lit.
    controller.guiSetButtonsStatus(0);
    // Buttons run from 1 to 8, so 0 and 9 are ignored. Pressing 3 while 6 is down reports 3, and
    // releasing 3 reports 6 again because it is still held.
    const struct {
        bool press;
        int key;
        int pressed;
    } steps[] = {{true, 0, 0}, {true, 9, 0}, {true, 6, 6}, {true, 3, 3}, {false, 3, 6}, {false, 6, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        if (step.press)
            controller.guiSetButtonPress(step.key);
        else
            controller.guiSetButtonRelease(step.key);
        EXPECT_EQ(controller.guiPressedButton(), step.pressed);
    }
    controller.bail(QStringLiteral("box gone"));
    EXPECT_EQ(log.lines().last(), "box gone");
}

}  // namespace
}  // namespace tp
