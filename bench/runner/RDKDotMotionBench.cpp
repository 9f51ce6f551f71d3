// One frame of random-dot motion: "RDKDotSets" advances the argument's number of sets of 1000 dots
// each (uniform motion in a disk at 50 % coherence with a 0.5 s lifetime, so dots wrap, mirror and
// renew as they would in a run). "MEFDotSetsReshuffle" renews a multi-element field.
#include "runner/elements/MEFElementUpdate.h"
#include "runner/elements/RDKDotMotion.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<tp::RDKDotsSet> dotSets(int count, long motionType)
{
    srandom(3);
    std::vector<tp::RDKDotsSet> sets(count);
    for (tp::RDKDotsSet& set : sets) {
        set.dotsList.resize(1000);
        set.nbdots = 1000;
        set.motion.coherenceValue = 50.0f;
        set.motion.halfZone = 200;
        set.motion.zoneShape = tp::DotZoneShape::Disk;
        set.motion.motionType = motionType;
        set.motion.lifetimeFrames = 30;
        for (tp::DOTElement& dot : set.dotsList) {
            tp::placeDotAtRandom(dot, 200);
            dot.lifetime = std::uint32_t(random() % 30);
            dot.randomDirection = float(random() % 360);
            dot.step = 3.0f;
        }
    }
    return sets;
}

void RDKDotSets(benchmark::State& state)
{
    std::vector<tp::RDKDotsSet> sets = dotSets(int(state.range(0)), state.range(1));
    std::uint32_t frame = 0;
    for (auto _ : state) {
        tp::updateRDKDotSets(sets.data(), std::uint32_t(sets.size()), 1.0f / 60.0f, frame++);
        benchmark::DoNotOptimize(sets.front().dotsList.front().x);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 1000);
}
BENCHMARK(RDKDotSets)->ArgsProduct({{1, 5}, {tp::DotMotionType::Uniform, tp::DotMotionType::Radial}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// One frame of a multi-element field of 5000 elements on a grid of 6400 places whose elements are
// all reshuffled on every frame (the heaviest renewal), with a 2-pixel position jitter.
void MEFDotSetsReshuffle(benchmark::State& state)
{
    srandom(4);
    constexpr int kPlaces = 6400;
    std::vector<tp::GridPosition> grid(kPlaces);
    for (int p = 0; p < kPlaces; ++p)
        grid[std::size_t(p)] = tp::GridPosition{float(p % 80), float(p / 80), nullptr, 1};
    tp::MEFDotsSet set;
    set.dotsList.resize(5000);
    set.lifetime = float(state.range(0));
    set.motion.lifetimeMode = tp::ElementLifetimeMode::ShuffleSync;
    set.motion.spatialJitterPix = 2.0f;
    for (std::size_t i = 0; i < set.dotsList.size(); ++i) {
        set.dotsList[i].gridIndex = int(i);
        grid[i].element = &set.dotsList[i];
    }
    std::vector<tp::DOTElement*> relocate(kPlaces);
    std::vector<int> pool(kPlaces);
    for (auto _ : state) {
        tp::updateMEFDotSets(&set, 1, 0.0f, relocate.data(), grid.data(), kPlaces, pool.data());
        benchmark::DoNotOptimize(set.dotsList.front().x);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(MEFDotSetsReshuffle)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
