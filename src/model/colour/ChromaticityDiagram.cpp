#include "model/colour/ChromaticityDiagram.h"

#include "model/colour/CIETables_p.h"
#include "model/files/Log.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace tp {

namespace {

constexpr double uvprimeExtent = 0.775;  // a u'v' diagram shows u' and v' up to this
constexpr int lastLocusWavelength = 700;  // from here on the locus is one point

// Wavelengths of the ticks along the spectrum locus.
constexpr std::array<int, 30> tickedWavelengths{
    450, 470, 480, 485, 490, 495, 500, 505, 510, 515, 520, 525, 530, 535, 540,
    545, 550, 555, 560, 565, 570, 575, 580, 585, 590, 595, 600, 610, 620, 650};

// Planck's law with the wavelength in metres.
constexpr double firstRadiationConstant = 3.74183e-16;
constexpr double secondRadiationConstant = 0.014388;
constexpr double firstTemperature = 1000.0;
constexpr double temperatureStep = 50.0;
constexpr int temperatureCount = 580;

// Positions are in diagram pixels with the origin at the bottom-left and y up, as the chromaticity
// axes run; the u'v' diagram is stretched by 1/f so that it fills the image.
class DiagramFrame {
public:
    DiagramFrame(int width, int height, bool uvprime)
        : w(width), h(height), m(std::min(width, height)), f(uvprime ? uvprimeExtent : 1.0),
          uv(uvprime)
    {
    }

    // Image position of a diagram position.
    QPointF image(double x, double y) const { return QPointF(x / f, (h - 1) - y / f); }
    // Diagram position of a chromaticity given as x, y.
    QPointF chromaticity(double x, double y) const
    {
        float point[2] = {float(x), float(y)};
        if (uv)
            xytouvprimeConversion(point);
        return QPointF(std::trunc(point[0] * (w - 1)), std::trunc(point[1] * (h - 1)));
    }
    QPointF imageOfChromaticity(double x, double y) const
    {
        const QPointF p = chromaticity(x, y);
        return image(p.x(), p.y());
    }
    void line(QPainter& painter, QPointF from, QPointF to) const
    {
        painter.drawLine(image(from.x(), from.y()), image(to.x(), to.y()));
    }

    const int w, h, m;
    const double f;
    const bool uv;
};

void drawSpectrumLocus(QPainter& painter, const DiagramFrame& frame)
{
    QPolygonF locus;
    for (int row = 0; row <= cieRow(lastLocusWavelength); ++row)
        locus << frame.imageOfChromaticity(spectral_chromaticity[size_t(row)][0],
                                           spectral_chromaticity[size_t(row)][1]);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(locus);  // the closing segment is the purple line
}

// One pixel's colour: the system's colour of the chromaticity, brightest component 1; darker
// (192 instead of 255) when the chromaticity lies outside the system's gamut.
void diagramColour(const colourSystem& system, const double* XYZtoRGB, double x, double y,
                   uchar* pixel)
{
    const double xyz[3] = {x, y, 1.0 - x - y};
    double rgb[3];
    MulMat3toVect3(XYZtoRGB, xyz, rgb);
    double scale = 255.0;
    const double smallest = std::min({rgb[0], rgb[1], rgb[2]});
    if (smallest < 0.0) {
        for (double& c : rgb)
            c -= smallest;
        scale = 192.0;
    }
    const double largest = std::max({rgb[0], rgb[1], rgb[2]});
    if (largest > 0.0)
        for (double& c : rgb)
            c /= largest;
    gamma_correct_rgb(system, rgb[0], rgb[1], rgb[2]);
    for (int i = 0; i < 3; ++i)
        pixel[i] = uchar(std::clamp(scale * rgb[i], 0.0, 255.0));
    pixel[3] = 255;
}

// Fills every row between the first and the last pixel of the locus outline.
void fillInsideLocus(QImage& image, const colourSystem& system, const DiagramFrame& frame)
{
    double XYZtoRGB[9] = {};
    computeXYZtoRGB(chromaticityTable(system), XYZtoRGB);
    for (int r = 0; r < frame.h; ++r) {
        uchar* row = image.scanLine(r);
        int first = -1, last = -1;
        for (int i = 0; i < frame.w; ++i)
            if (row[4 * i] != 0) {
                if (first < 0)
                    first = i;
                last = i;
            }
        if (first < 0)
            continue;
        const double y = (1.0 - double(r) / (frame.h - 1)) * frame.f;
        for (int i = first; i <= last; ++i) {
            float point[2] = {float(double(i) * frame.f / (frame.w - 1)), float(y)};
            if (frame.uv)
                uvprimetoxyConversion(point);
            diagramColour(system, XYZtoRGB, point[0], point[1], row + 4 * i);
        }
    }
}

void drawWhitePoint(QPainter& painter, const colourSystem& system, const DiagramFrame& frame)
{
    const QPointF c = frame.chromaticity(system.xWhite, system.yWhite);
    const double inner = frame.m / 512, outer = 5 * frame.m / 512;
    painter.setPen(QPen(Qt::black, 1));
    for (const double sign : {-1.0, 1.0}) {
        frame.line(painter, c + QPointF(sign * inner, 0), c + QPointF(sign * outer, 0));
        frame.line(painter, c + QPointF(0, sign * inner), c + QPointF(0, sign * outer));
    }
}

QFont labelFont(int pixels)
{
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(std::max(1, pixels));
    return font;
}

// Lays the labels out one after another: each takes the first of its places that stays inside the
// image and clear of every label laid out before it, or is left out (its tick stays).
class LabelLayout {
public:
    explicit LabelLayout(QSizeF image) : bounds(QPointF(0, 0), image) {}

