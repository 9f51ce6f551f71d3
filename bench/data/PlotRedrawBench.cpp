// Redraws of the plot view: an XY set of 100 000 points with its axes, drawn as one line and as
// filled squares, into an 800 x 600 image and as a PDF document.
#include "GuiApplication.h"
#include "data/plot/DataGraph.h"
#include "data/plot/DataGraphDrawing.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Times the repeated drawing of one dense XY set. denseSet builds the points and Graph loads them
// into a tp::DataGraph once, before the timed loop, so a pass covers the drawing and not the data.
// The four benchmarks pair two symbol names with two outputs, an image and PDF bytes, and share
// the same points.
constexpr int kPoints = 100000;

tp::Dictionary denseSet(const char* symbols)
{
    tp::Array xs;
    tp::Array ys;
    xs.reserve(kPoints);
    ys.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        // Dividing by kPoints - 1 makes the last x exactly 1, so the set spans 0 to 1 with both
        // ends included.
        const double x = double(i) / (kPoints - 1);
        xs.append(x);
        // The two sine terms stay within 0.4 and 0.05 of 0.5, so y lies between 0.05 and 0.95,
        // inside the fixed YMin and YMax.
        ys.append(0.5 + 0.4 * std::sin(40 * x) * std::exp(-x) + 0.05 * std::sin(7919.0 * i));
    }
    return tp::Dictionary{{"Type", "XY"},     {"X", xs},       {"Y", ys},
                          {"YMin", 0},        {"YMax", 1},     {"Symbols", symbols},
                          {"SymbolSize", 3},  {"XTitle", "Time (s)"}, {"YTitle", "Amplitude"},
                          {"Color", "0.000000;0.000000;0.800000;1.000000"}};
}

struct Graph {
    // Declared before graph, so the application exists when the graph is built and is destroyed
    // after it.
    std::unique_ptr<QGuiApplication> application = tp::bench::makeGuiApplication();
    tp::DataGraph graph{QRectF(0, 0, 800, 600)};

    explicit Graph(const char* symbols)
    {
        graph.resetData(false);
        graph.addData(denseSet(symbols));
    }
};

void redrawIntoImage(benchmark::State& state, const char* symbols)
{
    Graph g(symbols);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        tp::DataGraphDrawing(g.graph).drawRect(painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void saveAsPdf(benchmark::State& state, const char* symbols)
{
    Graph g(symbols);
    // Holds the size from the last pass, which is reported once after the loop.
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = tp::DataGraphDrawing(g.graph).pdfData();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["bytes"] = double(bytes);
}

void BM_PlotRedrawLine(benchmark::State& state) { redrawIntoImage(state, "Plain Line"); }
BENCHMARK(BM_PlotRedrawLine)->Unit(benchmark::kMillisecond);

void BM_PlotRedrawFilledSquares(benchmark::State& state) { redrawIntoImage(state, "Filled Square"); }
BENCHMARK(BM_PlotRedrawFilledSquares)->Unit(benchmark::kMillisecond);

void BM_PlotPdfLine(benchmark::State& state) { saveAsPdf(state, "Plain Line"); }
BENCHMARK(BM_PlotPdfLine)->Unit(benchmark::kMillisecond);

void BM_PlotPdfFilledSquares(benchmark::State& state) { saveAsPdf(state, "Filled Square"); }
BENCHMARK(BM_PlotPdfFilledSquares)->Unit(benchmark::kMillisecond);

}  // namespace
