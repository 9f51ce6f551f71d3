/*
 * Simulates a button box at the HID transport level, so that a driver can run without hardware.
 * Commands written to an open device are recorded and answered at once, while messages injected by
 * a test go through a sender thread; both end in one report queue, from which a read takes one
 * report. The box, its devices and its thread share one State, guarded by one mutex and one
 * condition variable. Devices hold that State by shared pointer, so it stays valid for a device
 * that outlives the box.
 */
#include "fakes/FakeIOLabBox.h"

#include <chrono>

namespace tp::test {

using Clock = std::chrono::steady_clock;

// Everything here is read and written with the lock held, and the member functions expect the
// caller to hold it. The condition variable serves all waiters, so each checks its own predicate
// after waking.
struct FakeIOLabBox::State {
    mutable std::mutex lock;
    std::condition_variable changed;

    bool attached = true;
    bool listFails = false;
    bool openRefused = false;
    bool writesFail = false;
    bool unplugged = false;
    // First bytes of the commands that are recorded but get no reply.
    std::set<std::uint8_t> silent;
    std::uint8_t versionMajor = 2;
    std::uint8_t versionMinor = 7;
    double counterRate = 1.0;
    Clock::time_point counterZero = Clock::now();
    // One bit per held key, 0 to 7. The held lines use bits 2 and 3 of the next field.
    std::uint8_t keysHeld = 0;
    std::uint8_t linesHeld = 0;

    std::deque<IOLabMessage> toSend;   // injected, not yet sent
    std::deque<IOLabMessage> reports;  // sent, not yet read
    bool readerWaiting = false;        // a read waits on an empty report queue
    bool stopping = false;

    std::vector<IOLabMessage> commands;
    int openDevices = 0;
    int opens = 0;

    // With the lock held.
    std::uint32_t counter() const
    {
        // The rate applies to the whole time since the last reset, so changing it moves the
        // counter at once: 1000 ms after a reset, going from 1.0 to 2.0 makes it read 2000.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - counterZero).count();
        return std::uint32_t(ms * counterRate);
    }
    void send(const IOLabMessage& message)
    {
        reports.push_back(message);
        changed.notify_all();
    }
    // Keeps the held bits in step with the messages sent, so that a status reply agrees with the
    // presses and releases before it.
    void track(const IOLabMessage& message)
    {
        if (message[0] != IOLabKind::Down && message[0] != IOLabKind::Up)
            return;
        const bool down = message[0] == IOLabKind::Down;
        const auto update = [down](std::uint8_t& held, int bit) {
            // With held at 1, a down on bit 2 gives 5 and an up on bit 2 gives 1 again. A repeated
            // down or up changes nothing.
            held = std::uint8_t(down ? held | (1 << bit) : held & ~(1 << bit));
        };
        if (message[3] < 8)
            update(keysHeld, message[3]);
        else
            update(linesHeld, message[3] >> 4 == 4 ? 2 : 3);
    }
    IOLabMessage statusReply() const
    {
        IOLabMessage reply = boxMessage(IOLabKind::Status, keysHeld, counter());
        reply[2] = linesHeld;
        return reply;
    }
    // Runs inside the driver's write, so a reply is already queued when the write returns. The
    // command is recorded before the silence check, so a test still sees commands that got no
    // answer.
    void answer(const IOLabMessage& command)
    {
        commands.push_back(command);
        if (silent.count(command[0]))
            return;
        switch (command[0]) {
        case IOLabKind::HeartbeatRate:
            // A rate of zero gets no reply. Any other gets a single heartbeat; further ones come
            // only when a test injects them.
            if (command[1] != 0 || command[2] != 0) {
                IOLabMessage reply = boxMessage(IOLabKind::Heartbeat, 0, counter());
                reply[1] = command[1];
                send(reply);
            }
            break;
        case IOLabKind::InputMasks:
            send(IOLabMessage{IOLabKind::InputMasks, 0, command[2], command[3], 0, 0, 0, 0});
            break;
        case IOLabKind::ReadCounter:
            send(boxMessage(IOLabKind::ReadCounter, 0, counter()));
            break;
        case IOLabKind::ReadStatus:
            send(statusReply());
            break;
        case IOLabKind::ResetCounter:
            // Moved before the reply is built, so the status carries the restarted counter.
            counterZero = Clock::now();
            send(statusReply());
            break;
        case IOLabKind::SoftwareVersion:
            send(IOLabMessage{IOLabKind::SoftwareVersion, 0, versionMajor, versionMinor, 0, 0, 0, 0});
            break;
        default:
            break;
        }
    }
};

namespace {

class FakeBoxDevice final : public HIDDevice {
public:
    explicit FakeBoxDevice(std::shared_ptr<FakeIOLabBox::State> state) : state(std::move(state)) {}
    ~FakeBoxDevice() override
    {
        std::lock_guard<std::mutex> lock(state->lock);
        --state->openDevices;
    }

