// The response polls made every frame and every millisecond of a wait, and the per-trial copy of a
// presentation record.
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"
#include "presentation/input/InputOutput.h"
#include "presentation/input/KeyboardEvent.h"
#include "presentation/input/X11Input.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"

#include <benchmark/benchmark.h>

namespace {

// A device whose keys and buttons are all released: measures the poll itself.
class ReleasedSource : public tp::HIDValueSource {
public:
    void refresh() override {}
    int value(int) const override { return 0; }
};

std::unique_ptr<tp::InputOutput> deviceOfKind(long usage, const QString& kind, tp::HIDDeviceRecord& record)
{
    record.usage = usage;
    record.source = std::make_unique<ReleasedSource>();
    for (int u = 4; u <= 231; ++u)
        record.inputs.push_back({tp::HIDPage::Keyboard, u, u});
    for (int b = 1; b <= 16; ++b)
        record.inputs.push_back({tp::HIDPage::Button, b, b});
    tp::inputDeviceTable().clear();
    tp::inputDeviceTable().addInputDevice(kind, record.productName(), &record);
    return tp::InputOutput::initWith(kind, QString(), -1);
}

void BM_AcceptedKeysPoll(benchmark::State& state)
{
    tp::HIDDeviceRecord record;
    auto keyboard = deviceOfKind(tp::HIDUsage::Keyboard, "Keyboard", record);
    const auto keys = tp::KeyboardEvent::createKeyboardEvent("a,b,c,d,left_arrow,right_arrow,sb,return");
    for (auto _ : state)
        benchmark::DoNotOptimize(keyboard->statusKeyboardwithAcceptedKeys(*keys, true));
    tp::inputDeviceTable().clear();
}
BENCHMARK(BM_AcceptedKeysPoll);

void BM_EscapePoll(benchmark::State& state)
{
    // What every millisecond of the runner's Escape waits reads from each watched keyboard.
    tp::HIDDeviceRecord record;
    auto keyboard = deviceOfKind(tp::HIDUsage::Keyboard, "Keyboard", record);
    for (auto _ : state)
        benchmark::DoNotOptimize(keyboard->statusKeyboard(tp::KeyGroup::Escape));
    tp::inputDeviceTable().clear();
}
BENCHMARK(BM_EscapePoll);

void BM_GamePadPoll(benchmark::State& state)
{
    tp::HIDDeviceRecord record;
    auto pad = deviceOfKind(tp::HIDUsage::GamePad, "Gamepad", record);
    for (auto _ : state)
        benchmark::DoNotOptimize(pad->statusButton(0xFFFF));
    tp::inputDeviceTable().clear();
}
BENCHMARK(BM_GamePadPoll);

void BM_XServerKeymapRead(benchmark::State& state)
{
    // One round trip to the X server: the device read behind every keyboard poll.
    if (!tp::x11input::available()) {
        state.SkipWithError("no X server");
        return;
    }
    tp::x11input::Keymap keys{};
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::x11input::queryKeymap(keys));
}
BENCHMARK(BM_XServerKeymapRead)->UseRealTime();

void BM_DuplicateAndFreeImageList(benchmark::State& state)
{
    tp::EventItemList<tp::TextureStimulus> images;
    images.items.resize(10);
    tp::GenericEvent original;
    original.eventype = tp::EventType::Image;
    original.timing = tp::PayloadTiming::Fixed;
    original.descriptor = tp::makePayload(std::move(images));
    for (auto _ : state) {
        tp::GenericEvent copy = tp::duplicateGenEvent(original);
        tp::freeGenEvent(copy);
    }
    tp::freeGenEvent(original);
}
BENCHMARK(BM_DuplicateAndFreeImageList);

}  // namespace
