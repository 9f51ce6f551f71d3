/*
 * Draws four kinds of plot from a dictionary describing one data set: points or lines with an
 * optional fit, histogram bars, a trial-by-trial line, and the curve of a named function. Each
 * drawing function takes its ranges from takeRanges, finds its subplot cell, and maps values
 * through a PlotMapping before handing paths or centres to the canvas. The data, the fit and the
 * markers are drawn only when the ranges are finite, while axes and legends are drawn either way.
 * The canvas keeps its colour between calls, so the order of setColour and the drawing steps
 * matters.
 */
#include "data/plot/PlotKinds_p.h"

#include "data/plot/PlotAxes_p.h"
#include "data/plot/PlotNames.h"
#include "data/plot/PlotOverlays_p.h"
#include "data/plot/PlotPass_p.h"
#include "methods/fitting/FitModels.h"
#include "methods/fitting/PsychometricFunctions.h"
#include "model/files/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tp {

namespace {

// Models read up to this many parameters and fixed values; missing ones read as NaN, so that a
// model short of values draws no curve instead of reading past the arrays.
constexpr std::size_t kModelArgumentCount = 4;

std::vector<double> doubles(const Array& values)
{
    std::vector<double> out;
    out.reserve(std::size_t(values.count()));
    for (const Value& v : values)
        out.push_back(v.toDouble());
    return out;
}

// A list of two values becomes {a, b, NaN, NaN}, while one of four or more keeps its length. Use
// doubles() where the true number of values matters, as when parameters are shown or counted.
std::vector<double> modelArguments(const Array& values)
{
    std::vector<double> out = doubles(values);
    if (out.size() < kModelArgumentCount)
        out.resize(kModelArgumentCount, std::numeric_limits<double>::quiet_NaN());
    return out;
}

// Cuts the fraction, so 5.9 gives 5. The negated test also sends NaN to 0, and the cap is needed
// because converting a double beyond the range of int is undefined.
int tickCount(double count)
{
    if (!(count > 0))
        return 0;
    return int(std::min(std::trunc(count), double(std::numeric_limits<int>::max())));
}

std::optional<qint64> subplotOf(const Dictionary& set)
{
    const Value number = set.value(QStringLiteral("Subplot"));
    if (number.isNull())
        return std::nullopt;
    return number.toLongLong();
}

// Both a tag other than 0 and the fit's data are needed; either one alone counts as no fit.
bool hasFit(const Dictionary& set)
{
    return set.longLongValue(QStringLiteral("FitTag")) != 0 && set.contains(QStringLiteral("FitData"));
}

// A range of 5 to 5 becomes 4 to 6, which keeps later divisions by its length away from zero. NaN
// ends are never equal, so they pass through unchanged and PlotRanges::finite() turns them down.
void widenEqualEnds(double& min, double& max)
{
    if (min == max) {
        min -= 1;
        max += 1;
    }
}

// Curves take one sample per unit of the view's width, from XMin to XMax.
struct Samples {
    std::uint32_t count;
    double start;
    double step;

