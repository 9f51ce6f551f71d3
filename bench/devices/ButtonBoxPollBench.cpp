// One poll of the button box's controller, as a response wait makes every millisecond: the queue
// read and the decoding into the common button mask, without the driver's 1 ms pause.
#include "devices/buttonbox/ioLabBoxController.h"
#include "devices/core/DeviceWait.h"
#include "fakes/FakeIOLabBox.h"

#include <benchmark/benchmark.h>

namespace {

class NoPause final : public tp::DeviceWait {
public:
    double wait(double seconds) override { return seconds; }
};

constexpr int kQueuedEvents = 40000;

struct OpenBox {
    tp::test::FakeIOLabBox box;
    tp::ioLabBoxController controller;
    NoPause noPause;

    OpenBox()
    {
        controller.openDevice(tp::Dictionary{{"DeviceProduct", "ioLab Button Box"}});
        tp::setDeviceWait(&noPause);
    }
    ~OpenBox()
    {
        tp::setDeviceWait(nullptr);
        controller.closeDevice(std::nullopt);
    }
};

void BM_ButtonBoxPollWithEvent(benchmark::State& state)
{
    OpenBox open;
    std::vector<tp::IOLabMessage> events;
    for (int n = 0; n < kQueuedEvents; ++n)
        events.push_back(tp::test::boxMessage(n % 2 ? 'U' : 'D', std::uint8_t(n % 8), std::uint32_t(n)));
    open.box.inject(events);
    open.box.waitUntilDelivered();
    double time = -1.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(open.controller.getInputValue(0xFF, &time));
    benchmark::DoNotOptimize(time);
}
BENCHMARK(BM_ButtonBoxPollWithEvent)->Iterations(kQueuedEvents);

void BM_ButtonBoxPollEmpty(benchmark::State& state)
{
    OpenBox open;
    double time = -1.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(open.controller.getInputValue(0xFF, &time));
}
BENCHMARK(BM_ButtonBoxPollEmpty);

}  // namespace
