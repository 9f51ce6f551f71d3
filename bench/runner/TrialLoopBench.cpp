// What the trial loop itself costs per trial: a method of 1000 trials over one procedure, each trial
// numbered in [TRIAL], prepared, its children run through the loop, scored and followed by the
// next-trial wait ("Automatic": none). The method and procedure do nothing of their own, so the
// figures are the loop's dispatch, its variable, its log lines (written to a discarded standard
// error, as to the application log) and the trial's response records. Allocations are counted per
// trial. Beside it, the same loop over a real staircase and a real method of constant stimuli: what
// the methods' own scoring, instance choice and report entries add per trial.
#include "methods/trialmethods/ConstantStimuliMethod.h"
#include "methods/trialmethods/StaircaseMethod.h"
#include "model/files/Log.h"
#include "runner/experiment/Experiment.h"
#include "runner/events/RunEvent.h"
#include "runner/events/TrialEvents.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

std::atomic<bool> countingAllocations{false};
std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size)
{
    if (countingAllocations.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kTrials = 1000;

class IdleEvent : public tp::RunEvent {
public:
    IdleEvent(long type, const char* name, tp::Experiment* run)
        : RunEvent(type, tp::EventCreation{{}, "Test", name, std::nullopt, run, nullptr, std::nullopt})
    {
    }
    float getStimDuration() const override { return 0.0f; }
    void setTimeVaryingParametersForKey(const tp::Dictionary&, const QString&) override {}
    void NSLog() const override {}
};

// Answers the same code on every trial: 0 reports nothing, so the trial makes no response record.
class IdleProcedure final : public IdleEvent, public tp::TrialProcedure {
public:
    IdleProcedure(tp::Experiment* run, long code) : IdleEvent(tp::EventType::NAFC, "Choice", run), code(code) {}
    using IdleEvent::Run;
    bool isEventFinished() const override { return false; }
    void setEventFinished() override {}
    tp::FinishableEvent* finishableEvent() override { return this; }
    tp::TrialProcedure* trialProcedure() override { return this; }
    long Run(const std::optional<tp::Dictionary>&) override { return code; }

private:
    long code;
};

// One instance, finished after its trials.
class IdleMethod final : public IdleEvent, public tp::TrialMethod {
public:
    IdleMethod(tp::Experiment* run, long code) : IdleEvent(tp::EventType::Staircase, "Stairs", run)
    {
        children.push_back(std::make_unique<IdleProcedure>(run, code));
    }
    using IdleEvent::Run;
    const tp::EventList* getChildrenEventList() const override { return &children; }
    bool isEventFinished() const override { return trials >= kTrials; }
    void setEventFinished() override { trials = kTrials; }
    tp::FinishableEvent* finishableEvent() override { return this; }
    tp::TrialMethod* trialMethod() override { return this; }
    const tp::LevelTrials* levelTrials() const override { return this; }
    int nbInstances() const override { return 1; }
    int getTrialAtCurrentIndex() const override { return trials; }
    void Prerun(const std::optional<tp::Dictionary>&) override {}
    std::optional<tp::Dictionary> getVariableAtCurrentIndex() override { return std::nullopt; }
    std::optional<tp::Dictionary> getVariableAtIndex(int) const override { return std::nullopt; }
    void Run(const tp::Array& responses, const std::optional<tp::Dictionary>&, double) override
    {
        benchmark::DoNotOptimize(responses.count());
        ++trials;
    }
    void restart() { trials = 0; }

private:
    tp::EventList children;
    int trials = 0;
};

// Answers Hit, Hit, Miss in turn: a two-down one-up staircase reverses every third trial.
class AlternatingProcedure final : public IdleEvent, public tp::TrialProcedure {
public:
    explicit AlternatingProcedure(tp::Experiment* run) : IdleEvent(tp::EventType::NAFC, "Choice", run) {}
    using IdleEvent::Run;
    bool isEventFinished() const override { return false; }
    void setEventFinished() override {}
    tp::FinishableEvent* finishableEvent() override { return this; }
    tp::TrialProcedure* trialProcedure() override { return this; }
    long Run(const std::optional<tp::Dictionary>&) override { return ++answers % 3 == 0 ? 2 : 1; }

private:
    long answers = 0;
};

// Standard error sent to /dev/null while alive.
class DiscardedStandardError {
public:
    DiscardedStandardError() : saved(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~DiscardedStandardError()
    {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }

private:
    int saved;
};

void BM_TrialLoopPerTrial(benchmark::State& state)
{
    tp::Experiment run;
    tp::EventList events;
    events.push_back(std::make_unique<IdleMethod>(&run, long(state.range(0))));
    auto* method = static_cast<IdleMethod*>(events.front().get());
    const DiscardedStandardError quiet;
    long counted = 0;
    for (auto _ : state) {
        method->restart();
        run.setTrialWith(tp::Value(0));
        allocations = 0;
        countingAllocations = true;
        run.Run(events);
        countingAllocations = false;
        counted += allocations.load();
    }
    const double trials = double(state.iterations()) * kTrials;
    state.counters["trial"] = benchmark::Counter(trials, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations/trial"] = double(counted) / trials;
}
// Argument: the procedure's response code (1: one response record per trial, 0: none).
BENCHMARK(BM_TrialLoopPerTrial)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A method over one procedure answering Hit, Hit, Miss in turn, built afresh (untimed) for every pass
// by make(run, children) and run through the trial loop to its end; the counters are per trial.
template <typename Make>
void methodTrialsThroughLoop(benchmark::State& state, Make make)
{
    const DiscardedStandardError quiet;
    long counted = 0;
    long trials = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<tp::Experiment>();
        tp::EventList children;
        children.push_back(std::make_unique<AlternatingProcedure>(run.get()));
        tp::EventList events;
        events.push_back(make(run.get(), std::move(children)));
        run->setTrialWith(tp::Value(0));
        state.ResumeTiming();
        allocations = 0;
        countingAllocations = true;
        run->Run(events);
        countingAllocations = false;
        counted += allocations.load();
        trials += run->getTrial().toInt();
        state.PauseTiming();
        events.clear();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["trial"] =
        benchmark::Counter(double(trials), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations/trial"] = double(counted) / double(trials);
}

// A two-down one-up staircase with steps of 0 that ends at its 333rd trough reversal: 999 trials,
// each scored, reported (the entry added and written to the discarded application log) and followed
// by the instance choice.
void BM_StaircaseTrialThroughLoop(benchmark::State& state)
{
    const tp::Dictionary properties{{"NameLevel", "Contrast"}, {"StepSize", "Absolute"},  {"NbGood", "2"},
                                    {"NbWrong", "1"},          {"InitValue", "10"},        {"RangeValue", "0"},
                                    {"FirstReversal", "1"},    {"LastReversal", "333"}};
    methodTrialsThroughLoop(state, [&](tp::Experiment* run, tp::EventList children) {
        tp::EventCreation creation{properties, "Method", "Stairs", std::move(children), run, nullptr, std::nullopt};
        return tp::StaircaseMethod::createEvent(creation);
    });
}
BENCHMARK(BM_StaircaseTrialThroughLoop)->Unit(benchmark::kMillisecond);

// Constant stimuli over 7 uniform levels of 143 trials each: 1001 trials, each answer scored in its
// procedure's slice and reported, the next level drawn; the last trial adds the scores, the logistic
// fit and the threshold.
void BM_ConstantStimuliTrialThroughLoop(benchmark::State& state)
{
    const tp::Dictionary properties{{"NameLevel", "Contrast"}, {"SelectionLevel", "Uniform"}, {"NbLevels", "7"},
                                    {"MinLevel", "0.4"},       {"MaxLevel", "1.6"},           {"TrialsLevel", "143"},
                                    {"FittingName", "Logistic"}, {"ChanceLevel", "50"},       {"Criterion", "75"}};
    methodTrialsThroughLoop(state, [&](tp::Experiment* run, tp::EventList children) {
        tp::EventCreation creation{properties, "Method", "Levels", std::move(children), run, nullptr, std::nullopt};
        return tp::ConstantStimuliMethod::createEvent(creation);
    });
}
BENCHMARK(BM_ConstantStimuliTrialThroughLoop)->Unit(benchmark::kMillisecond);

}  // namespace