    int writeOutputReport(std::uint8_t reportID, const std::uint8_t* data, std::size_t length) override
    {
        std::lock_guard<std::mutex> lock(state->lock);
        // Only report ID 0 is accepted. A failed write is neither recorded nor answered.
        if (state->writesFail || state->unplugged || reportID != 0)
            return -1;
        // Starts as zeros, so a short report is padded; one longer than a message is cut.
        IOLabMessage command{};
        std::copy_n(data, std::min(length, command.size()), command.begin());
        state->answer(command);
        // The count includes the report ID byte, so 8 bytes of data return 9.
        return int(length) + 1;
    }

    // Returns the number of bytes copied, 0 when the time runs out, and -1 when the box is
    // unplugged.
    int readInputReport(std::uint8_t* buffer, std::size_t size, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(state->lock);
        if (state->unplugged)
            return -1;
        if (state->reports.empty()) {
            // Tells waitUntilDelivered that the reader has come back for more, hence the
            // notification before waiting.
            state->readerWaiting = true;
            state->changed.notify_all();
            // The lock is released while waiting, which lets the sender and the setters in.
            // Unplugging ends the wait early.
            state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return !state->reports.empty() || state->unplugged; });
            state->readerWaiting = false;
            if (state->reports.empty())
                return state->unplugged ? -1 : 0;
        }
        const IOLabMessage message = state->reports.front();
        state->reports.pop_front();
        // A smaller buffer gets the start of the message; the rest is lost, as the message has
        // already left the queue.
        const std::size_t copied = std::min(size, message.size());
        std::copy_n(message.begin(), copied, buffer);
        return int(copied);
    }

private:
    std::shared_ptr<FakeIOLabBox::State> state;
};

}  // namespace

FakeIOLabBox::FakeIOLabBox() : state(std::make_shared<State>())
{
    // The thread uses the state, which the initializer list has already built. The box becomes the
    // transport only after that, when it is ready to be opened.
    sender = std::thread([this] { sendLoop(); });
    setHIDTransport(this);
}

FakeIOLabBox::~FakeIOLabBox()
{
    // Removed first, so that the driver cannot open a device through a box that is being
    // destroyed.
    setHIDTransport(nullptr);
    {
        // The lock must be released before the join: the sender needs it to wake up and see the
        // flag, and would otherwise never finish.
        std::lock_guard<std::mutex> lock(state->lock);
        state->stopping = true;
        state->changed.notify_all();
    }
    sender.join();
}

void FakeIOLabBox::sendLoop()
{
    std::unique_lock<std::mutex> lock(state->lock);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stopping || !state->toSend.empty(); });
        // Checked before the queue, so messages still unsent at destruction are dropped.
        if (state->stopping)
            return;
        // Everything injected goes out at once, so a run of thousands of messages waits for no
        // scheduling round per message on a loaded machine; the driver's reader still takes one
        // report a read.
        while (!state->toSend.empty()) {
            const IOLabMessage message = state->toSend.front();
            state->toSend.pop_front();
            // Keys count as held from the moment their message is sent, not when it is injected.
            state->track(message);
            state->send(message);
        }
    }
}

// Changes one field under the lock and wakes the waiters; without that, a read in progress would
// notice an unplugged box only at its timeout.
template <typename T>
void FakeIOLabBox::assign(T State::*field, T value)
{
    std::lock_guard<std::mutex> lock(state->lock);
    state.get()->*field = value;
    state->changed.notify_all();
}

void FakeIOLabBox::setAttached(bool attached)
{
    assign(&State::attached, attached);
}

void FakeIOLabBox::setListFails(bool fails)
{
    assign(&State::listFails, fails);
}

void FakeIOLabBox::setOpenRefused(bool refused)
{
    assign(&State::openRefused, refused);
}

