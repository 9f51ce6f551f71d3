/*
 * Runs one drawing pass over a graph and adapts it to images, PDF and printers. drawRect does the
 * drawing; the other methods prepare a device, set its scale or page size, and hand over a
 * painter. A pass also writes to the graph (sizes, axes flag, current type), which is why the
 * graph is held by non-const reference. Data sets are drawn in list order, so later ones paint
 * over earlier ones.
 */
#include "data/plot/DataGraphDrawing.h"

#include "data/plot/PlotKinds_p.h"
#include "data/plot/PlotPass_p.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

using KindDrawer = void (*)(PlotPass&, const Dictionary&);

struct PlotKind {
    const char* type;
    KindDrawer draw;
};

// A new plot kind needs only a row here. The match with the data set's "Type" is exact and
// case-sensitive.
constexpr PlotKind plotKinds[] = {
    {"XY", drawXYPlot},
    {"RT", drawHistoPlot},
    {"TrialHistory", drawThresholdHistoryPlot},
    {"Function", drawFunctionPlot},
};

constexpr double kPointsPerInch = 72.0;

}  // namespace

void DataGraphDrawing::drawRect(QPainter& painter)
{
    // The flag is left set by the previous pass; unless it is cleared here, a second paint outside
    // split mode would show no axes.
    graph.setAxesAlreadyPlotted(false);
    // Has to run before any drawer, since they read margins and font sizes from the graph's
    // settings.
    graph.updateSizes();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PlotCanvas canvas(painter, graph.bounds());
    PlotPass pass{graph, canvas, {}, {}, {}};
    canvas.fillBounds();
    for (const Value& entry : graph.dataSets()) {
        const Dictionary set = entry.toDictionary();
        const QString type = set.stringValue(QStringLiteral("Type"));
        graph.setCurrentPlotTo(type);
        for (const PlotKind& kind : plotKinds)
            if (type == QLatin1String(kind.type))
                kind.draw(pass, set);
    }
}

QImage DataGraphDrawing::image()
{
    // Rounded up so that a fractional edge is not cut off: a width of 300.2 gives 301 pixels. The
    // minimum of 1 matters because an image of size 0 is null and cannot be painted on.
    const QSize size(std::max(1, int(std::ceil(graph.bounds().width()))),
                     std::max(1, int(std::ceil(graph.bounds().height()))));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and rounding up can leave a strip outside the bounds.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    drawRect(painter);
    return picture;
}

QByteArray DataGraphDrawing::pdfData()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so drawRect needs no scaling to fill the
    // page set below.
    writer.setResolution(int(kPointsPerInch));
    const QSizeF points(std::max(1.0, graph.bounds().width()), std::max(1.0, graph.bounds().height()));
    writer.setPageSize(QPageSize(points, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    {
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        drawRect(painter);
        // The document is completed when painting ends, so this must come before the buffer is
        // closed and the bytes are returned.
        if (!painter.end())
            return {};
    }
    buffer.close();
    return bytes;
}

bool DataGraphDrawing::print(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double perPoint = printer.resolution() / kPointsPerInch;
    const double width = graph.bounds().width() * perPoint;
    const double height = graph.bounds().height() * perPoint;
    double scale = perPoint;
    // One factor for both directions keeps the proportions. A 600 x 400 plot at 600 dpi needs 5000
    // x 3333 pixels; on a page of 4000 x 6000 the smaller ratio, 0.8, turns the scale from 8.33
    // into 6.67. A plot that fits is not enlarged.
    if (width > page.width() || height > page.height())
        scale *= std::min(page.width() / width, page.height() / height);
    painter.scale(scale, scale);
    drawRect(painter);
    return painter.end();
}

}  // namespace tp
