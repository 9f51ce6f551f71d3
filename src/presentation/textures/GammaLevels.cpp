#include "presentation/textures/GammaLevels.h"

#include "model/numerics/ParallelWork.h"
#include "presentation/textures/BitsEncoding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>

namespace tp {
namespace {

constexpr std::uint32_t kSmallestPattern = 1;            // the smallest subnormal
constexpr std::uint32_t kLargestPattern = 0x7F7FFFFFu;   // FLT_MAX
// The segments are 2^20 patterns long (an eighth of a binary order: within it the steps lie almost
// evenly, so the runs stay few and the table small enough to stay in the cache), or longer where
// that lets the steps' segments fit the window.
constexpr int kShortestSegmentBits = 20;
constexpr int kLongestSegmentBits = 23;
constexpr int kLongestStepRun = 15;  // a step's place within its run: its pattern's low 15 bits
// Below this a gamma is too flat for the search below: neighbouring luminances could share their
// power, and a level could step back where the power's last bit wobbles.
constexpr float kFlattestGamma = 1e-3f;

struct Formula {
    float gamma, gain;
    unsigned operator()(std::uint32_t pattern) const
    {
        return colourBitsGunLevel(std::bit_cast<float>(pattern), gamma, gain);
    }
};

// The first pattern whose level reaches wanted, searched from an estimate; level(lowest) < wanted
// <= level(kLargestPattern).
std::uint32_t firstReaching(const Formula& level, unsigned wanted, std::uint32_t estimate)
{
    std::uint32_t below, at;
    std::uint32_t step = 1;
    if (level(estimate) >= wanted) {
        at = estimate;
        for (;;) {
            below = at - std::min(step, at - kSmallestPattern);
            if (below == kSmallestPattern || level(below) < wanted)
                break;
            at = below;
            step *= 2;
        }
    } else {
        below = estimate;
        for (;;) {
            at = below + std::min(step, kLargestPattern - below);
            if (at == kLargestPattern || level(at) >= wanted)
                break;
            below = at;
            step *= 2;
        }
    }
    while (at - below > 1) {
        const std::uint32_t middle = below + (at - below) / 2;
        (level(middle) >= wanted ? at : below) = middle;
    }
    return at;
}

// Where the formula would reach the level if computed exactly: (level - 0.5) / 65535 / gain to the
// power 1 / gamma.
std::uint32_t estimatedPattern(const Formula& level, unsigned wanted)
{
    const double L = std::pow((double(wanted) - 0.5) / 65535.0 / double(level.gain), 1.0 / double(level.gamma));
    if (!(L > 0.0))
        return kSmallestPattern;
    if (!(L < double(std::bit_cast<float>(kLargestPattern))))
        return kLargestPattern;
    return std::clamp(std::bit_cast<std::uint32_t>(float(L)), kSmallestPattern, kLargestPattern);
}

// The longest runs of one segment's patterns (from start on) that hold at most one step each:
// their length's power of two, or -1 when two steps share a pattern.
int runShift(const std::uint32_t* steps, std::size_t count, std::uint32_t start)
{
    for (int shift = kLongestStepRun; shift >= 0; --shift) {
        bool fits = true;
        for (std::size_t k = 1; fits && k < count; ++k)
            fits = (steps[k] - start) >> shift != (steps[k - 1] - start) >> shift;
        if (fits)
            return shift;
    }
    return -1;
}

}  // namespace

std::unique_ptr<GammaLevelTable> GammaLevelTable::make(float gamma, float gain)
{
    if (gamma == 1.0f || !(gamma >= kFlattestGamma) || !std::isfinite(gamma) || !(gain > 0.0f) || !std::isfinite(gain))
        return nullptr;
    const Formula level{gamma, gain};
    const unsigned lowest = level(kSmallestPattern);
    const unsigned highest = level(kLargestPattern);
    if (highest < lowest)
        return nullptr;
    std::unique_ptr<GammaLevelTable> table(new GammaLevelTable);
    std::vector<std::uint32_t>& steps = table->thresholds;
    steps.resize(highest - lowest);
    constexpr std::size_t kLevelsPerPiece = 1024;
    parallelFor(parallelThreadCount(), steps.size(), kLevelsPerPiece, [&](std::size_t begin, std::size_t end, unsigned) {
        for (std::size_t k = begin; k < end; ++k) {
            const unsigned wanted = lowest + unsigned(k) + 1;
            steps[k] = firstReaching(level, wanted, estimatedPattern(level, wanted));
        }
    });
    // A level that stepped back somewhere would show as steps out of order.
    if (!std::is_sorted(steps.begin(), steps.end()))
        return nullptr;

    // Runs of each segment's patterns from below to last, in the order of the patterns.
    table->below = steps.empty() ? kSmallestPattern : steps.front() - 1;
    table->last = steps.empty() ? kSmallestPattern : steps.back();
    int bits = kShortestSegmentBits;
    while (bits < kLongestSegmentBits && (table->last >> bits) - (table->below >> bits) >= texels::kWindowSegments)
        ++bits;
    table->segmentBits = bits;
    const std::uint32_t firstSegment = table->below >> bits, lastSegment = table->last >> bits;
    table->segments.assign((kLargestPattern >> bits) + 1, 0);
    std::size_t next = 0;
    for (std::uint32_t segment = firstSegment; segment <= lastSegment; ++segment) {
        const std::uint32_t start = segment << bits;
        std::size_t end = next;
        while (end < steps.size() && steps[end] >> bits == segment)
            ++end;
        const int shift = runShift(steps.data() + next, end - next, start);
        if (shift < 0)
            return nullptr;
        table->segments[segment] = std::uint32_t(table->runs.size()) | std::uint32_t(shift) << 27;
        const std::uint32_t runCount = 1u << (bits - shift);
        for (std::uint32_t run = 0; run < runCount; ++run) {
            std::uint32_t base = lowest + std::uint32_t(next);
            std::uint32_t place = texels::kNoStep;
            if (next < end && (steps[next] - start) >> shift == run) {
                place = steps[next++] & ((1u << kLongestStepRun) - 1);
                if (place == 0) {  // a step at the run's start: a run without one
                    ++base;
                    place = texels::kNoStep;
                }
            }
            table->runs.push_back(base << 16 | (0x10000 - place));
        }
    }
    if (lastSegment - firstSegment < texels::kWindowSegments) {
        table->window.assign(texels::kWindowSegments, 0);
        std::copy(table->segments.begin() + firstSegment, table->segments.begin() + lastSegment + 1,
                  table->window.begin());
    }
    return table;
}

std::uint16_t GammaLevelTable::level(float luminance) const
{
    const std::uint32_t pattern = std::clamp(std::bit_cast<std::uint32_t>(luminance), below, last);
    const std::uint32_t segment = segments[pattern >> segmentBits];
    const std::uint32_t offset = pattern & ((1u << segmentBits) - 1);
    const std::uint32_t word = runs[(segment & 0x07FFFFFF) + (offset >> (segment >> 27))];
    return std::uint16_t((word + (pattern & ((1u << kLongestStepRun) - 1))) >> 16);
}

texels::LevelSteps GammaLevelTable::view() const
{
    return {segments.data(), runs.data(), window.empty() ? nullptr : window.data(), below, last, segmentBits};
}

const GammaLevelTable* colourBitsLevelTable(float gamma, float gain, bool make)
{
    struct Slot {
        float gamma = 0, gain = 0;
        std::unique_ptr<GammaLevelTable> table;
    };
    // Kept for the process: readers hold no lock, so a table once handed out is never replaced.
    static std::array<Slot, 16> slots;
    static std::atomic<std::size_t> filled{0};
    static std::mutex making;
    const auto find = [&](std::size_t count) -> const Slot* {
        for (std::size_t i = 0; i < count; ++i)
            if (std::bit_cast<std::uint32_t>(slots[i].gamma) == std::bit_cast<std::uint32_t>(gamma)
                && std::bit_cast<std::uint32_t>(slots[i].gain) == std::bit_cast<std::uint32_t>(gain))
                return &slots[i];
        return nullptr;
    };
    if (const Slot* slot = find(filled.load(std::memory_order_acquire)))
        return slot->table.get();
    if (!make)
        return nullptr;
    const std::lock_guard<std::mutex> lock(making);
    const std::size_t count = filled.load(std::memory_order_relaxed);
    if (const Slot* slot = find(count))
        return slot->table.get();
    if (count == slots.size())
        return nullptr;
    slots[count] = Slot{gamma, gain, GammaLevelTable::make(gamma, gain)};
    filled.store(count + 1, std::memory_order_release);
    return slots[count].table.get();
}

}  // namespace tp
