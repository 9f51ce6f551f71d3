// One event of the EEG recording station, as a stimulus onset sends it inside a frame: encoded
// alone, and encoded and written by its controller on a loopback connection whose far end a
// thread drains.
#include "devices/network/NetStationController.h"
#include "devices/network/NetStationEvents.h"
#include "model/files/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A station on 127.0.0.1 that reads and forgets everything sent to it.
class DrainingStation {
public:
    // Opens the listening socket in the constructor itself, so port is known and connections can
    // be queued by the time the object is ready; only the accepting and reading are left to the
    // thread.
    DrainingStation()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which makes the system choose a free one;
        // getsockname then reads back which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // The thread works on this object's members, so it must be joined before they go away.
        drain = std::thread([this] {
            const int client = ::accept(listener, nullptr, nullptr);
            char buffer[65536];
            while (!stopping) {
                // The wait ends after 5 ms without data, so that stopping is looked at again even
                // on a silent connection. A read of 0 or less, when the peer has closed or on an
                // error, ends the loop as well.
                pollfd request{client, POLLIN, 0};
                if (::poll(&request, 1, 5) > 0 && ::read(client, buffer, sizeof buffer) <= 0)
                    break;
            }
            ::close(client);
        });
    }
    ~DrainingStation()
    {
        // Set before the join, since the loop would otherwise run on while the connection stays
        // open. The listener is closed last because the thread uses it.
        stopping = true;
        drain.join();
        ::close(listener);
    }
    int port = 0;

private:
    int listener = -1;
    std::atomic<bool> stopping{false};
    std::thread drain;
};

tp::Dictionary fiveKeyEvent()
{
    tp::Array keys;
    const std::pair<const char*, const char*> typed[] = {
        {"long", "12"}, {"double", "0.25"}, {"TEXT", "left target"}, {"type", "resp"}, {"bool", "YES"}};
    // The type's spelling serves as the key's name too, and every value is given as text, whatever
    // its type.
    for (const auto& [type, value] : typed)
        keys.append(tp::Dictionary{{"Name", type}, {"Type", type}, {"Value", value}});
    return tp::Dictionary{{"Duration", "100"}, {"Code", "STIM"},  {"Label", "grating"},
                          {"Description", "trial onset"}, {"Keys", keys}, {"Time", 1.5}};
}

void BM_NetStationEventEncoding(benchmark::State& state)
{
    const tp::Dictionary event = fiveKeyEvent();
    // One buffer serves all passes, so setting it up is not part of the measured time.
    tp::NetStationEventBuffer buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::encodeNetStationEvent(event, 1500, buffer));
}
BENCHMARK(BM_NetStationEventEncoding);

void BM_NetStationEventSentOnLoopback(benchmark::State& state)
{
    // Declared before the controller, so it is destroyed after it and the far end is still being
    // read while the controller goes away.
    DrainingStation station;
    tp::NetStationController controller;
    if (controller.startstopConnection(true, QStringLiteral("127.0.0.1"), station.port) != 2) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const tp::Dictionary event = fiveKeyEvent();
    for (auto _ : state)
        benchmark::DoNotOptimize(controller.sendEventData(event));
    // Writes the kept log lines once the loop is over, outside the measured time.
    tp::writeKeptLogLines();
}
BENCHMARK(BM_NetStationEventSentOnLoopback);

// A station that takes the connection and reads nothing: once the system's buffers and the
// outbox are full, each onset's event is dropped and counted, at once.
void BM_NetStationEventToAStationThatStopsReading(benchmark::State& state)
{
    // There is no accept for this socket: the system completes the connection from the listen
    // queue, so the controller can connect although nobody ever reads.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    tp::NetStationController controller;
    if (controller.startstopConnection(true, QStringLiteral("127.0.0.1"), ntohs(address.sin_port)) != 2) {
        state.SkipWithError("no loopback connection");
        ::close(listener);
        return;
    }
    const tp::Dictionary event = fiveKeyEvent();
    // Fills the buffers before the timed loop, so that the loop measures sending with no room
    // left. Losses are looked at after every 100 events, and the bound of 2 000 000 rounds keeps
    // the loop finite if none is ever reported.
    for (int k = 0; k < 2'000'000 && controller.takeLostSends() == 0; ++k)
        for (int n = 0; n < 100; ++n)
            controller.sendEventData(event);
    for (auto _ : state)
        benchmark::DoNotOptimize(controller.sendEventData(event));
    state.counters["dropped"] = double(controller.takeLostSends());
    ::close(listener);
}
BENCHMARK(BM_NetStationEventToAStationThatStopsReading);

}  // namespace
