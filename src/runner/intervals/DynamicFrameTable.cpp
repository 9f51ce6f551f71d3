#include "runner/intervals/DynamicFrameTable.h"

#include <numeric>

namespace tp {
namespace {

// Steps through the children that have frames, one frame at a time, in tree order.
class ChildStepper {
public:
    ChildStepper(const std::vector<std::uint32_t>& frames, const std::vector<bool>& triggers)
        : frames(frames), triggers(triggers)
    {
        k = nextWithFrames(0);
    }

    bool any() const { return k < frames.size(); }
    // The child of the current frame, counted from 1.
    int entry() const { return int(k) + 1; }
    // The current frame opens an appearance of a child with triggers.
    bool opensTriggeringAppearance() const { return count == 0 && k < triggers.size() && triggers[k]; }
    // Moves on by one frame; true when this wrapped past the last child.
    bool advance()
    {
        if (++count < frames[k])
            return false;
        count = 0;
        const std::size_t next = nextWithFrames(k + 1);
        if (next < frames.size()) {
            k = next;
            return false;
        }
        k = nextWithFrames(0);
        return true;
    }

private:
    std::size_t nextWithFrames(std::size_t from) const
    {
        while (from < frames.size() && frames[from] == 0)
            ++from;
        return from;
    }

    const std::vector<std::uint32_t>& frames;
    const std::vector<bool>& triggers;
    std::size_t k = 0;
    std::uint32_t count = 0;
};

void resize(DynamicSequenceInfo& table, std::uint32_t n)
{
    table.sequence.assign(n, 0);
    table.triggerFlags.assign(n, 0);
}

void fillFused(DynamicSequenceInfo& table, std::size_t children)
{
    if (children == 0)
        return;
    for (std::size_t f = 0; f < table.sequence.size(); ++f)
        table.sequence[f] = int(f % children) + 1;
}

// Cycling through the children over every frame; polarity -1 on every other pass in modes 4 and 5.
void fillCycles(DynamicSequenceInfo& table, long mode, ChildStepper& stepper)
{
    int polarity = 1;
    for (std::size_t f = 0; f < table.sequence.size(); ++f) {
        int entry = stepper.entry();
        if (mode == DynamicModes::ContrastReversal)
            entry *= polarity;
        else if (mode == DynamicModes::OnOff && polarity < 0)
            entry = 0;
        table.sequence[f] = entry;
        // A blank pass is no appearance.
        if (entry != 0 && stepper.opensTriggeringAppearance())
            table.triggerFlags[f] = 1;
        if (stepper.advance())
            polarity = -polarity;
    }
}

// One pass through the children from frame start.
void fillOnePass(DynamicSequenceInfo& table, std::uint64_t start, std::uint64_t pass, ChildStepper& stepper)
{
    for (std::uint64_t f = start; f < start + pass; ++f) {
        table.sequence[f] = stepper.entry();
        if (stepper.opensTriggeringAppearance())
            table.triggerFlags[f] = 1;
        stepper.advance();
    }
}

}  // namespace

std::uint64_t passFrames(const std::vector<std::uint32_t>& frames)
{
    return std::accumulate(frames.begin(), frames.end(), std::uint64_t(0));
}

std::uint32_t fillFrameTable(DynamicSequenceInfo& table, long mode, const std::vector<std::uint32_t>& frames,
                             const std::vector<bool>& triggers, std::uint32_t presentationFrames)
{
    std::uint32_t n = presentationFrames;
    const std::uint64_t pass = passFrames(frames);
    // A sequence longer than the presentation lengthens it (as far as a frame counter holds).
    if (mode == DynamicModes::Sequential && pass > n && pass <= UINT32_MAX)
        n = std::uint32_t(pass);
    resize(table, n);
    ChildStepper stepper(frames, triggers);
    switch (mode) {
    case DynamicModes::Fused:
        fillFused(table, frames.size());
        break;
    case DynamicModes::TemporalFrequency:
    case DynamicModes::ContrastReversal:
    case DynamicModes::OnOff:
        if (stepper.any())
            fillCycles(table, mode, stepper);
        break;
    case DynamicModes::Sequential:
        if (stepper.any() && pass <= n)
            fillOnePass(table, (n - pass) / 2, pass, stepper);
        break;
    default:
        break;
    }
    return n;
}

}  // namespace tp