    // A view 400 wide over 0 to 10 gives 400 samples with a step of 10/399, so the last one falls
    // on xMax. A width of 1 gives a single sample at xMin, and a width of 0 or less gives none.
    // The test on count also keeps count - 1 from wrapping round or being a zero divisor.
    Samples(const DataGraph& graph, double xMin, double xMax)
        : count(graph.bounds().width() > 0 ? std::uint32_t(graph.bounds().width()) : 0),
          start(xMin),
          step(count > 1 ? (xMax - xMin) / (count - 1) : 0.0)
    {
    }
    double at(std::uint32_t k) const { return start + k * step; }
};

// The x tick count is passed apart from the ranges because drawThresholdHistoryPlot lowers it; the
// y count is taken from r.
void drawAxes(PlotPass& pass, const PlotRanges& r, int xTicks, const Dictionary& set)
{
    plotXYAxes(pass, true, r.xMin, r.xMax, r.yMin, r.yMax, r.xTitle, r.yTitle, xTicks, r.yTicks, QString(),
               QString(), subplotOf(set));
}

// A polyline from the first point the test admits; every later point is joined.
template <typename Admit>
void joinFrom(PlotPath& path, double x, double y, const PlotMapping& m, bool& started, Admit&& admit)
{
    // The caller owns started and sets it to false for each new path. With a lower limit of 0, the
    // heights -1, 2, -3 start the line at 2 and still join -3, leaving the cut at the edge to
    // strokeClipped. Comparisons with NaN are false, so a NaN height cannot start a line.
    if (started)
        path.lineTo(m.px(x), m.py(y));
    else if (admit(x, y)) {
        path.moveTo(m.px(x), m.py(y));
        started = true;
    }
}

struct FitValues {
    Dictionary data;
    std::vector<double> parameters;
    std::vector<double> fixed;
    std::vector<double> deviations;
    std::vector<unsigned char> stabilities;
};

// The parameters keep their true length because they are shown and counted, while the fixed values
// are padded for the models. Deviations and stabilities stay empty when their keys are absent.
FitValues readFit(const Dictionary& set)
{
    FitValues fit;
    fit.data = set.dictionaryValue(QStringLiteral("FitData"));
    fit.parameters = doubles(fit.data.arrayValue(QStringLiteral("FitParams")));
    fit.fixed = modelArguments(fit.data.arrayValue(QStringLiteral("FitStaticParams")));
    if (fit.data.contains(QStringLiteral("FitStDeviations")))
        fit.deviations = doubles(fit.data.arrayValue(QStringLiteral("FitStDeviations")));
    if (fit.data.contains(QStringLiteral("FitStability"))) {
        const Value flags = fit.data.value(QStringLiteral("FitStability"));
        appLog(QStringLiteral("FitStability: %1").arg(describe(flags)));
        // A null flag counts as 1, the same as true.
        for (const Value& flag : flags.toArray())
            fit.stabilities.push_back(flag.isNull() || flag.toBool() ? 1 : 0);
    }
    return fit;
}

// Adds the curve to a path that the caller has already styled. A custom fit evaluates the
// expression stored with the fit, and other tags look up a model; a tag without a model draws
// nothing.
void drawFittedCurve(PlotPass& pass, const Dictionary& set, const FitValues& fit, const PlotRanges& r,
                     const PlotMapping& m, PlotPath& path)
{
    const long tag = long(set.longLongValue(QStringLiteral("FitTag")));
    double scale = 1;
    FitModel model = nullptr;
    QByteArray expression;
    if (tag == kCustomFitTag)
        expression = fit.data.stringValue(QStringLiteral("FitFunction")).toUtf8();
    else
        model = FittingFunction(tag, &scale);
    if (tag != kCustomFitTag && !model)
        return;
    // A padded copy for the models, which get no count. The custom function gets the unpadded list
    // along with its length.
    const std::vector<double> parameters = modelArguments(fit.data.arrayValue(QStringLiteral("FitParams")));
    const Samples samples(pass.graph, r.xMin, r.xMax);
    bool started = false;
    for (std::uint32_t k = 0; k < samples.count; ++k) {
        const double x = samples.at(k);
        // The model's value is divided by its scale and stretched to yMax: a value of 50 with
        // scale 100 and yMax 1 is drawn at 0.5. A custom expression is drawn at the value it
        // returns, without scaling.
        const double y = model ? model(x, parameters.data(), fit.fixed.data()) * r.yMax / scale
                               : evaluate_custom_func(x, fit.parameters.data(), nullptr, nullptr,
                                                      int(fit.parameters.size()), expression.constData());
        joinFrom(path, x, y, m, started,
                 [&r](double px, double py) { return px >= r.xMin && py >= r.yMin && py <= r.yMax; });
    }
    pass.canvas.strokeClipped(path, m.area());
    pass.noteDrawnPath(path, m.area());
}

// The points joined by one line for a line style, else a symbol of the style at each; only points at
// or above both minima count.
void drawPoints(PlotPass& pass, const Dictionary& set, const PlotRanges& r, const PlotMapping& m, long style,
                double size, PlotPath& path)
{
    const PlotSettings& s = pass.settings();
    // The range tests here and below rely on the style constants being numbered in a row, symbols
    // from FilledSquare to EmptyCircle and lines from PlainLine to DottedLine.
    const bool symbols = style >= FilledSquare && style <= EmptyCircle;
    pass.canvas.setColour(symbols ? s.SymbolColor : s.LineColor);
    // After a fit the path still holds the fitted curve, which would otherwise be stroked again as
    // part of the data line.
    path.removeAllPoints();
    const Array xs = set.arrayValue(QStringLiteral("X"));
    const Array ys = set.arrayValue(QStringLiteral("Y"));
    const qsizetype n = std::min(xs.count(), ys.count());
    const auto admitted = [&r](double x, double y) { return x >= r.xMin && y >= r.yMin; };
    if (style >= PlainLine && style <= DottedLine) {
        path.reserve(std::size_t(n));
        bool started = false;
        for (qsizetype i = 0; i < n; ++i)
            joinFrom(path, xs.at(i).toDouble(), ys.at(i).toDouble(), m, started, admitted);
        pass.canvas.strokeClipped(path, m.area());
        pass.noteDrawnPath(path, m.area());
        return;
    }
    const std::optional<PlotSymbol> symbol = symbolOfStyle(style);
    if (!symbol)
        return;
    std::vector<QPointF> centres;
    centres.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const double x = xs.at(i).toDouble();
        const double y = ys.at(i).toDouble();
        // Symbols are tested one by one, so a low point in the middle is left out, whereas a line
        // is tested only until it has started.
        if (admitted(x, y))
            centres.push_back(m.map(x, y));
    }
    pass.canvas.drawSymbols(*symbol, centres, size);
    pass.noteDrawnPoints(centres, size);
}

