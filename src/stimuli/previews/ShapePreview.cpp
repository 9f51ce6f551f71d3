/*
 * Draws a regular polygon over the background colour with QPainter. PreviewInputs resolves the
 * colours and evaluates the numeric properties, the code tables turn the shape type and drawing
 * mode into integers, and drawShape then fills, strokes, dots or stipples one shared path. Lengths
 * are brought to preview pixels before the path and pen are made, so the painter's own transform
 * has just the y axis to turn over.
 */
#include "stimuli/previews/ShapePreview.h"

#include "model/colour/ColourSpaces.h"
#include "model/numerics/NumericHelpers.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/ColourPreview.h"
#include "model/values/PathExtensions.h"
#include "model/values/ValueStrings.h"
#include "presentation/drawing/DrawingPrimitives.h"
#include "stimuli/previews/PreviewInputs.h"
#include "stimuli/previews/PropertyCodes_p.h"
#include "stimuli/previews/Stipple_p.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace tp {

namespace {

enum ShapeType : int { UnknownShape, RegularPolygon };
constexpr int kNoDrawingMode = 0;

struct ShapeCodes {
    int type = UnknownShape;
    int mode = kNoDrawingMode;
};

constexpr NamedCode kShapeTypeNames[] = {{"Regular Polygon", RegularPolygon}};
constexpr NamedCode kDrawingModeNames[] = {{"Fill", int(ShapeMode::SmoothFill)},
                                           {"Lines", int(ShapeMode::Lines)},
                                           {"Points", int(ShapeMode::Points)},
                                           {"Stippled Lines", int(ShapeMode::StippledLines)}};
constexpr CodeRule<ShapeCodes> kShapeCodes[] = {
    {"ShapeType", kShapeTypeNames, UnknownShape, &ShapeCodes::type},
    {"ShapeMode", kDrawingModeNames, kNoDrawingMode, &ShapeCodes::mode},
};

// The repeat factors OpenGL line stippling accepts.
constexpr int kMinimumStippleFactor = 1;
// Also bounds the dash length: drawShape multiplies the clamped factor by the preview scale.
constexpr int kMaximumStippleFactor = 256;

QColor clampedColour(double red, double green, double blue)
{
    return QColor::fromRgbF(float(std::clamp(red, 0.0, 1.0)), float(std::clamp(green, 0.0, 1.0)),
                            float(std::clamp(blue, 0.0, 1.0)));
}

// A luminance is the light colour itself; a contrast modulates the background, read as it is
// stored (six decimals).
QColor stimulusColour(const PreviewInputs& inputs, const float* light, const RGBAColor& background)
{
    // Tested first, since light holds no usable colour after a failed conversion. The bits are
    // those of this stimulus, so a bit already in the caller's flags does not turn the shape
    // white.
    if (inputs.colourFlags() & ColourPreviewUnconvertible)
        return Qt::white;
    if (inputs.colourKind() == LuminanceType)
        return clampedColour(light[0], light[1], light[2]);
    if (inputs.colourKind() == ContrastType) {
        const RGBAColor stored = getRGBAfromString(setStringfromColor(background));
        // Each channel is modulated by its own contrast: 0.4 on a background of 0.5 gives 0.7 and
        // -1 gives 0, while 1.5 gives 1.25, which the clamp brings to 1.
        return clampedColour(stored.red * (1.0 + double(light[0])), stored.green * (1.0 + double(light[1])),
                             stored.blue * (1.0 + double(light[2])));
    }
    return Qt::white;
}

// Radius in degrees of visual angle, given directly or as the side length.
float radiusInDegrees(const PreviewInputs& inputs, const Dictionary& properties, int sides)
{
    if (properties.stringValue(QStringLiteral("RadiusSizeMode")) == QLatin1String("Radius"))
        return inputs.value("Radius");
    // Reached for every mode text other than "Radius", including a missing one. The conversion
    // depends on the number of sides, so the same side length gives another radius when NbSides
    // changes.
    return convertSideToRadius(inputs.value("SideSize"), sides);
}

// The pen comes by value, so the dash set for a stippled outline does not reach the caller's pen.
void drawShape(QPainter& painter, const QPainterPath& path, int mode, QPen pen, const Dictionary& properties,
               float scale)
{
    switch (mode) {
    case ShapeMode::SmoothFill:
        painter.fillPath(path, pen.color());
        break;
    case ShapeMode::Lines:
        painter.strokePath(path, pen);
        break;
    case ShapeMode::Points:
        painter.setPen(pen);
        dot(painter, path);
        break;
    case ShapeMode::StippledLines: {
        // A factor of 0 or less draws as 1, and one above 256 as 256.
        const int factor = std::clamp(properties.intValue(QStringLiteral("StippledScale")), kMinimumStippleFactor,
                                      kMaximumStippleFactor);
        // The length of one pattern bit in preview pixels: factor 4 at scale 0.5 makes each bit 2
        // pixels long. The pen must already have its width, because the dash is stored in
        // multiples of it.
        SetStippledPath(pen, ConvertStippledPattern(properties.stringValue(QStringLiteral("StippledPattern"))),
                        qreal(factor) * qreal(scale));
        painter.strokePath(path, pen);
        break;
    }
    default:
        break;
    }
}

}  // namespace

QImage createShapeStimulusPreview(int size, float scale, const Dictionary& properties, long* flags,
                                  float* lightColour, float* darkColour, long* colourKind,
                                  const RGBAColor& background, float time, float lineWidthDivisor)
{
    PreviewInputs inputs(properties, flags, lightColour, darkColour, colourKind, time);
    const QColor colour = stimulusColour(inputs, lightColour, background);
    const int sides = properties.intValue(QStringLiteral("NbSides"));
    const float radius = DegToPix(radiusInDegrees(inputs, properties, sides), thePsychDisplay) * scale;
    const float orientation = inputs.value("Orientation");
    const float aspectRatio = inputs.value("AspectRatio");
    const float lineWidth = properties.floatValue(QStringLiteral("ShapeModeSize")) * scale / lineWidthDivisor;
    const ShapeCodes codes = readCodes<ShapeCodes>(properties, kShapeCodes);

    QImage picture(size, size, QImage::Format_RGBA8888);
    // QImage is null when size is not positive or its memory cannot be allocated. This must be
    // checked before a painter is opened on it; the colours and colour kind have been delivered to
    // the caller by then.
    if (picture.isNull()) {
        inputs.flag(PreviewNotGenerated);
        return picture;
    }
    // Filled before the shape type is tested, so that an unknown type still returns a complete
    // background.
    picture.fill(background.toQColor());
    if (codes.type != RegularPolygon)
        return picture;

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt's y axis runs down. These two steps map y to size - y, so in a 200 pixel picture a point
    // at y = 50 lands on row 150. The translation must come first, or it would itself be turned
    // over and move the shape out of the picture.
    painter.translate(0.0, size);
    painter.scale(1.0, -1.0);
    QPainterPath path;
    // The centre uses integer division, so size 101 puts it at 50. Negative side counts are raised
    // to 0 before the cast, which would otherwise make them huge.
    appendBezierPathWithPolygonWithCenter(path, QPointF(size / 2, size / 2), radius, unsigned(std::max(sides, 0)),
                                          orientation, aspectRatio);
    // Dashes end flat, as stippled lines do; corners meet mitred.
    QPen pen(colour, qreal(lineWidth), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    drawShape(painter, path, codes.mode, pen, properties, scale);
    return picture;
}

}  // namespace tp
