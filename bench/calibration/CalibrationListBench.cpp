// The calibration list is scanned for expired records at every start and read and written with
// each start and quit: a scan of a thousand records must ask each display once and stay well
// inside 10 ms, and a list of 50 records with long gamma readings must load and save inside 250 ms.
#include "calibration/manager/CalibrationController.h"
#include "calibration/records/CalibrationRecord.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "presentation/display/DirectDisplay.h"
#include "support/calibration/CalibrationServices.h"
#include "support/presentation/EdidBlocks.h"
#include "support/presentation/FakeDisplayBackend.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

using namespace tp;

// Puts synthetic calibration records in a list file and times a controller as it scans, loads or
// saves them on fake displays. `writeList` stores what `benchRecord` builds, and each benchmark
// hands that path to a `CalibrationController`, so the data travels through the property-list
// file. Folder and displays are declared before the controller that uses them, and so outlive it.
const QString kMode = QStringLiteral("1024 x 768  32 bits  75 Hz");

// Spreads ages and displays over the list by `i`: record 59 is dated 59 days back, record 60 today
// again, and odd records take display 1 with the 60 Hz mode. The geometry, colour and gamma parts
// share one date, so a record ages as a whole.
Dictionary benchRecord(int i, bool withReadings)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-(i % 60));
    Dictionary sets;
    if (withReadings) {
        for (const char* gun : {"R", "G", "B", "RGB"}) {
            Array levels, luminances;
            for (int k = 0; k < 1786; ++k) {
                levels.append(float(k) / 1785.0f);
                // `k * k` stays within int, as its largest value is 1785 * 1785 = 3 186 225.
                luminances.append(float(k * k) / (1785.0f * 1785.0f));
            }
            sets.setValue(QLatin1String(gun), Dictionary{{"GunValues", levels}, {"LumValues", luminances},
                                                         {"Date", old}, {"FitTag", 11}});
        }
    } else {
        sets = Dictionary{{"RGB", Dictionary{{"Date", old}}}};
    }
    return Dictionary{{"Name", QStringLiteral("Cal%1").arg(i)},
                      {"DisplayIndex", i % 2},
                      {"Resolution", i % 2 ? QStringLiteral("1024 x 768  32 bits  60 Hz") : kMode},
                      {"DisplayName", "TP Lab 24 DEL SN:00000000 12/2011"},
                      {"GeometryCalibration", Dictionary{{"Date", old}, {"SquarePixelSize", "100"}}},
                      {"GammaCalibration", Dictionary{{"ReadingSets", sets}}},
                      {"ColorCalibration", Dictionary{{"Date", old}, {"PredefinedLxy", "sRGB"}}}};
}

// `withReadings` is a count here, not a flag: `writeList(path, 50, 5)` gives records 0 to 4 their
// readings, four guns of 2 x 1786 numbers, and leaves the other 45 with dates only.
void writeList(const QString& path, int count, int withReadings)
{
    Array list;
    for (int i = 0; i < count; ++i)
        list.append(benchRecord(i, i < withReadings));
    plist::writeFile(path, list);
}

void BM_ExpiredCalibrationsOfAThousandRecords(benchmark::State& state)
{
    QTemporaryDir folder;
    test::CalibrationServices services;
    auto server = test::twoDisplays();
    for (test::FakeDisplay& screen : server->screens)
        screen.edid = test::edidBlock();
    DirectDisplay displays(std::make_unique<test::FakeDisplayBackend>(server));
    const QString path = folder.filePath("DefaultCalibrations.ctspx");
    writeList(path, 1000, 0);
    CalibrationController manager(displays, path);
    LogCapture quiet;
    // Zeroed once the controller exists, so that queries made while it is built do not count
    // towards the scans.
    server->modeQueries = 0;
    server->edidQueries = 0;
    int scans = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.getNbExpiredCalibrations());
        ++scans;
        quiet.clear();
    }
    // The library chooses the number of passes, so the totals are divided by it: 600 queries over
    // 300 scans show as 2.
    state.counters["mode queries per scan"] = double(server->modeQueries) / scans;
    state.counters["EDID queries per scan"] = double(server->edidQueries) / scans;
}
BENCHMARK(BM_ExpiredCalibrationsOfAThousandRecords)->Unit(benchmark::kMillisecond);

void BM_LoadFiftyCalibrations(benchmark::State& state)
{
    QTemporaryDir folder;
    test::CalibrationServices services;
    DirectDisplay displays(std::make_unique<test::FakeDisplayBackend>(test::twoDisplays()));
    const QString path = folder.filePath("DefaultCalibrations.ctspx");
    writeList(path, 50, 5);
    for (auto _ : state) {
        // Built inside the loop because construction is the load being measured; the controller's
        // destruction falls within the timing too.
        CalibrationController manager(displays, path);
        benchmark::DoNotOptimize(manager.calibrationList().count());
    }
}
BENCHMARK(BM_LoadFiftyCalibrations)->Unit(benchmark::kMillisecond);

void BM_SaveFiftyCalibrations(benchmark::State& state)
{
    QTemporaryDir folder;
    test::CalibrationServices services;
    DirectDisplay displays(std::make_unique<test::FakeDisplayBackend>(test::twoDisplays()));
    const QString path = folder.filePath("DefaultCalibrations.ctspx");
    writeList(path, 50, 5);
    CalibrationController manager(displays, path);
    LogCapture quiet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.saveCalibration());
        quiet.clear();
    }
}
BENCHMARK(BM_SaveFiftyCalibrations)->Unit(benchmark::kMillisecond);

}  // namespace
