#pragma once
// A fake ioLab button box behind the HID transport, registered as the program's HID devices while it
// lives. It answers each command with the box's reply (a heartbeat-rate reply only for a period other
// than 0) and sends key, input-line and heartbeat messages from its own thread, in the order they were
// injected. Its real-time counter runs with the host clock from its last reset, at a settable rate.

#include "devices/buttonbox/IOLabBoxCommands.h"
#include "devices/buttonbox/IOLabMessages.h"
#include "devices/usb/HIDTransport.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tp::test {

class FakeIOLabBox final : public HIDTransport {
public:
    FakeIOLabBox();
    ~FakeIOLabBox() override;
    FakeIOLabBox(const FakeIOLabBox&) = delete;
    FakeIOLabBox& operator=(const FakeIOLabBox&) = delete;

    // The bus: whether the box is attached, whether the devices can be listed at all, whether the
    // box can be opened, and another HID device listed before it.
    void setAttached(bool attached);
    void setListFails(bool fails);
    void setOpenRefused(bool refused);
    // The box: writes fail, reads fail (unplugged), commands it ignores, its version, its counter's
    // rate (box milliseconds per host second × 0.001).
    void setWritesFail(bool fail);
    void setUnplugged(bool unplugged);
    void setSilent(std::uint8_t command, bool silent = true);
    void setVersion(std::uint8_t major, std::uint8_t minor);
    void setCounterRate(double rate);

    // Messages the box sends from its own thread, in order. The counter is the press's time in ms.
    void pressKey(int index, std::uint32_t counterMs);
    void releaseKey(int index, std::uint32_t counterMs);
    void lineDown(int line, std::uint32_t counterMs);  // line 0 or 1
    void heartbeat(std::uint32_t counterMs);
    void inject(const IOLabMessage& message);
    void inject(const std::vector<IOLabMessage>& messages);
    // Waits until every message sent so far has been read by the driver and queued.
    void waitUntilDelivered();

    // What the box was told, byte 0 first (the four bytes written, the rest 0).
    std::vector<IOLabMessage> commands() const;
    void clearCommands();
    // Devices open now, and opened in all.
    int openDevices() const;
    int opens() const;

    int attachedDevices(std::vector<HIDDeviceInfo>& devices) override;
    std::unique_ptr<HIDDevice> open(const HIDDeviceInfo& device) override;

    struct State;

private:
    void sendLoop();
    template <typename T>
    void assign(T State::*field, T value);

    std::shared_ptr<State> state;
    std::thread sender;
};

// A short reply time-out for the life of the object. The fake box puts its reply in place before the
// command's write returns, so only the driver's reader thread stands between them. A tenth of a
// second was not always enough for that thread with four times as many busy processes as processors
// (a reopened box's answer came too late); a quarter of a second is, while a silent box or a
// clearing of the queue still costs that quarter instead of half a second.
class ShortReplyTimeout {
public:
    static constexpr long kMilliseconds = 250;
    ShortReplyTimeout() { setIOLabReplyTimeout(kMilliseconds); }
    ~ShortReplyTimeout() { setIOLabReplyTimeout(0); }
    ShortReplyTimeout(const ShortReplyTimeout&) = delete;
    ShortReplyTimeout& operator=(const ShortReplyTimeout&) = delete;
};

// A message with a counter: kind, byte 3 and the counter in bytes 4-7.
inline IOLabMessage boxMessage(std::uint8_t kind, std::uint8_t byte3, std::uint32_t counterMs)
{
    return IOLabMessage{kind,
                        0,
                        0,
                        byte3,
                        std::uint8_t(counterMs >> 24),
                        std::uint8_t(counterMs >> 16),
                        std::uint8_t(counterMs >> 8),
                        std::uint8_t(counterMs)};
}

}  // namespace tp::test
