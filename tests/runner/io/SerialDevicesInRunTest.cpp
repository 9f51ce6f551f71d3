// A serial trigger line and a serial response pad as a run uses them: the trigger evaluated by the
// run for a trial and sent frame by frame by the frame loop's trigger step, and the pad read by the
// response wait with its own reaction-time clock.
#include "devices/serialdevice/SerialController.h"
#include "model/files/Log.h"
#include "model/parameters/PresentationRecords.h"
#include "model/services/AppServices.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/ResponseWaits.h"
#include "presentation/loop/EventTriggers.h"
#include "runner/experiment/Experiment.h"

#include "fakes/FakeResponsePad.h"
#include "fakes/FakeSerialLine.h"
#include "support/RecordingEvent.h"
#include "support/SerialPeerLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace tp {
namespace {

// The application's serial device list: one controller under one name.
class OneSerialDevice : public AppServices {
public:
    OneSerialDevice(QString name, IODeviceController* controller) : name(std::move(name)), controller(controller)
    {
        setAppServices(this);
    }
    ~OneSerialDevice() override { setAppServices(nullptr); }
    IODeviceController* getControllerForDevice(const QString& deviceName) const override
    {
        return deviceName == name ? controller : nullptr;
    }

private:
    QString name;
    IODeviceController* controller;
};

class SerialDevicesInRun : public test::SerialPeerTest {
protected:
    LogCapture log;
};

TEST_F(SerialDevicesInRun, ATriggerReachesTheLineAtOnsetAndItsPulseEndsFramesLater)
{
    test::RecordingWait waits;
    setDeviceWait(&waits);
    const auto controller = SerialController::initWithSetting(line.entry());
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->openDevice(line.entry()), 2);
    OneSerialDevice devices(QStringLiteral("pts (Unknown Vendor)"), controller.get());

    Experiment run;
    run.setTrialWith(7);
    test::RecordingEvent event{&run};
    const Dictionary settings{
        {"Device", "pts (Unknown Vendor)"},
        {"Commands", Array{Dictionary{{"Command", "write"}, {"Type", "string"}, {"Value", "T<CR>"}},
                           Dictionary{{"Command", "send"}, {"Type", "int"}, {"Value", "[TRIAL]"}},
                           Dictionary{{"Command", "TTL"}, {"Type", "DTR (pin4)"}, {"Value", "3"}}}},
        {"Endianness", "Little"}};
    GenericEvent shown;
    shown.enabled = true;
    shown.firstframe = 2;
    shown.lastframe = 9;
    shown.triggerinfo = run.getEvaluatedTriggerInfo(settings, nullptr, 0.5f, &event);
    ASSERT_TRUE(shown.triggerinfo);

    std::vector<QByteArray> bytesAtFrame;
    std::vector<std::vector<QString>> linesAtFrame;
    for (unsigned frame = 0; frame <= 9; ++frame) {
        line.lines.calls.clear();
        EXPECT_EQ(TriggerGenericEvent(shown, frame, MonotonicClock::now()), 0) << frame;
        bytesAtFrame.push_back(line.peer.readAvailable());
        linesAtFrame.push_back(line.lines.calls);
    }
    EXPECT_EQ(bytesAtFrame[2], QByteArray("T\r") + QByteArray::fromHex("07000000"));
    for (unsigned frame : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        EXPECT_TRUE(bytesAtFrame[frame].isEmpty()) << frame;
    EXPECT_EQ(linesAtFrame[2], std::vector<QString>{"raise DTR"});
    EXPECT_EQ(linesAtFrame[5], std::vector<QString>{"lower DTR"});
    for (unsigned frame : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        EXPECT_TRUE(linesAtFrame[frame].empty()) << frame;

    // The lines of the sends were kept and written after the frames, with the run's own.
    EXPECT_TRUE(log.contains("sendataSerialDevice sent (2 bytes): write 'T\r'"));
    EXPECT_TRUE(log.contains("sendataSerialDevice sent 4 bytes with Hex dump: 07000000"));
    EXPECT_TRUE(log.contains("Total Writes: 6 bytes"));
    EXPECT_EQ(run.warningCount(), 0);
    setDeviceWait(nullptr);
}

TEST_F(SerialDevicesInRun, APadAnswersTheResponseWaitWithItsOwnReactionTime)
{
    test::FakeResponsePad pad(line.peer);
    const auto controller = SerialController::initWithSetting(line.entry("Cedrus", "Button Box"));
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->openDevice(line.entry("Cedrus", "Button Box")), 2);
    const std::unique_ptr<InputOutput> box = InputOutput::initDevice("Button Box", controller.get(), 0);
    ASSERT_NE(box, nullptr);

    box->initInputTimer();
    box->initTrialAlarm(2.0);
    box->initTrialAlarm(2.0);
    pad.takeCommands();
    EXPECT_EQ(pad.count("e5"), 1);
    EXPECT_EQ(pad.count(QByteArray("e2") + QByteArray::fromHex("d0070000")), 1);

    // The subject presses key 3 after a few polls; the pad stamps it 412 ms after the reset.
    pad.sendAfterWaits(test::FakeResponsePad::keyPacket(3, true, 412), 5);
    EXPECT_DOUBLE_EQ(WaitBBoxUntilEvent(box.get(), 0, 0xFF, nullptr), 0.412);
    EXPECT_TRUE(box->wasBBoxButtonPressed(0x4));
    EXPECT_EQ(box->whichBBoxButtonPressed(), "Key 3");
    EXPECT_EQ(controller->closeDevice(std::nullopt), 2);
}

}  // namespace
}  // namespace tp
