/*
 * Runs an open box as two sides of one message ring: a reader thread copies input reports into it,
 * and the caller takes messages out in order of arrival. ioLabBox_open prepares the device and
 * ring before it starts read_messages, which passes each report through reportBuffer to
 * message_callback. ioLabBox_read polls the ring under queueLock. Releasing the handle ends the
 * thread before it frees the box, so no call may still be using the raw pointer then.
 */
#include "devices/buttonbox/IOLabBoxLink_p.h"

#include "devices/core/DevicePrint_p.h"
#include "devices/core/DeviceWait.h"
#include "devices/usb/HIDTransport.h"
#include "model/timing/Timing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tp {

namespace {

constexpr int kReaderSliceMs = 100;
constexpr double kReaderSliceSeconds = kReaderSliceMs * 0.001;
constexpr double kReadRetrySeconds = 0.0001;
// Commands keep their kind in byte 0 and parameters in bytes 1-3, so the last four bytes are not
// sent.
constexpr std::size_t kWrittenBytes = 4;
// Room for the largest full-speed input report.
constexpr std::size_t kReportBufferSize = 64;

// Set by each ioLabBox_open and kept until the next one; ioLabBox_attached leaves it alone.
std::atomic<int> lastOpenError{0};

timeval monotonicTimeval()
{
    // Splits the clock's reading into seconds and the rest: 1,234,567 µs becomes 1 s and 234,567
    // µs. Only differences between two such values are used here.
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(MonotonicClock::now().time_since_epoch());
    return timeval{time_t(since.count() / 1'000'000), suseconds_t(since.count() % 1'000'000)};
}

}  // namespace

struct IOLabBox {
    std::atomic<bool> running{false};
    // Used by both threads without a lock here: the reader waits for reports while the caller may
    // be writing a command.
    std::unique_ptr<HIDDevice> device;
    // Written by the reader thread only.
    std::array<std::uint8_t, kReportBufferSize> reportBuffer{};

    // Guards queue, head and count together, since an index means something only with the ring
    // size it was computed from.
    std::mutex queueLock;
    // A ring of messages: count of them from head on, oldest first.
    std::vector<IOLabMessage> queue;
    std::size_t head = 0;
    std::size_t count = 0;

    std::thread reader;

    // Both with queueLock held.
    bool append(const IOLabMessage& message);
    bool takeOldest(IOLabMessage& message);
};

bool IOLabBox::append(const IOLabMessage& message)
{
    if (count == queue.size()) {
        // 100 doubled nine times is exactly the limit of 51,200, so growth never overshoots it.
        if (queue.size() >= kIOLabQueueLimit)
            return false;
        // The messages are laid out again from index 0, because the wrap point moves with the
        // size. With 100 entries and head at 30, the newest message sits at index 29 and lands at
        // 99.
        std::vector<IOLabMessage> grown(queue.size() * 2);
        for (std::size_t i = 0; i < count; ++i)
            grown[i] = queue[(head + i) % queue.size()];
        queue.swap(grown);
        head = 0;
    }
    queue[(head + count) % queue.size()] = message;
    ++count;
    return true;
}

bool IOLabBox::takeOldest(IOLabMessage& message)
{
    if (count == 0)
        return false;
    message = queue[head];
    head = (head + 1) % queue.size();
    --count;
    return true;
}

void IOLabBoxRelease::operator()(IOLabBox* box) const
{
    // The flag must fall before the join, or the thread would not end. The join can last about one
    // read slice, as the flag is looked at only between reads.
    box->running.store(false, std::memory_order_release);
    // Not joinable when the thread could not be started.
    if (box->reader.joinable())
        box->reader.join();
    delete box;
}

namespace {

// The first box among the HID devices: 1 found (its description written), 0 none, -1 when the
// devices cannot be listed.
int findBox(HIDDeviceInfo& box)
{
    std::vector<HIDDeviceInfo> devices;
    if (hidTransport().attachedDevices(devices) != 0)
        return -1;
    const auto found = std::find_if(devices.begin(), devices.end(), [](const HIDDeviceInfo& info) {
        return info.vendorID == kIOLabVendorID && info.productID == kIOLabProductID;
    });
    if (found == devices.end())
        return 0;
    box = *found;
    return 1;
}

}  // namespace