    // Baselines are image positions of the text's left end.
    bool place(const QString& text, int pixels, std::initializer_list<QPointF> baselines)
    {
        const QFontMetricsF metrics(labelFont(pixels));
        for (const QPointF& baseline : baselines) {
            const QRectF box(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(text),
                             metrics.ascent() + metrics.descent());
            if (fits(box)) {
                labels.push_back({text, box, baseline, pixels});
                return true;
            }
        }
        return false;
    }
    // A block of lines whose top-left corner is fixed; it is laid out first and always kept.
    void placeBlock(const QString& text, int pixels, QPointF topLeft)
    {
        const QFontMetricsF metrics(labelFont(pixels));
        const QRectF box = metrics.boundingRect(QRectF(topLeft, bounds.bottomRight()), Qt::AlignLeft | Qt::AlignTop, text);
        labels.push_back({text, QRectF(topLeft, box.size()), topLeft, pixels});
    }

    std::vector<DiagramLabel> labels;

private:
    bool fits(const QRectF& box) const
    {
        if (!bounds.contains(box))
            return false;
        // A pixel of room between two labels, so that they read apart.
        const QRectF spaced = box.adjusted(-1, -1, 1, 1);
        return std::none_of(labels.begin(), labels.end(),
                            [&spaced](const DiagramLabel& label) { return label.box.intersects(spaced); });
    }

