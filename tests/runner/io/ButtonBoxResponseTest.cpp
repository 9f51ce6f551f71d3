// A run's response input reading the ioLab button box: the box's controller behind the response
// device, the fake box behind the HID transport, and the presentation engine's response waits.
#include "devices/buttonbox/ioLabBoxController.h"
#include "fakes/FakeIOLabBox.h"
#include "model/parameters/PresentationRecords.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/ResponseWaits.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

class ButtonBoxResponse : public testing::Test {
protected:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        const long opened = controller.openDevice(Dictionary{{"DeviceProduct", "ioLab Button Box"}});
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(opened, 2);
        device = InputOutput::initDevice(QStringLiteral("Button Box"), &controller, 0);
        ASSERT_TRUE(device);
        input.inputHID = device.get();
        input.theDevice = ResponseDevice::ButtonBox;
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        controller.closeDevice(std::nullopt);
        testing::internal::GetCapturedStdout();
    }

    test::FakeIOLabBox box;
    ioLabBoxController controller;
    std::unique_ptr<InputOutput> device;
    WaitGenericInputEvent input;
};

TEST_F(ButtonBoxResponse, APressGivesTheBoxTimeAndNothingFromTheLastTrialCounts)
{
    const long key3 = ConvertButtonsStringToBits(QStringLiteral("Key 3"));
    input.Event.whichButton = std::int32_t(key3);
    // The last trial's presses of the same key, more of them than the timer reset drops on its own.
    for (std::uint32_t press = 0; press < 4; ++press) {
        box.pressKey(2, 9000 + 100 * press);
        box.releaseKey(2, 9050 + 100 * press);
    }
    box.waitUntilDelivered();

    EXPECT_GE(InitInputTimer(input), 0.0);
    box.pressKey(0, 120);  // another key: not an answer
    box.pressKey(2, 250);
    box.releaseKey(2, 330);
    EXPECT_DOUBLE_EQ(WaitBBoxUntilEvent(device.get(), 0, key3, nullptr), 0.25);
    EXPECT_EQ(device->whichBBoxButtonPressed(), QString());
    EXPECT_TRUE(device->wasBBoxButtonPressed(key3));
    EXPECT_EQ(device->whichBBoxButtonPressed(), "Key 3");
}

TEST_F(ButtonBoxResponse, TheTrialAlarmAnswersAWaitForIt)
{
    input.Event.whichButton = std::int32_t(ConvertButtonsStringToBits(QStringLiteral("TA")));
    ASSERT_EQ(input.Event.whichButton, InputBits::TrialAlarm);
    input.trialalarmperiod = 0.25;
    box.clearCommands();
    EXPECT_GE(InitInputTimer(input), 0.0);
    EXPECT_EQ(box.commands().back(), (IOLabMessage{'H', 0x00, 0xFA, 0, 0, 0, 0, 0}));
    box.heartbeat(250);
    EXPECT_DOUBLE_EQ(WaitBBoxUntilEvent(device.get(), 0, input.Event.whichButton, nullptr), 0.25);
    EXPECT_TRUE(device->wasBBoxButtonPressed(InputBits::TrialAlarm));
    EXPECT_EQ(device->whichBBoxButtonPressed(), "TA");
}

}  // namespace
}  // namespace tp
