/*
 * Answers the program's USB calls from device records the test holds. Each listing wraps every
 * attached record in a new interface, which takes its results from the record and writes its
 * counts and the configuration set back to it, so a test sees through the reference from attach
 * what was done through whichever interface. Sharing the record lets an interface outlast
 * detachAll.
 */
#include "fakes/FakeUSBBus.h"

namespace tp::test {

namespace {

// libusb's codes.
constexpr int kNoDevice = -4;
constexpr int kBusy = -6;

class FakeInterface final : public USBDeviceInterface {
public:
    explicit FakeInterface(std::shared_ptr<FakeUSBDevice> device) : device(std::move(device))
    {
        ++this->device->liveInterfaces;
    }
    ~FakeInterface() override
    {
        // Dropping an interface that is still open counts as a close too.
        close();
        --device->liveInterfaces;
    }

    int vendorID() const override { return device->vendor; }
    int productID() const override { return device->product; }
    int releaseNumber() const override { return device->release; }
    int configurationCount() const override { return device->configurations; }

    int open() override
    {
        if (device->openResult != 0)
            return device->openResult;
        ++device->opens;
        isOpen = true;
        return kUSBSuccess;
    }
    void close() override
    {
        // A second close, or one after a failed open, adds nothing to the count.
        if (isOpen)
            ++device->closes;
        isOpen = false;
    }
    int configurationValue(int index, int& value) override
    {
        // The scripted failure wins over the index check. With one configuration, index 0 succeeds
        // and index 1 gives -4.
        if (device->descriptorResult != 0 || index >= device->configurations)
            return device->descriptorResult != 0 ? device->descriptorResult : kNoDevice;
        value = device->configurationValue;
        return kUSBSuccess;
    }
    int setConfiguration(int value) override
    {
        if (!isOpen)
            return kNoDevice;
        if (device->setConfigurationResult != 0)
            return device->setConfigurationResult;
        if (device->kernelDriverBound)
            return kBusy;  // the kernel refuses while one of its drivers holds an interface
        device->activeConfiguration = value;
        return kUSBSuccess;
    }
    int detachKernelDrivers() override
    {
        if (!isOpen)
            return kNoDevice;
        // detachResult matters only while a driver is bound; with none bound, detaching succeeds.
        if (device->kernelDriverBound && device->detachResult != 0)
            return device->detachResult;
        device->kernelDriverBound = false;
        return kUSBSuccess;
    }
    int controlTransfer(const USBControlRequest& request) override
    {
        if (!isOpen)
            return kNoDevice;
        // Without a peer the full requested length is reported and the data buffer stays
        // untouched.
        return device->peer ? device->peer->control(request) : request.length;
    }

private:
    std::shared_ptr<FakeUSBDevice> device;
    bool isOpen = false;
};

}  // namespace

FakeUSBBus::FakeUSBBus()
{
    setUSBTransport(this);
}

FakeUSBBus::~FakeUSBBus()
{
    setUSBTransport(nullptr);
}

FakeUSBDevice& FakeUSBBus::attach(int vendor, int product)
{
    auto device = std::make_shared<FakeUSBDevice>();
    device->vendor = vendor;
    device->product = product;
    devices.push_back(device);
    return *device;
}

int FakeUSBBus::attachedDevices(std::vector<std::unique_ptr<USBDeviceInterface>>& out)
{
    // Cleared before the result is looked at, so a failed listing leaves no interfaces from an
    // earlier one.
    out.clear();
    if (listResult != kUSBSuccess)
        return listResult;
    for (const auto& device : devices)
        out.push_back(std::make_unique<FakeInterface>(device));
    return kUSBSuccess;
}

}  // namespace tp::test