    QRectF bounds;
};

void drawAxes(QPainter& painter, const DiagramFrame& frame)
{
    const int m = frame.m;
    const double right = (frame.w - 1) * frame.f, top = (frame.h - 1) * frame.f;
    frame.line(painter, {0, 0}, {right, 0});
    frame.line(painter, {0, 0}, {0, top});
    for (int i = 1; i <= 9; ++i) {
        const double x = double(i * (frame.w - 1)) / 10.0;
        const double y = double(i * (frame.h - 1)) / 10.0;
        frame.line(painter, {x, double(m / 512)}, {x, double(m / 64)});
        frame.line(painter, {double(m / 512), y}, {double(m / 64), y});
    }
}

void layOutAxisLabels(LabelLayout& layout, const DiagramFrame& frame)
{
    const int m = frame.m;
    const double right = (frame.w - 1) * frame.f, top = (frame.h - 1) * frame.f;
    // The axes are chromaticity coordinates: x and y, or u' and v' on the 1976 diagram.
    layout.place(frame.uv ? QStringLiteral("u'") : QStringLiteral("x"), 20 * m / 512,
                 {frame.image(right - double(m / 16), double(m / 16))});
    layout.place(frame.uv ? QStringLiteral("v'") : QStringLiteral("y"), 20 * m / 512,
                 {frame.image(double(m / 16), top - double(m / 16))});
    for (int i = 1; i <= 9; ++i) {
        const double x = double(i * (frame.w - 1)) / 10.0;
        const double y = double(i * (frame.h - 1)) / 10.0;
        const QString tick = QString::asprintf("0.%d", i);
        layout.place(tick, 10 * m / 512, {frame.image(x - double(m / 64), double(m / 64 + m / 128))});
        layout.place(tick, 10 * m / 512, {frame.image(double(m / 64 + m / 256), y - double(m / 256))});
    }
}

// The points of the Planckian locus at 1000 K, 1050 K, ... in diagram positions.
std::vector<QPointF> planckianLocus(const DiagramFrame& frame)
{
    std::vector<QPointF> points;
    points.reserve(temperatureCount);
    for (int k = 0; k < temperatureCount; ++k) {
        const double T = firstTemperature + k * temperatureStep;
        double X = 0.0, Y = 0.0, Z = 0.0;
        for (int row = 0; row < cieRowCount; ++row) {
            const double lm = (cieFirstWavelength + row * cieWavelengthStep) * 1e-9;
            const double B = firstRadiationConstant * std::pow(lm, -5.0) /
                             (std::exp(secondRadiationConstant / (lm * T)) - 1.0);
            X += B * cie_colour_match[size_t(row)][0];
            Y += B * cie_colour_match[size_t(row)][1];
            Z += B * cie_colour_match[size_t(row)][2];
        }
        points.push_back(frame.chromaticity(X / (X + Y + Z), Y / (X + Y + Z)));
    }
    return points;
}

double temperatureAt(int k)
{
    return firstTemperature + k * temperatureStep;
}

void drawPlanckianLocus(QPainter& painter, const DiagramFrame& frame, const std::vector<QPointF>& points)
{
    const int m = frame.m;
    for (size_t k = 1; k < points.size(); ++k) {
        frame.line(painter, points[k - 1], points[k]);
        if (int(temperatureAt(int(k))) % 1000 == 0)
            frame.line(painter, points[k] - QPointF(0, m / 256), points[k] + QPointF(0, m / 256));
    }
}

// Below-left of the point first; where the locus crowds, above it or to its right.
void layOutTemperatureLabels(LabelLayout& layout, const DiagramFrame& frame, const std::vector<QPointF>& points)
{
    const int m = frame.m, pixels = 10 * m / 512;
    const QFontMetricsF metrics(labelFont(pixels));
    for (size_t k = 1; k < points.size(); ++k) {
        const double T = temperatureAt(int(k));
        if (int(T) % 1000 != 0 || !(T <= 8000.1 || (int(T) % 5000 == 0 && int(T) != 20000)))
            continue;
        const QString text = QString::asprintf("%g", T);
        const QPointF p = frame.image(points[k].x(), points[k].y());
        const double width = metrics.horizontalAdvance(text);
        layout.place(text, pixels,
                     {frame.image(points[k].x() - 12 * m / 512, points[k].y() - m / 128),
                      p + QPointF(-width / 2, -double(m / 128) - metrics.descent()),
                      p + QPointF(double(m / 128), metrics.ascent() / 2),
                      p + QPointF(-width - double(m / 128), metrics.ascent() / 2)});
    }
}

void drawWavelengthTicks(QPainter& painter, const DiagramFrame& frame)
{
    const int m = frame.m;
    for (const int wavelength : tickedWavelengths) {
        const auto& xy = spectral_chromaticity[size_t(cieRow(wavelength))];
        const QPointF p = frame.chromaticity(xy[0], xy[1]);
        QPointF d;
        if (wavelength < 520)
            d = {-double(m / 256), 0};
        else if (wavelength < 535)
            d = {0, -double(m / 256)};
        else
            d = {double(m / 256), -double(m / 512)};
        frame.line(painter, p, p + d);
    }
}

// Outside the locus by its tick first; where that runs into an axis label or leaves the image, inside
// the locus on the other side of the tick, a little further in where an axis label is still in the
// way.
void layOutWavelengthLabels(LabelLayout& layout, const DiagramFrame& frame)
{
    const int m = frame.m, pixels = 10 * m / 512;
    const QFontMetricsF metrics(labelFont(pixels));
    for (const int wavelength : tickedWavelengths) {
        const auto& xy = spectral_chromaticity[size_t(cieRow(wavelength))];
        const QPointF p = frame.chromaticity(xy[0], xy[1]);
        const QPointF at = frame.image(p.x(), p.y());
        const QString text = QString::number(wavelength);
        const double width = metrics.horizontalAdvance(text), gap = double(m / 128);
        if (wavelength < 520)
            layout.place(text, pixels,
                         {frame.image(p.x() - double(22 * m / 512), p.y() + double(m / 256)),
                          at + QPointF(gap, metrics.ascent() / 2), at + QPointF(gap + width / 2, metrics.ascent() / 2),
                          at + QPointF(gap + width, metrics.ascent() / 2)});
        else if (wavelength < 535)
            layout.place(text, pixels,
                         {frame.image(p.x() - double(m / 64), p.y() - double(6 * m / 512)),
                          at + QPointF(-width - gap, -gap)});
        else
            layout.place(text, pixels,
                         {frame.image(p.x() + double(m / 128), p.y()), at + QPointF(-width - gap, metrics.ascent())});
    }
}

QString systemText(const colourSystem& system)
{
    // The primaries and the white point are chromaticities, x and y, whichever diagram shows them.
    return QString::asprintf("System: %s\nPrimaries (x, y)\nRed:  %0.2f, %0.2f\nGreen: %0.2f, %0.2f\n"
                             "Blue:  %0.2f, %0.2f\nWhite point (x, y): %0.2f, %0.2f",
                             system.name, system.xRed, system.yRed, system.xGreen, system.yGreen, system.xBlue,
                             system.yBlue, system.xWhite, system.yWhite);
}

// The order is the order of precedence: the system's text, the axes' names and tenths, the
// wavelengths, the temperatures.
std::vector<DiagramLabel> layOutLabels(const colourSystem& system, const DiagramFrame& frame,
                                       const std::vector<QPointF>& planckian)
{
    const int m = frame.m;
    LabelLayout layout(QSizeF(frame.w, frame.h));
    layout.placeBlock(systemText(system), m / 32, QPointF(frame.w / 2, 3 * (m / 16)));
    layOutAxisLabels(layout, frame);
    layOutWavelengthLabels(layout, frame);
    layOutTemperatureLabels(layout, frame, planckian);
    return std::move(layout.labels);
}

void drawLabels(QPainter& painter, const colourSystem& system, const DiagramFrame& frame)
{
    painter.setPen(QPen(Qt::black, 1));
    const std::vector<QPointF> planckian = planckianLocus(frame);
    drawAxes(painter, frame);
    drawPlanckianLocus(painter, frame, planckian);
    drawWavelengthTicks(painter, frame);
    const std::vector<DiagramLabel> labels = layOutLabels(system, frame, planckian);
    for (const DiagramLabel& label : labels) {
        painter.setFont(labelFont(label.pixelSize));
        if (label.text.contains(u'\n'))
            painter.drawText(label.box, Qt::AlignLeft | Qt::AlignTop, label.text);
        else
            painter.drawText(label.baseline, label.text);
    }
}

}  // namespace

QImage CIEXYZChromaticityDiagram(const colourSystem& system, int width, int height, bool labels,
                                 bool uvprime)
{
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGBA8888_Premultiplied);
    if (!image.isNull())
        image.fill(Qt::transparent);
    // Nothing can be drawn without an image of at least two pixels each way.
    if (image.isNull() || width < 2 || height < 2) {
        appLog(QStringLiteral("CIEXYZChromaticityDiagram theContext is nil"));
        return image;
    }
    const DiagramFrame frame(width, height, uvprime);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawSpectrumLocus(painter, frame);
    }
    fillInsideLocus(image, system, frame);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawWhitePoint(painter, system, frame);
    if (labels)
        drawLabels(painter, system, frame);
    return image;
}

std::vector<DiagramLabel> chromaticityDiagramLabels(const colourSystem& system, int width, int height, bool uvprime)
{
    if (width < 2 || height < 2)
        return {};
    const DiagramFrame frame(width, height, uvprime);
    return layOutLabels(system, frame, planckianLocus(frame));
}

}  // namespace tp
