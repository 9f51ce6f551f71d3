// The recording station as a run uses it, through the application's device tables: found by name,
// opened with its table entry, its triggers evaluated by the run for each trial and sent by the
// frame loop's trigger step at their frames, and closed; the station records every byte.
#include "devices/network/NetStationController.h"
#include "devices/serial/SerialPortProvider.h"
#include "devices/tables/DeviceTables.h"
#include "model/files/Log.h"
#include "model/parameters/PresentationRecords.h"
#include "model/services/AppServices.h"
#include "presentation/loop/EventTriggers.h"
#include "runner/experiment/Experiment.h"

#include "fakes/FakeSerialLine.h"
#include "fakes/network/LoopbackNetStation.h"
#include "fakes/ManualDeviceTestTimers.h"
#include "support/RecordingEvent.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// The application as the runner and the frame loop reach it: its device tables.
class TablesAsApplication : public AppServices {
public:
    explicit TablesAsApplication(DeviceTables& tables) : tables(tables) { setAppServices(this); }
    ~TablesAsApplication() override { setAppServices(nullptr); }
    IODeviceController* getControllerForDevice(const QString& name) const override
    {
        return tables.getControllerForDevice(name);
    }
    std::optional<Dictionary> getPropertiesForDevice(const QString& name) const override
    {
        return tables.getPropertiesForDevice(name);
    }

private:
    DeviceTables& tables;
};

std::unique_ptr<DeviceTables> tablesOnManualTimers()
{
    return std::make_unique<DeviceTables>(
        std::make_unique<NetworkDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()),
        std::make_unique<USBDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()),
        std::make_unique<SerialDevicesDataSource>(std::make_unique<test::ManualDeviceTestTimers>()));
}

QByteArray littleEndian32(std::int32_t value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char((std::uint32_t(value) >> (8 * i)) & 0xFF));
    return bytes;
}

TEST(NetStationInRun, TwoTriggersReachTheStationBetweenItsOpeningAndItsClose)
{
    LogCapture log;
    test::LoopbackNetStation station;
    ASSERT_TRUE(station.isValid());
    test::FixedSerialPorts noPorts;
    setSerialPortProvider(&noPorts);
    test::RecordingWait waits;
    setDeviceWait(&waits);

    const std::unique_ptr<DeviceTables> tables = tablesOnManualTimers();
    tables->network().setDevicesList(Array{Dictionary{
        {"DeviceProduct", "NetStation"}, {"DeviceIP", "127.0.0.1"}, {"DevicePort", station.portText()},
        {"DeviceDefault", true}}});
    // A serial device stored under the same name: the network table answers first.
    tables->serial().setDevicesList(Array{Dictionary{
        {"DeviceProduct", "NetStation"}, {"DevicePort", "/dev/ttyUSB7"}, {"DeviceDefault", true}}});
    TablesAsApplication application(*tables);

    // Run start: the device's controller and entry by name, opened.
    const std::optional<Dictionary> entry = appServices().getPropertiesForDevice("NetStation");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->stringValue("DeviceIP"), "127.0.0.1");
    IODeviceController* controller = appServices().getControllerForDevice("NetStation");
    ASSERT_EQ(controller, &tables->network().netStation());
    ASSERT_EQ(controller->openDevice(*entry), 2);

    Experiment run;
    test::RecordingEvent event{&run};
    const Dictionary settings{
        {"Device", "NetStation"},
        {"Duration", 100},
        {"Code", "STIM"},
        {"Label", "[TRIAL]"},
        {"Description", ""},
        {"Keys", Array{Dictionary{{"Name", "trl "}, {"Type", "long"}, {"Value", "[TRIAL]"}}}}};
    const double made = GetSecsSinceStartTimeForDate(tables->network().netStation().startTime());
    const MonotonicTime runStart = *GetStartTime();

    // Two trials, each trigger sent at its event's first frame only.
    for (int trial : {7, 8}) {
        run.setTrialWith(trial);
        GenericEvent shown;
        shown.enabled = true;
        shown.firstframe = 2;
        shown.lastframe = 9;
        shown.triggerinfo = run.getEvaluatedTriggerInfo(settings, nullptr, 0.1f, &event);
        ASSERT_TRUE(shown.triggerinfo);
        for (unsigned frame = 0; frame <= 9; ++frame) {
            const double onset = made + 0.5 * trial + 0.001 * frame;
            EXPECT_EQ(TriggerGenericEvent(shown, frame, runStart + secondsToDuration(onset)), 0);
        }
    }
    ASSERT_EQ(controller->closeDevice(*entry), 2);
    ASSERT_TRUE(station.waitForClosed(1));

    const QByteArray received = station.received();
    ASSERT_GE(received.size(), 12);
    const QByteArray time = received.mid(7, 4);
    const auto eventBytes = [](int trial, std::int32_t onset) {
        return QByteArray("D\x1e\x00", 3) + littleEndian32(onset) + littleEndian32(100) + "STIM"
             + QByteArray("\x01", 1) + QByteArray::number(trial) + QByteArray("\x00\x01", 2) + "trl long"
             + QByteArray("\x04\x00", 2) + littleEndian32(trial);
    };
    EXPECT_EQ(received, QByteArray("QNTELAT") + time + "B" + eventBytes(7, 3502) + eventBytes(8, 4002) + "E");
    EXPECT_EQ(run.warningCount(), 0);
    EXPECT_EQ(waits.waits, std::vector<double>{1.0});
    setDeviceWait(nullptr);
    setSerialPortProvider(nullptr);
}

}  // namespace
}  // namespace tp