void FakeIOLabBox::setWritesFail(bool fail)
{
    assign(&State::writesFail, fail);
}

void FakeIOLabBox::setUnplugged(bool unplugged)
{
    assign(&State::unplugged, unplugged);
}

void FakeIOLabBox::setCounterRate(double rate)
{
    assign(&State::counterRate, rate);
}

void FakeIOLabBox::setSilent(std::uint8_t command, bool silent)
{
    std::lock_guard<std::mutex> lock(state->lock);
    if (silent)
        state->silent.insert(command);
    else
        state->silent.erase(command);
}

void FakeIOLabBox::setVersion(std::uint8_t major, std::uint8_t minor)
{
    std::lock_guard<std::mutex> lock(state->lock);
    state->versionMajor = major;
    state->versionMinor = minor;
}

// The time stamp is the test's own and need not match the box's running counter or its rate.
void FakeIOLabBox::pressKey(int index, std::uint32_t counterMs)
{
    inject(boxMessage(IOLabKind::Down, std::uint8_t(index), counterMs));
}

void FakeIOLabBox::releaseKey(int index, std::uint32_t counterMs)
{
    inject(boxMessage(IOLabKind::Up, std::uint8_t(index), counterMs));
}

void FakeIOLabBox::lineDown(int line, std::uint32_t counterMs)
{
    inject(boxMessage(IOLabKind::Down, line == 0 ? 0x40 : 0x80, counterMs));
}

void FakeIOLabBox::heartbeat(std::uint32_t counterMs)
{
    inject(boxMessage(IOLabKind::Heartbeat, 0, counterMs));
}

void FakeIOLabBox::inject(const IOLabMessage& message)
{
    inject(std::vector<IOLabMessage>{message});
}

// The batch is added under one lock and sent under one lock, so its messages stay in order and no
// reply falls between them.
void FakeIOLabBox::inject(const std::vector<IOLabMessage>& messages)
{
    std::lock_guard<std::mutex> lock(state->lock);
    state->toSend.insert(state->toSend.end(), messages.begin(), messages.end());
    state->changed.notify_all();
}

// An empty report queue shows only that the last report was taken; a reader waiting again shows
// that it has come back from handling it. There is no time limit, so with a device open something
// must keep reading.
void FakeIOLabBox::waitUntilDelivered()
{
    std::unique_lock<std::mutex> lock(state->lock);
    state->changed.wait(lock, [&] {
        return state->toSend.empty() && (state->openDevices == 0 || (state->reports.empty() && state->readerWaiting));
    });
}

std::vector<IOLabMessage> FakeIOLabBox::commands() const
{
    std::lock_guard<std::mutex> lock(state->lock);
    return state->commands;
}

void FakeIOLabBox::clearCommands()
{
    std::lock_guard<std::mutex> lock(state->lock);
    state->commands.clear();
}

// Counts the devices open now, and falls when one is destroyed; opens() counts successful opens
// and does not fall.
int FakeIOLabBox::openDevices() const
{
    std::lock_guard<std::mutex> lock(state->lock);
    return state->openDevices;
}

int FakeIOLabBox::opens() const
{
    std::lock_guard<std::mutex> lock(state->lock);
    return state->opens;
}

int FakeIOLabBox::attachedDevices(std::vector<HIDDeviceInfo>& devices)
{
    std::lock_guard<std::mutex> lock(state->lock);
    // Cleared before the failure check, so a failed listing also leaves the caller with an empty
    // list.
    devices.clear();
    if (state->listFails)
        return -1;
    devices.push_back({"/dev/hidraw0", 0x046D, 0xC52B});  // someone's mouse receiver
    if (state->attached)
        devices.push_back({"/dev/hidraw1", kIOLabVendorID, kIOLabProductID});
    return 0;
}

std::unique_ptr<HIDDevice> FakeIOLabBox::open(const HIDDeviceInfo& device)
{
    std::lock_guard<std::mutex> lock(state->lock);
    // The unplugged flag is not consulted here: such a box still opens, and its reads and writes
    // then return -1. Detaching is what makes an open fail.
    if (state->openRefused || device.vendorID != kIOLabVendorID || !state->attached)
        return nullptr;
    ++state->openDevices;
    ++state->opens;
    return std::make_unique<FakeBoxDevice>(state);
}

}  // namespace tp::test
