// The calibration panel with a record of four 32 768-reading gamma sets and their checks: the
// readings table's columns must build inside 20 ms, its whole text export inside 0.5 s, and the
// panel must show the record inside 30 ms.
#include "GuiApplication.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/CalibrationPanel.h"
#include "calibration/panel/GammaReadingsModel.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "presentation/display/DirectDisplay.h"
#include "support/calibration/CalibrationServices.h"
#include "support/presentation/FakeDisplayBackend.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

using namespace tp;

// Times the gamma readings table and the calibration panel on one very large synthetic record.
// `readingSet` makes a power curve, `largeRecord` joins four of them with their checks, and the
// benchmarks feed the result either straight to a `GammaReadingsModel` or through a list file and
// controller to the panel. The record is built before each timed loop, so its cost stays out of
// the figures.
constexpr int kPanelReadings = 32768;

Dictionary readingSet(double exponent)
{
    Array levels, luminances;
    levels.reserve(kPanelReadings);
    luminances.reserve(kPanelReadings);
    for (int k = 0; k < kPanelReadings; ++k) {
        // Dividing by one less than the count makes the levels run from exactly 0 to exactly 1,
        // both of which any positive exponent leaves unchanged.
        const double level = double(k) / (kPanelReadings - 1);
        levels.append(level);
        luminances.append(std::pow(level, exponent));
    }
    return Dictionary{{"GunValues", levels}, {"LumValues", luminances}, {"MinLum", 0.4}, {"MaxLum", 92.0},
                      {"Date", QDateTime::currentDateTimeUtc()}};
}

// Each gun gets its own curve, with exponents 2.0, 2.1, 2.2 and 2.3, and a nearly straight check
// under "Correction", from 1.02 to 1.023. That makes eight sets of two 32 768-number arrays, 524
// 288 numbers in all.
Dictionary largeRecord()
{
    Dictionary sets;
    double exponent = 2.0;
    for (const char* gun : {"RGB", "R", "G", "B"}) {
        Dictionary set = readingSet(exponent);
        set.setValue("Correction", readingSet(1.0 + exponent / 100.0));
        sets.setValue(QLatin1String(gun), set);
        exponent += 0.1;
    }
    return Dictionary{{"Name", "Lab"},
                      {"DisplayIndex", 0},
                      {"Resolution", "1024 x 768  32 bits  75 Hz"},
                      {"GeometryCalibration", Dictionary{{"Date", QDateTime::currentDateTimeUtc()}}},
                      {"GammaCalibration", Dictionary{{"ReadingSets", sets}}},
                      {"ColorCalibration", Dictionary{{"Date", QDateTime::currentDateTimeUtc()}, {"PredefinedLxy", "sRGB"}}}};
}

void BM_GammaReadingsColumns(benchmark::State& state)
{
    const Dictionary record = largeRecord();
    GammaReadingsModel model;
    for (auto _ : state) {
        // The same model is filled again on each pass, so from the second pass on the timing
        // includes replacing the previous contents.
        model.initGammaReadingsTable(record);
        benchmark::DoNotOptimize(model.columnCount());
    }
    state.counters["columns"] = model.columnCount();
}
BENCHMARK(BM_GammaReadingsColumns)->Unit(benchmark::kMillisecond);

void BM_GammaReadingsTextExport(benchmark::State& state)
{
    QTemporaryDir folder;
    GammaReadingsModel model;
    model.initGammaReadingsTable(largeRecord());
    const QString path = folder.filePath("readings.txt");
    for (auto _ : state)
        benchmark::DoNotOptimize(model.textfileDataSummary(path));
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_GammaReadingsTextExport)->Unit(benchmark::kMillisecond);

void BM_CalibrationPanelShowsALargeRecord(benchmark::State& state)
{
    // Qt needs the application object before any widget is made; declared first, it also outlives
    // the panel.
    const auto application = bench::makeGuiApplication();
    QTemporaryDir folder;
    test::CalibrationServices services;
    DirectDisplay displays(std::make_unique<test::FakeDisplayBackend>(test::twoDisplays()));
    const QString path = folder.filePath("DefaultCalibrations.ctspx");
    // The file holds a list of records, so even a single one is wrapped in an array.
    plist::writeFile(path, Array{largeRecord()});
    LogCapture quiet;
    CalibrationController manager(displays, path);
    manager.syncWithDisplayResolution(false);
    CalibrationPanel panel(manager);
    panel.resize(panel.sizeHint());
    // Opened ahead of the loop, so that the timing covers the update alone and not the opening.
    panel.openGammaReadingsDrawer();
    for (auto _ : state) {
        panel.updateCalibrationGUIWith(manager.getCurrentCalibration());
        quiet.clear();
    }
}
BENCHMARK(BM_CalibrationPanelShowsALargeRecord)->Unit(benchmark::kMillisecond);

}  // namespace