int ioLabBox_attached()
{
    HIDDeviceInfo box;
    return findBox(box);
}

IOLabBoxHandle ioLabBox_open()
{
    HIDDeviceInfo found;
    const int listed = findBox(found);
    lastOpenError = listed < 0 ? -1 : 0;
    if (listed < 0)
        devicePrint("Can't obtain an IO iterator\n");
    if (listed <= 0)
        return {};
    std::unique_ptr<HIDDevice> device = hidTransport().open(found);
    if (!device) {
        // Usually the access rights of the device node.
        devicePrint("Can't open the HID device %s\n", found.path.c_str());
        return {};
    }
    IOLabBoxHandle box(new IOLabBox);
    box->device = std::move(device);
    // Sets the size, not just the capacity: the ring's indexes are taken modulo queue.size(),
    // which must not be 0. The ring and the running flag must be ready before the thread starts,
    // or it would leave its loop at once.
    box->queue.resize(kIOLabQueueStart);
    box->running = true;
    try {
        box->reader = std::thread(read_messages, box.get());
    } catch (const std::system_error& error) {
        devicePrint("Can't start the ioLabBox reader thread: %s\n", error.what());
        box->running = false;
        return {};
    }
    return box;
}

void ioLabBox_close(IOLabBoxHandle& box)
{
    box.reset();
}

int ioLabBox_write(IOLabBox* box, const IOLabMessage& message)
{
    if (!box)
        return -1;
    return box->device->writeOutputReport(0, message.data(), kWrittenBytes) < 0 ? -1 : 0;
}

int ioLabBox_read(IOLabBox* box, IOLabMessage& message, long timeoutMs)
{
    if (!box)
        return -1;
    timeval start{};
    bool started = false;
    for (;;) {
        {
            // The lock ends with this block, so the reader can append while this thread waits.
            std::lock_guard<std::mutex> lock(box->queueLock);
            if (box->takeOldest(message))
                return 0;
        }
        if (timeoutMs <= 0)
            return -1;
        const timeval now = monotonicTimeval();
        // The clock starts after the first empty look. After each wait the queue is tried again
        // before the time-out is judged, so a message arriving during the last step is still
        // returned.
        if (!started) {
            start = now;
            started = true;
        } else if (time_diff_micro(now, start) >= timeoutMs * 1000LL) {
            return -1;
        }
        deviceWait(kReadRetrySeconds);
    }
}

void read_messages(IOLabBox* box)
{
    while (box->running.load(std::memory_order_acquire)) {
        // A result of 0 means no report in this slice and just leads back to the check of the
        // running flag.
        const int read = box->device->readInputReport(box->reportBuffer.data(), box->reportBuffer.size(),
                                                      kReaderSliceMs);
        if (read > 0) {
            // A short report leaves no bytes of the previous one behind.
            std::fill(box->reportBuffer.begin() + std::min<std::size_t>(std::size_t(read), sizeof(IOLabMessage)),
                      box->reportBuffer.begin() + sizeof(IOLabMessage), 0);
            message_callback(box);
        } else if (read < 0) {
            // The box is gone: keep the slice's pace until the owner closes it.
            deviceWait(kReaderSliceSeconds);
        }
    }
}

void message_callback(IOLabBox* box)
{
    IOLabMessage message;
    std::copy_n(box->reportBuffer.begin(), message.size(), message.begin());
    bool queued;
    {
        std::lock_guard<std::mutex> lock(box->queueLock);
        queued = box->append(message);
    }
    // Printed after the lock is released, so slow output does not hold up a caller taking
    // messages.
    if (!queued)
        devicePrint("could not increase size of message queue - message lost\n");
}

int ioLabBox_last_error()
{
    return lastOpenError;
}

long long time_diff_micro(const timeval& later, const timeval& earlier)
{
    // The microsecond parts may differ by a negative amount: from 2 s 900,000 µs to 3 s 100 µs is
    // 1,000,000 - 899,900 = 100,100 µs.
    return (static_cast<long long>(later.tv_sec) - earlier.tv_sec) * 1'000'000LL
         + (static_cast<long long>(later.tv_usec) - earlier.tv_usec);
}

}  // namespace tp