// The -Y and +Y lists hold the ends of the bars as y values, not distances from Y: a point at 5
// with -Y 4 and +Y 7 gets a bar from 4 to 7. Where a list is absent or too short, that end falls
// back to the point's own y. Caps are as wide as the symbol size and are drawn only on a side
// whose list exists.
void drawErrorBars(PlotPass& pass, const Dictionary& set, const PlotMapping& m, double size, const PlotPath& style)
{
    const bool hasLow = set.contains(QStringLiteral("-Y"));
    const bool hasHigh = set.contains(QStringLiteral("+Y"));
    if (!hasLow && !hasHigh)
        return;
    const Array xs = set.arrayValue(QStringLiteral("X"));
    const Array ys = set.arrayValue(QStringLiteral("Y"));
    const Array lows = set.arrayValue(QStringLiteral("-Y"));
    const Array highs = set.arrayValue(QStringLiteral("+Y"));
    const qsizetype n = std::min(xs.count(), ys.count());
    PlotCanvas& canvas = pass.canvas;
    for (qsizetype i = 0; i < n; ++i) {
        const double y = ys.at(i).toDouble();
        const double px = m.px(xs.at(i).toDouble());
        const double low = m.py(hasLow && i < lows.count() ? lows.at(i).toDouble() : y);
        const double high = m.py(hasHigh && i < highs.count() ? highs.at(i).toDouble() : y);
        if (hasLow)
            canvas.strokeLine({px - size / 2, low}, {px + size / 2, low}, style);
        if (hasHigh)
            canvas.strokeLine({px - size / 2, high}, {px + size / 2, high}, style);
        canvas.strokeLine({px, low}, {px, high}, style);
    }
}

}  // namespace

bool PlotRanges::finite() const
{
    // The lengths are tested as well as the ends, because two finite ends can be too far apart for
    // a double: from -1e308 to 1e308 the difference overflows to infinity.
    return std::isfinite(xMin) && std::isfinite(xMax) && std::isfinite(yMin) && std::isfinite(yMax) &&
           std::isfinite(xMax - xMin) && std::isfinite(yMax - yMin);
}

