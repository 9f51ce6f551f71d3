/*
 * Checks how USB devices are found, opened, configured, closed and freed from a kernel driver.
 * Most tests put fake devices on a fake bus, set the result codes that its steps answer with, and
 * then compare the log lines and the counts of opens, closes and live interfaces. The fake bus is
 * never passed to the functions under test, so it must exist while they run. The last test makes
 * no fake bus and asks the machine's own one.
 */
#include "devices/usb/USBDevices.h"

#include "fakes/FakeUSBBus.h"
#include "model/files/Log.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

// Log lines show these identifiers in two ways: as hex without leading zeros (861/1001) in the
// failures, and in decimal, 2145 for 0x0861, for an unwanted device.
constexpr int kVendor = 0x0861;
constexpr int kProduct = 0x1001;

TEST(USBDevices, PresenceMatchesVendorAndProductTogether)
{
    test::FakeUSBBus bus;
    // Between them these two devices carry the right vendor and the right product, so the answer
    // is false only if both are compared on the same device.
    bus.attach(kVendor, 0x2000);
    bus.attach(0x085C, kProduct);
    EXPECT_FALSE(usbDeviceConnected(kVendor, kProduct));
    bus.attach(kVendor, kProduct);
    EXPECT_TRUE(usbDeviceConnected(kVendor, kProduct));

    LogCapture log;
    // The matching device is still attached, so the false below comes from the failed listing
    // alone.
    bus.listResult = -1;
    EXPECT_FALSE(usbDeviceConnected(kVendor, kProduct));
    EXPECT_EQ(log.lines(), QStringList{"Can't obtain an IO iterator"});
}

TEST(USBDevices, OpenSkipsAnotherProductOfTheVendorAndConfiguresTheRightOne)
{
    test::FakeUSBBus bus;
    // The reference is used after more devices are attached, so attach() must not move the devices
    // it has already handed out.
    test::FakeUSBDevice& unwanted = bus.attach(kVendor, 0x2000);
    bus.attach(0x085C, 0x0300);  // another vendor: not a candidate, not logged
    test::FakeUSBDevice& wanted = bus.attach(kVendor, kProduct);
    // Other than 1, so that the configuration made active has to be read from the descriptor and
    // cannot be a fixed number or an index.
    wanted.configurationValue = 3;

    LogCapture log;
    std::unique_ptr<USBDeviceInterface> device;
    ASSERT_TRUE(usbOpenDevice(kVendor, kProduct, device));
    EXPECT_EQ(log.lines(), QStringList{"Found unwanted device (vendor = 2145, product = 8192)"});
    // The identifiers are compared without opening the device, and the interface of a rejected one
    // is released, not kept.
    EXPECT_EQ(unwanted.opens, 0);
    EXPECT_EQ(unwanted.liveInterfaces, 0);
    EXPECT_EQ(wanted.opens, 1);
    EXPECT_EQ(wanted.activeConfiguration, 3);
    EXPECT_EQ(wanted.liveInterfaces, 1);

    usbCloseDevice(device);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(wanted.closes, 1);
    EXPECT_EQ(wanted.liveInterfaces, 0);
    usbCloseDevice(device);  // a second close does nothing
    EXPECT_EQ(wanted.closes, 1);
}

