// What every presentation of a run pays outside the frame loop: filling the trial's list of drawable
// records and releasing it, and writing the presentation's report entry to the live events report.
#include "model/values/OpenStepText.h"
#include "presentation/payloads/EventPayloads.h"
#include "presentation/payloads/GenericEventCopies.h"
#include "runner/session/LogToFile.h"
#include "runner/trial/stimulusTrial.h"

#include <QTemporaryFile>

#include <benchmark/benchmark.h>

namespace {

tp::GenericEvent textRecord()
{
    tp::GenericEvent record;
    record.eventype = tp::EventType::Text;
    record.timing = tp::PayloadTiming::Fixed;
    record.descriptor = tp::makePayload(tp::EventItemList<tp::TextItemInfo>{{tp::TextItemInfo{}, tp::TextItemInfo{}}});
    record.triggerinfo = tp::Dictionary{{"Device", "Pulse"}, {"Data", "3"}};
    return record;
}

tp::Dictionary reportEntry()
{
    return tp::Dictionary{{"Kind", "Multimedia"},      {"Name", "Instructions"}, {"StartTime", 12.3456789},
                          {"EndTime", 13.456789},      {"Prefly", 0.000123},     {"Onset", 12.35},
                          {"Offset", 13.35},           {"Duration", 1.0000001},  {"stimulusRT", -1.0},
                          {"Selection", "Press space"}};
}

// One presentation of n records: the list is reset to n and every record added.
void BM_TrialRecordsPerPresentation(benchmark::State& state)
{
    const unsigned n = unsigned(state.range(0));
    tp::GenericEvent record = textRecord();
    tp::stimulusTrial trial;
    for (auto _ : state) {
        trial.ResetGenEventsList(n);
        for (unsigned i = 0; i < n; ++i)
            benchmark::DoNotOptimize(trial.AddGenEventsList(record));
    }
    trial.ResetGenEventsList(0);
    tp::freeGenEvent(record);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TrialRecordsPerPresentation)->Arg(1)->Arg(10)->Arg(100);

void BM_ReportEntryText(benchmark::State& state)
{
    const tp::Dictionary entry = reportEntry();
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::openStepText(entry));
}
BENCHMARK(BM_ReportEntryText);

// A record of the live report: its text, written and flushed to the file.
void BM_LiveReportRecord(benchmark::State& state)
{
    QTemporaryFile file;
    if (!file.open()) {
        state.SkipWithError("no temporary file");
        return;
    }
    const tp::Dictionary entry = reportEntry();
    for (auto _ : state)
        benchmark::DoNotOptimize(tp::LogToFile(&file, tp::openStepText(entry)));
}
BENCHMARK(BM_LiveReportRecord);

}  // namespace