// Custom axes replace the set's own ranges, titles and tick counts, except that the type RT is
// held to y from 0 to 1. Otherwise XY and TrialHistory work their ends out from the data set, and
// other types keep the ends PlotRanges starts with. Equal ends are widened last, so this covers
// each of these sources.
PlotRanges takeRanges(const DataGraph& graph, const Dictionary& set)
{
    const PlotSettings& s = graph.settings();
    const QString type = set.stringValue(QStringLiteral("Type"));
    PlotRanges r;
    if (s.CustomAxes) {
        r.xMin = s.xMin;
        r.xMax = s.xMax;
        r.yMin = s.yMin;
        r.yMax = s.yMax;
        r.xTitle = s.XTitle;
        r.yTitle = s.YTitle;
        r.xTicks = tickCount(s.xTicks);
        r.yTicks = tickCount(s.yTicks);
        if (type == QLatin1String("RT")) {
            r.yMin = 0;
            r.yMax = 1;
        }
    } else {
        r.xTitle = set.stringValue(QStringLiteral("XTitle"));
        r.yTitle = set.stringValue(QStringLiteral("YTitle"));
        // Without NbTicks both axes get 11 ticks, and a negative number is raised to 0.
        const int ticks = set.contains(QStringLiteral("NbTicks")) ? set.intValue(QStringLiteral("NbTicks")) : 11;
        r.xTicks = std::max(ticks, 0);
        r.yTicks = r.xTicks;
        // YMin and YMax count only as a pair; if one is missing, an XY set ignores the other.
        const bool bothY = set.contains(QStringLiteral("YMin")) && set.contains(QStringLiteral("YMax"));
        if (type == QLatin1String("XY")) {
            const Array xs = set.arrayValue(QStringLiteral("X"));
            // Takes the first and last X, not the least and greatest, so the values have to be in
            // order for the range to cover them: 3, 9, 5 gives 3 to 5.
            r.xMin = xs.first().toDouble();
            r.xMax = xs.last().toDouble();
            r.yMin = bothY ? set.doubleValue(QStringLiteral("YMin")) : 0.0;
            // A view 300 high with an edge offset of 40 gives 300 - 60 = 240.
            r.yMax = bothY ? set.doubleValue(QStringLiteral("YMax"))
                           : graph.bounds().height() - 1.5 * s.edgeoffsetY;
        } else if (type == QLatin1String("TrialHistory")) {
            r.xMin = 0;
            // Trials are drawn at x = 1, 2 and so on, so 50 of them get the range 0 to 51, with
            // one unit free at each end.
            r.xMax = double(set.arrayValue(QStringLiteral("Y")).count()) + 1;
            r.yMin = set.doubleValue(QStringLiteral("YMin"));
            r.yMax = set.doubleValue(QStringLiteral("YMax"));
        }
    }
    widenEqualEnds(r.xMin, r.xMax);
    widenEqualEnds(r.yMin, r.yMax);
    return r;
}

void drawXYPlot(PlotPass& pass, const Dictionary& set)
{
    const PlotSettings& s = pass.settings();
    PlotCanvas& canvas = pass.canvas;
    const bool fitted = hasFit(set);
    long style = fitted ? s.SymbolShape : s.LineShape;
    QString shape = QLatin1String(fitted ? "Square" : "Line");
    if (set.contains(QStringLiteral("Symbols"))) {
        const QString symbols = set.stringValue(QStringLiteral("Symbols"));
        const QStringList words = symbols.split(QLatin1Char(' '));
        style = styleTag(symbols);
        // The second word names the shape, and a single word stands for itself. Splitting yields
        // at least one part even for empty text, so words[0] exists.
        shape = words.size() > 1 ? words[1] : words[0];
    }
    PlotPath path;
    setLineStyle(s, style, path);

    const PlotRanges r = takeRanges(pass.graph, set);
    const QRectF cell = pass.graph.boundsForSubview(subplotOf(set));
    drawAxes(pass, r, r.xTicks, set);
    // Comes after the axes, because they are drawn through the same canvas and its current colour
    // could have changed.
    canvas.setColour(plotColour(set.value(QStringLiteral("Color"))));
    if (r.finite()) {
        const PlotMapping m = PlotMapping::of(s, cell, r.rect());
        if (fitted) {
            const FitValues fit = readFit(set);
            // A fit shown beside symbols takes the line colour and line style from the settings;
            // with the shape Line it keeps the colour and style chosen above. Either way the
            // path's style is also the one given to the error bars later.
            if (shape != QLatin1String("Line")) {
                canvas.setColour(s.LineColor);
                setLineStyle(s, s.LineShape, path);
            }
            drawFittedCurve(pass, set, fit, r, m, path);
            showFitParams(pass, fit.data, fit.parameters, fit.deviations, fit.stabilities, s.LegendPosition, cell);
        }

        const double size =
            set.contains(QStringLiteral("SymbolSize")) ? set.doubleValue(QStringLiteral("SymbolSize")) : s.SymbolSize;
        drawPoints(pass, set, r, m, style, size, path);
        drawErrorBars(pass, set, m, size, path);
        showSubplots(pass, set.value(QStringLiteral("Subplots")), cell, r.rect());
        showMarkers(pass, set.value(QStringLiteral("Markers")), cell, r.rect());
    }
    // With a fit, the legend position has gone to showFitParams, so the legends are drawn without
    // it.
    if (fitted)
        showLegends(pass, set.value(QStringLiteral("Legends")), cell);
    else
        showLegends(pass, set.value(QStringLiteral("Legends")), cell, s.LegendPosition);
    showTitleInRect(pass, cell);
}

