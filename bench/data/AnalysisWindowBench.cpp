// The analysis window offscreen, as the user meets it: a data set of 100 000 points chosen in the
// results outline and drawn in the window's plot view; an experiment whose "Trials" table holds
// 10 000 rows of 20 columns and whose "Events" table 10 000 rows, chosen so that its tabs show; a
// group of 12 data sets redrawn in split mode. Each iteration chooses the item and paints the
// window's visible part into an image, as a screen update would. The same experiment's session
// data text read back from the window's tables as the outline is walked (a run's end does so). The
// window made at a start, reading back the sessions kept from the last one.
#include "GuiApplication.h"
#include "data/analysis/AnalysisWindow.h"
#include "data/analysis/ResultTreeModel.h"
#include "data/plot/DataGraphView.h"
#include "support/PreferenceValues.h"
#include "model/values/PropertyListIO.h"
#include "support/data/ResultRecords.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QImage>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <cmath>

namespace {

using tp::Array;
using tp::Dictionary;
using tp::test::col;

Array numbers(int count, double phase)
{
    Array values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(3 + 2 * std::sin(phase + 0.01 * i));
    return values;
}

// A staircase whose track has `trials` trials, with `extraColumns` more per-trial columns (each one
// more data set of its group).
Dictionary staircase(int trials, int extraColumns)
{
    Dictionary record = tp::test::staircaseRecord();
    Array index;
    index.reserve(trials);
    for (int i = 1; i <= trials; ++i)
        index.append(i);
    Dictionary threshold = record.dictionaryValue("Threshold");
    threshold.setValue("Data", numbers(trials, 0));
    record.setValue("Threshold", threshold);
    record.setValue("Index Trial", col(index));
    record.setValue("StartTime", col(numbers(trials, 1)));
    record.setValue("Parameter Rate", col(numbers(trials, 2)));
    for (int c = 0; c < extraColumns; ++c)
        record.setValue(QStringLiteral("Parameter %1").arg(c + 1), col(numbers(trials, 3 + c)));
    return record;
}

struct Window {
    std::unique_ptr<QGuiApplication> application = tp::bench::makeGuiApplication();
    tp::test::PreferenceValues prefs;
    tp::AnalysisWindow window;
    QImage screen;

