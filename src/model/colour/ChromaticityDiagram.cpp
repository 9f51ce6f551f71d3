#include "model/colour/ChromaticityDiagram.h"

#include "model/colour/CIETables_p.h"
#include "model/files/Log.h"

#include <QFont>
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
    void text(QPainter& painter, QPointF at, const QString& words) const
    {
        painter.drawText(image(at.x(), at.y()), words);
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
        const QString tick = QString::asprintf("0.%d", i);
        frame.text(painter, {x - double(m / 64), double(m / 64 + m / 128)}, tick);
        frame.text(painter, {double(m / 64 + m / 256), y - double(m / 256)}, tick);
    }
    painter.setFont(labelFont(20 * m / 512));
    frame.text(painter, {right - double(m / 16), double(m / 16)}, QStringLiteral("X"));
    frame.text(painter, {double(m / 16), top - double(m / 16)}, QStringLiteral("Y"));
    painter.setFont(labelFont(10 * m / 512));
}

void drawPlanckianLocus(QPainter& painter, const DiagramFrame& frame)
{
    const int m = frame.m;
    QPointF previous;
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
        const QPointF point = frame.chromaticity(X / (X + Y + Z), Y / (X + Y + Z));
        if (k > 0) {
            frame.line(painter, previous, point);
            if (int(T) % 1000 == 0) {
                frame.line(painter, point - QPointF(0, m / 256), point + QPointF(0, m / 256));
                if (T <= 8000.1 || (int(T) % 5000 == 0 && int(T) != 20000))
                    frame.text(painter, point + QPointF(-12 * m / 512, -(m / 128)),
                               QString::asprintf("%g", T));
            }
        }
        previous = point;
    }
}

void drawWavelengthTicks(QPainter& painter, const DiagramFrame& frame)
{
    const int m = frame.m;
    for (const int wavelength : tickedWavelengths) {
        const auto& xy = spectral_chromaticity[size_t(cieRow(wavelength))];
        const QPointF p = frame.chromaticity(xy[0], xy[1]);
        QPointF d, o;
        if (wavelength < 520)
            d = {-double(m / 256), 0}, o = {-double(22 * m / 512), double(m / 256)};
        else if (wavelength < 535)
            d = {0, -double(m / 256)}, o = {-double(m / 64), -double(6 * m / 512)};
        else
            d = {double(m / 256), -double(m / 512)}, o = {double(m / 128), 0};
        frame.line(painter, p, p + d);
        frame.text(painter, p + o, QString::number(wavelength));
    }
}

void drawSystemText(QPainter& painter, const colourSystem& system, const DiagramFrame& frame)
{
    const int m = frame.m;
    const QString text = QString::asprintf(
        "System: %s\nPrimary illuminants (X, Y)\nRed:  %0.2f, %0.2f\nGreen: %0.2f, %0.2f\n"
        "Blue:  %0.2f, %0.2f\nWhite point (X, Y): %0.2f, %0.2f",
        system.name, system.xRed, system.yRed, system.xGreen, system.yGreen, system.xBlue,
        system.yBlue, system.xWhite, system.yWhite);
    painter.setFont(labelFont(m / 32));
    const double top = (frame.h - 1) - (frame.h - 3 * (m / 16) - 1);
    painter.drawText(QRectF(frame.w / 2, top, frame.w - frame.w / 2, frame.h - top),
                     Qt::AlignLeft | Qt::AlignTop, text);
}

void drawLabels(QPainter& painter, const colourSystem& system, const DiagramFrame& frame)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setFont(labelFont(10 * frame.m / 512));
    drawAxes(painter, frame);
    drawPlanckianLocus(painter, frame);
    drawWavelengthTicks(painter, frame);
    drawSystemText(painter, system, frame);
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

}  // namespace tp