void drawHistoPlot(PlotPass& pass, const Dictionary& set)
{
    const PlotSettings& s = pass.settings();
    PlotCanvas& canvas = pass.canvas;
    const PlotRanges r = takeRanges(pass.graph, set);
    const QRectF cell = pass.graph.boundsForSubview(subplotOf(set));
    const PlotMapping m = PlotMapping::of(s, cell, r.rect());
    canvas.setColour(s.SymbolColor);
    if (r.finite()) {
        const Dictionary histogram = set.dictionaryValue(QStringLiteral("HistoXY"));
        const Array xs = histogram.arrayValue(QStringLiteral("X"));
        const Array ys = histogram.arrayValue(QStringLiteral("Y"));
        const double step = histogram.doubleValue(QStringLiteral("XStep"));
        const double perUnit = m.width / (r.xMax - r.xMin);
        PlotPath bar;
        for (qsizetype i = 0, n = std::min(xs.count(), ys.count()); i < n; ++i) {
            const double x = xs.at(i).toDouble();
            // X is the left edge of a bar and XStep its width. With m.left 40 and 50 units of
            // width per x unit, a range from 0, x 2 and step 1 give a bar from 140 to 190.
            const double x0 = m.left + (x - r.xMin) * perUnit;
            const double x1 = m.left + (x + step - r.xMin) * perUnit;
            // The height is taken as a share of the plot's height after compress, not measured
            // against r.yMin and r.yMax.
            const double top = m.bottom + m.height * PlotMapping::compress(ys.at(i).toDouble(), m.yCompressed);
            // A bar without height would still have its outline stroked as a flat line along the
            // bottom.
            if (top == m.bottom)
                continue;
            bar.removeAllPoints();
            bar.moveTo(x0, m.bottom);
            bar.lineTo(x0, top);
            bar.lineTo(x1, top);
            bar.lineTo(x1, m.bottom);
            canvas.fillAndStroke(bar);
        }
    }
    // Drawn after the bars, so that the fills do not cover the axis lines.
    drawAxes(pass, r, r.xTicks, set);
    if (r.finite() && hasFit(set)) {
        const Dictionary fitData = set.dictionaryValue(QStringLiteral("FitData"));
        const std::vector<double> shown = doubles(fitData.arrayValue(QStringLiteral("FitParams")));
        const std::vector<double> parameters = modelArguments(fitData.arrayValue(QStringLiteral("FitParams")));
        canvas.setColour(s.LineColor);
        PlotPath curve;
        setLineStyle(s, s.LineShape, curve);
        const Samples samples(pass.graph, r.xMin, r.xMax);
        for (std::uint32_t k = 0; k < samples.count; ++k) {
            const double x = samples.at(k);
            // A histogram's fit is drawn as this distribution whatever the FitTag is; the tag only
            // decides whether there is a curve. Its values are placed by the same share-of-height
            // rule as the bars.
            const double height = WeibullDistribution(x, parameters.data(), nullptr);
            const double px = m.px(x);
            const double py = m.bottom + m.height * PlotMapping::compress(height, m.yCompressed);
            if (k == 0)
                curve.moveTo(px, py);
            else
                curve.lineTo(px, py);
        }
        canvas.strokeClipped(curve, m.area());
        showFitParams(pass, fitData, shown, {}, {}, s.LegendPosition, cell);
    }
    if (r.finite())
        showMarkers(pass, set.value(QStringLiteral("Markers")), cell, QRectF(r.xMin, 0, r.xMax - r.xMin, 1));
    showLegends(pass, set.value(QStringLiteral("Legends")), cell);
    showTitleInRect(pass, cell);
}

