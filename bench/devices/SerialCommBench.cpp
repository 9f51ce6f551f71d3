// The serial commands of a trial: a trigger written at stimulus onset, a TTL line change, a whole
// serial trigger sent by its controller, and the response pad's poll of an empty port made every
// millisecond of a wait. The port is a pseudo-terminal whose far end is drained by a thread.
#include "devices/serial/SerialComm.h"
#include "devices/serial/SerialLineControl.h"
#include "devices/serial/SerialPortProvider.h"
#include "devices/serial/SerialPorts.h"
#include "devices/serialdevice/SerialController.h"

#include "model/files/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

class OnePort final : public tp::SerialPortProvider {
public:
    explicit OnePort(QString path) : path(std::move(path)) {}
    bool listPorts(std::vector<tp::SerialPortDescription>& ports) const override
    {
        ports.push_back({path, "pts", "pts", "pts", "Unknown Vendor"});
        return true;
    }

private:
    QString path;
};

// Modem lines that change without a driver, so the command itself is measured.
class QuietLines final : public tp::SerialLineControl {
public:
    int setModemLines(int, int) override { return 0; }
    int raiseModemLines(int, int) override { return 0; }
    int lowerModemLines(int, int) override { return 0; }
    int getModemLines(int, int& lines) override { return lines = 0; }
    int setBreak(int) override { return 0; }
    int clearBreak(int) override { return 0; }
};

// Port 1 open on a pseudo-terminal whose far end a thread keeps reading.
class DrainedPort {
public:
    DrainedPort()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master);
        ::unlockpt(master);
        provider = std::make_unique<OnePort>(QString::fromLocal8Bit(::ptsname(master)));
        tp::setSerialPortProvider(provider.get());
        tp::setSerialLineControl(&lines);
        opened = tp::serialComm("open", 1, "115200,n,8,1", nullptr, nullptr) == tp::kSerialOK;
        drain = std::thread([this] {
            char buffer[4096];
            while (!stopping) {
                pollfd request{master, POLLIN, 0};
                if (::poll(&request, 1, 5) > 0 && (request.revents & POLLIN))
                    (void)!::read(master, buffer, sizeof buffer);
            }
        });
    }
    ~DrainedPort()
    {
        tp::serialComm("close", 1, nullptr, nullptr, nullptr);
        stopping = true;
        drain.join();
        ::close(master);
        tp::setSerialPortProvider(nullptr);
        tp::setSerialLineControl(nullptr);
    }
    bool opened = false;

private:
    int master = -1;
    std::unique_ptr<OnePort> provider;
    QuietLines lines;
    std::atomic<bool> stopping{false};
    std::thread drain;
};

void BM_SerialTriggerWrite(benchmark::State& state)
{
    DrainedPort port;
    if (!port.opened) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    int length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tp::serialComm("write", 1, "T12;3\r", nullptr, &length));
    }
}
BENCHMARK(BM_SerialTriggerWrite);

void BM_SerialTTLPulse(benchmark::State& state)
{
    DrainedPort port;
    if (!port.opened) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::serialComm("ttl", 1, "40", nullptr, nullptr));
}
BENCHMARK(BM_SerialTTLPulse);

// The send at a stimulus onset of a trigger with a text, a binary number and a TTL pulse, through
// the controller of an open line. Every 16 sends the kept log lines are written out, untimed.
void BM_SerialTriggerSend(benchmark::State& state)
{
    DrainedPort port;
    if (!port.opened) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    tp::SerialController controller;
    controller.setSetting(tp::Dictionary{{"DeviceIndex", 0}, {"Speed", "115200"}, {"DataBits", "8"},
                                         {"StopBits", "1"}, {"Parity", "None"}, {"Handshaking", "None"},
                                         {"LocalEcho", false}, {"DeviceProduct", "pts"}});
    const tp::Dictionary trigger{
        {"Commands",
         tp::Array{tp::Dictionary{{"Command", "write"}, {"Type", "string"}, {"Value", "S12<CR>"}},
                   tp::Dictionary{{"Command", "send"}, {"Type", "int"}, {"Value", "258"}},
                   tp::Dictionary{{"Command", "TTL"}, {"Type", "DTR (pin4)"}, {"Value", "0"}, {"Mode", "OnOff"}}}},
        {"Endianness", "Little"}};
    tp::LogCapture log;
    int sends = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller.sendEventData(trigger));
        if (++sends % 16 == 0) {
            state.PauseTiming();
            tp::writeKeptLogLines();
            log.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SerialTriggerSend);

void BM_SerialEmptyPacketPoll(benchmark::State& state)
{
    DrainedPort port;
    if (!port.opened) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    QByteArray data;
    int length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tp::serialComm("aread", 1, "6", &data, &length));
    }
}
BENCHMARK(BM_SerialEmptyPacketPoll);

}  // namespace