    explicit Window(const Array& records)
    {
        window.resize(1200, 800);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        window.dataSource().setResultsListWith(records, tp::test::header(),
                                               Dictionary{{"Name", Array{"A"}}, {"StartTime", Array{"1"}}});
        screen = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
    }
    tp::ResultTreeModel& model() { return *window.resultModel(); }
    QModelIndex child(const QModelIndex& parent, const QString& title)
    {
        for (int i = 0; i < model().rowCount(parent); ++i)
            if (model().itemAt(model().index(i, 0, parent)).stringValue("TitleName") == title)
                return model().index(i, 0, parent);
        return {};
    }
    void choose(const QModelIndex& index)
    {
        window.resultOutlineView()->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void paint()
    {
        window.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
};

void BM_AnalysisChooseDenseDataSet(benchmark::State& state)
{
    Window w(Array{staircase(100000, 0)});
    const QModelIndex stairs = w.child(w.model().index(0, 0), "Stairs");
    const QModelIndex track = w.child(stairs, "Threshold across trials");
    for (auto _ : state) {
        state.PauseTiming();
        w.choose(stairs);
        state.ResumeTiming();
        w.choose(track);
        w.paint();
    }
    state.counters["points"] = double(w.window.graphView()->graph().dataSets().count() == 1 ? 100000 : 0);
}
BENCHMARK(BM_AnalysisChooseDenseDataSet)->Unit(benchmark::kMillisecond);

void BM_AnalysisRedrawDenseDataSet(benchmark::State& state)
{
    Window w(Array{staircase(100000, 0)});
    w.choose(w.child(w.child(w.model().index(0, 0), "Stairs"), "Threshold across trials"));
    for (auto _ : state)
        w.paint();
}
BENCHMARK(BM_AnalysisRedrawDenseDataSet)->Unit(benchmark::kMillisecond);

void BM_AnalysisChooseExperimentWithLargeTables(benchmark::State& state)
{
    Window w(Array{staircase(20, 0)});
    const QModelIndex experiment = w.model().index(0, 0);
    Dictionary trials;
    for (int c = 0; c < 20; ++c)
        trials.setValue(QStringLiteral("Column %1").arg(c + 1), col(numbers(10000, c)));
    Dictionary events{{"Time", col(numbers(10000, 0))}, {"Event", col(numbers(10000, 1))}};
    Dictionary item = w.model().itemAt(experiment);
    item.setValue("Data", Array{Dictionary{{"Name", "Trials"}, {"Data", trials}},
                                Dictionary{{"Name", "Events"}, {"Data", events}}});
    const QModelIndex stairs = w.child(experiment, "Stairs");
    for (auto _ : state) {
        state.PauseTiming();
        w.choose(stairs);
        state.ResumeTiming();
        w.choose(experiment);
        w.paint();
    }
    state.counters["tabs"] = double(w.window.dataTabView()->count());
}
BENCHMARK(BM_AnalysisChooseExperimentWithLargeTables)->Unit(benchmark::kMillisecond);

void BM_AnalysisSessionDataTextShown(benchmark::State& state)
{
    Window w(Array{staircase(20, 0)});
    const QModelIndex experiment = w.model().index(0, 0);
    Dictionary trials;
    for (int c = 0; c < 20; ++c)
        trials.setValue(QStringLiteral("Column %1").arg(c + 1), col(numbers(10000, c)));
    Dictionary events{{"Time", col(numbers(10000, 0))}, {"Event", col(numbers(10000, 1))}};
    Dictionary item = w.model().itemAt(experiment);
    item.setValue("Data", Array{Dictionary{{"Name", "Trials"}, {"Data", trials}},
                                Dictionary{{"Name", "Events"}, {"Data", events}}});
    qsizetype length = 0;
    for (auto _ : state) {
        const std::optional<QString> text = w.window.sessionDataTextShown(item);
        length = text ? text->size() : 0;
        benchmark::DoNotOptimize(length);
    }
    state.counters["chars"] = double(length);
}
BENCHMARK(BM_AnalysisSessionDataTextShown)->Unit(benchmark::kMillisecond);

void BM_AnalysisRedrawTwelveSubplots(benchmark::State& state)
{
    // The track, the rate and ten more columns: twelve data sets in one group, each ticked to be plotted.
    Window w(Array{staircase(200, 10)});
    const QModelIndex stairs = w.child(w.model().index(0, 0), "Stairs");
    for (int row = 0; row < w.model().rowCount(stairs); ++row)
        w.model().setData(w.model().index(row, tp::ResultTreeModel::doPlotColumn, stairs), Qt::Checked,
                          Qt::CheckStateRole);
    w.choose(stairs);
    for (auto _ : state)
        w.paint();
    state.counters["subplots"] = double(w.window.graphView()->graph().dataSets().count());
}
BENCHMARK(BM_AnalysisRedrawTwelveSubplots)->Unit(benchmark::kMillisecond);

// Writes one session's data file per session number, each holding the record made for it, as a run
// writes them, and keeps their paths as the window's remembered sessions.
template <typename MakeRecord>
Array writeKeptSessions(const QTemporaryDir& folder, int count, const QString& title, const QString& identifier,
                        MakeRecord makeRecord)
{
    Array kept;
    for (int session = 1; session <= count; ++session) {
        const QString base = folder.filePath(QStringLiteral("Ann_%1").arg(session));
        const Dictionary description{{"Subject", Dictionary{{"Name", "Ann"}}},
                                     {"Group", "Controls"},
                                     {"Session", QString::number(session)},
                                     {"Date", QDateTime(QDate(2024, 5, 6), QTime(10, session % 60))}};
        const Dictionary experiment{
            {"Name", title},
            {"Kind", "Experiment"},
            {"Properties", Dictionary{{"Session", description}, {"ExpID", identifier}, {"ExpTitle", title}}}};
        tp::plist::writeFile(base + ".dtspx", Dictionary{{"Experiment", experiment}, {"Data", Array{makeRecord()}}},
                             tp::plist::Format::Xml);
        kept.append(base);
    }
    return kept;
}

// Makes the analysis window over and over with the kept sessions, as a start does.
void makeWindowWithKeptSessions(benchmark::State& state, const Array& kept, tp::test::PreferenceValues& prefs)
{
    prefs.setPrefsObject(kept, QLatin1String(tp::PlotterDataSource::kSessionsKey));
    int shown = 0;
    for (auto _ : state) {
        tp::AnalysisWindow window;
        shown = window.resultModel()->rowCount();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["sessions"] = double(shown);
}

// The window made at a start that finds sessions kept from the last one: each is read again from
// its data file (a staircase of 200 trials) before the window shows.
void BM_AnalysisWindowMadeWithKeptSessions(benchmark::State& state)
{
    const auto application = tp::bench::makeGuiApplication();
    tp::test::PreferenceValues prefs;
    QTemporaryDir folder;
    const Array kept = writeKeptSessions(folder, int(state.range(0)), QStringLiteral("Stairs"), QStringLiteral("E1"),
                                         [] { return staircase(200, 0); });
    makeWindowWithKeptSessions(state, kept, prefs);
}
BENCHMARK(BM_AnalysisWindowMadeWithKeptSessions)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// The window's first view of 100 kept sessions of the orientation demo, each holding its run's
// fit, which the window judges by its evidence as it lists the session.
void BM_AnalysisWindowFirstViewOfFittedSessions(benchmark::State& state)
{
    const auto application = tp::bench::makeGuiApplication();
    tp::test::PreferenceValues prefs;
    QTemporaryDir folder;
    const Array kept = writeKeptSessions(folder, int(state.range(0)), QStringLiteral("Tilts"), QStringLiteral("E2"), [] {
        Dictionary record = tp::test::constantRecord();
        record.setValue("Levels", col(Array{0.5, 1.375, 2.25, 3.125, 4.0}));
        record.setValue("Scoring", col(Array{66.7, 66.7, 100.0, 100.0, 100.0}));
        record.setValue("Nb Samples", col(Array{3, 3, 3, 3, 3}));
        return record;
    });
    makeWindowWithKeptSessions(state, kept, prefs);
}
BENCHMARK(BM_AnalysisWindowFirstViewOfFittedSessions)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