void drawThresholdHistoryPlot(PlotPass& pass, const Dictionary& set)
{
    const PlotSettings& s = pass.settings();
    PlotCanvas& canvas = pass.canvas;
    PlotPath path;
    setLineStyle(s, s.LineShape, path);
    canvas.setColour(s.LineColor);
    const PlotRanges r = takeRanges(pass.graph, set);
    const QRectF cell = pass.graph.boundsForSubview(subplotOf(set));
    if (r.finite()) {
        const PlotMapping m = PlotMapping::of(s, cell, r.rect());
        const Array ys = set.arrayValue(QStringLiteral("Y"));
        bool started = false;
        for (qsizetype i = 0; i < ys.count(); ++i)
            joinFrom(path, double(i + 1), ys.at(i).toDouble(), m, started,
                     [&r](double x, double y) { return x >= r.xMin && y >= r.yMin; });
        canvas.strokeClipped(path, m.area());
        pass.noteDrawnPath(path, m.area());
    }
    // Ticks at least one trial apart.
    const double trials = std::round(r.xMax - r.xMin) + 1;
    const int xTicks = std::isfinite(trials) ? int(std::clamp(trials, 0.0, double(r.xTicks))) : r.xTicks;
    drawAxes(pass, r, xTicks, set);
    if (r.finite())
        showMarkers(pass, set.value(QStringLiteral("Markers")), cell, r.rect());
    showLegends(pass, set.value(QStringLiteral("Legends")), cell, s.LegendPosition);
    showTitleInRect(pass, cell);
}

void drawFunctionPlot(PlotPass& pass, const Dictionary& set)
{
    PlotCanvas& canvas = pass.canvas;
    const PlotRanges r = takeRanges(pass.graph, set);
    const QRectF cell = pass.graph.boundsForSubview(subplotOf(set));
    drawAxes(pass, r, r.xTicks, set);
    canvas.setColour(plotColour(set.value(QStringLiteral("Color"))));
    if (r.finite()) {
        const PlotMapping m = PlotMapping::of(pass.settings(), cell, r.rect());
        const int tag = functionTagFullname(set.stringValue(QStringLiteral("Function")));
        double scale = 1;
        const FitModel model = FittingFunction(tag, &scale);
        // Without a model for the name only the curve is left out; subplots, markers and legends
        // are still drawn.
        if (model) {
            const std::vector<double> parameters = modelArguments(set.arrayValue(QStringLiteral("FitParams")));
            const std::vector<double> fixed = modelArguments(set.arrayValue(QStringLiteral("StaticParams")));
            PlotPath curve;
            const Samples samples(pass.graph, r.xMin, r.xMax);
            bool started = false;
            for (std::uint32_t k = 0; k < samples.count; ++k) {
                const double x = samples.at(k);
                const double y = r.yMax * model(x, parameters.data(), fixed.data()) / scale;
                // Only the lower limits decide where the curve starts, so it may begin above yMax;
                // strokeClipped then cuts off that part.
                joinFrom(curve, x, y, m, started, [&r](double px, double py) { return px >= r.xMin && py >= r.yMin; });
            }
            canvas.strokeClipped(curve, m.area());
            pass.noteDrawnPath(curve, m.area());
        }
        showSubplots(pass, set.value(QStringLiteral("Subplots")), cell, r.rect());
        showMarkers(pass, set.value(QStringLiteral("Markers")), cell, r.rect());
    }
    showLegends(pass, set.value(QStringLiteral("Legends")), cell);
}

}  // namespace tp