// Every failure answers false, logs its line and leaves nothing open or held.
TEST(USBDevices, FailuresToOpenLeaveNothingOpen)
{
    // Each row below departs from a working device in a single field, in the order in which
    // opening reaches the steps. That way the log shows which step failed and that it ended the
    // opening.
    struct Case {
        const char* what;
        int listResult;
        int openResult;
        int configurations;
        int descriptorResult;
        int setConfigurationResult;
        bool kernelDriverBound;
        QStringList log;
    };
    // Error codes appear as 32-bit two's complement: -1 as ffffffff and -9 as fffffff7. The kernel
    // driver row sets no error of its own, yet logs fffffffa, which is -6, libusb's code for a
    // busy device.
    const Case cases[] = {
        {"no bus", kUSBNoSession, 0, 1, 0, 0, false,
         {"Couldn't create a master I/O Kit port for USB device (861/1001)"}},
        {"devices not listed", -1, 0, 1, 0, 0, false, {"Couldn't get matching services for USB device (861/1001)"}},
        {"refuses to open", 0, -3, 1, 0, 0, false, {"Unable to open device for USB device (861/1001)"}},
        {"no configuration", 0, 0, 0, 0, 0, false, {"Unable to configure device for USB device (861/1001)"}},
        {"descriptor unreadable", 0, 0, 1, -1, 0, false,
         {"Couldn't get configuration descriptor for index 0 (err = ffffffff)",
          "Unable to configure device for USB device (861/1001)"}},
        {"configuration refused", 0, 0, 1, 0, -9, false,
         {"Couldn't set configuration to value 1 (err = fffffff7)",
          "Unable to configure device for USB device (861/1001)"}},
        {"held by a kernel driver", 0, 0, 1, 0, 0, true,
         {"Couldn't set configuration to value 1 (err = fffffffa)",
          "Unable to configure device for USB device (861/1001)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bus for each row, so that the counts start at zero and no result code carries
        // over.
        test::FakeUSBBus bus;
        bus.listResult = c.listResult;
        test::FakeUSBDevice& attached = bus.attach(kVendor, kProduct);
        attached.openResult = c.openResult;
        attached.configurations = c.configurations;
        attached.descriptorResult = c.descriptorResult;
        attached.setConfigurationResult = c.setConfigurationResult;
        attached.kernelDriverBound = c.kernelDriverBound;

        LogCapture log;
        std::unique_ptr<USBDeviceInterface> device;
        EXPECT_FALSE(usbOpenDevice(kVendor, kProduct, device));
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(log.lines(), c.log);
        EXPECT_EQ(attached.liveInterfaces, 0);
        // Equal counts fit both kinds of row: those that fail before the device is open and those
        // that fail later and have to close it again.
        EXPECT_EQ(attached.opens, attached.closes);
    }
}

// An absent device is an ordinary answer and not an error, so unlike the failures above it writes
// no log line.
TEST(USBDevices, NoMatchingDeviceAnswersFalseSilently)
{
    test::FakeUSBBus bus;
    LogCapture log;
    std::unique_ptr<USBDeviceInterface> device;
    EXPECT_FALSE(usbOpenDevice(kVendor, kProduct, device));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(USBDevices, KernelDriverIsDetachedSoTheDeviceCanBeConfigured)
{
    test::FakeUSBBus bus;
    test::FakeUSBDevice& held = bus.attach(kVendor, kProduct);
    held.kernelDriverBound = true;

    EXPECT_TRUE(unloadAppleUSBCDCDriver(kVendor, kProduct));
    EXPECT_FALSE(held.kernelDriverBound);
    // Whatever was opened to detach the driver is closed again, so the open that follows starts
    // from a closed device.
    EXPECT_EQ(held.opens, held.closes);
    std::unique_ptr<USBDeviceInterface> device;
    EXPECT_TRUE(usbOpenDevice(kVendor, kProduct, device));
    usbCloseDevice(device);
}

// The answer tells whether the device is free of a kernel driver, not whether one was detached. So
// an empty bus and an unbound device both answer true, and only a driver that stays bound gives
// false.
TEST(USBDevices, KernelDriverReleaseAnswers)
{
    struct Case {
        const char* what;
        bool attached;
        bool bound;
        int openResult;
        int detachResult;
        bool free;
    };
    const Case cases[] = {
        {"nothing attached", false, false, 0, 0, true},
        {"no driver holds it", true, false, 0, 0, true},
        {"no right to open it", true, true, -3, 0, false},
        {"the kernel refuses", true, true, 0, -99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeUSBBus bus;
        // Without a device the row's other fields have nothing to act on and are ignored.
        if (c.attached) {
            test::FakeUSBDevice& device = bus.attach(kVendor, kProduct);
            device.kernelDriverBound = c.bound;
            device.openResult = c.openResult;
            device.detachResult = c.detachResult;
        }
        EXPECT_EQ(unloadAppleUSBCDCDriver(kVendor, kProduct), c.free);
    }
}

// The machine's own bus through libusb: each listed device carries its descriptor's identifiers,
// and every interface is released with the list.
TEST(USBDevices, TheMachinesBusListsDevicesOrSaysWhyNot)
{
    std::vector<std::unique_ptr<USBDeviceInterface>> devices;
    const int result = usbTransport().attachedDevices(devices);
    // A machine or container without USB is no failure of the code, so the test is skipped, but
    // only after checking that a failed listing hands out no devices.
    if (result != kUSBSuccess) {
        EXPECT_TRUE(devices.empty());
        GTEST_SKIP() << "no USB bus here (" << result << ")";
    }
    for (const auto& device : devices) {
        EXPECT_GE(device->vendorID(), 0);
        EXPECT_LE(device->vendorID(), 0xFFFF);
        // Zero is accepted here, unlike in opening, where a device without configurations is
        // refused.
        EXPECT_GE(device->configurationCount(), 0);
    }
}

}  // namespace
}  // namespace tp
