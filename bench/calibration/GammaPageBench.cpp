// The gamma page over four 32 768-reading sets that already carry their fits and checks: a refresh
// of the page (its controls and the data sets of its plot) must run no fit (counted) and take under
// 20 ms; the plot of those sets must redraw under 30 ms, with one set ticked and with all four.
#include "GuiApplication.h"
#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/GammaPageModel.h"
#include "calibration/records/CalibrationPages.h"
#include "data/plot/DataGraph.h"
#include "data/plot/DataGraphDrawing.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "presentation/display/DirectDisplay.h"
#include "support/calibration/CalibrationServices.h"
#include "support/presentation/FakeDisplayBackend.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace {

using namespace tp;

constexpr int kGammaPageReadings = 32768;

Dictionary readings(double exponent)
{
    Array levels, luminances;
    levels.reserve(kGammaPageReadings);
    luminances.reserve(kGammaPageReadings);
    for (int k = 0; k < kGammaPageReadings; ++k) {
        const double level = double(k) / (kGammaPageReadings - 1);
        levels.append(level);
        luminances.append(std::pow(level, exponent));
    }
    return Dictionary{{"GunValues", levels}, {"LumValues", luminances}, {"MinLum", 0.4}, {"MaxLum", 92.0},
                      {"Date", QDateTime::currentDateTimeUtc()}};
}

// Four measured, fitted and checked sets, fitted as a run files them.
Dictionary fittedRecord(CalibrationController& fitter)
{
    Dictionary sets;
    double exponent = 2.0;
    for (const char* gun : {"RGB", "R", "G", "B"}) {
        Dictionary set = readings(exponent);
        set.setValue("FitTag", 11);
        if (std::optional<Dictionary> fit = fitter.fitGammaCalibration(set))
            set.setValue("FitData", *fit);
        set.setValue("Correction", readings(1.0 + exponent / 100.0));
        sets.setValue(QLatin1String(gun), set);
        exponent += 0.1;
    }
    return Dictionary{{"Name", "Lab"},
                      {"DisplayIndex", 0},
                      {"Resolution", "1024 x 768  32 bits  75 Hz"},
                      {"GammaCalibration", Dictionary{{"ChromaticMode", "4x4 Dithering"},
                                                      {"MeasurementType", "ColorCal 2"},
                                                      {"Guns", "Red"},
                                                      {"ReadingSets", sets}}}};
}

struct Page {
    QTemporaryDir folder;
    test::CalibrationServices services;
    DirectDisplay displays{std::make_unique<test::FakeDisplayBackend>(test::twoDisplays())};
    std::unique_ptr<CalibrationController> manager;
    std::unique_ptr<GammaPageModel> model;

    Page()
    {
        const QString path = folder.filePath("DefaultCalibrations.ctspx");
        CalibrationController fitter(displays, folder.filePath("unused.ctspx"));
        plist::writeFile(path, Array{fittedRecord(fitter)});
        manager = std::make_unique<CalibrationController>(displays, path);
        manager->syncWithDisplayResolution(false);
        model = std::make_unique<GammaPageModel>(*manager);
    }
    Dictionary gamma() const { return manager->getCurrentCalibration()->dictionaryValue("GammaCalibration"); }
    // The page shown again with the first `ticked` of its four plot boxes ticked ("RGB", "R", "G",
    // "B"), and its plot's data sets.
    Array refresh(int ticked = 4)
    {
        const Dictionary part = gamma();
        model->updateGammaCalibrationGUI(part);
        for (int box = 0; box < 4; ++box)
            model->controls().plotted[size_t(box)] = box < ticked;
        return model->plotGammaCalibration(part.dictionaryValue("ReadingSets"));
    }
};

int fitsLogged(const LogCapture& log)
{
    return int(log.lines().filter(QStringLiteral("Gamma Fitting:")).size());
}

void BM_GammaPageRefreshOfFourFittedSets(benchmark::State& state)
{
    Page page;
    LogCapture log;
    int fits = 0;
    qsizetype dataSets = 0;
    for (auto _ : state) {
        const Array sets = page.refresh();
        dataSets = sets.count();
        benchmark::DoNotOptimize(sets);
        fits += fitsLogged(log);
        log.clear();
    }
    state.counters["fits"] = fits;
    state.counters["dataSets"] = double(dataSets);
}
BENCHMARK(BM_GammaPageRefreshOfFourFittedSets)->Unit(benchmark::kMillisecond);

void BM_GammaPlotRedrawOfFourFittedSets(benchmark::State& state)
{
    const auto application = bench::makeGuiApplication();
    Page page;
    LogCapture quiet;
    DataGraph graph(QRectF(0, 0, 600, 400));
    graph.resetData();
    graph.setAxesAndLabelsWithXTitle(QStringLiteral("Gun Normalized Intensity"), QStringLiteral("Normalized Luminance"),
                                     0.0, 1.0, 0.0, 1.0, 3, 3, 0, 0);
    const Array sets = page.refresh(int(state.range(0)));
    for (qsizetype i = 0; i < sets.count(); ++i)
        graph.addData(sets.at(i).toDictionary());
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        DataGraphDrawing(graph).drawRect(painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["dataSets"] = double(sets.count());
}
// The argument: how many of the four sets are ticked.
BENCHMARK(BM_GammaPlotRedrawOfFourFittedSets)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
